#pragma once
// One field list per component type (and per plain record type), used for loading from content
// files, for copying objects and for checking authored data.
//
//   class Rope : public Component {
//       DANGLE_COMPONENT(Rope)
//   public:
//       static void Reflect(FieldBuilder<Rope>& b) { b.Field("segmentCount", &Rope::segmentCount); }
//       int segmentCount = 0;
//   };
//
// Only listed fields are copied by Scene::Copy; everything else of a copy starts at its default,
// exactly as a freshly created component.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/component.h"

namespace dangle {

class Component;
class Identified;
class LoadContext;
class SceneObject;
struct StructInfo;

// Maps originals to their copies while a tree is copied: an object or component of the copied tree
// maps to the one at the same place in the copy (the copy leaves out what was destroyed, so places
// count only what was not); anything else maps to nothing.
struct CopyContext {
    const SceneObject* sourceRoot = nullptr;
    SceneObject* copyRoot = nullptr;
    SceneObject* Map(const SceneObject* original) const;
    Component* Map(const Component* original) const;
    Identified* Map(const Identified* original) const;  // an object or a component
};

// How one C++ value type is loaded, copied and named.
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    // A name for error messages ("int", "list of float", "reference to Rope").
    virtual std::string TypeName() const = 0;
    virtual void Copy(const void* src, void* dst, CopyContext& ctx) const = 0;
    // Reads `j` into `dst`. On a problem, reports it to ctx at `pointer` and returns false; `dst`
    // is then left as it was.
    virtual bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& pointer) const = 0;
};

struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(void*)> address;  // object of the owning type -> the field
};

struct StructInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::function<std::shared_ptr<void>()> createShared;  // a default-constructed value (assets)
    const FieldInfo* FindField(std::string_view fieldName) const {
        for (const auto& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
};

struct TypeInfo : StructInfo {
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::function<void*(Component*)> self;               // Component* -> the concrete type, as void*
    // For types whose setters note changes (a public `void FieldsWritten()`): called by whoever
    // writes fields through FieldAddress (loading, copying) once it is done with a component.
    void (*fieldsWritten)(Component&) = nullptr;
    void* FieldAddress(const FieldInfo& f, Component& c) const { return f.address(self(&c)); }
    void FieldsWritten(Component& c) const {
        if (fieldsWritten) fieldsWritten(c);
    }
};

template <class T>
class FieldBuilder {
public:
    explicit FieldBuilder(StructInfo& info) : info_(info) {}

    template <class F>
    FieldBuilder& Field(const char* name, F T::*member);

    // Takes over the fields of a reflected base class.
    template <class B>
    FieldBuilder& Base();

private:
    StructInfo& info_;
};

template <class T>
const TypeInfo& TypeOf();
template <class S>
const StructInfo& StructOf();

// Component types that content files may name.
class TypeRegistry {
public:
    template <class T>
    static void Register() {
        Add(TypeOf<T>());
    }
    template <class S>
    static void RegisterAsset() {
        AddAsset(StructOf<S>());
    }
    static const TypeInfo* Find(std::string_view name);
    static const StructInfo* FindAsset(std::string_view name);
    static std::vector<std::string> Names();

private:
    static void Add(const TypeInfo& info);
    static void AddAsset(const StructInfo& info);
};

}  // namespace dangle

#include "engine/reflect/codecs.h"

namespace dangle {

template <class T>
template <class F>
FieldBuilder<T>& FieldBuilder<T>::Field(const char* name, F T::*member) {
    info_.fields.push_back(FieldInfo{name, &CodecFor<F>(), [member](void* o) -> void* {
                                         return &(static_cast<T*>(o)->*member);
                                     }});
    return *this;
}

template <class T>
template <class B>
FieldBuilder<T>& FieldBuilder<T>::Base() {
    const StructInfo& base = [] () -> const StructInfo& {
        if constexpr (std::is_base_of_v<Component, B>) return TypeOf<B>();
        else return StructOf<B>();
    }();
    for (const FieldInfo& f : base.fields) {
        auto inner = f.address;
        info_.fields.push_back(FieldInfo{f.name, f.codec, [inner](void* o) -> void* {
                                             return inner(static_cast<B*>(static_cast<T*>(o)));
                                         }});
    }
    return *this;
}

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        TypeInfo ti;
        ti.name = T::TYPE_NAME;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            ti.create = [] { return std::unique_ptr<Component>(new T()); };
        }
        ti.self = [](Component* c) -> void* { return static_cast<T*>(c); };
        if constexpr (requires(T& t) { t.FieldsWritten(); }) {
            ti.fieldsWritten = [](Component& c) { static_cast<T&>(c).FieldsWritten(); };
        }
        FieldBuilder<T> b(ti);
        if constexpr (requires { T::Reflect(b); }) T::Reflect(b);
        return ti;
    }();
    return info;
}

template <class S>
const StructInfo& StructOf() {
    static const StructInfo info = [] {
        StructInfo si;
        si.name = S::TYPE_NAME;
        si.createShared = [] { return std::static_pointer_cast<void>(std::make_shared<S>()); };
        FieldBuilder<S> b(si);
        if constexpr (requires { S::Reflect(b); }) S::Reflect(b);
        return si;
    }();
    return info;
}

}  // namespace dangle

#include "engine/scene/scene_object.h"

namespace dangle {

template <class T>
Component* Codec<Handle<T>>::Pick(SceneObject* object, Component* named) {
    if (named) return dynamic_cast<T*>(named);
    return object ? object->Get<T>() : nullptr;
}

template <class A>
bool Codec<std::shared_ptr<const A>>::Load(void* dst, const nlohmann::json& j, LoadContext& ctx,
                                            const std::string& p) const {
    auto& d = *static_cast<std::shared_ptr<const A>*>(dst);
    if (j.is_null()) {
        d.reset();
        return true;
    }
    std::shared_ptr<void> loaded = ctx.LoadAsset(j, StructOf<A>(), p);
    if (!loaded) return false;
    d = std::static_pointer_cast<const A>(loaded);
    return true;
}

}  // namespace dangle
