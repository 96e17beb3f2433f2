#pragma once
// LogCapture: collects what the engine logs while it is alive, for tests that check what was
// reported. Restores the previous handler when it goes.

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/log.hpp"

namespace testsupport {

class LogCapture {
  public:
    struct Entry {
        engine::LogKind kind;
        std::string message;
    };
    LogCapture()
        : previous_(engine::SetLogHandler([this](engine::LogKind k, std::string_view m) {
              entries_.push_back({k, std::string(m)});
          })) {}
    ~LogCapture() { engine::SetLogHandler(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<std::string> Messages(engine::LogKind kind) const {
        std::vector<std::string> out;
        for (const auto& e : entries_)
            if (e.kind == kind) out.push_back(e.message);
        return out;
    }
    bool Contains(std::string_view text) const {
        for (const auto& e : entries_)
            if (e.message.find(text) != std::string::npos) return true;
        return false;
    }
    // Every message, one a line, for a failure's report.
    std::string All() const {
        std::string all;
        for (const auto& e : entries_) all += e.message + "\n";
        return all;
    }
    void Clear() { entries_.clear(); }

  private:
    engine::LogHandler previous_;
    std::vector<Entry> entries_;
};

}  // namespace testsupport
