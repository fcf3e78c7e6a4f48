// A UI world over the game's own content: the layers of content/settings.json, the UI manager's
// types registered, and the shipped interface template (templates/ui.json) at hand. For the tests
// of the screens the template authors (the map, the hints, the panels).
#pragma once

#include <memory>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/scene/layers.h"
#include "tests/game/ui/ui_world.h"

namespace dangle::testing_ui {

class ShippedUi : public UiWorld {
protected:
    void SetUp() override {
        Layers::Reset();
        library = std::make_unique<ContentLibrary>(DANGLE_CONTENT_DIR);
        library->ApplyLayers();
        RegisterUiManagerTypes();
    }
    void TearDown() override { Layers::Reset(); }

    // templates/ui.json, loaded once by the library; each problem it has fails the test.
    const SceneObject* UiTemplate() {
        std::vector<ContentError> errors;
        const SceneObject* proto = library->LoadTemplate("templates/ui.json", &errors);
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        return proto;
    }

    std::unique_ptr<ContentLibrary> library;
};

}  // namespace dangle::testing_ui
