#include "engine/platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <system_error>

#include <fmt/format.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Closes on every way out, so that no failure path leaks a descriptor.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and tells whether the close went well: on some file systems a failed write
    // is only reported here.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

FileStatus StatusFromErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return FileStatus::NotFound;
        case EISDIR:
            return FileStatus::IsDirectory;
        case EACCES:
        case EPERM:
            return FileStatus::AccessDenied;
        default:
            return FileStatus::Failed;
    }
}

std::string Describe(std::string_view what, const fs::path& path, int err) {
    return fmt::format("{} '{}': {}", what, path.string(), std::generic_category().message(err));
}

WriteResult WriteFailure(std::string_view what, const fs::path& path, int err) {
    return {StatusFromErrno(err), Describe(what, path, err)};
}

// Reads to the end; `out` is a std::string or a byte vector.
template <class Buffer>
FileStatus ReadWhole(const fs::path& path, Buffer& out, std::string& error) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) {
        int err = errno;
        error = Describe("cannot open", path, err);
        return StatusFromErrno(err);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        int err = errno;
        error = Describe("cannot inspect", path, err);
        return StatusFromErrno(err);
    }
    if (S_ISDIR(info.st_mode)) {
        error = fmt::format("cannot read '{}': it is a folder", path.string());
        return FileStatus::IsDirectory;
    }

    // The size is only a hint: read until the end whatever it said.
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t want = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    out.clear();
    for (;;) {
        std::size_t filled = out.size();
        out.resize(filled + (want > filled ? want - filled : kChunk));
        ssize_t got = ::read(file.Get(), out.data() + filled, out.size() - filled);
        if (got < 0) {
            int err = errno;
            out.resize(filled);
            if (err == EINTR) continue;
            out.clear();
            error = Describe("cannot read", path, err);
            return StatusFromErrno(err);
        }
        out.resize(filled + static_cast<std::size_t>(got));
        if (got == 0) break;
    }
    return FileStatus::Ok;
}

template <class Buffer>
FileResult<Buffer> ReadAll(const fs::path& path) {
    FileResult<Buffer> result;
    result.status = ReadWhole(path, result.value, result.error);
    return result;
}

// Returns 0, or the errno of the failure.
int WriteFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

// A name beside the target that no other writer (another thread, a second copy of the game)
// picks at the same moment; O_EXCL settles any clash that is left.
fs::path TemporaryBeside(const fs::path& folder, const fs::path& target_name, unsigned attempt) {
    static std::atomic<unsigned long long> counter{0};
    std::string base = target_name.string();
    if (base.size() > 200) base.resize(200);  // stay under the file systems' name limit
    return folder / fmt::format(".{}.tmp-{}-{}-{}", base, ::getpid(), counter.fetch_add(1), attempt);
}

WriteResult WriteAtomically(const fs::path& path, const char* data, std::size_t size) {
    if (path.empty() || !path.has_filename()) {
        return {FileStatus::Failed, fmt::format("cannot write '{}': the path names no file", path.string())};
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");

    struct stat old {};
    const bool had_old = ::stat(path.c_str(), &old) == 0;
    if (had_old && S_ISDIR(old.st_mode)) {
        return {FileStatus::IsDirectory, fmt::format("cannot write '{}': it is a folder", path.string())};
    }

    fs::path temporary;
    Descriptor file;
    for (unsigned attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
        temporary = TemporaryBeside(folder, path.filename(), attempt);
        file.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.Valid() && errno != EEXIST) {
            return WriteFailure("cannot create a temporary file beside", path, errno);
        }
    }
    if (!file.Valid()) return WriteFailure("cannot create a temporary file beside", path, EEXIST);

    // Whatever goes wrong from here on, the temporary file must not stay behind.
    auto abandon = [&](std::string_view what, int err) {
        ::unlink(temporary.c_str());
        return WriteFailure(what, path, err);
    };

    // The replacement keeps the old file's permissions (a private save stays private);
    // failing to copy them is no reason to lose the save.
    if (had_old) (void)::fchmod(file.Get(), old.st_mode & 07777);

    if (int err = WriteFully(file.Get(), data, size)) return abandon("cannot write", err);
    if (::fsync(file.Get()) != 0) return abandon("cannot flush", errno);
    if (!file.Close()) return abandon("cannot finish writing", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon("cannot replace", errno);

    // Without this the rename may be lost in a power cut, leaving the old file. The new file
    // is already in place, so a failure here is reported but cannot be undone. Some file
    // systems cannot flush a folder at all; that is not an error of ours.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int err = dir.Valid() && ::fsync(dir.Get()) == 0 ? 0 : errno;
    if (err != 0 && err != EINVAL && err != ENOTSUP && err != EOPNOTSUPP) {
        return {FileStatus::Failed, Describe("wrote but could not flush the folder of", path, err)};
    }
    return {};
}

}  // namespace

const char* FileStatusName(FileStatus status) {
    switch (status) {
        case FileStatus::Ok:
            return "ok";
        case FileStatus::NotFound:
            return "not found";
        case FileStatus::IsDirectory:
            return "is a folder";
        case FileStatus::AccessDenied:
            return "access denied";
        case FileStatus::Failed:
            return "failed";
    }
    return "?";
}

TextResult ReadAllText(const fs::path& path) {
    return ReadAll<std::string>(path);
}

BytesResult ReadAllBytes(const fs::path& path) {
    return ReadAll<std::vector<std::uint8_t>>(path);
}

namespace {

std::atomic<FileWriteObserver> g_write_observer{nullptr};

WriteResult WriteAndTell(const fs::path& path, const char* data, std::size_t size) {
    WriteResult result = WriteAtomically(path, data, size);
    if (result.Ok()) {
        if (FileWriteObserver observer = g_write_observer.load()) observer(path);
    }
    return result;
}

}  // namespace

void SetFileWriteObserver(FileWriteObserver observer) {
    g_write_observer.store(observer);
}

WriteResult WriteAllText(const fs::path& path, std::string_view text) {
    return WriteAndTell(path, text.data(), text.size());
}

WriteResult WriteAllBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return WriteAndTell(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

WriteResult AppendAllText(const fs::path& path, std::string_view text) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!file.Valid()) return WriteFailure("cannot open for appending", path, errno);
    if (int err = WriteFully(file.Get(), text.data(), text.size()))
        return WriteFailure("cannot append to", path, err);
    if (!file.Close()) return WriteFailure("cannot finish appending to", path, errno);
    return {};
}

}  // namespace engine
