/*
 * Drives the world frame by frame and tears its objects down. An enabled component waits in a
 * pending-start queue, and after Start it enters the step lists its class needs, remembering its
 * slot in each. Leaving a list only empties the slot, and the gaps are closed after a pass, so
 * callbacks may enable, disable or destroy components while a list is walked. Destruction is
 * queued during the frame and carried out near its end, while scene unloads and the engine's own
 * end destroy at once.
 */
#include "engine/core/engine.hpp"

#include <cxxabi.h>
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "engine/platform/log.hpp"

namespace engine {
namespace {
Engine* g_current = nullptr;

// "game::RollTheBall" rather than the compiler's mangled name, for messages.
std::string ClassName(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}
}  // namespace

void SafeCall(Component& c, void (Component::*step)()) {
    try {
        (c.*step)();
    } catch (const std::exception& e) {
        LogException("{} on \"{}\": {}", ClassName(c), c.Owner().Path(), e.what());
    } catch (...) {
        LogException("{} on \"{}\": unknown exception", ClassName(c), c.Owner().Path());
    }
}

static std::vector<void (*)()>& StaticsResets() {
    // Made on the first call, so a reset can be added even during static initialisation, before
    // this file's own globals are set up.
    static std::vector<void (*)()> resets;
    return resets;
}

void Engine::AddStaticsReset(void (*reset)()) {
    std::vector<void (*)()>& resets = StaticsResets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

void Engine::ResetStatics() {
    for (void (*reset)() : StaticsResets()) reset();
}

// The engine that was current is remembered and put back by the destructor, so nested engines must
// end in reverse order of creation.
Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)), previous_(g_current) {
    ResetStatics();
    g_current = this;
}

Engine::~Engine() {
    // Tear the world down as a quit would: every object gets OnDisable and OnDestroy.
    while (!roots_.empty()) DestroyNow(*roots_.back());
    // The world went first because its callbacks may still ask for modules, attached state or the
    // current engine. found_modules_ holds bare pointers into modules_, so it is emptied before
    // them.
    found_modules_.clear();
    modules_.clear();
    attached_.clear();
    g_current = previous_;
    ResetStatics();
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

void Engine::AdvanceClocks() {
    const double real = std::max(0.0, clock_->NextFrameSeconds());
    time_.unscaled_delta_time = static_cast<float>(real);
    time_.unscaled_time += real;
    // The cap applies before the scale, and unscaled time ignores both. With a cap of 0.1 and a
    // scale of 0.5, a real frame of 0.25 s gives a delta_time of 0.05.
    const double capped = std::min(real, static_cast<double>(time_.maximum_delta_time));
    time_.delta_time = static_cast<float>(capped * time_.time_scale);
    time_.time += static_cast<double>(time_.delta_time);
    ++time_.frame_count;
}

void Engine::Frame() {
    AdvanceClocks();
    RunPendingStarts();

    // Fixed steps catch up with scaled time; the cap on one frame bounds how many.
    const double fixed_dt = time_.fixed_delta_time;
    // Time left over waits for a later frame: with a step of 0.02, fixed_time 0.04 and time 0.07,
    // one step runs and 0.01 remains. The 1e-9 lets a step run when rounding leaves the sum a hair
    // short. The step must be positive for the loop to end.
    while (time_.fixed_time + fixed_dt <= time_.time + 1e-9) {
        time_.fixed_time += fixed_dt;
        time_.in_fixed_step = true;
        RunSteps(kFixedList, &Component::FixedUpdate);
        for (std::size_t i = 0; i < modules_.size(); ++i)
            modules_[i]->FixedStep(static_cast<float>(fixed_dt));
        time_.in_fixed_step = false;
    }

    // By index: a module may be added while the list is walked.
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->DeliverInput();
    RunPendingStarts();
    RunSteps(kUpdateList, &Component::Update);
    routines_.ResumeDue();
    RunSteps(kLateList, &Component::LateUpdate);
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->Animate();
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->Render();
    routines_.ResumeEndOfFrame();
    ProcessDestroyQueue();
    // By index: a scene load may add modules (the first collider installs physics).
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->EndFrame();
}

void Engine::SetProjectSettings(ProjectSettings settings) {
    project_ = std::move(settings);
    // Read from project_, since settings has been moved from. The names are in place before the
    // modules hear of the change, so a module can already look them up.
    Layers::SetNames(project_.layer_names);
    Tags::SetProjectTags(project_.tags);
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->ApplyProjectSettings(project_);
}

void Engine::RunPendingStarts() {
    // Starts may enable further components; they start in the same pass.
    for (std::size_t i = 0; i < pending_start_.size(); ++i) {
        Component* c = pending_start_[i].Get();
        if (!c || c->started_ || !c->live_) continue;  // disabled again: re-queued on enable
        // Set before the call, so that a component which disables and re-enables itself inside
        // Start goes straight to RegisterSteps instead of being queued for a second Start.
        c->started_ = true;
        SafeCall(*c, &Component::Start);
        // Per-frame steps begin only after Start.
        if (c->live_) RegisterSteps(*c);
    }
    pending_start_.clear();
}

void Engine::RegisterSteps(Component& c) {
    static constexpr std::uint8_t kBits[3] = {kStepUpdate, kStepLateUpdate, kStepFixedUpdate};
    for (int i = 0; i < 3; ++i) {
        // A slot of 0 or more means the component is already in this list, so registering twice is
        // harmless.
        if (!(c.steps_ & kBits[i]) || c.step_slot_[i] >= 0) continue;
        c.step_slot_[i] = static_cast<std::int32_t>(steps_[i].items.size());
        steps_[i].items.push_back(&c);
    }
}

void Engine::UnregisterSteps(Component& c) {
    for (int i = 0; i < 3; ++i) {
        if (c.step_slot_[i] < 0) continue;
        // Emptied rather than erased: RunSteps may be walking this list, and the other components'
        // slot numbers must stay right until Compact renumbers them.
        steps_[i].items[static_cast<std::size_t>(c.step_slot_[i])] = nullptr;
        steps_[i].dirty = true;
        c.step_slot_[i] = -1;
    }
}

void Engine::RunSteps(int which, void (Component::*step)()) {
    StepList& list = steps_[which];
    // Components that join during the pass take their first step next frame.
    const std::size_t n = list.items.size();
    // Walked by index because a callback may add components and move the vector's storage. A
    // component unregistered earlier in the pass has left a null and is skipped.
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = list.items[i]) SafeCall(*c, step);
    Compact(which);
}

void Engine::Compact(int which) {
    StepList& list = steps_[which];
    if (!list.dirty) return;
    std::size_t out = 0;
    // Closes the gaps and keeps the order: [A, null, B] becomes [A, B], and B's slot goes from 2
    // to 1.
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        Component* c = list.items[i];
        if (!c) continue;
        c->step_slot_[which] = static_cast<std::int32_t>(out);
        list.items[out++] = c;
    }
    list.items.resize(out);
    list.dirty = false;
}

void Engine::QueueDestroy(Object& o) {
    destroy_queue_.push_back(&o);
}

void Engine::ProcessDestroyQueue() {
    // OnDestroy may destroy more; those go in the same pass.
    for (std::size_t i = 0; i < destroy_queue_.size(); ++i) {
        // The queue holds Refs, so an object queued twice, or already gone with its parent, is
        // passed over here.
        Object* o = destroy_queue_[i].Get();
        if (!o) continue;
        if (auto* g = dynamic_cast<GameObject*>(o))
            DestroyNow(*g);
        else if (auto* c = dynamic_cast<Component*>(o))
            DestroyNow(*c);
    }
    destroy_queue_.clear();
}

namespace {
void CallOnDestroy(GameObject& g) {
    // Children go before their parent, last child first: for P with children A and B the order is
    // B, A, P.
    for (std::size_t i = g.ChildCount(); i-- > 0;) CallOnDestroy(*g.Child(i));
    for (const auto& c : g.Components())
        if (c->Awoken()) SafeCall(*c, &Component::OnDestroy);
}
}  // namespace

void Engine::DestroyNow(GameObject& g) {
    g.destroying_ = true;
    // The object stays in its parent's list while OnDisable and OnDestroy run, so callbacks can
    // still reach it in the hierarchy. Only afterwards is it taken out and freed.
    if (g.ActiveInHierarchy()) g.DeactivateTree();
    CallOnDestroy(g);
    auto& siblings = g.parent_ ? g.parent_->children_ : roots_;
    // Searched from the end: a scene or a whole world is torn down last object first, and each
    // is then found at once (from the front, closing a million flat objects never ended).
    auto it = std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto& p) { return p.get() == &g; });
    if (it == siblings.rend()) return;  // detached meanwhile by a callback
    std::unique_ptr<GameObject> doomed = std::move(*it);
    // A reverse iterator's base() is one place past its element, so the next one's base() is the
    // element itself: in [A, B, C] with it at B, this erases B. The emptied entry leaves the list
    // before the object is freed, so destructors find no null sibling.
    siblings.erase(std::next(it).base());
    doomed.reset();
}

void Engine::DestroyNow(Component& c) {
    // Set first, because SetEnabled will not make a component live again once it is marked,
    // whatever OnDisable does.
    c.destroying_ = true;
    GameObject& g = *c.owner_;
    if (c.live_) {
        c.live_ = false;
        UnregisterSteps(c);
        SafeCall(c, &Component::OnDisable);
    }
    if (!c.routines_.empty()) routines_.StopAll(c);
    if (c.awoken_) SafeCall(c, &Component::OnDestroy);
    auto it = std::find_if(g.components_.begin(), g.components_.end(),
                           [&](const auto& p) { return p.get() == &c; });
    if (it != g.components_.end()) {
        // Frees the component, so c must not be used from here on.
        g.components_.erase(it);
        ++g.components_version_;
        ++GameObject::any_components_version_;
    }
}

GameObject& Engine::AdoptRoot(std::unique_ptr<GameObject> root) {
    assert(root && !root->parent_ && !root->in_world_);
    GameObject& g = *root;
    // Listed before activation, so that callbacks run by ActivateTree can already find the object.
    // Moving the pointer leaves the object where it is, and g stays valid.
    roots_.push_back(std::move(root));
    g.SetInWorld(true);
    if (g.ActiveInHierarchy()) g.ActivateTree();
    return g;
}

namespace {
GameObject* FindByName(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view name) {
    // Checks a whole list of siblings before going deeper, but then finishes one branch at a time:
    // a match two levels under the first root comes before one directly under the second.
    for (const auto& g : list)
        if (g->Name() == name && !g->MarkedForDestroy()) return g.get();
    for (const auto& g : list)
        if (GameObject* found = FindByName(g->Children(), name)) return found;
    return nullptr;
}
std::size_t CountTree(const GameObject& g) {
    std::size_t n = 1;
    for (const auto& c : g.Children()) n += CountTree(*c);
    return n;
}
}  // namespace

GameObject* Engine::Find(std::string_view name_or_path) const {
    const std::size_t slash = name_or_path.find('/');
    if (slash == std::string_view::npos) return FindByName(roots_, name_or_path);
    const std::string_view root_name = name_or_path.substr(0, slash);
    // Several roots may share a name; if the first lacks the rest of the path, the next one is
    // tried.
    for (const auto& g : roots_)
        if (g->Name() == root_name)
            if (GameObject* found = g->FindChild(name_or_path.substr(slash + 1))) return found;
    return nullptr;
}

std::size_t Engine::ObjectCount() const {
    std::size_t n = 0;
    for (const auto& g : roots_) n += CountTree(*g);
    return n;
}

void Engine::DestroySceneObjects() {
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->BeforeSceneUnload();
    for (std::size_t i = roots_.size(); i-- > 0;) {
        // Destroying one root may remove others through its callbacks. If five roots shrink to
        // three after index 4, index 3 is passed over and the walk goes on at 2.
        if (i >= roots_.size()) continue;
        if (!roots_[i]->survives_load_) DestroyNow(*roots_[i]);
    }
}

}  // namespace engine
