#pragma once
// A demonstration scene as the dangle-demo program runs it: it fills a scene with its objects and
// reports what it shows as one line of figures. Headless runs print the figures; a window shows
// the scene.
#include <string>
#include <vector>

namespace dangle {

class Scene;

class DemoScene {
public:
    virtual ~DemoScene() = default;
    // The arguments after the scene's name that the program itself does not take (for example
    // "--click", "1,2"), before Build. Returns what is wrong with them, or an empty text; a scene
    // takes none unless it says otherwise.
    virtual std::string Configure(const std::vector<std::string>& args) {
        return args.empty() ? std::string() : "unexpected argument \"" + args.front() + "\"";
    }
    // Creates the scene's objects; the scene has not run a frame yet.
    virtual void Build(Scene& scene) = 0;
    // One line about the scene's state (no time stamp; the caller adds it).
    virtual std::string Figures() const = 0;
};

}  // namespace dangle
