/*
 * Routes each message to one process-wide handler, or to stderr while that handler is empty; a
 * handled message is not printed here as well.
 */
#include "engine/platform/log.hpp"

#include <cstdio>

namespace engine {
namespace {
LogHandler& Handler() {
    // Built on first use, so a message logged during another file's static initialization still
    // finds it.
    static LogHandler handler;
    return handler;
}
}  // namespace

const char* LogKindName(LogKind kind) {
    switch (kind) {
        case LogKind::Log: return "log";
        case LogKind::Warning: return "warning";
        case LogKind::Error: return "error";
        case LogKind::Assert: return "assert";
        case LogKind::Exception: return "exception";
    }
    return "?";
}

LogHandler SetLogHandler(LogHandler handler) {
    LogHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void LogMessage(LogKind kind, std::string_view message) {
    if (const LogHandler& h = Handler()) {
        h(kind, message);
        return;
    }
    // A string_view need not end in a null, so the precision bounds what is read.
    std::fprintf(stderr, "[%s] %.*s\n", LogKindName(kind), static_cast<int>(message.size()), message.data());
}

}  // namespace engine
