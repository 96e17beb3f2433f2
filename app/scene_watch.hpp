#pragma once
// The window's --watch: it looks at the running scene's file and the part files it includes a
// few times a second, and when one changed on disk it loads the scene again, so a designer
// sees an edit at once. A file that does not load (saved half-written, or broken) is told
// once and the running scene stays; the next save that loads replaces it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

class SceneWatch {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDefaultInterval{250};

    explicit SceneWatch(std::chrono::milliseconds interval = kDefaultInterval) : interval_(interval) {}

    enum class Seen {
        Nothing,   // nothing changed (or it was not yet time to look)
        Reloaded,  // a file changed and the scene was loaded again
        Refused,   // a file changed and does not load: `error` has the loader's message
    };

    // Call between frames. At most once an interval it compares the files of the running scene
    // with how they stood when that scene was loaded (or last looked at), and on a change loads
    // it again at once.
    Seen Poll(engine::Engine& engine, Clock::time_point now, std::string* error);

    // The scene being watched, and the files of it (the scene's own first).
    const std::string& Scene() const { return scene_; }
    std::vector<std::filesystem::path> Files() const;

  private:
    struct Stamp {
        std::filesystem::path file;
        bool exists = false;
        std::filesystem::file_time_type modified{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::filesystem::path& file);
    // The files of the scene: its own and the parts it brings in, and theirs.
    static std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& scenes_dir,
                                                      const std::string& scene);
    // Takes the stamps of the scene's files, and with `keep_files` of those watched so far too.
    void Restamp(const std::filesystem::path& scenes_dir, bool keep_files);

    std::chrono::milliseconds interval_;
    Clock::time_point next_look_{};
    std::string scene_;
    // The scene's files as they stood at the last look.
    std::vector<Stamp> stamps_;
};

}  // namespace app
