#pragma once
// Base of every behaviour attached to a scene object.
//
// Lifecycle, all on the frame loop's single thread:
//   OnCreate       once, when the object is first active in the tree (inside the copy call for an
//                  active copy), even when the component itself is disabled;
//   OnEnable       each time the component becomes enabled while its object is active in the tree;
//   OnFirstFrame   once, before its first OnFrame;
//   OnFrame, OnLateFrame, OnPhysicsStep   while enabled and active in the tree;
//   OnDisable      each time it stops being enabled and active in the tree (also before destruction);
//   OnDestroy      once, when destroyed, if OnCreate ran.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/handle.h"

namespace dangle {

class Scene;
class SceneObject;
class Transform;
struct TypeInfo;

class Component;

namespace detail {
// Whether a component of dynamic type `actual` is a `wanted`, remembered per pair of types so that
// hierarchy queries do not walk the class hierarchy for every component they look at.
bool IsA(const std::type_info& actual, const std::type_info& wanted, bool (*test)(Component*), Component* c);
}  // namespace detail

// `c` as a T, or nullptr. For component types this is a cached type test and a static cast; for
// interfaces (types not derived from Component) a cached type test and, when it holds, a dynamic cast.
template <class T>
T* ComponentAs(Component* c);

class Component : public Identified {
public:
    ~Component() override;

    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    Scene* GetScene() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // The field list of the concrete type (for loading, copying and checking).
    virtual const TypeInfo& Type() const = 0;

    // Which per-frame callbacks the concrete type overrides (see CALLBACK_*); the scene calls only
    // those. Types declared with DANGLE_COMPONENT work this out themselves.
    static constexpr uint32_t CALLBACK_FRAME = 1;    // OnFirstFrame, OnFrame or OnLateFrame
    static constexpr uint32_t CALLBACK_PHYSICS = 2;  // OnPhysicsStep
    virtual uint32_t Callbacks() const { return CALLBACK_FRAME | CALLBACK_PHYSICS; }

    bool WasCreated() const { return created_; }
    bool IsDestroyed() const { return destroyed_; }

protected:
    Component() = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Scene;
    friend struct CopyContext;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;        // OnEnable ran and OnDisable has not
    bool firstFrameDone_ = false;
    bool destroyed_ = false;
    int32_t frameIndex_ = -1;    // index in the scene's list of live components with frame callbacks
    int32_t physicsIndex_ = -1;  // and in its list of those with a physics-step callback
};

template <class T>
T* ComponentAs(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        const bool is = detail::IsA(typeid(*c), typeid(T), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }, c);
        return is ? static_cast<T*>(c) : nullptr;
    } else {
        // Whether the dynamic type converts is remembered per pair of types as well; only a
        // component that is one pays for the cast that finds the interface in it.
        const bool is = detail::IsA(typeid(*c), typeid(T), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }, c);
        return is ? dynamic_cast<T*>(c) : nullptr;
    }
}

}  // namespace dangle

// Declares the reflected type of a component class. Place at the top of the class body.
#define DANGLE_COMPONENT(T)                                                                       \
public:                                                                                           \
    static constexpr const char* TYPE_NAME = #T;                                                  \
    const ::dangle::TypeInfo& Type() const override { return ::dangle::TypeOf<T>(); }             \
    uint32_t Callbacks() const override {                                                         \
        using Base = void (::dangle::Component::*)();                                             \
        constexpr bool frame = !std::is_same_v<decltype(&T::OnFirstFrame), Base> ||               \
                               !std::is_same_v<decltype(&T::OnFrame), Base> ||                    \
                               !std::is_same_v<decltype(&T::OnLateFrame), Base>;                  \
        constexpr bool physics = !std::is_same_v<decltype(&T::OnPhysicsStep), Base>;             \
        return (frame ? CALLBACK_FRAME : 0u) | (physics ? CALLBACK_PHYSICS : 0u);                 \
    }                                                                                             \
                                                                                                  \
private:
