#pragma once
// The progress map: every level of the list as a node on a winding path, from the first at the
// bottom upwards. A node shows its number and its state (LevelProgress::NodeState): done (with its
// stored stars), current (larger, highlighted) or locked (dim, with a lock). The map opens with the
// current node in the middle of the view; a vertical drag scrolls it, and a drag let go while
// moving flings on, slowing down by FLING_DECAY per second, stopping at the ends.
//
// A tap (press and release on a node with less than DRAG_THRESHOLD pixels of travel) on
//   a done node    replays that level (LevelManager::ReplayLevel): the counters stay
//   the current    plays it: the level shown goes on if it is the current one and not a replay
//                  nor finished, else LevelManager::LoadNextLevel loads it
//   a locked node  nothing but the refusing "no" (SoundManager::REFUSE_CLIP)
// The play button does what a tap on the current node does; both close the map. The daily button
// (`dailyButton`, shown only when the level manager has a daily level, with its stored stars in
// `dailyStars`) plays the level of the day (LevelManager::PlayDaily).
//
// The nodes are copies of `nodeTemplate` (children "Number" a Text, "Stars" a StarRow, "Lock" an
// image) placed under `content`, and the path between them copies of `dotTemplate`. `content`
// lies inside `viewport` (a mask), anchored at its bottom; scrolling moves it down.
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/level/level_progress.h"
#include "game/ui/star_row.h"

namespace dangle {

class ProgressMap : public Component {
    DANGLE_COMPONENT(ProgressMap)
public:
    static constexpr float DRAG_THRESHOLD = 12.0f;   // screen pixels of travel that make a press a drag
    static constexpr float FLING_DECAY = 3.0f;       // per second: speed falls as exp(-FLING_DECAY t)
    static constexpr float FLING_STOP = 20.0f;       // canvas units per second under which a fling stops
    static constexpr int DOTS_BETWEEN = 3;
    static constexpr float DOT_GAP = 12.0f;          // canvas units between a path dot and a node's edge

    static void Reflect(FieldBuilder<ProgressMap>& b) {
        b.Field("viewport", &ProgressMap::viewport)
            .Field("content", &ProgressMap::content)
            .Field("nodeTemplate", &ProgressMap::nodeTemplate)
            .Field("dotTemplate", &ProgressMap::dotTemplate)
            .Field("nodeSpacing", &ProgressMap::nodeSpacing)
            .Field("pathAmplitude", &ProgressMap::pathAmplitude)
            .Field("endMargin", &ProgressMap::endMargin)
            .Field("doneColor", &ProgressMap::doneColor)
            .Field("currentColor", &ProgressMap::currentColor)
            .Field("lockedColor", &ProgressMap::lockedColor)
            .Field("currentScale", &ProgressMap::currentScale)
            .Field("dailyButton", &ProgressMap::dailyButton)
            .Field("dailyStars", &ProgressMap::dailyStars);
    }

    Handle<RectTransform> viewport;
    Handle<RectTransform> content;
    Handle<SceneObject> nodeTemplate;  // inactive
    Handle<SceneObject> dotTemplate;   // inactive
    float nodeSpacing = 260.0f;        // canvas units between two nodes, upwards
    float pathAmplitude = 220.0f;      // how far the path swings left and right
    float endMargin = 220.0f;          // below the first node and above the last
    Color doneColor{0.30f, 0.73f, 0.37f, 1.0f};
    Color currentColor{1.0f, 0.70f, 0.20f, 1.0f};
    Color lockedColor{0.35f, 0.38f, 0.45f, 1.0f};
    float currentScale = 1.25f;
    Handle<Button> dailyButton;
    Handle<StarRow> dailyStars;

    // Shows the map, built afresh from the level manager and the store, the current node centred.
    void Open();
    // Hides the map.
    void Close();
    bool IsOpen() const { return Object().Active(); }
    // The play button.
    void OnPlayBtnClicked();
    // The daily button.
    void OnDailyBtnClicked();
    // What a tap on node `index` does.
    void OnNodeTapped(int index);

    // What the map shows: the state and stars of each node, in level order.
    struct Node {
        MapNodeState state = MapNodeState::Locked;
        int stars = 0;
        Handle<SceneObject> object;
    };
    const std::vector<Node>& Nodes() const { return nodes_; }
    // The path's dots, from the first level up.
    const std::vector<Handle<SceneObject>>& Dots() const { return dots_; }
    // How far the map is scrolled up from its bottom (canvas units), and the most it can be.
    float Scroll() const { return scroll_; }
    float MaxScroll() const;
    // The scroll that puts node `index` in the middle of the view (clamped to the ends).
    float ScrollToCentre(int index) const;
    float Velocity() const { return velocity_; }
    // The node's centre height in the content (canvas units from the content's bottom).
    float NodeHeight(int index) const { return endMargin + nodeSpacing * static_cast<float>(index); }

protected:
    void OnFrame() override;

private:
    void Build();
    void SetScroll(float scroll);
    float PixelsPerUnit() const;
    glm::vec2 NodePosition(int index) const;

    std::vector<Node> nodes_;
    std::vector<Handle<SceneObject>> dots_;
    float scroll_ = 0.0f;
    float velocity_ = 0.0f;  // canvas units per second, positive scrolling up
    bool dragging_ = false;
    bool dragged_ = false;
    glm::vec2 pressAt_{0.0f};
    float scrollAtPress_ = 0.0f;
    float lastY_ = 0.0f;
};

}  // namespace dangle
