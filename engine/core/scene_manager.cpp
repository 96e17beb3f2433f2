/*
 * Checks scene names against the content folder and holds at most one accepted request until the
 * switch is carried out. LoadScene only records the name; CarryOutPendingLoad takes it up later,
 * so asking for a scene does not replace the current one in the middle of the caller's work.
 */
#include "engine/core/scene_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/platform/log.hpp"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

// The name becomes part of a file path, so separators and ".." anywhere are refused: "level.1"
// passes, "a..b" does not.
bool SceneManager::IsValidSceneName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

bool SceneManager::HasScene(std::string_view name) const {
    if (!IsValidSceneName(name)) return false;
    // With an error code the query does not throw; a file system error reads as no such scene.
    std::error_code ec;
    return std::filesystem::is_regular_file(content_dir_ / "scenes" / (std::string(name) + ".json"), ec);
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        LogError("Scene \"{}\" is not in the build", name);
        return false;
    }
    // A second request before the switch overwrites the first.
    pending_ = std::string(name);
    return true;
}

bool SceneManager::LoadSceneNow(std::string_view name, std::string* error) {
    (void)name;
    if (error) *error = "scene files cannot be read yet";
    return false;
}

GameObject* SceneManager::Template(std::string_view name) const {
    for (const auto& t : templates_)
        if (t->Name() == name) return t.get();
    return nullptr;
}

void SceneManager::CarryOutPendingLoad() {
    if (pending_.empty()) return;
    // Emptied before the load, so a failed load is not tried again at the next call; the clear is
    // needed because a moved-from string has no specified value.
    const std::string name = std::move(pending_);
    pending_.clear();
    LoadSceneNow(name);
}

}  // namespace engine
