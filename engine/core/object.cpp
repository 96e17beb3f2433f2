/*
 * Gives each Object a table slot and an instance id, so that stale handles can be told from live
 * ones. Acquire reuses the most recently freed slot or grows the table, and Release bumps the
 * slot's generation. That number is held both in the slot and in a packed array, and the two must
 * change together.
 */
#include "engine/core/object.hpp"

#include <cassert>

namespace engine {
namespace {

using Slot = HandleTable::Slot;

struct Table {
    std::vector<Slot> slots{Slot{}};                            // slot 0 is the null handle
    std::vector<std::uint32_t> generations{Slot{}.generation};  // the same, packed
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
    // 0 can mark the end of the free list because slot 0 is never released.
    if (t.free_head != 0) {
        index = t.free_head;
        t.free_head = t.slots[index].next_free;
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
        t.generations.push_back(Slot{}.generation);
        // push_back may move the storage, so the pointers that the inline lookups read are renewed
        // after each growth.
        slots_ = t.slots.data();
        generations_ = t.generations.data();
        size_ = static_cast<std::uint32_t>(t.slots.size());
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
    // After 4294967295 the counter wraps to 0, which is skipped so that no live object gets it.
    if (s.generation == 0) s.generation = 1;
    t.generations[index] = s.generation;
    s.next_free = t.free_head;
    t.free_head = index;
    --t.live;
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

}  // namespace engine
