#pragma once
// dangle --view-level: a level as its designer authored it, not built and not running, with the
// design-time drawings of its components:
//   - every hanging character as a sphere of radius 0.6 (a cube of edge 1.2 when hidden) in the
//     debug colour of its colour;
//   - every rope that the level builds as a line between its two bodies, and every segment of a
//     pre-built rope (a pipe's) as the line of its joint;
//   - every chain as a line between its two bodies, every free joint as a small cross;
//   - grids (GridDebug, in their colour) and path-finding edges (PathFinding, in red);
//   - the authored looks (anchors, slots, pipes) as they stand, and a title naming the level.
// Nothing moves: every component but the looks is switched off before the level is placed.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/value_types.h"

namespace dangle {

class ContentLibrary;
class Scene;
class SceneObject;
struct GameOptions;

class DesignView {
public:
    struct Line {
        glm::vec3 a{0.0f}, b{0.0f};
        Color color;
    };
    enum class Kind { Rope, Segment, Chain, Joint, Grid, Path };
    static constexpr float LINE_ALPHA = 1.0f;
    static constexpr float JOINT_CROSS = 0.5f;  // world units across

    // Places the level `file` of `library` in `scene`, switched off but for its looks, with a
    // camera (the game's) and the character figures. Nullptr with `problem` on a broken file.
    static std::unique_ptr<DesignView> Create(Scene& scene, ContentLibrary& library, const std::string& file,
                                              std::string& problem);

    // The design lines of the level as it stands now.
    std::vector<Line> Lines() const;
    // The character figures made (one per hanging character).
    int FigureCount() const { return figures_; }
    SceneObject* LevelObject() const { return level_; }
    const std::string& File() const { return file_; }
    // The title line drawn at the top: "Design view: <level name> (<file>)".
    std::string Title() const;

    static Color LineColor(Kind kind);

private:
    DesignView() = default;
    Scene* scene_ = nullptr;
    SceneObject* level_ = nullptr;
    std::string file_;
    int figures_ = 0;
};

// The program's design view: opens the window and shows the level until it is closed (or the
// frames of --frames have run). Returns the exit status.
int RunDesignView(const GameOptions& options, std::ostream& out, std::ostream& err);

}  // namespace dangle
