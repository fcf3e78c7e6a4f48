#pragma once
// The pictures that UiImage.sprite names. Sprites are made by code at start-up and registered here
// under their names, for the whole program.
//
// A sprite is either tinted (the picture multiplied by the image's colour, as any image is) or an
// icon on a plate: the image's colour fills a rounded plate over the rectangle and the picture is
// drawn on it in its own colours, so one sprite serves buttons of any colour.
#include <string>

#include "engine/render/image.h"

namespace dangle {

struct UiSprite {
    ImageRef image;
    bool onPlate = false;
    float plateRadius = 0.25f;  // corner radius of the plate, a share of its shorter side
};

class UiSprites {
public:
    // Adds or replaces the sprite `name`.
    static void Register(const std::string& name, UiSprite sprite);
    // The sprite `name`, or nullptr.
    static const UiSprite* Find(const std::string& name);
    static bool Has(const std::string& name) { return Find(name) != nullptr; }
    static void Clear();
};

}  // namespace dangle
