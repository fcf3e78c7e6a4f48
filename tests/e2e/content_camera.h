/*
 * Builds a private scene holding one camera, placed from the content's JSON, and projects world
 * points through it to whole pixels. The screen is provided as a service for as long as the object
 * lives.
 */
#pragma once
// The game's main camera as content/templates/game.json authors it, on a view of 540 x 960: where a
// world point of a level shows in a window test's screenshot.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"

namespace dangle::e2e {

inline nlohmann::json ReadContentJson(const std::string& path) {
    std::ifstream in(std::filesystem::path(DANGLE_CONTENT_DIR) / path);
    // A file that cannot be opened reads as empty input, so parse throws.
    return nlohmann::json::parse(in);
}

class ContentCamera {
public:
    ContentCamera() {
        // These values stand when no direct child is named "Main Camera"; deeper objects are not
        // searched.
        glm::vec3 position{0.0f, 0.0f, -22.0f};
        float fov = 60.0f;
        const nlohmann::json game = ReadContentJson("templates/game.json");
        for (const nlohmann::json& child : game["children"])
            if (child.value("name", "") == "Main Camera") {
                const nlohmann::json& p = child["position"];
                position = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
                for (const nlohmann::json& c : child["components"])
                    if (c["type"] == "Camera") fov = c.value("fieldOfView", 60.0f);
            }
        Service<Screen>::Provide(&screen_);
        SceneObject* o = scene_.CreateObject("Camera");
        o->GetTransform().SetPosition(position);
        camera_ = o->Add<Camera>();
        camera_->fieldOfView = fov;
    }
    ~ContentCamera() {
        // The scene is emptied while the screen is still provided; the service is then cleared
        // because it points at the member screen_, which is about to die.
        scene_.DestroyAll();
        Service<Screen>::Provide(nullptr);
    }
    ContentCamera(const ContentCamera&) = delete;
    ContentCamera& operator=(const ContentCamera&) = delete;

    glm::ivec2 Pixel(const glm::vec3& world) const {
        const glm::vec3 p = camera_->WorldToScreenPoint(world);
        // Rounds to the nearest pixel instead of truncating: 269.6 becomes 270.
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }

private:
    Screen screen_{540, 960};
    Scene scene_;
    Camera* camera_ = nullptr;
};

}  // namespace dangle::e2e
