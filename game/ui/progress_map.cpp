/*
 * Shows the levels as a winding column of nodes that scrolls by dragging and flinging, and starts
 * a level when one is tapped. Open rebuilds the nodes from the manager's stored progress and
 * centres the current one; from then on OnFrame moves the content. The tap handlers share
 * `dragged_` with OnFrame, so a press that turned into a scroll does not also start a level.
 * Starting one goes through the level manager first, then the click feedback, Close and the return
 * to play.
 */
#include "game/ui/progress_map.h"

#include <algorithm>
#include <cmath>

#include "engine/input/pointer_input.h"
#include "engine/scene/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/sound_manager.h"
#include "game/ui/star_row.h"
#include "game/ui/ui_manager.h"

namespace dangle {
namespace {

void ClickFeedback(const Scene* scene) {
    // This impulse is not forced, so it may be dropped soon after another one; the click sound
    // does not depend on it.
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact, false);
    if (SoundManager* sound = SoundManager::In(scene)) sound->PlayButtonClickSound();
}

void BackToPlay(const Scene* scene) {
    if (UIManager* ui = UIManager::In(scene)) ui->StartGame();
}

}  // namespace

void ProgressMap::Open() {
    Object().SetActive(true);
    Build();
    const LevelManager* manager = LevelManager::In(GetScene());
    // Build has just refilled the nodes, so this count is 0 when the manager or the content area
    // was not there.
    const int count = static_cast<int>(nodes_.size());
    int current = 0;
    if (manager) current = LevelProgress::CurrentIndex(manager->levelNum.GetValue(), count);
    velocity_ = 0.0f;
    dragging_ = false;
    // This has to follow Build, which sets the content height that limits the scroll.
    SetScroll(ScrollToCentre(current));
    // The daily level is asked for only while none is known. HasDaily is read again below, so one
    // that the callback supplies at once already shows its button.
    if (LevelManager* m = LevelManager::In(GetScene()); m && !m->HasDaily() && m->findDaily) m->findDaily();
    if (Button* daily = dailyButton.Get()) daily->Object().SetActive(manager && manager->HasDaily());
    if (StarRow* stars = dailyStars.Get()) stars->Show(manager ? manager->DailyStars() : 0, false);
}

// Ending the drag and the fling here keeps either from carrying on when the map opens again. The
// nodes stay until the next Build.
void ProgressMap::Close() {
    dragging_ = false;
    velocity_ = 0.0f;
    Object().SetActive(false);
}

glm::vec2 ProgressMap::NodePosition(int index) const {
    // The angle grows by 0.9 radians per node, so the path swings left and right about once every
    // seven nodes. Build's `at` repeats this formula for the dots; the two must change together or
    // the path misses the nodes.
    return {pathAmplitude * std::sin(0.9f * static_cast<float>(index)), NodeHeight(index)};
}

void ProgressMap::Build() {
    Scene* scene = GetScene();
    // The old copies go before the lists are cleared, since the lists hold the only handles used
    // to find them. An object that is already gone gives null and is skipped.
    for (const Node& n : nodes_)
        if (SceneObject* o = n.object.Get()) scene->DestroyNow(o);
    for (const Handle<SceneObject>& d : dots_)
        if (SceneObject* o = d.Get()) scene->DestroyNow(o);
    nodes_.clear();
    dots_.clear();

    const LevelManager* manager = LevelManager::In(GetScene());
    RectTransform* area = content.Get();
    if (!manager || !area) return;
    const int count = manager->TemplateCount();
    const int storedLevel = manager->levelNum.GetValue();
    const int storedShown = manager->dummyLevelNum.GetValue();
    // The height is one margin at each end plus the gaps between nodes: 5 levels make 4 gaps. With
    // no levels the maximum keeps the gap count from going to -1.
    area->sizeDelta.y = endMargin * 2.0f + nodeSpacing * static_cast<float>(std::max(count - 1, 0));

    // All states are set before anything is placed, because the dots between two nodes depend on
    // the state of both.
    for (int i = 0; i < count; ++i) {
        Node node;
        node.stars = manager->StoredStarsOf(i);
        node.state = LevelProgress::NodeState(i, storedLevel, storedShown, count, node.stars);
        nodes_.push_back(node);
    }

    // The path first, so that the nodes lie on top of it: its dots spread over the stretch between
    // two nodes that neither of them covers (a node's plate, a done node's stars below it, a locked
    // node's lock).
    const SceneObject* tpl = nodeTemplate.Get();
    if (const SceneObject* dot = dotTemplate.Get()) {
        const RectTransform* dotRect = dot->Get<RectTransform>();
        const float dotRadius = dotRect ? 0.5f * dotRect->sizeDelta.x : 0.0f;
        const RectTransform* plate = tpl ? tpl->Get<RectTransform>() : nullptr;
        auto childRect = [&](const char* name) -> const RectTransform* {
            const SceneObject* child = tpl ? tpl->FindChild(name) : nullptr;
            return child ? child->Get<RectTransform>() : nullptr;
        };
        const RectTransform* starsRect = childRect("Stars");
        const RectTransform* lockRect = childRect("Lock");
        // A fractional `t` gives a point on the curve between two nodes; a whole one gives that
        // node's centre.
        auto at = [&](float t) { return glm::vec2(pathAmplitude * std::sin(0.9f * t), endMargin + nodeSpacing * t); };
        // Whether a dot at `p` would touch node `n` or its stars.
        auto covered = [&](glm::vec2 p, int n) {
            const Node& node = nodes_[static_cast<size_t>(n)];
            const float scale = node.state == MapNodeState::Current ? currentScale : 1.0f;
            const glm::vec2 centre = at(static_cast<float>(n));
            const float clear = dotRadius + DOT_GAP;
            // The plate is tested as a circle, widened by the dot's own radius and the gap, so `p`
            // can be treated as a point.
            if (plate && glm::length(p - centre) < 0.5f * plate->sizeDelta.x * scale + clear) return true;
            const RectTransform* badge = node.state == MapNodeState::Done     ? starsRect
                                         : node.state == MapNodeState::Locked ? lockRect
                                                                              : nullptr;
            if (!badge) return false;
            // The stars or the lock are tested as a box around their offset from the node, which
            // grows with the node's scale.
            const glm::vec2 d = glm::abs(p - (centre + badge->anchoredPosition * scale));
            return d.x < 0.5f * badge->sizeDelta.x * scale + clear && d.y < 0.5f * badge->sizeDelta.y * scale + clear;
        };
        constexpr int SAMPLES = 64;
        for (int i = 0; i + 1 < count; ++i) {
            const float from = static_cast<float>(i), to = from + 1.0f;
            // Each end walks towards the other in steps of 1/64 until neither node covers it. If a
            // node covers the first 0.2 of the stretch, `t0` stops at 13/64, about 0.203. An end
            // that never gets free arrives at the opposite node, which leaves `t1` below `t0`.
            float t0 = from, t1 = to;
            for (int s = 0; s <= SAMPLES && (covered(at(t0), i) || covered(at(t0), i + 1)); ++s)
                t0 = from + static_cast<float>(s) / SAMPLES;
            for (int s = 0; s <= SAMPLES && (covered(at(t1), i + 1) || covered(at(t1), i)); ++s)
                t1 = to - static_cast<float>(s) / SAMPLES;
            if (t1 < t0) continue;  // the nodes leave no room between them
            // As many as fit apart, up to DOTS_BETWEEN (fewer beside the larger current node).
            const float room = glm::length(at(t1) - at(t0));
            // The leading 1 counts the dot at the start of the room. If a dot and its gap take 30
            // units, a room of 70 holds 1 + 2 = 3 dots.
            const int dots = std::min(DOTS_BETWEEN, 1 + static_cast<int>(room / (2.0f * dotRadius + DOT_GAP)));
            for (int k = 0; k < dots; ++k) {
                // Three dots lie at 0, 0.5 and 1 of the free stretch. A single dot goes in the
                // middle, which also avoids dividing by zero.
                const float t = dots == 1 ? 0.5f : static_cast<float>(k) / static_cast<float>(dots - 1);
                SceneObject* copy = scene->Copy(*dot, &area->Object());
                copy->SetActive(true);
                if (auto* rt = copy->Get<RectTransform>()) rt->anchoredPosition = at(t0 + (t1 - t0) * t);
                dots_.emplace_back(copy);
            }
        }
    }

    for (int i = 0; i < count; ++i) {
        Node& node = nodes_[static_cast<size_t>(i)];
        // Without a template the nodes keep their states but have no objects.
        if (tpl) {
            SceneObject* copy = scene->Copy(*tpl, &area->Object());
            copy->SetName("Node " + std::to_string(i + 1));
            copy->SetActive(true);
            if (auto* rt = copy->Get<RectTransform>()) rt->anchoredPosition = NodePosition(i);
            const float s = node.state == MapNodeState::Current ? currentScale : 1.0f;
            copy->GetTransform().SetLocalScale({s, s, 1.0f});
            if (auto* plate = copy->Get<UiImage>())
                plate->color = node.state == MapNodeState::Done      ? doneColor
                               : node.state == MapNodeState::Current ? currentColor
                                                                     : lockedColor;
            if (SceneObject* number = copy->FindChild("Number"))
                if (auto* text = number->Get<Text>()) text->text = std::to_string(i + 1);
            if (SceneObject* stars = copy->FindChild("Stars")) {
                stars->SetActive(node.state == MapNodeState::Done);
                if (auto* row = stars->Get<StarRow>()) row->Show(node.stars, false);
            }
            if (SceneObject* lock = copy->FindChild("Lock")) lock->SetActive(node.state == MapNodeState::Locked);
            // The listener keeps the index rather than the node, because Build refills the list.
            // It also keeps `this`, so the map must outlive its buttons. The index starts at 0,
            // while the name and the number shown start at 1.
            if (auto* button = copy->Get<Button>()) button->AddListener([this, i] { OnNodeTapped(i); });
            node.object = Handle<SceneObject>(copy);
        }
    }
}

float ProgressMap::MaxScroll() const {
    const RectTransform* area = content.Get();
    const RectTransform* view = viewport.Get();
    if (!area || !view) return 0.0f;
    // Content of 3000 units in a view of 1200 can scroll by 1800; content shorter than the view
    // cannot scroll at all.
    return std::max(0.0f, area->sizeDelta.y - view->ComputeFrame().rect.size.y);
}

float ProgressMap::ScrollToCentre(int index) const {
    const RectTransform* view = viewport.Get();
    const float half = view ? view->ComputeFrame().rect.size.y * 0.5f : 0.0f;
    // A node at height 2000 in a view 1200 high gives 2000 - 600 = 1400. Nodes near either end
    // cannot be centred, so the clamp stops at the edge of the map.
    return std::clamp(NodeHeight(index) - half, 0.0f, MaxScroll());
}

void ProgressMap::SetScroll(float scroll) {
    // Callers may pass a value beyond either end; the clamp here keeps the content from leaving
    // the view.
    scroll_ = std::clamp(scroll, 0.0f, MaxScroll());
    if (RectTransform* area = content.Get()) area->anchoredPosition.y = -scroll_;
}

float ProgressMap::PixelsPerUnit() const {
    const RectTransform* view = viewport.Get();
    if (!view) return 1.0f;
    const float units = view->CanvasRect().size.y;
    const float pixels = view->ScreenRect().size.y;
    // A view 2400 pixels and 1200 units high gives 2. The fallback of 1 keeps the result above
    // zero, as OnFrame divides by it.
    return units > 0.0f && pixels > 0.0f ? pixels / units : 1.0f;
}

void ProgressMap::OnFrame() {
    const PointerInput& pointer = GetScene()->System<PointerInput>();
    const float dt = GetScene()->Clock().deltaTime;
    const RectTransform* view = viewport.Get();
    // Only a press that starts inside the viewport can drag the map; it also stops a running
    // fling.
    if (pointer.WentDown() && view && view->ContainsScreenPoint(pointer.Position())) {
        dragging_ = true;
        dragged_ = false;
        pressAt_ = pointer.Position();
        scrollAtPress_ = scroll_;
        lastY_ = pointer.Position().y;
        velocity_ = 0.0f;
    }
    // The frame of the release is included, so its last movement still counts and the drag ends
    // there.
    if (dragging_ && (pointer.Held() || pointer.WentUp())) {
        const float y = pointer.Position().y;
        // Once past the threshold the press stays a drag, even if the finger comes back, and the
        // flag outlasts the release for the tap handlers to read.
        if (glm::length(pointer.Position() - pressAt_) > DRAG_THRESHOLD) dragged_ = true;
        // The screen's y runs down; a finger moving up pulls the map up, showing later levels.
        const float units = (y - lastY_) / PixelsPerUnit();
        // This is updated below the threshold too, so the first dragged frame measures the speed
        // of one frame and not of the whole way since the press.
        lastY_ = y;
        if (dragged_) {
            // The map stays under the finger from where it was pressed.
            SetScroll(scrollAtPress_ + (y - pressAt_.y) / PixelsPerUnit());
            // The speed is averaged with the previous one: a steady 500 units per second reads
            // 250, then 375. A finger that rests before letting go halves it each frame, so the
            // map hardly flings.
            if (dt > 0.0f) velocity_ = 0.5f * velocity_ + 0.5f * units / dt;
        }
        if (pointer.WentUp() || !pointer.Held()) {
            dragging_ = false;
            if (!dragged_) velocity_ = 0.0f;
        }
        return;
    }
    if (velocity_ != 0.0f && dt > 0.0f) {
        const float before = scroll_;
        SetScroll(scroll_ + velocity_ * dt);
        // The exponential makes the slowdown independent of the frame rate: two frames of 0.01 s
        // slow it as much as one of 0.02 s.
        velocity_ *= std::exp(-FLING_DECAY * dt);
        // An unchanged scroll means the clamp held it at an end of the map, so the fling stops
        // there too.
        if (std::abs(velocity_) < FLING_STOP || scroll_ == before) velocity_ = 0.0f;
    }
}

void ProgressMap::OnNodeTapped(int index) {
    // The index is checked against the present list before it is used to read a node's state.
    if (dragged_ || index < 0 || index >= static_cast<int>(nodes_.size())) return;
    LevelManager* manager = LevelManager::In(GetScene());
    if (!manager) return;
    switch (nodes_[static_cast<size_t>(index)].state) {
        case MapNodeState::Locked:
            // A locked node only answers with sound and vibration; the map stays open.
            if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlaySound(SoundManager::REFUSE_CLIP);
            HapticFeedbackController::TriggerHaptics(HapticKind::Warning, false);
            return;
        case MapNodeState::Current:
            // The current node acts exactly like the play button, including its choice between
            // resuming and loading.
            OnPlayBtnClicked();
            return;
        case MapNodeState::Done:
            manager->ReplayLevel(index);
            ClickFeedback(GetScene());
            Close();
            BackToPlay(GetScene());
            return;
    }
}

void ProgressMap::OnDailyBtnClicked() {
    LevelManager* manager = LevelManager::In(GetScene());
    // The daily level is checked again at the tap, whatever the button showed when the map opened.
    if (!manager || !manager->HasDaily()) return;
    manager->PlayDaily();
    ClickFeedback(GetScene());
    Close();
    BackToPlay(GetScene());
}

void ProgressMap::OnPlayBtnClicked() {
    if (dragged_) return;
    LevelManager* manager = LevelManager::In(GetScene());
    if (!manager) return;
    const int current = LevelProgress::CurrentIndex(manager->levelNum.GetValue(), manager->TemplateCount());
    const LevelView* shown = manager->CurrentLevel();
    // The level on screen is resumed only if it is the current one, not a replay and still
    // undecided. With level 4 current and half played, the map just closes; with a replay of level
    // 2 on screen, the next level is loaded and play is started anew.
    const bool goOn = shown && !manager->IsReplaying() && manager->currentLevelNum == current &&
                      shown->GetResult() == LevelView::Result::Undecided;
    if (!goOn) manager->LoadNextLevel();
    ClickFeedback(GetScene());
    Close();
    if (!goOn) BackToPlay(GetScene());
}

}  // namespace dangle
