/*
 * Builds and runs lists of calls whose storage is shared between copies. Add checks a call against
 * the target's type before storing it, and changes go through MutableCalls, which first detaches
 * shared storage. Invoke holds a reference to that storage while it runs, so a call that edits the
 * list changes a fresh copy.
 */
#include "engine/reflect/action_list.hpp"

#include <exception>

#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine {

namespace {
const TypeInfo* TypeOfTarget(const Object& target) {
    if (dynamic_cast<const GameObject*>(&target)) return &TypeRegistry::GameObjectType();
    return TypeRegistry::Of(target);
}
}  // namespace

bool ActionList::Add(Object& target, std::string_view operation, std::vector<Value> args) {
    const TypeInfo* type = TypeOfTarget(target);
    const Operation* op = type ? type->FindOperation(operation) : nullptr;
    if (!op) {
        LogError("Action list: {} has no operation \"{}\"", DescribeObject(target), operation);
        return false;
    }
    std::string why;
    // Arguments are checked once, here; Invoke passes them on without another check.
    if (!op->CheckArgs(args, &why)) {
        LogError("Action list: {} (on {})", why, DescribeObject(target));
        return false;
    }
    AddChecked(ActionCall{Ref<Object>(&target), op, std::move(args)});
    return true;
}

void ActionList::AddChecked(ActionCall call) {
    assert(call.operation);
    MutableCalls().push_back(std::move(call));
}

// When two lists share storage the use count is 2, so the one being changed gets its own copy of
// the calls, with running false again, and the other keeps the old ones.
std::vector<ActionCall>& ActionList::MutableCalls() {
    if (!calls_)
        calls_ = std::make_shared<Shared>();
    else if (calls_.use_count() > 1)
        calls_ = std::make_shared<Shared>(Shared{calls_->list});
    return calls_->list;
}

void ActionList::Invoke() const {
    if (!calls_) return;
    // Holding the calls keeps them alive and unchanged while they run, whatever they do.
    const std::shared_ptr<Shared> calls = calls_;
    if (calls->running) {
        const ActionCall& first = calls->list.front();
        const Object* target = first.target.Get();
        LogError("Action list ({} calls, the first {} on {}) invoked again from inside its own run; skipped",
                 calls->list.size(), first.operation->Name(), target ? DescribeObject(*target) : "nothing");
        return;
    }
    // The flag sits in the shared storage, so an unchanged copy of this list invoked from inside
    // the run is skipped too.
    calls->running = true;
    for (const ActionCall& call : calls->list) {
        Object* target = call.target.Get();
        if (!target) continue;  // destroyed since the list was set up
        call.operation->Invoke(*target, call.args);
    }
    calls->running = false;
}

}  // namespace engine
