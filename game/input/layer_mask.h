#pragma once
// A set of named layers as one bit mask, for fields that say which layers a query sees. Written in
// content files as a list of layer names (["Rope", "Character"]) or as the mask's number; a name
// that settings.json does not define is an error that names it.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/reflect/codecs.h"
#include "engine/scene/layers.h"

namespace dangle {

struct LayerMask {
    uint32_t value = 0;

    bool Contains(int layer) const { return layer >= 0 && layer < Layers::COUNT && ((value >> layer) & 1u); }
    static LayerMask Of(std::initializer_list<std::string_view> names) { return {Layers::Mask(names)}; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

template <>
struct Codec<LayerMask> : PlainCodec<LayerMask> {
    std::string TypeName() const override { return "layer mask (list of layer names)"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        LayerMask out;
        if (j.is_number_unsigned() && j.get<uint64_t>() <= 0xFFFFFFFFull) {
            out.value = static_cast<uint32_t>(j.get<uint64_t>());
        } else if (j.is_array()) {
            bool ok = true;
            for (size_t i = 0; i < j.size(); ++i) {
                const std::string at = p + "/" + std::to_string(i);
                if (!j[i].is_string()) {
                    ctx.Error(at, "expected a layer name, got " + JsonTypeName(j[i]));
                    ok = false;
                    continue;
                }
                const int layer = Layers::NameToLayer(j[i].get<std::string>());
                if (layer < 0) {
                    ctx.Error(at, "unknown layer \"" + j[i].get<std::string>() + "\"");
                    ok = false;
                    continue;
                }
                out.value |= 1u << layer;
            }
            if (!ok) return false;
        } else {
            ctx.Error(p, "expected " + TypeName() + ", got " + JsonTypeName(j));
            return false;
        }
        *static_cast<LayerMask*>(dst) = out;
        return true;
    }
};

}  // namespace dangle
