// Whole-file reads and atomic writes: what a read tells apart, that a write replaces the
// whole file, and that a failed write leaves the old file and no temporary file behind.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/files.hpp"
#include "tests/engine/platform/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using engine::FileStatus;
using platform_test::TempFolder;
using std::string;
using Names = std::vector<string>;

// The tests run the whole-file read, write and append calls against real files in a folder that is
// new for each test, and compare statuses, contents and the names left in the folder. Listing the
// names is how a leftover temporary file is noticed. Some tests change state of the whole process,
// such as the working folder or the file-size limit, and put it back before they check results.
// The permission test may read from a forked child, because root is not bound by file permissions.
class Files : public ::testing::Test {
  protected:
    TempFolder tmp;
};

TEST_F(Files, ReadTellsMissingEmptyAndFolderApart) {
    ASSERT_TRUE(engine::WriteAllText(tmp / "empty.txt", ""));
    fs::create_directory(tmp / "folder");
    struct Case {
        const char* name;
        FileStatus status;
    };
    // A path that runs through an ordinary file counts as NotFound, just like a missing folder.
    const Case cases[] = {{"empty.txt", FileStatus::Ok},
                          {"missing.txt", FileStatus::NotFound},
                          {"no/such/folder.txt", FileStatus::NotFound},
                          {"empty.txt/under-a-file", FileStatus::NotFound},
                          {"folder", FileStatus::IsDirectory}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::TextResult text = engine::ReadAllText(tmp / c.name);
        EXPECT_EQ(text.status, c.status) << text.error;
        EXPECT_EQ(text.value, "");
        EXPECT_EQ(text.Ok(), c.status == FileStatus::Ok);
        if (!text) {
            // The error text must carry the full path, so a logged failure can be traced to its
            // file.
            EXPECT_NE(text.error.find((tmp / c.name).string()), string::npos) << text.error;
        }
        EXPECT_EQ(engine::ReadAllBytes(tmp / c.name).status, c.status);
    }
}

// What reading `path` gives a user whom permissions bind: this process, or as root (where
// they bind nothing, and where CI runs) a child that drops to "nobody" first. Nothing when no
// such user can be had here.
std::optional<std::pair<FileStatus, FileStatus>> ReadAsAnOrdinaryUser(const fs::path& path) {
    const auto read = [&] {
        return std::pair(engine::ReadAllText(path).status, engine::ReadAllBytes(path).status);
    };
    // An ordinary user is already bound by permissions, so no child is needed.
    if (::geteuid() != 0) return read();
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0) return std::nullopt;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // The identity is dropped in a child because setuid called as root also replaces the saved id:
    // this process could not become root again for the tests that follow.
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // Groups and group id go first, since after setuid the process no longer has the right to
        // change them. The child leaves through _exit on both paths, so it never unwinds into the
        // fixture and removes the folder the parent still uses.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
            ::_exit(255);
        // Both statuses travel in the 8-bit exit code, the text status in the high four bits and
        // the bytes status in the low four. Statuses 3 and 2 would give 3 * 16 + 2 = 50, which the
        // parent splits into 50 / 16 = 3 and 50 % 16 = 2. This needs each status to be below 16,
        // and 255 is kept for a failed identity change.
        const auto [text, bytes] = read();
        ::_exit(static_cast<int>(text) * 16 + static_cast<int>(bytes));
    }
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // WNOHANG makes waitpid return 0 while the child still runs, so a stuck child costs ten
    // seconds and not the whole test run. A killed child is waited for once more so that no zombie
    // stays.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the reading child did not finish within 10 s";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal has no exit code to decode, and 255 means it could not change its
    // identity. Either way the caller skips its test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return std::nullopt;
    return std::pair(static_cast<FileStatus>(WEXITSTATUS(status) / 16),
                     static_cast<FileStatus>(WEXITSTATUS(status) % 16));
}

TEST_F(Files, AnUnreadableFileIsDenied) {
    ASSERT_TRUE(engine::WriteAllText(tmp / "locked", "secret"));
    // Clean-up still works, since deleting a file needs rights on its folder and not on the file.
    fs::permissions(tmp / "locked", fs::perms::none);
    const auto statuses = ReadAsAnOrdinaryUser(tmp / "locked");
    if (!statuses) GTEST_SKIP() << "no user here whom file permissions bind";
    EXPECT_EQ(statuses->first, FileStatus::AccessDenied);
    EXPECT_EQ(statuses->second, FileStatus::AccessDenied);
}

TEST_F(Files, ContentsGoThroughByteForByte) {
    // A byte-order mark, a NUL, both line ends and a size past one read chunk.
    string text = string("\xEF\xBB\xBF") + "line\r\nnext\n" + string(1, '\0') + "tail";
    // Adds 204800 bytes, so the content cannot pass in one small buffer.
    text += string(200 * 1024, 'x');
    ASSERT_TRUE(engine::WriteAllText(tmp / "save.df", text));
    EXPECT_EQ(engine::ReadAllText(tmp / "save.df").value, text);

    // A NUL, a CR LF pair and bytes that are not valid UTF-8: the text read below returns the same
    // five bytes without checking or converting them.
    const std::vector<std::uint8_t> bytes = {0x00, 0xFF, 0x0D, 0x0A, 0x80};
    ASSERT_TRUE(engine::WriteAllBytes(tmp / "bytes.bin", bytes));
    engine::BytesResult read = engine::ReadAllBytes(tmp / "bytes.bin");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value, bytes);
    // The length is given because the literal starts with a NUL, which would otherwise end the
    // string at once.
    EXPECT_EQ(engine::ReadAllText(tmp / "bytes.bin").value, string("\x00\xFF\r\n\x80", 5));
}

TEST_F(Files, WriteReplacesTheWholeFileAndKeepsItsPermissions) {
    const fs::path save = tmp / "SF_1.df";
    ASSERT_TRUE(engine::WriteAllText(save, string(5000, 'o')));
    // Read and write for the owner only, narrower than what a new file commonly gets, so
    // permissions lost in the replacement would show.
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);

    engine::WriteResult written = engine::WriteAllText(save, "new");
    ASSERT_TRUE(written) << written.error;
    EXPECT_TRUE(written.error.empty());
    EXPECT_EQ(engine::ReadAllText(save).value, "new");  // no tail of the longer old file
    EXPECT_EQ(fs::status(save).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(tmp.Names(), Names{"SF_1.df"});
}

TEST_F(Files, AFileNameWithoutAFolderIsWrittenInTheWorkingFolder) {
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process. It is put back right after the write,
    // before the ASSERT can leave the test.
    fs::current_path(tmp.Path());
    // A bare name has an empty parent path, the edge case for code that works out the target's
    // folder.
    engine::WriteResult written = engine::WriteAllText("plain.txt", "here");
    fs::current_path(before);
    ASSERT_TRUE(written) << written.error;
    EXPECT_EQ(engine::ReadAllText(tmp / "plain.txt").value, "here");
    EXPECT_EQ(tmp.Names(), Names{"plain.txt"});
}

TEST_F(Files, AFailedWriteIsReportedAndLeavesNothingBehind) {
    ASSERT_TRUE(engine::WriteAllText(tmp / "old.txt", "old save"));
    fs::create_directory(tmp / "folder");
    ASSERT_TRUE(engine::WriteAllText(tmp / "folder/inside.txt", "kept"));
    struct Case {
        string target;
        FileStatus status;
    };
    // A folder given with a trailing slash has no file name part, and is reported as Failed where
    // the same folder without the slash is IsDirectory.
    const Case cases[] = {{(tmp / "no/such/folder/save.df").string(), FileStatus::NotFound},
                          {(tmp / "old.txt/save.df").string(), FileStatus::NotFound},
                          {(tmp / "folder").string(), FileStatus::IsDirectory},
                          {(tmp / "folder").string() + "/", FileStatus::Failed},
                          {"", FileStatus::Failed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        engine::WriteResult written = engine::WriteAllText(c.target, "new save");
        EXPECT_FALSE(written);
        EXPECT_EQ(written.status, c.status) << written.error;
        EXPECT_NE(written.error.find(c.target), string::npos) << written.error;
        EXPECT_EQ(engine::WriteAllBytes(c.target, std::vector<std::uint8_t>{1}).status, c.status);
    }
    // Neither a temporary file nor a newly made parent folder may remain after the failures.
    EXPECT_EQ(tmp.Names(), (Names{"folder", "old.txt"}));
    EXPECT_EQ(tmp.Names("folder"), Names{"inside.txt"});
    EXPECT_EQ(engine::ReadAllText(tmp / "old.txt").value, "old save");
    EXPECT_EQ(engine::ReadAllText(tmp / "folder/inside.txt").value, "kept");
}

// A write that fails half way (here the file-size limit stands in for a full disk) must not
// cost the player the old save.
TEST_F(Files, AWriteThatFailsHalfWayKeepsTheOldFile) {
    const fs::path save = tmp / "SF_1.df";
    ASSERT_TRUE(engine::WriteAllText(save, "old save"));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights. The 65536-byte write below crosses 4096 bytes and fails part
    // way.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignored, it lets the write call return an error that
    // the code under test can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    engine::WriteResult written = engine::WriteAllText(save, string(64 * 1024, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(written);
    EXPECT_EQ(written.status, FileStatus::Failed);
    EXPECT_NE(written.error.find(save.string()), string::npos) << written.error;
    EXPECT_EQ(engine::ReadAllText(save).value, "old save");
    EXPECT_EQ(tmp.Names(), Names{"SF_1.df"});
}

// Two writers at once (a pause save and an ad callback's save): each write lands whole.
TEST_F(Files, ConcurrentWritersNeverMixOrLeaveTemporaries) {
    const fs::path save = tmp / "SF_1.df";
    // Different letters and lengths make a mix visible: 20000 b's followed by a tail of 10000 a's
    // would equal neither text.
    const string a(30000, 'a'), b(20000, 'b');
    bool all_ok = true;
    auto writer = [&](const string& text, bool& ok) {
        // The write stands left of &&, so it runs all 20 times even after one has failed.
        for (int i = 0; i < 20; ++i) ok = engine::WriteAllText(save, text).Ok() && ok;
    };
    // One flag per thread, so the writers share no variable. They are read only after both joins.
    bool ok_a = true, ok_b = true;
    std::thread first(writer, std::cref(a), std::ref(ok_a));
    std::thread second(writer, std::cref(b), std::ref(ok_b));
    // Reads while the writers run. An empty result is passed over, because the file may not exist
    // before the first write lands.
    for (int i = 0; i < 50; ++i) {
        string seen = engine::ReadAllText(save).value;
        if (!seen.empty()) all_ok = (seen == a || seen == b) && all_ok;
    }
    first.join();
    second.join();
    EXPECT_TRUE(ok_a && ok_b);
    EXPECT_TRUE(all_ok);
    string last = engine::ReadAllText(save).value;
    // Either writer may finish last, so both texts are accepted.
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(tmp.Names(), Names{"SF_1.df"});
}

TEST_F(Files, AppendCreatesThenAdds) {
    const fs::path log = tmp / "Log.txt";
    ASSERT_TRUE(engine::AppendAllText(log, "one\n"));
    ASSERT_TRUE(engine::AppendAllText(log, "two\n"));
    EXPECT_EQ(engine::ReadAllText(log).value, "one\ntwo\n");

    // Appending creates a missing file but not a missing folder, and neither failed call leaves a
    // new name behind.
    engine::WriteResult into_folder = engine::AppendAllText(tmp.Path(), "x");
    EXPECT_EQ(into_folder.status, FileStatus::IsDirectory) << into_folder.error;
    EXPECT_EQ(engine::AppendAllText(tmp / "no/Log.txt", "x").status, FileStatus::NotFound);
    EXPECT_EQ(tmp.Names(), Names{"Log.txt"});
}

}  // namespace
