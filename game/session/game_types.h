#pragma once
// Registers with the content loader every component type that the game's content names (levels,
// templates/game.json, the UI, the input, the camera, the sounds). Every program calls it before it
// loads content; calling it again does nothing more. A program's own types (the window's sprites,
// the demonstrations) are registered by the program.
namespace dangle {

void RegisterGameTypes();

}  // namespace dangle
