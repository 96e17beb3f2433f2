#pragma once
// SceneManager: loads scenes by name from "<content>/scenes/<name>.json". Each engine has one,
// made on first use by SceneManager::Of (game code: engine::SceneManager::Current()).
//
// A requested load happens at the end of the frame: the objects of the running scene are
// destroyed (those marked to survive scene loads stay), the new scene's objects come alive,
// and the listeners of SceneLoaded hear the scene's name. A scene name must be a plain file
// name: path separators, "..", and empty names are refused. A scene file that cannot be read
// is refused whole, with one message naming the file, the object path and the field; the
// running scene then stays as it is.
//
// The first load from a content folder reads the folder's project.json, when there is one,
// before the scene file is read, and hands it to the engine (Engine::SetProjectSettings): the
// layers and tags scene files may name, and the services' settings such as the physics
// layer collision matrix. A faulty project.json refuses the load.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/event/event.hpp"
#include "engine/sceneio/scene_file.hpp"

namespace engine {

class SceneManager final : public EngineModule {
  public:
    // The scene manager of `engine`, added to it on first use.
    static SceneManager& Of(Engine& engine);
    // That of the running engine.
    static SceneManager& Current() { return Of(Engine::Current()); }

    explicit SceneManager(Engine& engine);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The content folder (holding scenes/ and project.json).
    void SetContentDir(std::filesystem::path dir) { content_dir_ = std::move(dir); }
    const std::filesystem::path& ContentDir() const { return content_dir_; }

    // Whether `name` is acceptable as a scene name (a plain file name).
    static bool IsValidSceneName(std::string_view name);
    // Whether the build holds a scene of this name.
    bool HasScene(std::string_view name) const;
    // Requests a load at the end of this frame. False (and logged) for a refused name or a
    // scene the build does not hold.
    bool LoadScene(std::string_view name);
    // Loads at once, outside the frame (the first scene, tools and tests). On failure the
    // running scene stays and the message goes to `error` when given, else to the log.
    bool LoadSceneNow(std::string_view name, std::string* error = nullptr);

    const std::string& ActiveSceneName() const { return active_name_; }
    bool LoadPending() const { return !pending_.empty(); }

    // A template (an object kept out of the world, to be copied with Instantiate) of the
    // running scene, by name; nullptr when there is none.
    GameObject* Template(std::string_view name) const;
    const std::vector<std::unique_ptr<GameObject>>& Templates() const { return templates_; }
    // What the running scene brought in from part files (for writing it back).
    const std::vector<IncludedPart>& Includes() const { return includes_; }

    // Heard after every finished load, with the scene's name.
    Event<const std::string&> SceneLoaded;

    // Carries out a requested load; the frame loop calls it at the end of every frame.
    void CarryOutPendingLoad();
    void EndFrame() override { CarryOutPendingLoad(); }

  private:
    Engine& engine_;
    std::filesystem::path content_dir_;
    std::string active_name_;
    std::string pending_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<IncludedPart> includes_;
    std::filesystem::path settings_from_;  // the content folder whose project.json is applied
    bool loading_ = false;
};

}  // namespace engine
