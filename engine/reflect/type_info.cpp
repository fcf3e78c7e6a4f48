/*
 * Keeps the tables that find a type's description by name, and does the checking and conversion
 * behind the field codecs. Numbers in vectors, rotations and colour arrays all pass through
 * LoadBoundedFloat, which tests the range before narrowing. Composite loaders add each key or
 * index to the JSON pointer, so an error names the exact value.
 */
#include "engine/reflect/type_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/scene/transform.h"

namespace dangle {
namespace {

// A static inside a function exists from its first use, so types can register during static
// initialization whatever the order of the source files. std::less<> lets find take a string_view
// without building a string.
std::map<std::string, const TypeInfo*, std::less<>>& Components() {
    static std::map<std::string, const TypeInfo*, std::less<>> m;
    return m;
}
// A separate table, so an asset type and a component type may have the same name.
std::map<std::string, const StructInfo*, std::less<>>& Assets() {
    static std::map<std::string, const StructInfo*, std::less<>> m;
    return m;
}

}  // namespace

// Only the address is stored, so `info` must outlive the registry's use. Adding a name again
// replaces the earlier entry.
void TypeRegistry::Add(const TypeInfo& info) { Components()[info.name] = &info; }
void TypeRegistry::AddAsset(const StructInfo& info) { Assets()[info.name] = &info; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = Components().find(name);
    return it == Components().end() ? nullptr : it->second;
}

const StructInfo* TypeRegistry::FindAsset(std::string_view name) {
    auto it = Assets().find(name);
    return it == Assets().end() ? nullptr : it->second;
}

// The names come out sorted, since the map is ordered by key.
std::vector<std::string> TypeRegistry::Names() {
    std::vector<std::string> out;
    for (const auto& [n, _] : Components()) out.push_back(n);
    return out;
}

std::string JsonTypeName(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "object";
        case nlohmann::json::value_t::array: return "array";
        case nlohmann::json::value_t::string: return "string";
        case nlohmann::json::value_t::boolean: return "bool";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "int";
        case nlohmann::json::value_t::number_float: return "float";
        default: return "unknown";
    }
}

bool ExpectNumber(const nlohmann::json& j, LoadContext& ctx, const std::string& pointer, const char* expected) {
    if (j.is_number()) return true;
    ctx.Error(pointer, std::string("expected ") + expected + ", got " + JsonTypeName(j));
    return false;
}

namespace {

// 17 significant digits identify any double, while %g drops trailing zeros: 1e6 prints as 1000000.
std::string NumberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

}  // namespace

bool LoadBoundedFloat(const nlohmann::json& j, float& out, double limit, LoadContext& ctx, const std::string& pointer) {
    if (!ExpectNumber(j, ctx, pointer, "float")) return false;
    const double v = j.get<double>();
    // The finite test is needed on its own, because a NaN compares false with `limit` and would
    // slip through. Both ends of the range are allowed.
    if (!std::isfinite(v) || std::fabs(v) > limit) {
        ctx.Error(pointer, "must be a number between " + NumberText(-limit) + " and " + NumberText(limit) + ", got " +
                               j.dump());
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool LoadBoundedInt(const nlohmann::json& j, long long& out, long long low, long long high, LoadContext& ctx,
                    const std::string& pointer) {
    const std::string range = "must be an integer between " + std::to_string(low) + " and " + std::to_string(high);
    // Must come before the is_number_integer test, which is also true for unsigned values:
    // 18446744073709551615 read as long long would become -1 and could pass for a small number.
    if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(high)) {
            ctx.Error(pointer, range + ", got " + j.dump());
            return false;
        }
        out = static_cast<long long>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        if (v < low || v > high) {
            ctx.Error(pointer, range + ", got " + j.dump());
            return false;
        }
        out = v;
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range first: only then may the value be converted.
        if (!std::isfinite(d) || d < static_cast<double>(low) || d > static_cast<double>(high)) {
            ctx.Error(pointer, range + ", got " + j.dump());
            return false;
        }
        // 2.0 is stored as 2, while 2.5 is refused instead of being rounded.
        if (d != std::trunc(d)) {
            ctx.Error(pointer, "expected int, got float");
            return false;
        }
        out = static_cast<long long>(d);
        return true;
    }
    ctx.Error(pointer, "expected int, got " + JsonTypeName(j));
    return false;
}

bool LoadFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx, const std::string& pointer,
                const char* expected, double limit) {
    const std::string what = expected ? expected : "vector of " + std::to_string(n) + " numbers";
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error(pointer, "expected " + what + ", got " +
                               (j.is_array() ? "array of " + std::to_string(j.size()) : JsonTypeName(j)));
        return false;
    }
    // Stops at the first bad element, unlike lists and records, which go on to report the rest. A
    // bad second number under "/size" is reported at "/size/1".
    for (int i = 0; i < n; ++i)
        if (!LoadBoundedFloat(j[i], out[i], limit, ctx, pointer + "/" + std::to_string(i))) return false;
    return true;
}

glm::quat QuatFromEulerDegrees(const glm::vec3& degrees) { return QuatFromEuler(degrees); }

bool Codec<Color>::Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const {
    Color c;
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        const bool okLen = s.size() == 7 || s.size() == 9;
        // The length is tested first, so an empty string never reaches s[0] or begin() + 1.
        bool okHex = okLen && s[0] == '#' &&
                     std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
        if (!okHex) {
            ctx.Error(p, "expected colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
            return false;
        }
        // Every character has been checked as a hex digit, so stoi cannot throw. "#FF8000" gives
        // 255, 128 and 0, that is 1.0, about 0.502 and 0.0, with alpha 1.
        auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        c = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // The fourth value stays 1 when the array has three numbers, making the colour opaque.
        float v[4] = {1, 1, 1, 1};
        if (!LoadFloats(j, v, static_cast<int>(j.size()), ctx, p, "colour")) return false;
        c = Color(v[0], v[1], v[2], v[3]);
    } else {
        ctx.Error(p, "expected colour, got " + JsonTypeName(j));
        return false;
    }
    *static_cast<Color*>(dst) = c;
    return true;
}

bool ResolveObjectRef(const nlohmann::json& j, LoadContext& ctx, const std::string& pointer, SceneObject*& out) {
    LoadContext::Ref ref;
    if (!ctx.ResolveRef(j, pointer, ref)) return false;
    // A reference that names a component counts as one to the object it belongs to.
    out = ref.component ? &ref.component->Object() : ref.object;
    return out != nullptr;
}

bool ResolveComponentRef(const nlohmann::json& j, LoadContext& ctx, const std::string& pointer,
                         const char* typeName, Component* (*pick)(SceneObject*, Component*), Component*& out) {
    LoadContext::Ref ref;
    if (!ctx.ResolveRef(j, pointer, ref)) return false;
    out = pick(ref.object, ref.component);
    if (!out) {
        // The wording depends on the reference: either the named component has the wrong type, or
        // the object carries none of the wanted type.
        ctx.Error(pointer, std::string(ref.component ? "referenced component is not a " : "referenced object has no ") +
                               typeName);
        return false;
    }
    return true;
}

bool LoadStructFields(const StructInfo& info, void* dst, const nlohmann::json& j, LoadContext& ctx,
                      const std::string& pointer) {
    if (!j.is_object()) {
        ctx.Error(pointer, "expected " + info.name + " (an object), got " + JsonTypeName(j));
        return false;
    }
    bool ok = true;
    // Walks the keys of the file, not the fields of the record, so a field the file leaves out
    // keeps the value it had in `dst`.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        const std::string p = pointer + "/" + it.key();
        if (!f) {
            // Looked at only after the field search, so a record with a field of its own called
            // "type" still loads it.
            if (it.key() == "type") continue;  // an asset's own type tag
            ctx.Error(p, "unknown field \"" + it.key() + "\" of " + info.name);
            ok = false;
            continue;
        }
        // Load comes before `ok`, so the remaining fields are still read and reported after a
        // failure. Good fields stay written even when the result is false.
        ok = f->codec->Load(f->address(dst), it.value(), ctx, p) && ok;
    }
    return ok;
}

void CopyStructFields(const StructInfo& info, const void* src, void* dst, CopyContext& ctx) {
    // `address` takes a non-const pointer, hence the cast; the source is only read.
    for (const FieldInfo& f : info.fields)
        f.codec->Copy(f.address(const_cast<void*>(src)), f.address(dst), ctx);
}

}  // namespace dangle
