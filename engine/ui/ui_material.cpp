/*
 * Looks up named shader numbers with a fallback and reads materials from JSON. Load fills a new
 * material and hands it over only if every entry was valid, so a failed load leaves the
 * destination as it was.
 */
#include "engine/ui/ui_material.h"

namespace dangle {

float UiMaterial::GetFloat(const std::string& name, float def) const {
    auto it = floats.find(name);
    return it == floats.end() ? def : it->second;
}

int UiMaterial::GetInt(const std::string& name, int def) const {
    auto it = ints.find(name);
    return it == ints.end() ? def : it->second;
}

bool UiMaterial::CutsOutMask(const UiMaterial* material) {
    // A missing property counts as Equal, so neither a null material nor one without the property
    // cuts a hole.
    return material &&
           material->GetInt(STENCIL_COMP, static_cast<int>(StencilCompare::Equal)) ==
               static_cast<int>(StencilCompare::NotEqual);
}

bool Codec<UiMaterialRef>::Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const {
    auto& out = *static_cast<UiMaterialRef*>(dst);
    if (j.is_null()) {
        // An explicit null is valid and clears the reference, which selects the default material.
        out.reset();
        return true;
    }
    if (!j.is_object()) {
        ctx.Error(p, "expected UI material (an object with shader, floats, ints), got " + JsonTypeName(j));
        return false;
    }
    // Writing into the existing material instead would change every object that shares it.
    auto material = std::make_shared<UiMaterial>();
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
        const std::string at = p + "/" + key;
        if (key == "shader") {
            if (value.is_string()) material->shader = value.get<std::string>();
            else {
                ctx.Error(at, "expected string, got " + JsonTypeName(value));
                ok = false;
            }
        } else if (key == "floats" || key == "ints") {
            if (!value.is_object()) {
                ctx.Error(at, "expected an object of named numbers, got " + JsonTypeName(value));
                ok = false;
                // Goes on to the next key after an error, so one load can report several mistakes.
                // `ok` stays false from then on.
                continue;
            }
            for (const auto& [name, number] : value.items()) {
                if (key == "floats") {
                    float f = 0.0f;
                    // The path grows with each level, so a bad number under p is reported at
                    // p/floats/_Size. Only a value that loaded is stored.
                    if (CodecFor<float>().Load(&f, number, ctx, at + "/" + name)) material->SetFloat(name, f);
                    else ok = false;
                } else {
                    int i = 0;
                    if (CodecFor<int>().Load(&i, number, ctx, at + "/" + name)) material->SetInt(name, i);
                    else ok = false;
                }
            }
        } else {
            ctx.Error(at, "unknown key of a UI material (shader, floats, ints)");
            ok = false;
        }
    }
    if (ok) out = std::move(material);
    return ok;
}

}  // namespace dangle
