#pragma once
// Engine: the running world and its frame loop. One Engine is current at a time (the game's
// static calls reach it through Engine::Current()); tests make their own.
//
// One frame, in this order:
//   1. advance the clocks (scaled delta = min(real delta, cap) × time scale)
//   2. Start for components enabled since the last frame
//   3. zero or more fixed steps of FixedDeltaTime: FixedUpdate, then each module's FixedStep
//      (the physics step with its contact and trigger callbacks and joint breaks)
//   4. modules deliver input
//   5. Start for components enabled meanwhile, then Update
//   6. routines that are due
//   7. LateUpdate
//   8. modules render
//   9. end-of-frame waits
//  10. destroy what was marked
//  11. modules end the frame (the scene manager carries out a requested scene load)

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time.hpp"

namespace engine {

// A service that takes part in the frame: scene loading, physics, input, rendering, audio.
// Modules live in the folders above this one; the engine knows them only through this face.
class EngineModule {
  public:
    virtual ~EngineModule() = default;
    virtual void FixedStep(float /*dt*/) {}
    virtual void DeliverInput() {}
    virtual void Render() {}
    // The last step of the frame, after destruction.
    virtual void EndFrame() {}
    // Before the scene's objects are torn down by a scene load.
    virtual void BeforeSceneUnload() {}
    // The engine was handed new project settings (a scene load from another content folder).
    virtual void ApplyProjectSettings(const ProjectSettings& /*settings*/) {}
};

class Engine {
  public:
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<FixedClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    void Frame();
    void RunFrames(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) Frame();
    }

    Clock& GetClock() { return *clock_; }
    void SetClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
    TimeState& TimeNow() { return time_; }
    RoutineScheduler& Routines() { return routines_; }

    // The project's layers, tags and collision matrix; the built-in ones until settings are
    // set. Setting them names the layers and tags scene files may use (Layers, Tags) and hands
    // the record to every module.
    const ProjectSettings& Project() const { return project_; }
    void SetProjectSettings(ProjectSettings settings);

    template <class M>
    M& AddModule(std::unique_ptr<M> module) {
        M& ref = *module;
        modules_.push_back(std::move(module));
        return ref;
    }
    template <class M>
    M* FindModule() const {
        for (const auto& m : modules_)
            if (auto* t = dynamic_cast<M*>(m.get())) return t;
        return nullptr;
    }

    // The world: root objects in order (objects that survive scene loads included).
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    // Takes a detached object in as the last root and activates it if it is active.
    GameObject& AdoptRoot(std::unique_ptr<GameObject> root);
    // The first object in the world with this name (roots first, then deeper, in order), or
    // a path of names from a root ("Level/Ball").
    GameObject* Find(std::string_view name_or_path) const;
    std::size_t ObjectCount() const;

    // Destroys every root that does not survive scene loads, at once (for scene loads).
    void DestroySceneObjects();

    // Internal: the frame machinery that GameObject and Component drive.
    void RegisterSteps(Component& c);
    void UnregisterSteps(Component& c);
    void QueueStart(Component& c) { pending_start_.push_back(&c); }
    void QueueDestroy(Object& o);
    std::vector<std::unique_ptr<GameObject>>& MutableRoots() { return roots_; }

  private:
    struct StepList {
        std::vector<Component*> items;
        bool dirty = false;
    };
    enum { kUpdateList = 0, kLateList = 1, kFixedList = 2 };

    void AdvanceClocks();
    void RunPendingStarts();
    void RunSteps(int which, void (Component::*step)());
    void Compact(int which);
    void ProcessDestroyQueue();
    void DestroyNow(GameObject& g);
    void DestroyNow(Component& c);

    std::unique_ptr<Clock> clock_;
    TimeState time_;
    RoutineScheduler routines_;
    ProjectSettings project_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    StepList steps_[3];
    std::vector<Ref<Component>> pending_start_;
    std::vector<Ref<Object>> destroy_queue_;
    Engine* previous_ = nullptr;
};

// Runs a lifecycle step, logging (not propagating) an exception that escapes it, so that one
// faulty component does not stop the frame.
void SafeCall(Component& c, void (Component::*step)());

}  // namespace engine
