// What the desktop window and the web page do alike with the scene they show: find or start its
// renderer, and fit the game's 9:16 view into the window's drawable (letterboxed), telling the
// screen, the renderer and the pointer where it lies. Both windows call these from their Attach and
// on every resize; nothing else does.
#pragma once

#include "engine/input/letterbox.h"

struct SDL_Window;

namespace dangle {

class Renderer;
class Scene;
class SdlPointerSource;

// The scene's renderer, started if the scene has none. A renderer that cannot start is said on the
// error log and its exception passed on.
Renderer& SceneRenderer(Scene& scene);

// The view of `window` as it is now; the renderer and the pointer (either may be null) are told.
Letterbox FitView(SDL_Window* window, Renderer* renderer, SdlPointerSource* pointer);

}  // namespace dangle
