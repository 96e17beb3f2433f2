#include "engine/sceneio/scene_manager.hpp"

#include <fmt/format.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/platform/log.hpp"
#include "engine/sceneio/project_settings.hpp"
#include "engine/sceneio/scene_file.hpp"

namespace engine {

SceneManager& SceneManager::Of(Engine& engine) {
    if (SceneManager* found = engine.FindModule<SceneManager>()) return *found;
    return engine.AddModule(std::make_unique<SceneManager>(engine));
}

SceneManager::SceneManager(Engine& engine) : engine_(engine), content_dir_("content") {}
SceneManager::~SceneManager() = default;

bool SceneManager::IsValidSceneName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos && name.find("..") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool SceneManager::HasScene(std::string_view name) const {
    if (!IsValidSceneName(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(content_dir_ / "scenes" / (std::string(name) + ".json"), ec);
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!IsValidSceneName(name)) {
        LogError("Scene name \"{}\" refused: a scene name is a plain file name", name);
        return false;
    }
    if (!HasScene(name)) {
        LogError("Scene \"{}\" is not in the build", name);
        return false;
    }
    pending_ = std::string(name);
    return true;
}

bool SceneManager::LoadSceneNow(std::string_view name, std::string* error) {
    // A caller that takes the message reports it itself; said twice, it is noise.
    const auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        else
            LogError("{}", message);
        return false;
    };
    if (!IsValidSceneName(name))
        return fail(fmt::format("Scene name \"{}\" refused: a scene name is a plain file name", name));
    if (!HasScene(name)) return fail(fmt::format("Scene \"{}\" is not in the build", name));
    if (loading_) {
        // Asked for from inside a load (an Awake, a SceneLoaded listener): after this one.
        pending_ = std::string(name);
        return true;
    }

    if (settings_from_ != content_dir_) {
        const std::filesystem::path settings = content_dir_ / "project.json";
        std::error_code ec;
        if (std::filesystem::exists(settings, ec)) {
            ProjectSettings project;
            std::string message;
            if (!ReadProjectSettingsFile(settings, project, &message)) return fail(message);
            engine_.SetProjectSettings(std::move(project));
        }
        settings_from_ = content_dir_;
    }

    // Everything is read and checked before the running scene is touched.
    SceneContents contents;
    std::string message;
    const std::filesystem::path scenes = content_dir_ / "scenes";
    if (!ReadSceneFile(scenes / (std::string(name) + ".json"), contents, &message, scenes))
        return fail(message);

    loading_ = true;
    engine_.DestroySceneObjects();
    // A scene starts its physics steps in step with its frames, as in an engine just started:
    // the part of a step the scene before left over would shift which frames get two steps,
    // and a level whose bodies are touchy (springs, a blast) would play another way after
    // another level than it does on its own, its recorded hints included.
    engine_.TimeNow().fixed_time = engine_.TimeNow().time;
    // The old templates go only now: the old scene's teardown may still have used them.
    templates_ = std::move(contents.templates);
    includes_ = std::move(contents.includes);
    active_name_ = std::string(name);
    for (auto& root : contents.roots) engine_.AdoptRoot(std::move(root));
    loading_ = false;
    const std::string loaded = active_name_;
    SceneLoaded.Invoke(loaded);
    return true;
}

GameObject* SceneManager::Template(std::string_view name) const {
    for (const auto& t : templates_)
        if (t->Name() == name) return t.get();
    return nullptr;
}

void SceneManager::CarryOutPendingLoad() {
    if (pending_.empty()) return;
    const std::string name = std::move(pending_);
    pending_.clear();
    LoadSceneNow(name);
}

}  // namespace engine
