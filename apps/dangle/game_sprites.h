#pragma once
// The game's interface pictures, drawn by code at start-up and registered as UI sprites: the
// switch icons of the settings pop-up (sound, music and vibration, each on and off, shown on the
// button's plate) and the tutorial's pointing hand (white with a dark rim, tinted by its image).
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace dangle {

// The names of the sprites RegisterGameSprites registers.
const std::vector<std::string>& GameSpriteNames();
// Draws the sprite `name` at `size` x `size` pixels; an empty image for an unknown name.
Image DrawGameSprite(const std::string& name, int size = 128);
// Registers every sprite of GameSpriteNames (again after UiSprites::Clear; cheap otherwise).
void RegisterGameSprites();

}  // namespace dangle
