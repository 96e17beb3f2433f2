#include "engine/core/object.hpp"

#include <cassert>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;  // generation 0 never names a live object
    std::uint32_t next_free = 0;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
    std::uint32_t free_head = 0;
    std::size_t live = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

std::uint64_t NextInstanceId() {
    static std::uint64_t next = 1;
    return next++;
}

}  // namespace

std::uint32_t HandleTable::Acquire(Object* obj) {
    Table& t = TheTable();
    std::uint32_t index;
    if (t.free_head != 0) {
        index = t.free_head;
        t.free_head = t.slots[index].next_free;
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].object = obj;
    ++t.live;
    return index;
}

void HandleTable::Release(std::uint32_t index) {
    Table& t = TheTable();
    assert(index != 0 && index < t.slots.size());
    Slot& s = t.slots[index];
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    s.next_free = t.free_head;
    t.free_head = index;
    --t.live;
}

Object* HandleTable::Lookup(std::uint32_t index, std::uint32_t generation) {
    Table& t = TheTable();
    if (index == 0 || index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}

std::uint32_t HandleTable::Generation(std::uint32_t index) {
    return TheTable().slots[index].generation;
}

std::size_t HandleTable::LiveCount() {
    return TheTable().live;
}

Object::Object() : slot_(HandleTable::Acquire(this)), instance_id_(NextInstanceId()) {}

Object::Object(const Object& other)
    : name_(other.name_), slot_(HandleTable::Acquire(this)), instance_id_(NextInstanceId()) {}

Object::~Object() {
    HandleTable::Release(slot_);
}

std::uint32_t Object::HandleGeneration() const {
    return HandleTable::Generation(slot_);
}

}  // namespace engine
