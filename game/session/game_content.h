#pragma once
// The content of one run: one library over the content root, opened once by the program and
// handed to everything of the run that loads content (the level index, the session's game scene and
// levels, the design view), so that a file is read and resolved once per run.
//
//   GameContent content(root);
//   const LevelIndex* index = content.Index(problem);   // levels/index.json, read once
//   content.ApplyLayers();                              // the named layers of settings.json
//   Physics2DSettings physics;
//   if (!content.ReadPhysics(physics, problem)) ...     // "settings.json: /physics2d/...: ..."
//
// It refuses nothing at construction: a missing or broken file is reported by the call that needs
// it, as a value ("file: pointer: problem"), so that each program keeps the order of its messages.
// The named layers are process-wide (the engine's Layers): ApplyLayers defines them for every scene.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/physics2d/physics2d_settings.h"
#include "game/level/level_index.h"

namespace dangle {

class GameContent {
public:
    explicit GameContent(std::filesystem::path root) : root_(std::move(root)), library_(root_) {}
    GameContent(const GameContent&) = delete;
    GameContent& operator=(const GameContent&) = delete;

    ContentLibrary& Library() { return library_; }
    const std::filesystem::path& Root() const { return root_; }

    // levels/index.json, read on the first call; nullptr with the same `problem` on every call when
    // it is missing or broken.
    const LevelIndex* Index(std::string& problem);
    // Defines the named layers that settings.json lists (after forgetting any defined before).
    void ApplyLayers();
    // Reads the "physics2d" section of settings.json into `settings` (a missing section keeps the
    // values given). The layers must be applied first. False with the first problem as one line.
    bool ReadPhysics(Physics2DSettings& settings, std::string& problem);

private:
    std::filesystem::path root_;
    ContentLibrary library_;
    bool indexRead_ = false;
    std::optional<LevelIndex> index_;
    std::string indexProblem_;
};

// Reads the "physics2d" section of the library's settings.json into `settings`; problems are
// appended naming "settings.json", the JSON pointer and the problem. True without problems.
bool ReadPhysics2DSettings(ContentLibrary& library, Physics2DSettings& settings,
                           std::vector<ContentError>* errors = nullptr);

}  // namespace dangle
