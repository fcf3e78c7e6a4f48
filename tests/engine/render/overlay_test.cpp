// The 2D overlay's lists and the font's layout (no drawing needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/draw_list_2d.h"
#include "engine/render/font.h"
#include "engine/render/image.h"

namespace dangle {
namespace {

// Reports a missing font as a non-fatal failure and still returns, since gtest's fatal assertions
// need a function returning void. The caller has to test the pointer and leave its test when it is
// null.
std::shared_ptr<Font> DefaultFont() {
    std::shared_ptr<Font> f = Font::Default();
    if (!f) ADD_FAILURE() << Font::DEFAULT_PATH << " is missing (fonts-dejavu-core)";
    return f;
}

// Traces one rectangle from (10, 20) to (110, 60): it is 100 by 40, so its half size is (50, 20)
// and its centre (60, 40).
TEST(DrawList2D, ARoundedRectIsOneQuadAroundItsCentre) {
    DrawList2D list;
    list.RoundedRect({10, 20}, {110, 60}, Color(1, 0, 0, 1), 30.0f);
    ASSERT_EQ(list.Vertices().size(), 4u);
    ASSERT_EQ(list.Indices().size(), 6u);
    const auto& v = list.Vertices();
    // One pixel of margin for the smoothed edge.
    EXPECT_EQ(v[0].position, glm::vec2(9, 19));
    EXPECT_EQ(v[2].position, glm::vec2(111, 61));
    // The corner less the centre, (9, 19) - (60, 40): local includes the one pixel margin, while
    // the half size below stays that of the rectangle itself.
    EXPECT_EQ(v[0].local, glm::vec2(-51, -21));
    EXPECT_EQ(v[0].halfSize, glm::vec2(50, 20));
    EXPECT_EQ(v[0].params.x, 20.0f) << "the radius is at most half the shorter side";
    EXPECT_EQ(v[0].params.y, static_cast<float>(DrawList2D::Mode::Shape));
    EXPECT_EQ(v[1].color, glm::vec4(1, 0, 0, 1));
}

TEST(DrawList2D, EmptyOrInvertedRectanglesDrawNothing) {
    DrawList2D list;
    list.DrawImage({0, 0}, {10, 10}, nullptr);
    list.DrawImage({0, 0}, {10, 10}, std::make_shared<Image>());
    list.CutOut({10, 10}, {10, 50}, {0, 0}, {1, 1}, Color());
    // The image has pixels here, so what drops the call is the rectangle alone: its right edge, 5,
    // lies left of its left edge, 10.
    list.DrawImage({10, 10}, {5, 20}, std::make_shared<Image>(2, 2));
    EXPECT_TRUE(list.Empty());
}

TEST(DrawList2D, BatchesBreakOnTexturesAndClipsOnly) {
    DrawList2D list;
    auto a = std::make_shared<Image>(4, 4), b = std::make_shared<Image>(4, 4);
    // The shape needs no texture, so the batch it opens can still take the first image's, and the
    // first four calls share 4 * 6 = 24 indices.
    list.RoundedRect({0, 0}, {10, 10}, Color());
    list.DrawImage({0, 0}, {10, 10}, a);        // the shapes' batch takes the texture
    list.RoundedRect({0, 0}, {10, 10}, Color());  // shapes join any batch
    list.DrawImage({0, 0}, {10, 10}, a);
    list.DrawImage({0, 0}, {10, 10}, b);        // new texture
    list.PushClip({0, 0}, {5, 5});
    list.DrawImage({0, 0}, {10, 10}, b);        // new clip
    // Nested clips keep the larger minimum and the smaller maximum: (0, 0)-(5, 5) with (2, 1)-(50,
    // 50) gives (2, 1)-(5, 5).
    list.PushClip({2, 1}, {50, 50});
    list.RoundedRect({0, 0}, {10, 10}, Color());
    list.PopClip();
    list.PopClip();
    list.PopClip();  // one too many: harmless
    list.DrawImage({0, 0}, {10, 10}, b);
    const auto& batches = list.Batches();
    ASSERT_EQ(batches.size(), 5u);
    EXPECT_EQ(batches[0].texture, a);
    EXPECT_EQ(batches[0].indexCount, 4u * 6u);
    EXPECT_EQ(batches[1].texture, b);
    EXPECT_FALSE(batches[1].clipped);
    EXPECT_TRUE(batches[2].clipped);
    EXPECT_EQ(batches[2].clip, glm::vec4(0, 0, 5, 5));
    EXPECT_EQ(batches[3].clip, glm::vec4(2, 1, 5, 5)) << "nested clips intersect";
    EXPECT_FALSE(batches[4].clipped);
    // The batches must cover the index list end to end: each starts where the one before it
    // stopped, and the last stops at the list's end.
    uint32_t next = 0;
    for (const auto& batch : batches) {
        EXPECT_EQ(batch.firstIndex, next);
        next += batch.indexCount;
    }
    EXPECT_EQ(next, list.Indices().size());
}

TEST(DrawList2D, TheTransformMovesCornersButNotTheShape) {
    DrawList2D list;
    // glm takes columns: the x axis goes to (0, 1), the y axis to (-1, 0), and the third column
    // adds (100, 0). So (x, y) lands on (100 - y, x).
    list.SetTransform(glm::mat3(glm::vec3(0, 1, 0), glm::vec3(-1, 0, 0), glm::vec3(100, 0, 1)));  // turn, then move
    list.CutOut({0, 0}, {20, 10}, {5, 2}, {15, 8}, Color(0, 0, 0, 0.5f), 2.0f);
    const auto& v = list.Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1].position, glm::vec2(100, 20));  // (20, 0) turned a quarter, moved
    // Corner (20, 0) less the centre (10, 5) of the hole (5, 2)-(15, 8), taken before the
    // transform is applied.
    EXPECT_EQ(v[1].local, glm::vec2(10, -5)) << "local coordinates are from the hole's centre";
    EXPECT_EQ(v[1].halfSize, glm::vec2(5, 3));
    EXPECT_EQ(v[1].params.y, static_cast<float>(DrawList2D::Mode::CutOut));
    // Clearing drops the transform together with the vertices, so that a list used again starts
    // from the identity.
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Transform(), glm::mat3(1.0f));
}

TEST(Font, DecodesUtf8AndReplacesWhatIsNot) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    // A byte that doesn't belong to a valid sequence gives one U+FFFD and decoding goes on at the
    // next byte, so the surrogate's three bytes give three. In these literals a hex escape
    // swallows each hex digit that follows it; the x after \x80 is not one.
    const Case cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},                   // é
        {"\xE2\x82\xAC", {0x20AC}},             // €
        {"\xF0\x9F\x99\x82", {0x1F642}},        // four bytes
        {"\xC3", {0xFFFD}},                     // cut short
        {"\x80x", {0xFFFD, 'x'}},               // a stray continuation byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},         // an overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(Font::DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(Font, RefusesWhatIsNotAFont) {
    std::string problem;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &problem), nullptr);
    EXPECT_NE(problem.find("cannot read"), std::string::npos);
    const auto path = std::filesystem::temp_directory_path() / "dangle-not-a-font.ttf";
    // The stream is a temporary, so it is closed and its text written out by the end of this
    // statement, before Load opens the file.
    std::ofstream(path) << "hello, I am not a font at all";
    problem.clear();
    EXPECT_EQ(Font::Load(path.string(), &problem), nullptr);
    EXPECT_NE(problem.find("not a TrueType font"), std::string::npos);
    std::filesystem::remove(path);
}

TEST(Font, MeasuresAndLaysOutLines) {
    auto font = DefaultFont();
    if (!font) return;
    const float h = 40.0f;
    EXPECT_NEAR(font->Ascent(h) - font->Descent(h), h, 1e-3f);
    const glm::vec2 one = font->Measure("Level 12", h), two = font->Measure("Level 12\nMoves", h);
    EXPECT_GT(one.x, h * 2.0f);
    EXPECT_NEAR(one.y, h, 1e-3f);
    EXPECT_NEAR(two.y, h + font->LineHeight(h), 1e-3f);
    EXPECT_EQ(two.x, one.x) << "the wider line sets the width";
    EXPECT_NEAR(font->Measure("Level 12", 2.0f * h).x, 2.0f * one.x, 1e-2f) << "sizes scale";
    EXPECT_EQ(font->Measure("", h).x, 0.0f);

    const glm::vec2 topLeft(100, 200);
    const auto quads = font->Layout("Level 12", topLeft, h);
    EXPECT_EQ(quads.size(), 7u) << "the blank has no quad";
    for (const Font::Quad& q : quads) {
        // Glyphs stay within the line's box, give or take the distance field's margin.
        const float margin = Font::SPREAD * h / Font::BAKE_SIZE + 1.0f;
        EXPECT_GE(q.min.x, topLeft.x - margin);
        EXPECT_LE(q.max.x, topLeft.x + one.x + margin);
        EXPECT_GE(q.min.y, topLeft.y - margin);
        EXPECT_LE(q.max.y, topLeft.y + h + margin);
        EXPECT_LT(q.uvMin.x, q.uvMax.x);
        EXPECT_LT(q.uvMin.y, q.uvMax.y);
    }
    for (size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].min.x, quads[i - 1].min.x) << "left to right";
}

TEST(Font, AlignsLinesInABox) {
    auto font = DefaultFont();
    if (!font) return;
    const float w = font->Measure("ab", 30.0f).x;
    const auto left = font->Layout("ab", {0, 0}, 30.0f);
    // The last argument is the width of the box. 200 - w is left over, of which centring puts half
    // in front and right alignment all.
    const auto centre = font->Layout("ab", {0, 0}, 30.0f, Font::Align::Center, 200.0f);
    const auto right = font->Layout("ab", {0, 0}, 30.0f, Font::Align::Right, 200.0f);
    ASSERT_EQ(left.size(), 2u);
    // Comparing with the left-aligned layout cancels the gap between the pen position and the
    // first glyph's quad.
    EXPECT_NEAR(centre[0].min.x - left[0].min.x, (200.0f - w) * 0.5f, 1e-3f);
    EXPECT_NEAR(right[0].min.x - left[0].min.x, 200.0f - w, 1e-3f);
}

TEST(Font, MissingCharactersShowAsQuestionMarksAndBakeOnce) {
    auto font = DefaultFont();
    if (!font) return;
    EXPECT_FALSE(font->HasGlyph(0xE123));  // private use
    // The bytes EE 84 A3 are U+E123, the code point checked above. It falls back to the question
    // mark, so both layouts must name the same texels and have the same size.
    const auto q = font->Layout("?", {0, 0}, 20.0f), missing = font->Layout("\xEE\x84\xA3", {0, 0}, 20.0f);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].uvMin, q[0].uvMin);
    EXPECT_EQ(missing[0].max - missing[0].min, q[0].max - q[0].min);
    // The atlas version serves as the sign of baking: it has to stand still for a glyph already
    // there and rise for a new one.
    const uint64_t before = font->Atlas()->Version();
    font->Layout("?", {0, 0}, 20.0f);
    EXPECT_EQ(font->Atlas()->Version(), before) << "a known glyph is not baked again";
    font->Layout("\xE2\x98\x85", {0, 0}, 20.0f);  // a star, not baked yet
    EXPECT_GT(font->Atlas()->Version(), before);
}

// Many characters the font has, none of them ASCII: enough for several shelves of the atlas.
std::string ManyCharacters(const Font& font, int count) {
    std::string text;
    // Goes upwards from U+0100, so the same font gives the same characters in the same order, and
    // a larger count begins with those of a smaller one. If the font has fewer below U+2000, the
    // text is shorter.
    for (uint32_t cp = 0x100; count > 0 && cp < 0x2000; ++cp) {
        if (!font.HasGlyph(cp)) continue;
        // UTF-8 of a code point below U+2000 (two or three bytes).
        if (cp < 0x800) {
            text += static_cast<char>(0xC0 | (cp >> 6));
        } else {
            // U+1E00, for instance, becomes E1 B8 80: the top four bits, then twice six bits.
            text += static_cast<char>(0xE0 | (cp >> 12));
            text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        text += static_cast<char>(0x80 | (cp & 0x3F));
        --count;
    }
    return text;
}

// The atlas starts with a few rows and doubles them when a shelf needs more. A glyph keeps its
// texels: its quad's coordinates, scaled to the atlas it is laid out for, name the same pixels,
// and an atlas handed out before keeps what it showed.
TEST(Font, TheAtlasGrowsByRowsAndGlyphsKeepTheirTexels) {
    std::string problem;
    // Loaded afresh and not taken from Font::Default, since the sizes checked next hold for a font
    // no other test has laid text out with.
    const std::shared_ptr<Font> font = Font::Load(Font::DEFAULT_PATH, &problem);
    if (!font) GTEST_SKIP() << problem;
    const ImageRef first = font->Atlas();
    EXPECT_EQ(first->Width(), 1024);
    EXPECT_EQ(first->Height(), 64) << "a new font's atlas holds one shelf of glyphs";
    const Font::Quad o = font->Layout("O", {0, 0}, 40.0f).at(0);
    const uint64_t version = first->Version();

    const std::string many = ManyCharacters(*font, 150);
    // The O comes first, so its quad is quads[0] and can be set against the one laid out before
    // the growth; 1 + 150 characters make 151 quads.
    const std::vector<Font::Quad> quads = font->Layout("O" + many, {0, 0}, 40.0f);
    const ImageRef grown = font->Atlas();
    ASSERT_NE(grown, first) << "150 more glyphs take more than one shelf";
    EXPECT_EQ(grown->Width(), 1024);
    EXPECT_GE(grown->Height(), 256);
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 320 & 319 is
    // 256.
    EXPECT_EQ(grown->Height() & (grown->Height() - 1), 0) << "rows stay a power of two";
    EXPECT_GT(grown->Version(), version) << "whatever showed the old atlas uploads the new one";
    ASSERT_EQ(quads.size(), 151u);
    const std::vector<uint8_t> left = first->Pixels();
    font->Layout("0123456789", {0, 0}, 40.0f);
    EXPECT_EQ(first->Pixels(), left) << "glyphs baked later go to the new atlas only";

    // The O laid out before and after: the same atlas pixels, each in its own atlas's coordinates.
    const glm::vec2 oldSize(first->Width(), first->Height()), newSize(grown->Width(), grown->Height());
    // The v coordinates shrink as rows are added: texel row 32 is 0.5 of 64 rows but 0.125 of 256.
    // Multiplying by the size gives the row back, and exactly, since the sizes are powers of two.
    EXPECT_EQ(o.uvMin * oldSize, quads[0].uvMin * newSize) << "the O laid out first in the text";
    EXPECT_EQ(o.uvMax * oldSize, quads[0].uvMax * newSize);
    EXPECT_EQ(o.max - o.min, quads[0].max - quads[0].min);
    for (int y = static_cast<int>(o.uvMin.y * oldSize.y); y < static_cast<int>(o.uvMax.y * oldSize.y); ++y)
        for (int x = static_cast<int>(o.uvMin.x * oldSize.x); x < static_cast<int>(o.uvMax.x * oldSize.x); ++x)
            ASSERT_EQ(first->At(x, y), grown->At(x, y)) << x << ", " << y;
    // Every quad of the text lies in the rows the grown atlas has, the last glyphs below the first shelf.
    for (const Font::Quad& q : quads) {
        EXPECT_GE(q.uvMin.y, 0.0f);
        EXPECT_LE(q.uvMax.y, 1.0f);
    }
    EXPECT_GT(quads.back().uvMin.y * newSize.y, 64.0f);
    EXPECT_EQ(font->Layout("O", {0, 0}, 40.0f).at(0).uvMin, quads[0].uvMin) << "laid out again, in the grown atlas";
}

// Text in the overlay takes the atlas its quads were laid out for, also when laying it out made
// the atlas grow.
TEST(DrawList2D, TextTakesTheAtlasItsQuadsAreLaidOutIn) {
    std::string problem;
    const std::shared_ptr<Font> font = Font::Load(Font::DEFAULT_PATH, &problem);
    if (!font) GTEST_SKIP() << problem;
    DrawList2D list;
    const ImageRef first = font->Atlas();
    std::string text = "O";
    text += ManyCharacters(*font, 150);
    // Laying out this text bakes glyphs and replaces the atlas on the way. The batch has to take
    // the atlas as it is after the layout; in the earlier one the quads' coordinates would name
    // the wrong rows.
    list.Text(*font, text, {0, 0}, 40.0f, Color(1, 1, 1, 1));
    ASSERT_NE(font->Atlas(), first) << "150 glyphs take more than one shelf";
    ASSERT_EQ(list.Batches().size(), 1u);
    EXPECT_EQ(list.Batches().back().texture, font->Atlas()) << "Text";
    const ImageRef second = font->Atlas();
    // The first 150 of these are the characters already baked, so it is the other 150 that make
    // the atlas grow again.
    list.TextInBox(*font, ManyCharacters(*font, 300), {0, 0}, {100, 100}, 40.0f, Color(1, 1, 1, 1));
    ASSERT_NE(font->Atlas(), second) << "150 more glyphs take more rows again";
    ASSERT_EQ(list.Batches().size(), 2u);
    EXPECT_EQ(list.Batches().back().texture, font->Atlas()) << "TextInBox";
    EXPECT_EQ(list.Batches().front().texture, second) << "the text laid out before keeps its atlas";
}

TEST(ImageTest, ATallerCopyKeepsTheRowsAndFillsTheRest) {
    Image top(2, 2, Color(1, 0, 0, 1));
    top.Set(1, 1, Color(0, 0, 1, 1));
    top.Touch();
    const Image taller(top, 4, Color(1, 1, 1, 0));
    ASSERT_EQ(taller.Width(), 2);
    ASSERT_EQ(taller.Height(), 4);
    EXPECT_EQ(taller.At(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(taller.At(1, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(taller.At(0, 2), Color(1, 1, 1, 0));
    EXPECT_EQ(taller.At(1, 3), Color(1, 1, 1, 0));
    EXPECT_GT(taller.Version(), top.Version());
    EXPECT_EQ(Image(top, 1, Color(0, 0, 0, 0)).Height(), 2) << "never shorter than the image copied";
}

TEST(ImageTest, PngRoundTripAndAWriteThatCannotHappen) {
    Image img(3, 2, Color(0, 0, 1, 1));
    img.Set(0, 0, Color(1, 0, 0, 1));
    img.Set(2, 1, Color(0, 1, 0, 0.5f));
    const auto path = (std::filesystem::temp_directory_path() / "dangle-image-test.png").string();
    std::string problem;
    ASSERT_TRUE(img.WritePng(path, &problem)) << problem;
    const Image back = Image::ReadPng(path, &problem);
    ASSERT_EQ(back.Width(), 3);
    ASSERT_EQ(back.Height(), 2);
    EXPECT_EQ(back.Pixels(), img.Pixels());
    std::filesystem::remove(path);

    EXPECT_FALSE(img.WritePng("/nonexistent-dir/x.png", &problem));
    EXPECT_NE(problem.find("/nonexistent-dir/x.png"), std::string::npos);
    // This path was writable a moment ago, so the refusal comes from the image having no pixels.
    EXPECT_FALSE(Image().WritePng(path, &problem));
    EXPECT_TRUE(Image::ReadPng("/nonexistent-dir/x.png", &problem).Empty());

    // With two rows, flipping swaps them: the red pixel set at (0, 0) is now at (0, 1), which is
    // also the nearest pixel to (-5, 99).
    img.FlipRows();
    EXPECT_EQ(img.At(0, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(img.At(-5, 99).r, img.At(0, 1).r) << "out of range reads the nearest pixel";
}

}  // namespace
}  // namespace dangle
