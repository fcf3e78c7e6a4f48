#include "engine/platform/sdl_app_info.h"

#include <SDL2/SDL.h>

#include "engine/services/log.h"

namespace dangle {

void SdlAppInfo::Launch(const std::string& url) {
    // OpenUrl has checked the address; SDL hands it to the desktop without a shell.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Error("Could not open " + url + ": " + SDL_GetError());
        return;
    }
    Log::Info("Open URL " + url);
}

}  // namespace dangle
