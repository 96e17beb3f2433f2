#pragma once
// Test fixtures for the platform tests: a fresh folder under the system's temporary folder,
// removed with everything in it afterwards, and an environment variable set for one test.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace platform_test {

namespace fs = std::filesystem;

class TempFolder {
  public:
    TempFolder() {
        static unsigned counter = 0;
        const fs::path base = fs::temp_directory_path();
        do {
            path_ = base / fmt::format("lodestone-test-{}-{}", ::getpid(), counter++);
        } while (!fs::create_directory(path_));
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    fs::path operator/(const fs::path& name) const { return path_ / name; }

    // Names of everything in the sub-folder `sub` (default: this folder), sorted, to spot leftovers.
    std::vector<std::string> Names(const fs::path& sub = {}) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_ / sub))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    fs::path path_;
};

// Sets (or with nullopt, unsets) a variable and puts the old state back when it goes.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace platform_test
