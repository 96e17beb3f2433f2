#include "engine/platform/data_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/platform/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The override may be set from a test while an ad callback saves from another thread.
struct DataPathState {
    std::mutex mutex;
    std::string override_path;
    std::set<std::string> reported;  // folders whose creation failure was already logged
};

DataPathState& State() {
    static DataPathState state;
    return state;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Trailing separators would make callers' "/" + name produce "//name" in messages.
std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string ResolvePersistentDataPath() {
    if (std::string own = Env("LODESTONE_DATA_DIR"); !own.empty()) return WithoutTrailingSeparator(own);
    // A relative XDG_DATA_HOME is invalid by the freedesktop rules and is ignored.
    if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) {
        return (fs::path(WithoutTrailingSeparator(xdg)) / "lodestone").string();
    }
    std::string home = Env("HOME");
    if (home.empty()) {
        // No home to put it in: keep the data beside the working folder rather than nowhere.
        std::error_code error;
        fs::path here = fs::current_path(error);
        return (here / ".local/share/lodestone").string();
    }
    return (fs::path(WithoutTrailingSeparator(home)) / ".local/share/lodestone").string();
}

std::string SetPersistentDataPath(std::string path) {
    DataPathState& state = State();
    std::lock_guard lock(state.mutex);
    std::string previous = std::move(state.override_path);
    state.override_path = path.empty() ? std::string() : WithoutTrailingSeparator(std::move(path));
    return previous;
}

std::string FindPersistentDataPath() {
    DataPathState& state = State();
    std::string path;
    {
        std::lock_guard lock(state.mutex);
        path = state.override_path;
    }
    return path.empty() ? ResolvePersistentDataPath() : path;
}

std::string PersistentDataPath() {
    DataPathState& state = State();
    std::string path;
    {
        std::lock_guard lock(state.mutex);
        path = state.override_path;
    }
    if (path.empty()) path = ResolvePersistentDataPath();

    std::error_code error;
    fs::create_directories(path, error);
    if (!error && fs::is_directory(path, error)) return path;
    if (!error) error = std::make_error_code(std::errc::not_a_directory);

    // Report once per folder, and outside the lock: a log handler that writes into the data
    // folder calls back in here, and must neither deadlock nor log the same failure forever.
    bool first_report = false;
    {
        std::lock_guard lock(state.mutex);
        first_report = state.reported.insert(path).second;
    }
    if (first_report) LogError("could not create the data folder '{}': {}", path, error.message());
    return path;
}

}  // namespace engine
