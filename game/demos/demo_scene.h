#pragma once
// A demonstration scene as the dangle-demo program runs it: it fills a scene with its objects and
// reports what it shows as one line of figures. Headless runs print the figures; a window shows
// the scene.
#include <string>

namespace dangle {

class Scene;

class DemoScene {
public:
    virtual ~DemoScene() = default;
    // Creates the scene's objects; the scene has not run a frame yet.
    virtual void Build(Scene& scene) = 0;
    // One line about the scene's state (no time stamp; the caller adds it).
    virtual std::string Figures() const = 0;
};

}  // namespace dangle
