#pragma once
// The "no" of a swipe across a chain: chains cannot be cut, so a swipe that crosses one (and has
// cut nothing yet) gets a small visible and audible answer: a red cross pops up where the finger
// crossed the chain and fades (`sign`, shown for SIGN_SECONDS), the refusing sound plays
// (SoundManager::REFUSE_CLIP), a warning impulse buzzes, and the links the finger crossed swing a
// little. Once per swipe.
//
// It follows the primary pointer as the rope-cutting input does: a swipe begins with a press not
// over the interface while the input is on. Each held frame the finger's path since the last
// frame is tested against every chain of the level shown, as a line through its end bodies and
// its links in screen space.
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/rect_transform.h"

namespace dangle {

class Chain;

class ChainRefusal : public Component {
    DANGLE_COMPONENT(ChainRefusal)
public:
    static constexpr float SIGN_SECONDS = 0.6f;
    static constexpr float SWING_SPEED = 1.5f;  // world units per second given to the crossed links

    static void Reflect(FieldBuilder<ChainRefusal>& b) { b.Field("sign", &ChainRefusal::sign); }

    Handle<RectTransform> sign;  // inactive until a refusal

    // Where the segment a-b first crosses the polyline (nullopt: it does not).
    static bool Crosses(glm::vec2 a, glm::vec2 b, const std::vector<glm::vec2>& line, glm::vec2* at);
    // Refusals so far.
    int Refusals() const { return refusals_; }

protected:
    void OnFrame() override;

private:
    void Refuse(Chain& chain, glm::vec2 pixel, glm::vec2 direction);
    void AnimateSign(float dt);

    bool tracking_ = false;
    bool refused_ = false;
    glm::vec2 last_{0.0f};
    float signAge_ = -1.0f;  // seconds since the sign popped up; negative: hidden
    int refusals_ = 0;
};

}  // namespace dangle
