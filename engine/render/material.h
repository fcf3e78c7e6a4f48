#pragma once
// How a mesh looks: a colour, an optional texture, lit or not, opaque or see-through.
//
// Lit materials take the scene's directional light and ambient light with a soft highlight
// (`specular` 0 for none); unlit ones show their colour as it is. Transparent materials are drawn
// after every opaque one, farthest first, blended by the colour's alpha, without writing depth.
// Content files write a material as {"color": "#E04040", "lit": true, "transparent": false,
// "specular": 0.3}; textures are made by code.
#include <memory>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/render/image.h"

namespace dangle {

// Textures are images made by code; a content file may only leave the field out (or write null).
template <>
struct Codec<ImageRef> : PlainCodec<ImageRef> {
    std::string TypeName() const override { return "texture (made by code)"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        if (j.is_null()) {
            static_cast<ImageRef*>(dst)->reset();
            return true;
        }
        ctx.Error(p, "textures are made by code; write null or leave the field out");
        return false;
    }
};

struct Material {
    static constexpr const char* TYPE_NAME = "Material";

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    ImageRef texture;         // multiplied with `color` through the mesh's texture coordinates
    bool lit = true;
    bool transparent = false;
    float specular = 0.25f;   // strength of the highlight, 0 for none
    bool doubleSided = false; // draws the back faces too (flat cards seen from both sides)

    static void Reflect(FieldBuilder<Material>& b) {
        b.Field("color", &Material::color)
            .Field("texture", &Material::texture)
            .Field("lit", &Material::lit)
            .Field("transparent", &Material::transparent)
            .Field("specular", &Material::specular)
            .Field("doubleSided", &Material::doubleSided);
    }

    static Material Lit(Color c) {
        Material m;
        m.color = c;
        return m;
    }
    static Material Unlit(Color c) {
        Material m;
        m.color = c;
        m.lit = false;
        m.specular = 0.0f;
        return m;
    }
};

}  // namespace dangle
