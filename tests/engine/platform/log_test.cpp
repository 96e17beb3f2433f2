// The log: every kind reaches the installed handler, formatted; handlers nest and restore.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/log.hpp"

namespace {

using engine::LogKind;

// The tests replace the process-wide log handler with one that records kind and text, log some
// messages, and compare the records. SetLogHandler returns the handler it replaces, and each test
// gives that one back at its end, so later tests see the log unchanged. The stderr text is checked
// by installing an empty handler.
struct Seen {
    LogKind kind;
    std::string message;
    bool operator==(const Seen&) const = default;
};

// The handler keeps a reference to seen, so the vector must outlive each use of it.
engine::LogHandler RecordInto(std::vector<Seen>& seen) {
    return [&seen](LogKind kind, std::string_view message) { seen.push_back({kind, std::string(message)}); };
}

TEST(Log, EveryKindReachesTheHandlerFormatted) {
    std::vector<Seen> seen;
    engine::LogHandler previous = engine::SetLogHandler(RecordInto(seen));
    engine::Log("plain {}", 1);
    engine::LogWarning("warn {} {}", "a", 2.5);
    engine::LogError("error in loading:\n{}", 7);
    engine::LogAssert("assert {}", true);
    engine::LogException("{}", std::string("thrown"));
    // Restored before the comparison, so nothing is recorded while results are checked.
    engine::SetLogHandler(std::move(previous));

    EXPECT_EQ(seen, (std::vector<Seen>{{LogKind::Log, "plain 1"},
                                       {LogKind::Warning, "warn a 2.5"},
                                       {LogKind::Error, "error in loading:\n7"},
                                       {LogKind::Assert, "assert true"},
                                       {LogKind::Exception, "thrown"}}));
}

TEST(Log, KindNames) {
    const std::pair<LogKind, std::string> cases[] = {{LogKind::Log, "log"},
                                                     {LogKind::Warning, "warning"},
                                                     {LogKind::Error, "error"},
                                                     {LogKind::Assert, "assert"},
                                                     {LogKind::Exception, "exception"}};
    for (const auto& [kind, name] : cases) EXPECT_EQ(engine::LogKindName(kind), name);
}

TEST(Log, HandlersNestAndThePreviousOneComesBack) {
    std::vector<Seen> outer, inner;
    // Two swaps build a chain: original is kept here, and the recorder for outer comes back from
    // the next call.
    engine::LogHandler original = engine::SetLogHandler(RecordInto(outer));
    engine::LogHandler was_outer = engine::SetLogHandler(RecordInto(inner));
    engine::Log("to inner");
    ASSERT_TRUE(was_outer);
    // Reinstalls the outer recorder and takes the inner one out, which is called directly further
    // down.
    engine::LogHandler was_inner = engine::SetLogHandler(std::move(was_outer));
    engine::Log("to outer");
    engine::SetLogHandler(std::move(original));

    // A message logged after the handlers are gone reaches neither of them.
    testing::internal::CaptureStderr();
    // Stderr is captured only to keep this message out of the test output. The vectors below show
    // that neither recorder got it.
    engine::Log("to nobody");
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(inner, (std::vector<Seen>{{LogKind::Log, "to inner"}}));
    EXPECT_EQ(outer, (std::vector<Seen>{{LogKind::Log, "to outer"}}));
    ASSERT_TRUE(was_inner);
    was_inner(LogKind::Warning, "direct");  // the returned handler is the working one
    EXPECT_EQ(inner.back(), (Seen{LogKind::Warning, "direct"}));
}

TEST(Log, WithoutAHandlerMessagesGoToStderrWithTheirKind) {
    // An empty handler selects the fallback to stderr.
    engine::LogHandler previous = engine::SetLogHandler({});
    testing::internal::CaptureStderr();
    engine::LogError("no save file at '{}'", "SF_1.df");
    engine::LogWarning("second");
    std::string written = testing::internal::GetCapturedStderr();
    engine::SetLogHandler(std::move(previous));
    // Each message gets its kind name in brackets and a line end of its own.
    EXPECT_EQ(written, "[error] no save file at 'SF_1.df'\n[warning] second\n");
}

}  // namespace
