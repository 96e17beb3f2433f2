#pragma once
// ActionList: an ordered list of calls that level data sets up, each a target (an object or
// one of its components), one of the target's public operations and fixed arguments. Invoke
// performs them in order. A call whose target has been destroyed is skipped; an operation the
// target does not have never gets in (scene files refuse it when they are read, Add refuses it
// here).
//
// Copies share their calls until one of them is changed, so a component holding lists is cheap
// to copy; and a list that is being invoked keeps its calls alive even if one of the calls
// destroys the list's owner. A list invoked again from inside its own run (a button whose press
// presses itself) is not run again: that is logged and the inner invocation skipped.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/reflect/value.hpp"

namespace engine {

class Operation;

struct ActionCall {
    Ref<Object> target;                    // a GameObject, or a component
    const Operation* operation = nullptr;  // an operation of the target's type
    std::vector<Value> args;
};

class ActionList {
  public:
    ActionList() = default;

    // Appends a call of the named operation of `target` (for a GameObject its own operations
    // such as "SetActive"; for a component, those of its registered type). False, logged, when
    // the target has no such operation or the arguments do not fit it.
    bool Add(Object& target, std::string_view operation, std::vector<Value> args = {});
    // Appends a call that has already been checked.
    void AddChecked(ActionCall call);
    void Clear() { calls_.reset(); }

    // Performs the calls in order. An operation that throws is logged and the next call runs.
    void Invoke() const;

    bool Empty() const { return !calls_ || calls_->list.empty(); }
    std::size_t Size() const { return calls_ ? calls_->list.size() : 0; }
    std::span<const ActionCall> Calls() const {
        return calls_ ? std::span<const ActionCall>(calls_->list) : std::span<const ActionCall>();
    }
    // The calls, for changing them in place (the list stops sharing them with its copies).
    std::vector<ActionCall>& MutableCalls();

  private:
    struct Shared {
        std::vector<ActionCall> list;
        bool running = false;  // an invocation is under way
    };
    // Shared with copies and with invocations under way; changed only when not shared.
    std::shared_ptr<Shared> calls_;
};

}  // namespace engine
