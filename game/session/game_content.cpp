#include "game/session/game_content.h"

#include <nlohmann/json.hpp>

#include "engine/scene/layers.h"

namespace dangle {

const LevelIndex* GameContent::Index(std::string& problem) {
    if (!indexRead_) {
        indexRead_ = true;
        index_ = LevelIndex::Load(library_, indexProblem_);
    }
    if (!index_) problem = indexProblem_;
    return index_ ? &*index_ : nullptr;
}

void GameContent::ApplyLayers() {
    Layers::Reset();
    library_.ApplyLayers();
}

bool GameContent::ReadPhysics(Physics2DSettings& settings, std::string& problem) {
    std::vector<ContentError> errors;
    if (ReadPhysics2DSettings(library_, settings, &errors)) return true;
    problem = errors.empty() ? "settings.json: /physics2d: unreadable" : errors.front().ToString();
    return false;
}

bool ReadPhysics2DSettings(ContentLibrary& library, Physics2DSettings& settings, std::vector<ContentError>* errors) {
    // An unreadable settings.json is refused here, where every program's session reads it first:
    // its layers and sections would otherwise be missing and fail later under another file's name.
    if (const std::vector<ContentError>& broken = library.SettingsErrors(); !broken.empty()) {
        if (errors) errors->insert(errors->end(), broken.begin(), broken.end());
        return false;
    }
    const nlohmann::json& s = library.Settings();
    if (!s.is_object() || !s.contains("physics2d")) return true;
    std::vector<std::pair<std::string, std::string>> problems;
    const bool ok = settings.Read(s["physics2d"], problems);
    if (errors)
        for (auto& [p, what] : problems) errors->push_back(ContentError{"settings.json", p, what});
    return ok;
}

}  // namespace dangle
