#pragma once
// The size of the drawing surface in pixels. The window sets it; headless runs keep 540 × 960
// (a portrait phone) unless told otherwise.
//
//   Service<Screen>::Get().SetSize(1080, 1920);
#include <glm/glm.hpp>

#include "engine/services/service_locator.h"

namespace dangle {

class Screen {
public:
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;

    Screen() = default;
    Screen(int width, int height) { SetSize(width, height); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    glm::vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Sizes below one pixel (a minimised window) count as one pixel.
    void SetSize(int width, int height) {
        width_ = width < 1 ? 1 : width;
        height_ = height < 1 ? 1 : height;
    }

private:
    int width_ = DEFAULT_WIDTH;
    int height_ = DEFAULT_HEIGHT;
};

template <>
struct ServiceDefault<Screen> {
    static Screen& Get();
};

}  // namespace dangle
