// The game's input template loads and sets the input up to cut ropes on the layer Rope only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "game/input/rope_cutting_input_manager.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

TEST(InputContent, TemplateLoadsWithTheRopeMaskAndTheBrokenRopeLayer) {
    // The layer names are shared by the whole process, so they are cleared before this test and
    // again at its end.
    Layers::Reset();
    ContentLibrary library(DANGLE_CONTENT_DIR);
    // The layers must be in place before the template loads, because loading turns the names in
    // the mask into layers and fails on an unknown one.
    library.ApplyLayers();
    RegisterInputTypes();
    std::vector<ContentError> errors;
    const SceneObject* proto = library.LoadTemplate("templates/rope_cutting_input.json", &errors);
    // Each load error is reported by itself first, since the assertion below would only say that
    // the template is null.
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(proto, nullptr);
    MemoryStore store;
    // The component looks up its launch keys in the store when it is created, so a store must be
    // provided before the copy is made.
    ScopedService<KeyValueStore> provided{store};
    // Capturing starts before the copy so that errors logged during creation are caught as well.
    LogCapture logs;
    Scene scene;
    auto* input = scene.Copy(*proto)->Get<RopeCuttingInputManager>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->ropeLayerMask, LayerMask::Of({"Rope"}));
    EXPECT_FALSE(input->ropeLayerMask.Contains(Layers::NameToLayer("Rope Input Disable")));
    EXPECT_EQ(input->brokenRopeLayer, "Broken Rope");
    // This layer is held as a plain name, so a separate lookup shows that it exists; a known layer
    // has an index of 0 or more.
    EXPECT_GE(Layers::NameToLayer(input->brokenRopeLayer), 0);
    EXPECT_EQ(input->raycastDist, 500.0f);
    EXPECT_TRUE(logs.ErrorTexts().empty());
    Layers::Reset();
}

TEST(InputContent, UnknownLayerInTheMaskIsAnError) {
    namespace fs = std::filesystem;
    const fs::path root = dangle::testing::MakeTempDir("dangle_input_content_");
    fs::remove_all(root);
    // This also creates the root again, which was just removed to start empty.
    fs::create_directories(root / "templates");
    std::ofstream(root / "settings.json") << R"({"layers": {"0": "Default", "8": "Rope"}})";
    std::ofstream(root / "templates/input.json")
        << R"({"components": [{"type": "RopeCuttingInputManager", "ropeLayerMask": ["Rope", "Roep"]}]})";
    Layers::Reset();
    ContentLibrary library(root);
    library.ApplyLayers();
    RegisterInputTypes();
    std::vector<ContentError> errors;
    EXPECT_EQ(library.LoadTemplate("templates/input.json", &errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // The path points at index 1 of the mask: "Rope" at index 0 is layer 8 in the settings above
    // and resolves, so only the misspelt second name is reported.
    EXPECT_EQ(errors[0].ToString(), "templates/input.json: /components/0/ropeLayerMask/1: unknown layer \"Roep\"");
    Layers::Reset();
    fs::remove_all(root);
}

}  // namespace
}  // namespace dangle
