#pragma once
// Named layers (0..31), shared by every scene of the process. Layer 0 is "Default".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dangle {

class Layers {
public:
    static constexpr int COUNT = 32;
    // Index of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static void Define(int layer, std::string name);
    static void Reset();
    // Bit mask of the named layers; unknown names contribute nothing.
    static uint32_t Mask(std::initializer_list<std::string_view> names);
};

}  // namespace dangle
