#pragma once
// A content root of its own for a test: the game's settings, templates and assets copied into a
// fresh directory (removed again with the object), and level files written into its levels/.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include "tests/support/temp_dir.h"

namespace dangle::test {

struct FixtureContent {
    std::filesystem::path root;

    FixtureContent() {
        root = dangle::testing::MakeTempDir("dangle_design_");
        const std::filesystem::path from = DANGLE_CONTENT_DIR;
        std::filesystem::create_directories(root / "levels");
        std::filesystem::copy_file(from / "settings.json", root / "settings.json");
        for (const char* dir : {"templates", "assets"})
            std::filesystem::copy(from / dir, root / dir, std::filesystem::copy_options::recursive);
    }
    ~FixtureContent() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    FixtureContent(const FixtureContent&) = delete;
    FixtureContent& operator=(const FixtureContent&) = delete;

    // Writes levels/<name>.json and returns its path inside the root.
    std::string Level(const std::string& name, const nlohmann::ordered_json& level) const {
        const std::string rel = "levels/" + name + ".json";
        std::ofstream(root / rel) << level.dump(2) << "\n";
        return rel;
    }
};

}  // namespace dangle::test
