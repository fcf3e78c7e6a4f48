#pragma once
// The scatter points of a level, where landed characters that wait for their turn walk to.
#include <optional>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace dangle {

class RandomPointsView : public Component {
    DANGLE_COMPONENT(RandomPointsView)
public:
    std::vector<Handle<SceneObject>> randomPointsArray;

    static void Reflect(FieldBuilder<RandomPointsView>& b) {
        b.Field("randomPointsArray", &RandomPointsView::randomPointsArray);
    }

    // The world position of one scatter point, every point equally likely (the same point may come
    // twice in a row). Empty when the view has no points (points that no longer exist count as
    // none).
    std::optional<glm::vec3> GetRandomPos() const;
};

}  // namespace dangle
