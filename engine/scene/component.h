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

#include "engine/scene/handle.h"

namespace dangle {

class Scene;
class SceneObject;
class Transform;
struct TypeInfo;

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

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;        // OnEnable ran and OnDisable has not
    bool firstFrameDone_ = false;
    bool destroyed_ = false;
    int32_t liveIndex_ = -1;   // index in the scene's list of live components
};

}  // namespace dangle

// Declares the reflected type of a component class. Place at the top of the class body.
#define DANGLE_COMPONENT(T)                                                           \
public:                                                                               \
    static constexpr const char* TYPE_NAME = #T;                                      \
    const ::dangle::TypeInfo& Type() const override { return ::dangle::TypeOf<T>(); } \
                                                                                      \
private:
