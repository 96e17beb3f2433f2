#pragma once
// Event<Args...>: a multicast list of callbacks.
//
// A callback is a target object and a method (or a free function). Two callbacks are equal
// when both their target and their method are equal, so a callback made afresh for the same
// target and method matches one made earlier: that is how a component removes itself on
// deactivation without keeping the callback it added on activation.
//
//   Add      appends at the end (the same callback may be added twice and is then called twice)
//   Remove   takes out the last entry equal to the given callback; nothing if there is none
//   Invoke   calls every entry in the order of adding, over the list as it stood when the
//            firing began: changes made by a callback take effect at the next firing
//
// A firing pins the list it runs over; a change made meanwhile goes to a fresh copy (copy on
// write), so changes outside a firing cost no copy at all.

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

template <class... Args>
class Callback {
  public:
    Callback() = default;

    // A method of an object.
    template <class T>
    Callback(T* target, void (T::*method)(Args...)) : target_(target), thunk_(&MethodThunk<T>) {
        static_assert(sizeof(method) <= sizeof(storage_), "member pointer too large");
        std::memcpy(storage_, &method, sizeof(method));
    }
    // A free (or static) function.
    Callback(void (*function)(Args...)) : thunk_(&FunctionThunk) {  // NOLINT: implicit on purpose
        std::memcpy(storage_, &function, sizeof(function));
    }

    void operator()(Args... args) const { thunk_(target_, storage_, args...); }
    explicit operator bool() const { return thunk_ != nullptr; }
    const void* Target() const { return target_; }

    friend bool operator==(const Callback& a, const Callback& b) {
        return a.target_ == b.target_ && a.thunk_ == b.thunk_ &&
               std::memcmp(a.storage_, b.storage_, sizeof(storage_)) == 0;
    }

  private:
    using Thunk = void (*)(void*, const unsigned char*, Args...);

    template <class T>
    static void MethodThunk(void* target, const unsigned char* storage, Args... args) {
        void (T::*method)(Args...);
        std::memcpy(&method, storage, sizeof(method));
        (static_cast<T*>(target)->*method)(args...);
    }
    static void FunctionThunk(void*, const unsigned char* storage, Args... args) {
        void (*function)(Args...);
        std::memcpy(&function, storage, sizeof(function));
        function(args...);
    }

    void* target_ = nullptr;
    Thunk thunk_ = nullptr;
    alignas(void*) unsigned char storage_[2 * sizeof(void*)] = {};
};

// A callback to `method` of `target`: Bind(this, &MyComponent::OnTick).
template <class T, class C, class... Args>
Callback<Args...> Bind(T* target, void (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target's class");
    return Callback<Args...>(static_cast<C*>(target), method);
}

template <class... Args>
class Event {
  public:
    using CallbackType = Callback<Args...>;

    void Add(const CallbackType& cb) { Writable().push_back(cb); }

    void Remove(const CallbackType& cb) {
        if (!list_) return;
        for (std::size_t i = list_->size(); i-- > 0;) {
            if ((*list_)[i] == cb) {
                if (list_->size() == 1) {
                    list_.reset();
                    return;
                }
                List& list = Writable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    Event& operator+=(const CallbackType& cb) {
        Add(cb);
        return *this;
    }
    Event& operator-=(const CallbackType& cb) {
        Remove(cb);
        return *this;
    }

    void Invoke(Args... args) const {
        if (!list_) return;  // an empty event costs only this test
        const std::shared_ptr<const List> snapshot = list_;  // pins the list for this firing
        for (const CallbackType& cb : *snapshot) cb(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

    bool Empty() const { return !list_; }
    std::size_t Count() const { return list_ ? list_->size() : 0; }
    bool Contains(const CallbackType& cb) const {
        if (!list_) return false;
        for (const CallbackType& c : *list_)
            if (c == cb) return true;
        return false;
    }
    void Clear() { list_.reset(); }

  private:
    using List = std::vector<CallbackType>;

    // The list to change: the current one when nobody else holds it (no firing under way, no
    // copy of the event), else a fresh copy, so that a firing in progress keeps its list.
    List& Writable() {
        if (!list_)
            list_ = std::make_shared<List>();
        else if (list_.use_count() > 1)
            list_ = std::make_shared<List>(*list_);
        return *list_;
    }

    std::shared_ptr<List> list_;
};

}  // namespace engine
