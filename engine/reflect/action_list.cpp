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

std::vector<ActionCall>& ActionList::MutableCalls() {
    if (!calls_)
        calls_ = std::make_shared<std::vector<ActionCall>>();
    else if (calls_.use_count() > 1)
        calls_ = std::make_shared<std::vector<ActionCall>>(*calls_);
    return *calls_;
}

void ActionList::Invoke() const {
    if (!calls_) return;
    // Holding the calls keeps them alive and unchanged while they run, whatever they do.
    const std::shared_ptr<const std::vector<ActionCall>> calls = calls_;
    for (const ActionCall& call : *calls) {
        Object* target = call.target.Get();
        if (!target) continue;  // destroyed since the list was set up
        call.operation->Invoke(*target, call.args);
    }
}

}  // namespace engine
