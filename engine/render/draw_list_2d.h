#pragma once
// Screen-space drawing for the user interface: rounded rectangles, images, text and cut-outs,
// collected during a frame and drawn by the renderer over the scene, in the order given.
//
// Coordinates are pixels of the view, origin at the top-left corner, y downwards (as the pointer
// reports them). Edges are smoothed over about one pixel. A transform (a 3 x 3 matrix on pixels)
// places, turns and scales what follows; clip rectangles (axis-aligned, in untransformed pixels)
// hide what falls outside them and nest by intersection.
//
//   DrawList2D& ui = renderer.Overlay();
//   ui.RoundedRect({20, 20}, {520, 120}, Color(0, 0, 0, 0.5f), 24);
//   ui.Text(*Font::Default(), "Level 1", {40, 40}, 48, Color(1, 1, 1));
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/value_types.h"
#include "engine/render/font.h"
#include "engine/render/image.h"

namespace dangle {

class DrawList2D {
public:
    enum class Mode : int { Shape = 0, Image = 1, Text = 2, CutOut = 3 };

    struct Vertex {
        glm::vec2 position{0.0f};  // pixels, after the transform
        glm::vec2 uv{0.0f};        // texture coordinates, v downwards
        glm::vec4 color{1.0f};
        glm::vec2 local{0.0f};     // pixels from the shape's centre, before the transform
        glm::vec2 halfSize{0.0f};  // of the rounded box (the hole of a cut-out)
        glm::vec4 params{0.0f};    // x corner radius, y mode
    };
    // Consecutive triangles that share a texture and a clip.
    struct Batch {
        ImageRef texture;         // none for shapes only
        bool clipped = false;
        glm::vec4 clip{0.0f};     // min x, min y, max x, max y
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    void Clear();

    // A filled rectangle with rounded corners (radius clamped to half the shorter side).
    void RoundedRect(glm::vec2 min, glm::vec2 max, Color color, float radius = 0.0f);
    // An image stretched over the rectangle, multiplied by `tint`, optionally with rounded corners;
    // `uvMin`, `uvMax` pick a part of it (v downwards).
    void DrawImage(glm::vec2 min, glm::vec2 max, const ImageRef& image, Color tint = Color(1, 1, 1, 1),
                   float radius = 0.0f, glm::vec2 uvMin = {0.0f, 0.0f}, glm::vec2 uvMax = {1.0f, 1.0f});
    // The rectangle `min`-`max` filled except for a rounded hole (a spotlight over the scene).
    void CutOut(glm::vec2 min, glm::vec2 max, glm::vec2 holeMin, glm::vec2 holeMax, Color color, float radius = 0.0f);
    // Text with its first line's top-left at `topLeft`; returns its size (Font::Measure).
    glm::vec2 Text(Font& font, std::string_view text, glm::vec2 topLeft, float pixelHeight, Color color);
    // Text aligned inside a rectangle: horizontally by `align`, centred vertically.
    void TextInBox(Font& font, std::string_view text, glm::vec2 min, glm::vec2 max, float pixelHeight, Color color,
                   Font::Align align = Font::Align::Center);

    void SetTransform(const glm::mat3& transform) { transform_ = transform; }
    const glm::mat3& Transform() const { return transform_; }
    void ResetTransform() { transform_ = glm::mat3(1.0f); }
    void PushClip(glm::vec2 min, glm::vec2 max);
    void PopClip();

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<Batch>& Batches() const { return batches_; }
    bool Empty() const { return indices_.empty(); }

private:
    // One quad; `texture` null for shapes, which join any batch.
    void Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color color, glm::vec2 centre,
              glm::vec2 halfSize, float radius, Mode mode, const ImageRef& texture);
    Batch& BatchFor(const ImageRef& texture);

    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    glm::mat3 transform_{1.0f};
    std::vector<glm::vec4> clips_;
};

}  // namespace dangle
