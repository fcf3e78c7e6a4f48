#pragma once
// Easing curves: maps the linear progress t in [0, 1] of a tween to the fraction of the way from
// its start value to its end value. Every curve gives 0 at t = 0 and 1 at t = 1; the back and
// elastic curves leave [0, 1] in between (out-back peaks at about 1.1 near t = 0.58).
namespace dangle {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    OutBounce,
};

// The overshoot of the back curves.
inline constexpr float BACK_OVERSHOOT = 1.70158f;
// The ease of a tween that sets none.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// The eased fraction for progress t (clamped to [0, 1]).
float ApplyEase(Ease ease, float t);
const char* EaseName(Ease ease);

}  // namespace dangle
