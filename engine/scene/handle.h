#pragma once
// Weak handles to scene objects and components.
//
// Every object and component registers in one slot table. A slot holds a pointer and a generation;
// destroying the owner clears the pointer and bumps the generation, so a handle taken earlier reads
// empty from then on. Slots are reused, but a (slot, generation) pair never repeats, and the numeric
// id of an object (`Identified::Id`) is never reused.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace dangle {

class Identified {
public:
    Identified();
    Identified(const Identified&) = delete;
    Identified& operator=(const Identified&) = delete;
    virtual ~Identified();

    uint64_t Id() const { return id_; }
    uint32_t Slot() const { return slot_; }
    uint32_t Generation() const { return generation_; }
    // Makes every handle to this object read empty from now on, before the object is freed.
    void ReleaseHandles();
    bool HandlesReleased() const { return released_; }

    // While one of these is alive, what is made gets its id only when AssignId is called (id 0
    // until then): a copy made ahead of time takes the ids a copy made when it is placed would have.
    class DeferIds {
    public:
        DeferIds();
        ~DeferIds();
        DeferIds(const DeferIds&) = delete;
        DeferIds& operator=(const DeferIds&) = delete;
    };
    // The next id, for something made while ids were deferred; nothing for one that has its id.
    void AssignId();

private:
    uint64_t id_;
    uint32_t slot_;
    uint32_t generation_;
    bool released_ = false;
};

namespace detail {
Identified* ResolveSlot(uint32_t slot, uint32_t generation);
[[noreturn]] void ThrowEmptyHandle(const char* typeName);
}  // namespace detail

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* target) {
        if (target) {
            slot_ = target->Slot();
            generation_ = target->Generation();
        }
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : Handle(static_cast<const T*>(other.Get())) {}

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const {
        if (generation_ == 0) return nullptr;
        Identified* p = detail::ResolveSlot(slot_, generation_);
        return p ? static_cast<T*>(p) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool Empty() const { return Get() == nullptr; }
    // Dereferencing an empty handle is a programming error; it throws instead of touching freed memory.
    T* operator->() const {
        T* p = Get();
        if (!p) detail::ThrowEmptyHandle(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    // True when this handle was set to something, even if that has been destroyed since.
    bool WasSet() const { return generation_ != 0; }
    void Reset() { slot_ = 0; generation_ = 0; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace dangle
