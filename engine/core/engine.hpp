#pragma once
// Engine: the running world and its frame loop. One Engine is current at a time (the game's
// static calls reach it through Engine::Current()); tests make their own.
//
// Everything that belongs to one running game lives on its Engine or on what the Engine owns:
// the world, the clocks, the routines, the modules, the app's pause and quit reports, and the
// per-game state of the layers above (Attached<T>, the game's settings for one). The few
// process-wide statics that the game keeps on purpose (its singletons' instance slots, its
// static events, the save record) are cleared through the statics resets below, which run
// when an Engine is created and again when it is destroyed: every Engine starts clean, and a
// second one in the same process finds nothing of the first.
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
//   8. modules animate on this frame's scaled delta (the particles), after the game has had its
//      say for the frame and before anything is drawn, so a picture shows what was simulated
//   9. modules render
//  10. end-of-frame waits
//  11. destroy what was marked
//  12. modules end the frame (the scene manager carries out a requested scene load)
//
// Modules take part in the order they were added; one added during a phase (a component that
// installs its service on Awake inside a physics callback) joins that phase at once.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time.hpp"
#include "engine/event/event.hpp"

namespace engine {

// A service that takes part in the frame: scene loading, physics, particles, input, rendering,
// audio. Modules live in the folders above this one; the engine knows them only through this
// face.
class EngineModule {
  public:
    virtual ~EngineModule() = default;
    virtual void FixedStep(float /*dt*/) {}
    virtual void DeliverInput() {}
    // Simulation that only shows (particles): stepped every frame, with or without pictures.
    virtual void Animate() {}
    // Drawing only: reads what the frame left and changes nothing the game can see.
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

    // --- statics resets ------------------------------------------------------------------------
    // Code above the engine that keeps process-wide statics for the running game adds the one
    // function that clears them, once (the game does it where it registers its types; adding
    // the same function again does nothing). Every reset runs, in the order added, at the
    // start of each Engine's constructor and at the end of its destructor, after the world is
    // torn down. Main thread only.
    static void AddStaticsReset(void (*reset)());
    // Runs every reset now (what a new Engine does first).
    static void ResetStatics();

    // --- the app as a whole --------------------------------------------------------------------
    // The platform's reports (the desktop window, the headless runner) reach the running game
    // here. AppPause fires with true when the app goes to the background and false when it comes
    // back, once per report, even a second pause without a resume; AppQuit fires once per report
    // that the app is about to end, before the world is torn down. A signal handler must not call
    // these (they run game code): it sets a flag that the frame loop reads between frames.
    Event<bool>& AppPause() { return app_pause_; }
    Event<>& AppQuit() { return app_quit_; }
    void NotifyAppPause(bool paused) { app_pause_.Invoke(paused); }
    void NotifyAppQuit() { app_quit_.Invoke(); }
    // The game asks to be closed (its quit button): the runners end their frame loop after the
    // frame that asked, the usual way out (AppQuit, saving) included.
    void RequestQuit() { quit_requested_ = true; }
    bool QuitRequested() const { return quit_requested_; }

    // --- per-game state of the layers above ------------------------------------------------------
    // One default-made T per engine, made on first use and destroyed with the engine (after the
    // world). For state that belongs to one running game but not to the engine itself.
    template <class T>
    T& Attached() {
        std::shared_ptr<void>& slot = attached_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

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
    // The first module that is an M, or none. Game code asks every frame (the finger, the touch
    // camera): a module once found is remembered by its type.
    template <class M>
    M* FindModule() const {
        const std::type_info* type = &typeid(M);
        for (const FoundModule& f : found_modules_)
            if (f.type == type) return static_cast<M*>(f.module);
        for (const auto& m : modules_)
            if (auto* t = dynamic_cast<M*>(m.get())) {
                found_modules_.push_back({type, t});
                return t;
            }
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
    // Modules are never removed before the engine goes, so what was found stays valid.
    struct FoundModule {
        const std::type_info* type;
        void* module;  // the M* that was found
    };
    mutable std::vector<FoundModule> found_modules_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    StepList steps_[3];
    std::vector<Ref<Component>> pending_start_;
    std::vector<Ref<Object>> destroy_queue_;
    Engine* previous_ = nullptr;
    Event<bool> app_pause_;
    Event<> app_quit_;
    bool quit_requested_ = false;
    std::map<std::type_index, std::shared_ptr<void>> attached_;
};

// Runs a lifecycle step, logging (not propagating) an exception that escapes it, so that one
// faulty component does not stop the frame.
void SafeCall(Component& c, void (Component::*step)());

}  // namespace engine
