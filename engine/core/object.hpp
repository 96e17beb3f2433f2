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
    std::uint32_t HandleGeneration() const;

  protected:
    std::string name_;

  private:
    std::uint32_t slot_;
    std::uint64_t instance_id_;
};

// The handle table behind Ref<T>. Slots are recycled with a bumped generation.
class HandleTable {
  public:
    static Object* Lookup(std::uint32_t index, std::uint32_t generation);
    static std::uint32_t Generation(std::uint32_t index);
    static std::size_t LiveCount();

  private:
    friend class Object;
    static std::uint32_t Acquire(Object* obj);
    static void Release(std::uint32_t index);
};

}  // namespace engine
