#pragma once
// dangle-demo's window: the scenes drawn by the renderer, with a camera placed for each scene that
// brings none, looks for the 3D primitives and the morph mesh, and the scene's figures on screen.
#include "engine/platform/app_window.h"
#include "game/demos/demo_program.h"

namespace dangle {

// Gives every 3D primitive made from now on a mesh and a material (the physics makes bare ones).
void InstallDemoPrimitiveLooks();

// The window runner of dangle-demo, opening windows with `options`.
DemoWindowRunner DemoWindow(AppWindow::Options options);

}  // namespace dangle
