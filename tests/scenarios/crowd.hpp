#pragma once
// Scenario builders shared by tests and benchmarks: many objects with cheap components.

#include <cstddef>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"

namespace scenarios {

// No per-frame step: the frame loop should not visit it.
struct Idle : engine::Component {
    int value = 0;
    void Awake() override { value = 1; }
};

// A trivial per-frame step.
struct Ticker : engine::Component {
    std::int64_t ticks = 0;
    void Update() override { ++ticks; }
};

// A routine that waits one frame, forever.
struct Waiter : engine::Component {
    std::int64_t resumes = 0;
    engine::Routine Loop() {
        for (;;) {
            co_await engine::NextFrame{};
            ++resumes;
        }
    }
    void Start() override { StartRoutine(Loop()); }
};

// `count` root objects, each with one component of type C.
template <class C>
void Crowd(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        engine::GameObject::Create("o" + std::to_string(i)).AddComponent<C>();
}

}  // namespace scenarios
