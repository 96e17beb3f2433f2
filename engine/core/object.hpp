#pragma once
// Object: the base of everything the engine owns in a scene (objects and their components).
// Each live Object holds a slot in a handle table; a Ref<T> names that slot with a
// generation, so a reference to something destroyed reads as none instead of dangling.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object& other);  // a copy gets a slot of its own
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Unique for the life of the process; never reused.
    std::uint64_t InstanceId() const { return instance_id_; }

    std::uint32_t HandleIndex() const { return slot_; }
    inline std::uint32_t HandleGeneration() const;
    // The generation now in a slot once taken by a live object: that object is alive exactly
    // while this equals the generation it had (what an event checks before calling it).
    static inline std::uint32_t IssuedGeneration(std::uint32_t index);

  protected:
    std::string name_;

  private:
    std::uint32_t slot_;
    std::uint64_t instance_id_;
};

// The handle table behind Ref<T>. Slots are recycled with a bumped generation. Lookups are
// inline: events test every target they call and refs are read all over the frame.
class HandleTable {
  public:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;  // generation 0 never names a live object
        std::uint32_t next_free = 0;
    };

    static Object* Lookup(std::uint32_t index, std::uint32_t generation) {
        if (index >= size_) return nullptr;  // slot 0 is the null handle and never live
        const Slot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }
    // The generation of a slot once taken by a live object (the table never shrinks, so it
    // exists): the object is alive exactly while this still equals the generation it had. The
    // generations are also kept apart, packed, because a firing event reads one per call.
    static std::uint32_t IssuedGeneration(std::uint32_t index) { return generations_[index]; }
    static std::uint32_t Generation(std::uint32_t index);
    static std::size_t LiveCount();

  private:
    friend class Object;
    static std::uint32_t Acquire(Object* obj);
    static void Release(std::uint32_t index);

    // The table's storage as last grown (zero before the first object, so lookups made during
    // static initialisation read as none). Slot 0 stays empty: its object is always null.
    static inline const Slot* slots_ = nullptr;
    static inline const std::uint32_t* generations_ = nullptr;
    static inline std::uint32_t size_ = 0;
};

inline std::uint32_t Object::IssuedGeneration(std::uint32_t index) {
    return HandleTable::IssuedGeneration(index);
}

inline std::uint32_t Object::HandleGeneration() const {
    return HandleTable::slots_[slot_].generation;
}

}  // namespace engine
