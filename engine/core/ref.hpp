#pragma once
// Ref<T>: a weak reference to an engine Object. It reads as none (nullptr) once the object
// has been destroyed, so components may keep references across frames without owning them.

#include <cassert>
#include <cstdint>
#include <type_traits>

#include "engine/core/object.hpp"

namespace engine {

// The untyped part of every Ref: which slot, which generation.
class RefBase {
  public:
    Object* GetObject() const { return HandleTable::Lookup(index_, generation_); }
    void SetObject(const Object* obj) {
        index_ = obj ? obj->HandleIndex() : 0;
        generation_ = obj ? obj->HandleGeneration() : 0;
    }
    // True when the ref was set to some object at some time (it may be gone by now).
    bool WasSet() const { return index_ != 0; }

  protected:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* obj) { SetObject(obj); }  // NOLINT: implicit on purpose, like a pointer
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<const T*>(other.Get())) {}

    // The object, or nullptr when it is gone (or was never set).
    T* Get() const {
        Object* o = GetObject();
        return o ? static_cast<T*>(o) : nullptr;
    }
    // Reaching through a ref is for a target known to be alive; test the ref (or use Get) where
    // it may be gone. Debug and sanitizer builds stop at a dead one.
    T* operator->() const {
        T* target = Get();
        assert(target && "reached through a Ref whose target is gone");
        return target;
    }
    T& operator*() const {
        T* target = Get();
        assert(target && "reached through a Ref whose target is gone");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }

    // Two refs are equal when they name the same slot and generation (a dead ref equals
    // only refs to the same dead object, and none-refs equal each other).
    friend bool operator==(const Ref& a, const Ref& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
};

}  // namespace engine
