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
//
// A target that is an engine Object is held by handle as well as by address: once it has been
// destroyed its entries are skipped (a component that forgot to remove itself is never called
// on freed memory) and dropped from the list after that firing. Other targets are plain
// addresses and must outlive their entries.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

// A target that names itself by a handle and can tell by it whether it is still alive: the
// engine's objects (engine::Object, whose handle table says whether a handle's generation is
// still the live one).
template <class T>
concept HandleTarget = requires(const T& t, std::uint32_t index) {
    { t.HandleIndex() } -> std::convertible_to<std::uint32_t>;
    { t.HandleGeneration() } -> std::convertible_to<std::uint32_t>;
    { T::IssuedGeneration(index) } -> std::convertible_to<std::uint32_t>;
};

template <class... Args>
class Callback {
  public:
    Callback() = default;

    // A method of an object.
    template <class T>
    Callback(T* target, void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(storage_), "member pointer too large");
        std::memcpy(storage_, &method, sizeof(method));
        target_ = target;
        if constexpr (HandleTarget<T>) {
            if (target) {
                index_ = target->HandleIndex();
                generation_ = target->HandleGeneration();
                thunk_ = &ObjectThunk<T>;
                return;
            }
        }
        thunk_ = &MethodThunk<T>;
    }
    // The same with the method fixed at compile time (see Bind<&C::Method>), which makes the
    // call direct. Equal to the callback made the other way for the same target and method.
    template <class T, void (T::*Method)(Args...)>
    static Callback Fixed(T* target) {
        Callback cb(target, Method);
        if constexpr (HandleTarget<T>) {
            if (target) {
                cb.thunk_ = &FixedObjectThunk<T, Method>;
                return cb;
            }
        }
        cb.thunk_ = &FixedMethodThunk<T, Method>;
        return cb;
    }
    // A free (or static) function.
    Callback(void (*function)(Args...)) : thunk_(&FunctionThunk) {  // NOLINT: implicit on purpose
        std::memcpy(storage_, &function, sizeof(function));
    }

    // Calls the target, unless it is an Object that has been destroyed: then the callback is
    // added to `dead` instead.
    void Call(std::vector<Callback>& dead, Args... args) const { thunk_(*this, dead, args...); }
    void operator()(Args... args) const {
        std::vector<Callback> dead;
        Call(dead, args...);
    }
    explicit operator bool() const { return thunk_ != nullptr; }

    // Identity is the target and the method, whichever way the callback was made. An Object
    // target is named by its handle, so an entry left by a destroyed object never matches a
    // callback of a new object that happens to sit at the same address.
    friend bool operator==(const Callback& a, const Callback& b) {
        return a.target_ == b.target_ && a.index_ == b.index_ && a.generation_ == b.generation_ &&
               std::memcmp(a.storage_, b.storage_, sizeof(storage_)) == 0;
    }

  private:
    template <class...>
    friend class Event;
    // A removed entry's place in a list: calls nothing and equals no callback anyone makes.
    static Callback Hole() {
        Callback c;
        c.thunk_ = &HoleThunk;
        return c;
    }
    bool IsHole() const { return thunk_ == &HoleThunk; }
    static void HoleThunk(const Callback&, std::vector<Callback>&, Args...) {}

    // The method call is the thunk's last act, so it compiles to a jump: a firing pays for one
    // call per entry, not two.
    using Thunk = void (*)(const Callback&, std::vector<Callback>&, Args...);

    template <class T>
    static void ObjectThunk(const Callback& cb, std::vector<Callback>& dead, Args... args) {
        if (T::IssuedGeneration(cb.index_) != cb.generation_) [[unlikely]]
            return Bury(cb, dead);
        void (T::*method)(Args...);
        std::memcpy(&method, cb.storage_, sizeof(method));
        (static_cast<T*>(cb.target_)->*method)(args...);
    }
    template <class T, void (T::*Method)(Args...)>
    static void FixedObjectThunk(const Callback& cb, std::vector<Callback>& dead, Args... args) {
        if (T::IssuedGeneration(cb.index_) != cb.generation_) [[unlikely]]
            return Bury(cb, dead);
        (static_cast<T*>(cb.target_)->*Method)(args...);
    }
    template <class T, void (T::*Method)(Args...)>
    static void FixedMethodThunk(const Callback& cb, std::vector<Callback>&, Args... args) {
        (static_cast<T*>(cb.target_)->*Method)(args...);
    }
    // Out of line, so that the live path of a thunk saves no registers.
    [[gnu::noinline, gnu::cold]] static void Bury(const Callback& cb, std::vector<Callback>& dead) {
        dead.push_back(cb);
    }
    template <class T>
    static void MethodThunk(const Callback& cb, std::vector<Callback>&, Args... args) {
        void (T::*method)(Args...);
        std::memcpy(&method, cb.storage_, sizeof(method));
        (static_cast<T*>(cb.target_)->*method)(args...);
    }
    static void FunctionThunk(const Callback& cb, std::vector<Callback>&, Args... args) {
        void (*function)(Args...);
        std::memcpy(&function, cb.storage_, sizeof(function));
        function(args...);
    }

    Thunk thunk_ = nullptr;
    alignas(void*) unsigned char storage_[2 * sizeof(void*)] = {};  // the method or the function
    void* target_ = nullptr;
    // An Object target's handle (0 for other targets): its entries are skipped once that object
    // is gone.
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// A callback to `method` of `target`: Bind(this, &MyComponent::OnTick).
template <class T, class C, class... Args>
Callback<Args...> Bind(T* target, void (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target's class");
    return Callback<Args...>(static_cast<C*>(target), method);
}

namespace detail {
template <class M>
struct MethodTraits;
template <class C, class... Args>
struct MethodTraits<void (C::*)(Args...)> {
    using Class = C;
    using CallbackType = Callback<Args...>;
};
}  // namespace detail

// The same with the method fixed at compile time: Bind<&MyComponent::OnTick>(this). A firing
// then calls the method directly (and may inline it), which is what hot lists such as the tick
// channels want.
template <auto Method, class T>
auto Bind(T* target) {
    using Traits = detail::MethodTraits<decltype(Method)>;
    using C = typename Traits::Class;
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target's class");
    return Traits::CallbackType::template Fixed<C, Method>(static_cast<C*>(target));
}

template <class... Args>
class Event {
  public:
    using CallbackType = Callback<Args...>;

    void Add(const CallbackType& cb) { Writable().calls.push_back(cb); }

    void Remove(const CallbackType& cb) {
        if (!list_) return;
        const std::vector<CallbackType>& calls = list_->calls;
        for (std::size_t i = calls.size(); i-- > 0;) {
            if (calls[i].IsHole() || !(calls[i] == cb)) continue;
            if (calls.size() - list_->holes == 1) {
                list_.reset();
                return;
            }
            Writable().Punch(i);
            return;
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
        if (list_) Fire(args...);  // an empty event costs only this test
    }
    void operator()(Args... args) const { Invoke(args...); }

    bool Empty() const { return !list_; }
    std::size_t Count() const { return list_ ? list_->calls.size() - list_->holes : 0; }
    bool Contains(const CallbackType& cb) const {
        if (!list_) return false;
        for (const CallbackType& c : list_->calls)
            if (!c.IsHole() && c == cb) return true;
        return false;
    }
    void Clear() { list_.reset(); }

  private:
    // Out of line, so that the test for an empty event stays a test (no registers saved).
    [[gnu::noinline]] void Fire(Args... args) const {
        const std::shared_ptr<const List> snapshot = list_;  // pins the list for this firing
        const CallbackType* const begin = snapshot->calls.data();
        const CallbackType* const end = begin + snapshot->calls.size();
        std::vector<CallbackType>
            dead;  // entries of destroyed targets met; allocates only when there are some
        for (const CallbackType* cb = begin; cb != end; ++cb) cb->Call(dead, args...);
        if (!dead.empty()) [[unlikely]]
            DropDead(dead);
    }

    // The entries in the order of adding. A removed entry leaves a hole (a callback that does
    // nothing) instead of moving all later ones up; the holes are closed up once they are half
    // the list, so long lists (the tick channels) pay little for removals in any order.
    struct List {
        std::vector<CallbackType> calls;
        std::size_t holes = 0;
        void Punch(std::size_t i) {
            calls[i] = CallbackType::Hole();
            if (++holes * 2 >= calls.size()) CloseHoles();
        }
        void CloseHoles() {
            std::erase_if(calls, [](const CallbackType& c) { return c.IsHole(); });
            holes = 0;
        }
    };

    // After a firing met destroyed targets: takes their entries out of the list as it is now (a
    // callback may have replaced it meanwhile). Nobody can tell: such entries are never called
    // again, and a handle once dead never names an object again.
    void DropDead(const std::vector<CallbackType>& dead) const {
        if (!list_) return;
        const auto is_dead = [&dead](const CallbackType& c) {
            return std::find(dead.begin(), dead.end(), c) != dead.end();
        };
        if (std::none_of(list_->calls.begin(), list_->calls.end(), is_dead)) return;
        List& list = Writable();
        for (CallbackType& c : list.calls)
            if (!c.IsHole() && is_dead(c)) {
                c = CallbackType::Hole();
                ++list.holes;
            }
        list.CloseHoles();
        if (list.calls.empty()) list_.reset();
    }

    // The list to change: the current one when nobody else holds it (no firing under way, no
    // copy of the event), else a fresh copy, so that a firing in progress keeps its list.
    List& Writable() const {
        if (!list_)
            list_ = std::make_shared<List>();
        else if (list_.use_count() > 1)
            list_ = std::make_shared<List>(*list_);  // holes and all: Remove punches by index
        return *list_;
    }

    // Mutable for DropDead, which a firing (const) runs.
    mutable std::shared_ptr<List> list_;
};

}  // namespace engine
