#include "app/scene_watch.hpp"

#include <algorithm>
#include <regex>

#include "engine/platform/files.hpp"
#include "engine/sceneio/scene_manager.hpp"

namespace app {

namespace fs = std::filesystem;

SceneWatch::Stamp SceneWatch::StampOf(const fs::path& file) {
    Stamp stamp;
    stamp.file = file;
    std::error_code ec;
    stamp.modified = fs::last_write_time(file, ec);
    if (ec) return stamp;
    stamp.size = fs::file_size(file, ec);
    stamp.exists = !ec;
    return stamp;
}

std::vector<fs::path> SceneWatch::FilesOf(const fs::path& scenes_dir, const std::string& scene) {
    // The include entries name parts from the scenes folder; the loader refuses any that lead out
    // of it, and so does this.
    static const std::regex kInclude(R"re("include"\s*:\s*"([A-Za-z0-9_./-]+)")re");
    std::vector<fs::path> files{scenes_dir / (scene + ".json")};
    for (std::size_t i = 0; i < files.size() && i < 64; ++i) {
        const engine::TextResult text = engine::ReadAllText(files[i]);
        if (!text) continue;
        for (std::sregex_iterator it(text.value.begin(), text.value.end(), kInclude), end; it != end; ++it) {
            const std::string part = (*it)[1];
            if (part.find("..") != std::string::npos || part.starts_with("/")) continue;
            const fs::path file = scenes_dir / (part + ".json");
            if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
        }
    }
    return files;
}

void SceneWatch::Restamp(const fs::path& scenes_dir, bool keep_files) {
    std::vector<fs::path> files = FilesOf(scenes_dir, scene_);
    if (keep_files)
        for (const Stamp& stamp : stamps_)
            if (std::find(files.begin(), files.end(), stamp.file) == files.end()) files.push_back(stamp.file);
    stamps_.clear();
    for (const fs::path& file : files) stamps_.push_back(StampOf(file));
}

std::vector<fs::path> SceneWatch::Files() const {
    std::vector<fs::path> files;
    for (const Stamp& stamp : stamps_) files.push_back(stamp.file);
    return files;
}

SceneWatch::Seen SceneWatch::Poll(engine::Engine& engine, Clock::time_point now, std::string* error) {
    if (now < next_look_) return Seen::Nothing;
    next_look_ = now + interval_;
    engine::SceneManager& scenes = engine::SceneManager::Of(engine);
    const fs::path scenes_dir = scenes.ContentDir() / "scenes";
    // Another scene came in (the game went to it): watch that one from how it stands now.
    if (scenes.ActiveSceneName() != scene_) {
        scene_ = scenes.ActiveSceneName();
        Restamp(scenes_dir, false);
        return Seen::Nothing;
    }
    if (scene_.empty()) return Seen::Nothing;
    const bool changed = std::any_of(stamps_.begin(), stamps_.end(),
                                     [](const Stamp& stamp) { return !(StampOf(stamp.file) == stamp); });
    if (!changed) return Seen::Nothing;
    // An editor that saves by writing a new file and renaming it leaves a moment without one;
    // the scene is looked at again once it is back.
    if (!StampOf(stamps_.front().file).exists) return Seen::Nothing;
    // The files as they are now, read or not: a broken save is told once, not at every look.
    // While the scene does not load, the parts of the one running stay watched too (a
    // half-written file may not name them yet).
    std::string message;
    const bool loaded = scenes.LoadSceneNow(scene_, &message);
    Restamp(scenes_dir, !loaded);
    if (!loaded && error) *error = message;
    return loaded ? Seen::Reloaded : Seen::Refused;
}

}  // namespace app
