#pragma once
// Whole-file reads and writes for the game's own files (the save file, the log file).
//
// Rules for every call here:
// - Paths are used exactly as given: no shell, no globbing, no "~", no search path. A
//   relative path is relative to the working folder.
// - Contents go through byte for byte: no newline translation, no byte-order mark added or
//   removed (the callers that want one write it themselves).
// - Nothing here writes to the log. A failure comes back as a status and a message that
//   names the path and the cause, and the caller logs it with its own context. (The log may
//   itself be kept in a file; logging from here could loop.)
// - Writes are atomic: a reader, or the next start after a crash or a power cut, sees either
//   the whole old file or the whole new one, never a mix or a truncated file.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FileStatus {
    Ok,
    NotFound,      // no such file, or a folder on the way does not exist
    IsDirectory,   // the path names a folder
    AccessDenied,  // not allowed by the file's or the folder's permissions
    Failed,        // any other failure: disk full, file too large, read or write error, bad path
};

const char* FileStatusName(FileStatus status);

// What a read gives: the whole contents, or the reason there are none. An empty file reads
// as Ok with an empty value, which is never confused with a missing one.
template <class T>
struct FileResult {
    FileStatus status = FileStatus::Ok;
    T value{};
    std::string error;  // empty when Ok

    bool Ok() const { return status == FileStatus::Ok; }
    explicit operator bool() const { return Ok(); }
};

using TextResult = FileResult<std::string>;
using BytesResult = FileResult<std::vector<std::uint8_t>>;

// What a write gives: Ok only when the new contents are in place and flushed to the disk.
struct WriteResult {
    FileStatus status = FileStatus::Ok;
    std::string error;  // empty when Ok

    bool Ok() const { return status == FileStatus::Ok; }
    explicit operator bool() const { return Ok(); }
};

[[nodiscard]] TextResult ReadAllText(const std::filesystem::path& path);
[[nodiscard]] BytesResult ReadAllBytes(const std::filesystem::path& path);

// Replaces the file (or creates it) atomically. The contents go to a new temporary file in
// the same folder, which is flushed to the disk and then renamed over the target; the folder
// is flushed last so the rename itself survives a power cut. On any failure before the
// rename the old file is untouched and the temporary file is removed. A target that is a
// symbolic link is replaced by a regular file; an existing file keeps its permission bits.
// The folder must exist: it is not created here.
[[nodiscard]] WriteResult WriteAllText(const std::filesystem::path& path, std::string_view text);
[[nodiscard]] WriteResult WriteAllBytes(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes);

// Told the path of each file that WriteAllText or WriteAllBytes has just put in place. The
// browser keeps the page's files in a store of its own, which must be told after each write;
// no observer by default. It may be called from any thread that writes.
using FileWriteObserver = void (*)(const std::filesystem::path& path);
void SetFileWriteObserver(FileWriteObserver observer);

// Adds to the end of the file, creating it when missing. Not atomic and not flushed to the
// disk: for logs, where losing the last lines in a crash is acceptable and rewriting the
// whole file for every line is not.
[[nodiscard]] WriteResult AppendAllText(const std::filesystem::path& path, std::string_view text);

}  // namespace engine
