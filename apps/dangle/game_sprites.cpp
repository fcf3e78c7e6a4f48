/*
 * Draws the game's interface icons from signed-distance shapes and hands them to the UI as
 * sprites. RegisterGameSprites walks GameSpriteNames; for each name, Draw picks the shapes and a
 * Painter samples them at the pixel centres, turning distance into coverage. Shapes live in a unit
 * square with y running down. They are joined with min, cut with max of a negated distance, and
 * grown by subtracting a constant. Fills and erases act on one image in call order, so rims come
 * before the shapes they surround. A new icon needs both a name in the list and a branch in Draw.
 */
#include "apps/dangle/game_sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/ui/ui_sprites.h"

namespace dangle {
namespace {

using Sdf = std::function<float(glm::vec2)>;  // signed distance, negative inside, in icon units (0..1)

float Circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }

// A stroke with round ends and half-width r. h is the place of the nearest point along a to b,
// clamped to the ends; the floor on the divisor turns a stroke with a equal to b into a circle
// instead of dividing by zero.
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// half is the full half-size with the rounded corners included, so radius must not exceed its
// smaller side. The min term gives the negative distance inside, where the length term is zero.
float Box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float radius) {
    const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A stroke along the arc of radius r about c from angle a0 to a1 (degrees, y up), round ends.
float Arc(glm::vec2 p, glm::vec2 c, float r, float a0, float a1, float width) {
    const glm::vec2 d = p - c;
    float angle = glm::degrees(std::atan2(-d.y, d.x));  // the icon's y runs down
    // The angle comes from atan2 and is not wrapped, so a0 and a1 must lie in order within -180 to
    // 180; an arc cannot cross the left-hand direction. Outside the span the nearer end point
    // counts, which makes the round ends.
    if (angle >= a0 && angle <= a1) return std::abs(glm::length(d) - r) - width * 0.5f;
    auto end = [&](float a) {
        const float rad = glm::radians(a);
        return c + r * glm::vec2(std::cos(rad), -std::sin(rad));
    };
    return std::min(glm::length(p - end(a0)), glm::length(p - end(a1))) - width * 0.5f;
}

// A convex polygon given clockwise on screen (y down), as the maximum of its edges' distances.
float Convex(glm::vec2 p, const std::vector<glm::vec2>& pts) {
    float d = -1e9f;
    for (size_t i = 0; i < pts.size(); ++i) {
        const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        const glm::vec2 e = glm::normalize(b - a);
        // For a top edge running from (0, 0) to (1, 0), n is (0, -1), up on the screen and out of
        // the shape. Points listed the other way round would turn the normals inward and leave
        // nothing to fill; two equal neighbours would make normalize divide by zero.
        const glm::vec2 n(e.y, -e.x);  // outward for a clockwise-on-screen polygon (y runs down)
        d = std::max(d, glm::dot(p - a, n));
    }
    return d;
}

// The line stays open: the last point is not joined to the first. Fewer than two points leave the
// huge start distance, so nothing is drawn.
float Polyline(glm::vec2 p, const std::vector<glm::vec2>& pts, float r) {
    float d = 1e9f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, Segment(p, pts[i], pts[i + 1], r));
    return d;
}

class Painter {
public:
    explicit Painter(int size) : size_(size), image_(size, size) {}

    void Fill(const Sdf& sdf, Color c) { Apply(sdf, [&](Color& px, float cover) { px = Over(px, c, cover); }); }
    // Clears where the shape is, so the plate shows through (the gap around a slash).
    void Erase(const Sdf& sdf) {
        // Only alpha falls, and the colour stays, so a soft edge does not darken: a half-covered
        // pixel of alpha 0.8 ends at 0.4.
        Apply(sdf, [](Color& px, float cover) { px.a *= 1.0f - cover; });
    }
    // Moves the image out, so this is the painter's last call.
    Image Take() { return std::move(image_); }

private:
    template <class F>
    void Apply(const Sdf& sdf, F&& f) {
        const float pixel = 1.0f / static_cast<float>(size_);
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) {
                const glm::vec2 p((static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel);
                // Distance becomes a ramp one pixel wide. A centre on the outline is half covered,
                // one a quarter pixel outside gets 0.25, and from half a pixel outside it gets
                // nothing. This holds at each size because the distance is divided by the pixel's
                // width.
                const float cover = std::clamp(0.5f - sdf(p) / pixel, 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                Color px = image_.At(x, y);
                f(px, cover);
                image_.Set(x, y, px);
            }
    }
    static Color Over(Color dst, Color src, float cover) {
        const float a = src.a * cover;
        // Colours are not premultiplied, hence the division by outA below. White of alpha 0.5 over
        // black of alpha 0.5, fully covered, gives outA 0.75 and channels of 0.5 / 0.75, about
        // 0.67.
        const float outA = a + dst.a * (1.0f - a);
        // Two fully transparent colours would otherwise divide by zero in mix.
        if (outA <= 0.0f) return Color(0, 0, 0, 0);
        auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
        return Color(mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA);
    }

    int size_;
    Image image_;
};

const Color WHITE(1, 1, 1, 1);

float Speaker(glm::vec2 p) {
    const float body = Box(p, {0.25f, 0.5f}, {0.08f, 0.11f}, 0.02f);
    const float cone = Convex(p, {{0.28f, 0.39f}, {0.50f, 0.20f}, {0.50f, 0.80f}, {0.28f, 0.61f}});
    return std::min(body, cone);
}

// widen adds to the half-width on both sides, so the same line serves for the stroke and for the
// wider gap around it.
float Slash(glm::vec2 p, float widen) { return Segment(p, {0.16f, 0.16f}, {0.84f, 0.84f}, 0.045f + widen); }

float Note(glm::vec2 p) {
    float d = Circle(p, {0.31f, 0.74f}, 0.105f);
    d = std::min(d, Circle(p, {0.71f, 0.66f}, 0.105f));
    d = std::min(d, Segment(p, {0.395f, 0.74f}, {0.395f, 0.27f}, 0.035f));
    d = std::min(d, Segment(p, {0.795f, 0.66f}, {0.795f, 0.19f}, 0.035f));
    // The beam lies over the round tops of both stems and hides them.
    d = std::min(d, Convex(p, {{0.36f, 0.22f}, {0.83f, 0.12f}, {0.83f, 0.25f}, {0.36f, 0.35f}}));
    return d;
}

// The phone's rim (0.06 thick) and its button.
float PhoneBody(glm::vec2 p) {
    const float outer = Box(p, {0.5f, 0.5f}, {0.16f, 0.29f}, 0.06f);
    // The first term is negative only where outer lies between -0.06 and 0, so the rim grows
    // inward and the phone keeps its outer size.
    return std::min(std::abs(outer + 0.03f) - 0.03f, Circle(p, {0.5f, 0.70f}, 0.03f));
}

// The phone with the buzz lines either side.
float Phone(glm::vec2 p) {
    float d = PhoneBody(p);
    // side mirrors the zigzag about x = 0.5: on the left x alternates between 0.24 and 0.17, on
    // the right between 0.76 and 0.83, while y steps from 0.32 to 0.68.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec2> zig;
        for (int i = 0; i < 5; ++i)
            zig.push_back({0.5f + side * (i % 2 == 0 ? 0.26f : 0.33f), 0.32f + 0.09f * static_cast<float>(i)});
        d = std::min(d, Polyline(p, zig, 0.022f));
    }
    return d;
}

float Hand(glm::vec2 p) {
    // The fingertip reaches y = 0.065, so the 0.035 rim added in Draw still ends inside the
    // picture, at 0.03.
    float d = Segment(p, {0.47f, 0.56f}, {0.47f, 0.14f}, 0.075f);              // the pointing finger
    d = std::min(d, Box(p, {0.56f, 0.70f}, {0.19f, 0.16f}, 0.09f));            // the palm
    d = std::min(d, Segment(p, {0.62f, 0.52f}, {0.62f, 0.58f}, 0.07f));        // folded fingers
    d = std::min(d, Segment(p, {0.75f, 0.55f}, {0.75f, 0.60f}, 0.065f));
    d = std::min(d, Segment(p, {0.38f, 0.70f}, {0.25f, 0.56f}, 0.065f));       // the thumb
    return d;
}

// A five-pointed star, point up: the inner pentagon and a triangle on each of its sides.
float Star(glm::vec2 p) {
    const glm::vec2 c(0.5f, 0.53f);
    const float outer = 0.46f, inner = 0.19f;
    auto at = [&](float r, int k, float half) {
        // With y down, -90 degrees points up, so k = 0 is the top point. Growing angles run
        // clockwise on screen, the order Convex needs.
        const float a = glm::radians(-90.0f + 72.0f * static_cast<float>(k) + half);
        return c + r * glm::vec2(std::cos(a), std::sin(a));
    };
    std::vector<glm::vec2> pentagon;
    for (int k = 0; k < 5; ++k) pentagon.push_back(at(inner, k, 36.0f));
    float d = Convex(p, pentagon) - 0.012f;  // a little over the triangles, so no seam shows
    // For k = 0 the index -1 gives -126 degrees, the same corner as k = 4, so no wrapping is
    // needed.
    for (int k = 0; k < 5; ++k) d = std::min(d, Convex(p, {at(inner, k - 1, 36.0f), at(outer, k, 0.0f), at(inner, k, 36.0f)}));
    return d;
}

float Lock(glm::vec2 p) {
    const float body = Box(p, {0.5f, 0.64f}, {0.27f, 0.21f}, 0.05f);
    // The half ring ends at x = 0.34 and 0.66, where the legs start; its width of 0.08 is twice
    // their radius, so the joints are even.
    const float shackle = Arc(p, {0.5f, 0.42f}, 0.16f, 0.0f, 180.0f, 0.08f);
    const float legs = std::min(Segment(p, {0.34f, 0.42f}, {0.34f, 0.5f}, 0.04f), Segment(p, {0.66f, 0.42f}, {0.66f, 0.5f}, 0.04f));
    return std::min({body, shackle, legs});
}

// The button icons keep to the upper two thirds: the button's word stands below them.
float RetryArrow(glm::vec2 p) {
    const glm::vec2 c(0.5f, 0.37f);
    float d = Arc(p, c, 0.18f, -150.0f, 110.0f, 0.07f);
    const float a = glm::radians(110.0f);
    // The sine is negated as in Arc, which puts the tip on the stroke's 110 degree end, near
    // (0.44, 0.20). Change the angle, centre or radius in both places together.
    const glm::vec2 tip = c + 0.18f * glm::vec2(std::cos(a), -std::sin(a));
    d = std::min(d, Convex(p, {tip + glm::vec2(-0.13f, 0.0f), tip + glm::vec2(0.05f, -0.11f), tip + glm::vec2(0.05f, 0.11f)}));
    return d;
}

float UndoArrow(glm::vec2 p) {
    // The right half of a ring; its ends at y = 0.25 and 0.59 are where the two straight strokes
    // begin.
    float d = Arc(p, {0.56f, 0.42f}, 0.17f, -90.0f, 90.0f, 0.07f);
    d = std::min(d, Segment(p, {0.56f, 0.25f}, {0.36f, 0.25f}, 0.035f));
    d = std::min(d, Segment(p, {0.56f, 0.59f}, {0.40f, 0.59f}, 0.035f));
    d = std::min(d, Convex(p, {{0.20f, 0.25f}, {0.38f, 0.13f}, {0.38f, 0.37f}}));
    return d;
}

// A folded map: three panels, each a little askew, the folds showing between them.
float FoldedMap(glm::vec2 p) {
    float d = Convex(p, {{0.20f, 0.19f}, {0.38f, 0.13f}, {0.38f, 0.55f}, {0.20f, 0.61f}});
    d = std::min(d, Convex(p, {{0.41f, 0.13f}, {0.59f, 0.19f}, {0.59f, 0.61f}, {0.41f, 0.55f}}));
    d = std::min(d, Convex(p, {{0.62f, 0.19f}, {0.80f, 0.13f}, {0.80f, 0.55f}, {0.62f, 0.61f}}));
    return d;
}

float Cross(glm::vec2 p) {
    const glm::vec2 c(0.5f, 0.37f);
    const float h = 0.15f;
    return std::min(Segment(p, c + glm::vec2(-h, -h), c + glm::vec2(h, h), 0.05f),
                    Segment(p, c + glm::vec2(h, -h), c + glm::vec2(-h, h), 0.05f));
}

float Gear(glm::vec2 p) {
    const glm::vec2 c(0.5f, 0.37f);
    float d = Circle(p, c, 0.17f);
    for (int k = 0; k < 8; ++k) {
        const float a = glm::radians(45.0f * static_cast<float>(k));
        const glm::vec2 dir(std::cos(a), std::sin(a));
        d = std::min(d, Segment(p, c + dir * 0.15f, c + dir * 0.25f, 0.045f));
    }
    // The hole is cut last, after the teeth are joined on; a later min could fill it again.
    return std::max(d, -Circle(p, c, 0.075f));
}

Image Draw(const std::string& name, int size) {
    Painter paint(size);
    auto slashOver = [&](const Sdf& icon) {
        paint.Fill(icon, WHITE);
        // The order matters: the gap, of half-width 0.09, is cut from the icon first, then the
        // slash of half-width 0.045 is drawn into it. That leaves a clear strip of 0.045 on each
        // side.
        paint.Erase([](glm::vec2 p) { return Slash(p, 0.045f); });
        paint.Fill([](glm::vec2 p) { return Slash(p, 0.0f); }, WHITE);
    };
    if (name == "icon_sound_on") {
        paint.Fill([](glm::vec2 p) {
            float d = Speaker(p);
            d = std::min(d, Arc(p, {0.46f, 0.5f}, 0.17f, -48.0f, 48.0f, 0.065f));
            d = std::min(d, Arc(p, {0.46f, 0.5f}, 0.31f, -48.0f, 48.0f, 0.065f));
            return d;
        }, WHITE);
    } else if (name == "icon_sound_off") {
        paint.Fill([](glm::vec2 p) {
            float d = Speaker(p);
            d = std::min(d, Segment(p, {0.62f, 0.38f}, {0.84f, 0.62f}, 0.04f));
            d = std::min(d, Segment(p, {0.62f, 0.62f}, {0.84f, 0.38f}, 0.04f));
            return d;
        }, WHITE);
    } else if (name == "icon_music_on") {
        paint.Fill(Note, WHITE);
    } else if (name == "icon_music_off") {
        slashOver(Note);
    } else if (name == "icon_vibrate_on") {
        paint.Fill(Phone, WHITE);
    } else if (name == "icon_vibrate_off") {
        slashOver(PhoneBody);
    } else if (name == "star") {
        // Convex keeps corners sharp when a shape is grown, so the rim reaches further at the
        // points than its 0.02: the top point at y = 0.07 moves up by about 0.058 to 0.012. A much
        // wider rim would be clipped by the picture's edge.
        paint.Fill([](glm::vec2 p) { return Star(p) - 0.02f; }, Color(0.12f, 0.13f, 0.18f, 0.55f));
        paint.Fill(Star, WHITE);
    } else if (name == "icon_lock") {
        paint.Fill(Lock, WHITE);
        paint.Erase([](glm::vec2 p) { return Circle(p, {0.5f, 0.62f}, 0.055f); });
    } else if (name == "icon_no") {
        // A cross: thick strokes with a dark rim, tinted by the image.
        auto cross = [](glm::vec2 p) {
            return std::min(Segment(p, {0.24f, 0.24f}, {0.76f, 0.76f}, 0.09f), Segment(p, {0.76f, 0.24f}, {0.24f, 0.76f}, 0.09f));
        };
        paint.Fill([&](glm::vec2 p) { return cross(p) - 0.04f; }, Color(0.12f, 0.13f, 0.18f, 0.8f));
        paint.Fill(cross, WHITE);
    } else if (name == "icon_retry") {
        paint.Fill(RetryArrow, WHITE);
    } else if (name == "icon_undo") {
        paint.Fill(UndoArrow, WHITE);
    } else if (name == "icon_settings") {
        paint.Fill(Gear, WHITE);
    } else if (name == "icon_close") {
        paint.Fill(Cross, WHITE);
    } else if (name == "icon_map") {
        // The ring cut next spans x from 0.418 to 0.582, just within the middle panel's 0.41 to
        // 0.59, so moving either means checking the other.
        paint.Fill(FoldedMap, WHITE);
        // A place marked on it: a ring cut out of the middle panel.
        paint.Erase([](glm::vec2 p) { return std::abs(Circle(p, {0.5f, 0.34f}, 0.06f)) - 0.022f; });
    } else if (name == "map_node") {
        // The round plate is the picture: a white rim inside its edge.
        paint.Fill([](glm::vec2 p) { return std::abs(Circle(p, {0.5f, 0.5f}, 0.43f)) - 0.022f; }, WHITE);
    } else if (name == "icon_hand") {
        paint.Fill([](glm::vec2 p) { return Hand(p) - 0.035f; }, Color(0.12f, 0.13f, 0.18f, 0.95f));
        paint.Fill(Hand, WHITE);
    } else {
        return {};
    }
    return paint.Take();
}

}  // namespace

// A name listed here without a branch in Draw would be registered with an empty picture.
const std::vector<std::string>& GameSpriteNames() {
    static const std::vector<std::string> names{"icon_sound_on",  "icon_sound_off",   "icon_music_on", "icon_music_off",
                                                "icon_vibrate_on", "icon_vibrate_off", "icon_hand",
                                                "star",          "icon_lock",        "map_node",      "icon_no",
                                                "icon_retry",    "icon_undo",        "icon_settings", "icon_map",
                                                "icon_close"};
    return names;
}

// Sizes below 8, zero and negative ones included, are raised to 8, so the image can be larger than
// asked for; this also keeps the painter from dividing by a zero size.
Image DrawGameSprite(const std::string& name, int size) { return Draw(name, std::max(size, 8)); }

void RegisterGameSprites() {
    for (const std::string& name : GameSpriteNames()) {
        // A name already registered keeps its picture, whoever registered it, and a repeated call
        // draws nothing again.
        if (UiSprites::Has(name)) continue;
        UiSprite sprite;
        sprite.image = std::make_shared<const Image>(DrawGameSprite(name));
        // The hand, the star and the lock are tinted pictures; the rest are icons on plates, the map's
        // nodes on round ones.
        sprite.onPlate = name != "icon_hand" && name != "star" && name != "icon_lock" && name != "icon_no";
        if (name == "map_node") sprite.plateRadius = 0.5f;
        UiSprites::Register(name, std::move(sprite));
    }
}

}  // namespace dangle
