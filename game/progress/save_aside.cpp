/*
 * Copies a save file aside under a time-stamped name, lists those copies, puts one back, and
 * clears leftover temporaries from the save's folder. The folder itself is the only state: each
 * operation works from file names built around the save's own name. Restore finds its copy through
 * List and calls Keep before overwriting; Keep prunes through List, relying on name order being
 * age order. Results come back as return values, with reasons in the optional error text.
 */
#include "game/progress/save_aside.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>

#include "engine/platform/files.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKeptMark = ".bad-";
// The age limit also catches a temporary whose writer's process number now belongs to another
// running process, which WriterIsGone cannot tell apart.
constexpr auto kStaleAfter = std::chrono::hours(1);

// A bare file name has an empty parent path, which cannot be listed, so the current folder stands
// in for it.
fs::path Folder(const fs::path& save) {
    const fs::path parent = save.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// "20261223-231502-123": UTC, to the millisecond, so names sort by age.
std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}-{:03}", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms);
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` is ".<save>.tmp-<pid>-<n>-<attempt>"; the pid in `pid`.
bool IsOurTemporary(std::string_view name, const std::string& save_name, long& pid) {
    const std::string prefix = "." + save_name + ".tmp-";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t dash = i < 2 ? name.find('-') : name.size();
        if (dash == std::string_view::npos) return false;
        parts[i] = name.substr(0, dash);
        if (!AllDigits(parts[i])) return false;
        // In the last round dash + 1 is one past what is left, and min keeps the cut within the
        // view.
        name.remove_prefix(std::min(name.size(), dash + 1));
    }
    const auto r = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), pid);
    // A number too large for long fails here. Zero must fail too, because kill gives pid 0 the
    // meaning of a whole process group.
    return r.ec == std::errc() && pid > 0;
}

// Signal 0 delivers nothing and only tests whether the process exists. A failure with EPERM means
// it runs under another user, so only ESRCH counts as gone.
bool WriterIsGone(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::optional<std::vector<fs::path>> SaveAside::List(const fs::path& save, std::string* error) {
    std::vector<fs::path> kept;
    const std::string prefix = save.filename().string() + std::string(kKeptMark);
    std::error_code ec;
    const fs::path folder = Folder(save);
    if (!fs::exists(folder, ec)) return kept;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        if (error) *error = fmt::format("{}: cannot be listed: {}", folder.string(), ec.message());
        return std::nullopt;
    }
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && entry.is_regular_file(ec)) kept.push_back(entry.path());
    }
    // Directory order is unspecified; sorting by name puts the oldest stamp first, which the
    // pruning in Keep needs.
    std::sort(kept.begin(), kept.end());
    return kept;
}

bool SaveAside::Keep(const fs::path& save, std::string* kept, std::string* error) {
    if (kept) kept->clear();
    const engine::BytesResult old = engine::ReadAllBytes(save);
    if (old.status == engine::FileStatus::NotFound) return true;
    if (!old) {
        if (error) *error = old.error;
        return false;
    }
    const std::string base = save.string() + std::string(kKeptMark) + Stamp();
    fs::path aside = base;
    std::error_code ec;
    // A second copy within the same millisecond gets "-2", the next "-3", so an earlier copy is
    // not overwritten.
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    if (const engine::WriteResult w = engine::WriteAllBytes(aside, old.value); !w) {
        if (error) *error = w.error;
        return false;
    }
    if (kept) *kept = aside.string();
    // Pruning comes after the new copy is written, and its failures do not change the result. With
    // 12 copies and KeptFiles 10, indexes 0 and 1 are removed.
    if (const auto all = List(save, nullptr); all && all->size() > static_cast<std::size_t>(KeptFiles))
        for (std::size_t i = 0; i + KeptFiles < all->size(); ++i) fs::remove((*all)[i], ec);
    return true;
}

bool SaveAside::Restore(const fs::path& save, const std::string& name, std::string* set_aside,
                        std::string* error) {
    if (set_aside) set_aside->clear();
    const auto kept = List(save, error);
    if (!kept) return false;
    // Comparing with listed file names means a name containing a folder matches nothing.
    const auto it = std::find_if(kept->begin(), kept->end(),
                                 [&](const fs::path& k) { return k.filename().string() == name; });
    if (it == kept->end()) {
        if (error)
            *error = fmt::format("no copy named \"{}\" beside {} (see `lodestone save kept`)", name,
                                 save.string());
        return false;
    }
    // The copy is read into memory before Keep runs, since Keep may prune that very file when it
    // is the oldest.
    const engine::BytesResult copy = engine::ReadAllBytes(*it);
    if (!copy) {
        if (error) *error = copy.error;
        return false;
    }
    if (!Keep(save, set_aside, error)) return false;
    if (const engine::WriteResult w = engine::WriteAllBytes(save, copy.value); !w) {
        if (error) *error = w.error;
        return false;
    }
    return true;
}

int SaveAside::RemoveStaleTemporaries(const fs::path& save) {
    const std::string save_name = save.filename().string();
    const auto oldest_live = fs::file_time_type::clock::now() - kStaleAfter;
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(Folder(save), ec);
    if (ec) return 0;
    for (const fs::directory_entry& entry : it) {
        long pid = 0;
        if (!IsOurTemporary(entry.path().filename().string(), save_name, pid)) continue;
        if (!entry.is_regular_file(ec)) continue;
        // A failed time query sets ec, and the test of ec after the comparison keeps such a file
        // from counting as old.
        const bool old = entry.last_write_time(ec) < oldest_live && !ec;
        const bool gone = pid != static_cast<long>(::getpid()) && WriterIsGone(pid);
        if ((gone || old) && fs::remove(entry.path(), ec)) ++removed;
    }
    return removed;
}

}  // namespace game
