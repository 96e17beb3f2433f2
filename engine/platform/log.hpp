#pragma once
// The engine's log: five kinds of message, written to stderr unless a handler takes them.
// Failures that come from outside (files, scene data, the network) are logged and the game
// goes on; tests install a handler to see what was reported.

#include <fmt/format.h>

#include <functional>
#include <string_view>

namespace engine {

enum class LogKind { Log, Warning, Error, Assert, Exception };

const char* LogKindName(LogKind kind);

using LogHandler = std::function<void(LogKind kind, std::string_view message)>;

// Installs a handler (an empty one restores the default, stderr) and returns the previous one.
LogHandler SetLogHandler(LogHandler handler);

void LogMessage(LogKind kind, std::string_view message);

template <class... A>
void Log(fmt::format_string<A...> f, A&&... a) {
    LogMessage(LogKind::Log, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogWarning(fmt::format_string<A...> f, A&&... a) {
    LogMessage(LogKind::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogError(fmt::format_string<A...> f, A&&... a) {
    LogMessage(LogKind::Error, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogAssert(fmt::format_string<A...> f, A&&... a) {
    LogMessage(LogKind::Assert, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogException(fmt::format_string<A...> f, A&&... a) {
    LogMessage(LogKind::Exception, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace engine
