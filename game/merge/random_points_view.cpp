/*
 * Picks one scatter point by gathering the handles that still resolve and drawing a random index
 * among them.
 */
#include "game/merge/random_points_view.h"

#include "engine/scene/scene_services.h"
#include "engine/services/random.h"

namespace dangle {

std::optional<glm::vec3> RandomPointsView::GetRandomPos() const {
    std::vector<SceneObject*> points;
    // Dropping dead handles before the draw keeps the odds equal among the rest.
    for (const Handle<SceneObject>& h : randomPointsArray)
        if (SceneObject* p = h.Get()) points.push_back(p);
    if (points.empty()) return std::nullopt;
    const int i = ServiceOf<Random>(*this).Range(0, static_cast<int>(points.size()));
    return points[static_cast<size_t>(i)]->GetTransform().Position();
}

}  // namespace dangle
