#pragma once
// What a user-interface graphic is drawn with beyond its colour and sprite: a shader name and named
// number properties that the shader reads ("_Size" for the strength of a blur, "_StencilComp" for
// how the graphic meets the masks above it).
//
// A material is shared: copies of a template draw with the one material of the template until a
// copy puts a material of its own in its place (`std::make_shared<UiMaterial>(*shared)`), so
// animating the copy leaves the others untouched. A graphic without a material draws with the
// default one: the plain shader, no properties.
//
// Content files write a material inline:
//   "material": {"shader": "Blur", "floats": {"_Size": 0}, "ints": {"_StencilComp": 3}}
//
// Stencil comparison ("_StencilComp", the values of StencilCompare): a graphic below a Mask is
// drawn, and catches the pointer, inside the mask's rectangle (Equal, what an absent property
// means); one whose comparison is NotEqual is drawn and catches the pointer everywhere in its own
// rectangle except inside the nearest mask above it, so it covers the rest of the screen and
// leaves a hole where the mask is. With no mask above it nothing is cut out. Masks further up clip
// both kinds alike.
#include <map>
#include <memory>
#include <string>

#include "engine/reflect/type_info.h"

namespace dangle {

class UiMaterial {
public:
    static constexpr const char* STENCIL_COMP = "_StencilComp";
    enum class StencilCompare : int {
        Disabled = 0,
        Never = 1,
        Less = 2,
        Equal = 3,
        LessEqual = 4,
        Greater = 5,
        NotEqual = 6,
        GreaterEqual = 7,
        Always = 8,
    };

    std::string shader;  // empty: the plain shader
    std::map<std::string, float> floats;
    std::map<std::string, int> ints;

    bool HasFloat(const std::string& name) const { return floats.count(name) != 0; }
    float GetFloat(const std::string& name, float def = 0.0f) const;
    void SetFloat(const std::string& name, float value) { floats[name] = value; }
    bool HasInt(const std::string& name) const { return ints.count(name) != 0; }
    int GetInt(const std::string& name, int def = 0) const;
    void SetInt(const std::string& name, int value) { ints[name] = value; }

    // Whether a graphic drawn with `material` (nullptr: the default) leaves a hole where the nearest
    // mask above it is.
    static bool CutsOutMask(const UiMaterial* material);
};

using UiMaterialRef = std::shared_ptr<UiMaterial>;

// Inline in content files (see the top of the file); copying an object shares the material.
template <>
struct Codec<UiMaterialRef> : FieldCodec {
    std::string TypeName() const override { return "UI material"; }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<UiMaterialRef*>(dst) = *static_cast<const UiMaterialRef*>(src);
    }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& pointer) const override;
};

}  // namespace dangle
