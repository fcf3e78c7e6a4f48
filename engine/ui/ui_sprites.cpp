/*
 * Keeps one program-wide table of sprites by name, with a mutex held around each access to it.
 */
#include "engine/ui/ui_sprites.h"

#include <map>
#include <mutex>

namespace dangle {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, UiSprite> sprites;
};

Registry& Sprites() {
    // Built on first use, so registering is possible even during static initialisation.
    static Registry r;
    return r;
}

}  // namespace

void UiSprites::Register(const std::string& name, UiSprite sprite) {
    Registry& r = Sprites();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.sprites[name] = std::move(sprite);
}

const UiSprite* UiSprites::Find(const std::string& name) {
    Registry& r = Sprites();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.sprites.find(name);
    return it == r.sprites.end() ? nullptr : &it->second;  // map nodes stay put until replaced
}

// Pointers handed out by Find must not be used after this.
void UiSprites::Clear() {
    Registry& r = Sprites();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.sprites.clear();
}

}  // namespace dangle
