/*
 * Reads reflected fields from JSON and copies them through type-erased codecs, so that code
 * walking a field list needs only a FieldCodec and the field's address. The C++ type of a field
 * selects its Codec specialization, and CodecFor hands out the shared instance. Load checks a
 * value, reports a problem through LoadContext together with the value's JSON pointer, and returns
 * false. Copy gets a CopyContext because handles may have to follow their targets to new copies.
 * Lists and records pass both calls on to the codecs of their elements and fields, extending the
 * pointer as they go down.
 */
#pragma once
// Field codecs: how each C++ value type of a reflected field is read from JSON and copied.
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/reflect/value_types.h"
#include "engine/scene/handle.h"

namespace dangle {

class SceneObject;
class Component;

// What a loader offers to codecs while it reads one file.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual void Error(const std::string& pointer, const std::string& problem) = 0;
    struct Ref {
        SceneObject* object = nullptr;
        Component* component = nullptr;  // set when the reference names one component
    };
    // Resolves a reference value ({"ref": "/json/pointer"} or {"template": "path"}). Reports and
    // returns false when it cannot.
    virtual bool ResolveRef(const nlohmann::json& j, const std::string& pointer, Ref& out) = 0;
    // Loads (or reuses) the asset that `j` names ("path" or {"asset": "path"}); nullptr on error.
    virtual std::shared_ptr<void> LoadAsset(const nlohmann::json& j, const StructInfo& type,
                                            const std::string& pointer) = 0;
};

// Assets are shared, immutable data records.
template <class A>
using AssetRef = std::shared_ptr<const A>;

std::string JsonTypeName(const nlohmann::json& j);

// Limits on numbers read from content files (see engine/content/FORMAT.md). Every number must be
// finite; a float field takes a number of at most NUMBER_LIMIT in size; an object's position and
// scale stay within POSITION_LIMIT (a phone level is some tens of units across).
constexpr double NUMBER_LIMIT = 1e6;
// The codecs in this header do not apply this bound: a glm::vec3 field loads under NUMBER_LIMIT. A
// caller that wants it passes it as `limit`.
constexpr double POSITION_LIMIT = 1000.0;
// Reads a number into a float of at most `limit` in size; reports and returns false otherwise.
bool LoadBoundedFloat(const nlohmann::json& j, float& out, double limit, LoadContext& ctx, const std::string& pointer);
// Reads an integer between `low` and `high`; a float that holds an integer counts. Reports
// "must be an integer between <low> and <high>" otherwise.
bool LoadBoundedInt(const nlohmann::json& j, long long& out, long long low, long long high, LoadContext& ctx,
                    const std::string& pointer);
// Integers and floats both pass; `expected` serves only as wording for the error.
bool ExpectNumber(const nlohmann::json& j, LoadContext& ctx, const std::string& pointer, const char* expected);
// Reads an array of exactly `n` numbers. A null `expected` makes the error say "vector of n
// numbers". Elements are written as they pass, so `out` can be partly filled after a failure; the
// codecs below therefore read into a local array first.
bool LoadFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx, const std::string& pointer,
                const char* expected, double limit = NUMBER_LIMIT);
glm::quat QuatFromEulerDegrees(const glm::vec3& degrees);
bool ResolveObjectRef(const nlohmann::json& j, LoadContext& ctx, const std::string& pointer, SceneObject*& out);
// `pick` turns the resolved object, and the component if one was named, into a component of the
// wanted type, or null. As a plain function pointer it lets one non-template body serve every
// Codec<Handle<T>>.
bool ResolveComponentRef(const nlohmann::json& j, LoadContext& ctx, const std::string& pointer,
                         const char* typeName, Component* (*pick)(SceneObject*, Component*), Component*& out);

// Enumerations name their values in content files:
//   DANGLE_ENUM_INFO(CharacterColorType, "colour", {CharacterColorType::None, "None"}, ...)
// at namespace dangle scope, after the enum.
template <class E>
struct EnumInfo {
    // Stays false until DANGLE_ENUM_INFO specializes the template; the enum codec asserts on it,
    // so a forgotten declaration stops the build with a clear message.
    static constexpr bool defined = false;
};

// Searches the entries in order, so when two names share a value the first one listed is returned.
// The text belongs to the static table and need not be freed.
template <class E>
const char* EnumName(E value) {
    for (const auto& [v, n] : EnumInfo<E>::entries)
        if (v == value) return n;
    // A value without an entry gives an empty string, not an error.
    return "";
}
// The match is exact, including upper and lower case. `out` is left alone when nothing matches.
template <class E>
bool EnumFromName(std::string_view name, E& out) {
    for (const auto& [v, n] : EnumInfo<E>::entries)
        if (name == n) {
            out = v;
            return true;
        }
    return false;
}

class FieldCodec;
// `Enable` lets the enum and record specializations apply by a condition instead of an exact type.
// This general form has no definition, so a field of an unsupported type fails to compile.
template <class F, class Enable = void>
struct Codec;

template <class F>
const FieldCodec& CodecFor() {
    // Built on first use and kept until the program ends, one for each F, so field tables can hold
    // its address. Codecs have no state of their own, which makes sharing one instance possible.
    static const Codec<F> codec;
    return codec;
}

// Base for values whose assignment is already a complete copy. The CopyContext is ignored because
// such values hold no handle that would need redirecting.
template <class F>
struct PlainCodec : FieldCodec {
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<F*>(dst) = *static_cast<const F*>(src);
    }
};

template <>
struct Codec<int> : PlainCodec<int> {
    std::string TypeName() const override { return "int"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        long long v = 0;
        // The bounds are those of int, so the narrowing cast below cannot change the value. The
        // field is written only after the check has passed.
        if (!LoadBoundedInt(j, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), ctx, p)) return false;
        *static_cast<int*>(dst) = static_cast<int>(v);
        return true;
    }
};

template <>
struct Codec<float> : PlainCodec<float> {
    std::string TypeName() const override { return "float"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        // A whole number such as 3 is accepted here as well as 3.0.
        return LoadBoundedFloat(j, *static_cast<float*>(dst), NUMBER_LIMIT, ctx, p);
    }
};

template <>
struct Codec<bool> : PlainCodec<bool> {
    std::string TypeName() const override { return "bool"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        // Numbers do not stand in for booleans: 1 is refused with "expected bool, got int".
        if (!j.is_boolean()) {
            ctx.Error(p, "expected bool, got " + JsonTypeName(j));
            return false;
        }
        *static_cast<bool*>(dst) = j.get<bool>();
        return true;
    }
};

template <>
struct Codec<std::string> : PlainCodec<std::string> {
    std::string TypeName() const override { return "string"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        if (!j.is_string()) {
            ctx.Error(p, "expected string, got " + JsonTypeName(j));
            return false;
        }
        *static_cast<std::string*>(dst) = j.get<std::string>();
        return true;
    }
};

template <int N, class V>
struct VecCodec : PlainCodec<V> {
    std::string TypeName() const override { return "vector of " + std::to_string(N) + " numbers"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        // The local array keeps the field whole: if the third number of [1, 2, "x"] is bad, the
        // field still has its old value, not two new components and an old one.
        float v[N];
        if (!LoadFloats(j, v, N, ctx, p, nullptr)) return false;
        V& out = *static_cast<V*>(dst);
        for (int i = 0; i < N; ++i) out[i] = v[i];
        return true;
    }
};
template <>
struct Codec<glm::vec2> : VecCodec<2, glm::vec2> {};
template <>
struct Codec<glm::vec3> : VecCodec<3, glm::vec3> {};
template <>
struct Codec<glm::vec4> : VecCodec<4, glm::vec4> {};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<glm::quat> : PlainCodec<glm::quat> {
    std::string TypeName() const override { return "rotation (3 angles in degrees)"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        float v[3];
        // The angles are bounded only by the default NUMBER_LIMIT, so 450 degrees is accepted.
        if (!LoadFloats(j, v, 3, ctx, p, "rotation (3 angles in degrees)")) return false;
        *static_cast<glm::quat*>(dst) = QuatFromEulerDegrees({v[0], v[1], v[2]});
        return true;
    }
};

// Colours: [r, g, b], [r, g, b, a] with components in [0, 1], or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> : PlainCodec<Color> {
    std::string TypeName() const override { return "colour"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override;
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCodec<E> {
    // Checked when the codec is instantiated, so DANGLE_ENUM_INFO has to come before the first use
    // of the enum as a field.
    static_assert(EnumInfo<E>::defined, "enumeration fields need DANGLE_ENUM_INFO");
    std::string TypeName() const override { return EnumInfo<E>::noun; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        // Enum values are written by name; a number is refused even if it equals an enumerator.
        if (!j.is_string()) {
            ctx.Error(p, std::string("expected ") + EnumInfo<E>::noun + " name, got " + JsonTypeName(j));
            return false;
        }
        E v{};
        if (!EnumFromName(j.get<std::string>(), v)) {
            ctx.Error(p, std::string("unknown ") + EnumInfo<E>::noun + " \"" + j.get<std::string>() + "\"");
            return false;
        }
        *static_cast<E*>(dst) = v;
        return true;
    }
};

// Loading resolves a reference to a live object or component; copying keeps references inside a
// copied group within that group.
template <class T>
struct Codec<Handle<T>> : FieldCodec {
    std::string TypeName() const override {
        if constexpr (std::is_same_v<T, SceneObject>) return "reference to an object";
        else return std::string("reference to ") + T::TYPE_NAME;
    }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        const Handle<T>& s = *static_cast<const Handle<T>*>(src);
        Handle<T>& d = *static_cast<Handle<T>*>(dst);
        if (T* target = s.Get()) {
            // Suppose A refers to B. When both are copied, Map gives B's counterpart and the new A
            // refers to that. When Map has none for B, the new handle goes on referring to the
            // original B. The static_cast is unchecked, so Map must return something of the
            // target's own type.
            if (auto* mapped = ctx.Map(target)) {
                d = Handle<T>(static_cast<T*>(mapped));
                return;
            }
        }
        // Also reached by a handle whose Get gives null; it is copied as it stands.
        d = s;
    }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        Handle<T>& d = *static_cast<Handle<T>*>(dst);
        // A JSON null is a valid value meaning no target, and clears whatever the handle held
        // before.
        if (j.is_null()) {
            d.Reset();
            return true;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            SceneObject* o = nullptr;
            if (!ResolveObjectRef(j, ctx, p, o)) return false;
            d = Handle<T>(o);
        } else {
            Component* c = nullptr;
            // The cast below relies on Pick having returned a T. A null from Pick is reported
            // inside ResolveComponentRef and never arrives here.
            if (!ResolveComponentRef(j, ctx, p, T::TYPE_NAME, &Pick, c)) return false;
            d = Handle<T>(static_cast<T*>(c));
        }
        return true;
    }
    static Component* Pick(SceneObject* object, Component* named);
};

template <class A>
struct Codec<std::shared_ptr<const A>> : FieldCodec {
    std::string TypeName() const override { return std::string("asset ") + A::TYPE_NAME; }
    // Copies the pointer only: source and copy share one asset, which is possible because assets
    // are immutable.
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<std::shared_ptr<const A>*>(dst) = *static_cast<const std::shared_ptr<const A>*>(src);
    }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override;
};

// Elements are handled through their addresses, which rules out std::vector<bool>, whose elements
// have none.
template <class F>
struct Codec<std::vector<F>> : FieldCodec {
    std::string TypeName() const override { return "list of " + CodecFor<F>().TypeName(); }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        const auto& s = *static_cast<const std::vector<F>*>(src);
        auto& d = *static_cast<std::vector<F>*>(dst);
        // Emptying first makes resize create fresh elements. A record's Copy writes only its
        // reflected fields, so reused elements would keep old values in the others.
        d.clear();
        d.resize(s.size());
        const FieldCodec& inner = CodecFor<F>();
        for (size_t i = 0; i < s.size(); ++i) inner.Copy(&s[i], &d[i], ctx);
    }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        if (!j.is_array()) {
            ctx.Error(p, "expected " + TypeName() + ", got " + JsonTypeName(j));
            return false;
        }
        // A list in the file replaces the field's previous contents, defaults included; it does
        // not append to them.
        std::vector<F> out(j.size());
        const FieldCodec& inner = CodecFor<F>();
        bool ok = true;
        // Load stands to the left of &&, so it runs even after a failure: with bad elements 1 and
        // 3, both p/1 and p/3 are reported in one pass.
        for (size_t i = 0; i < j.size(); ++i)
            ok = inner.Load(&out[i], j[i], ctx, p + "/" + std::to_string(i)) && ok;
        // All or nothing: one bad element leaves the old list in place.
        if (ok) *static_cast<std::vector<F>*>(dst) = std::move(out);
        return ok;
    }
};

// Plain records with their own field list (static TYPE_NAME and Reflect), written as JSON objects.
bool LoadStructFields(const StructInfo& info, void* dst, const nlohmann::json& j, LoadContext& ctx,
                      const std::string& pointer);
void CopyStructFields(const StructInfo& info, const void* src, void* dst, CopyContext& ctx);

// Takes any class with a TYPE_NAME that is not a Component. A component held by value as a field
// thus matches no codec and does not compile; components are referred to through Handle.
template <class S>
struct Codec<S, std::enable_if_t<std::is_class_v<S> && requires { S::TYPE_NAME; } &&
                                 !std::is_base_of_v<Component, S>>> : FieldCodec {
    std::string TypeName() const override { return S::TYPE_NAME; }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        CopyStructFields(StructOf<S>(), src, dst, ctx);
    }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        return LoadStructFields(StructOf<S>(), dst, j, ctx, p);
    }
};

}  // namespace dangle

// NOUN is the wording of error messages: with "colour", an unlisted name gives: unknown colour
// "Teal". Each further argument is a braced pair of value and name, and at least one is required
// because an array cannot be empty. The names are what content files contain, so renaming one
// breaks files that use it.
#define DANGLE_ENUM_INFO(E, NOUN, ...)                                          \
    template <>                                                                 \
    struct EnumInfo<E> {                                                        \
        static constexpr bool defined = true;                                   \
        static constexpr const char* noun = NOUN;                               \
        static constexpr std::pair<E, const char*> entries[] = {__VA_ARGS__};   \
    };
