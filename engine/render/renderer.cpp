/*
 * Draws a scene's frame with OpenGL: background, meshes, trails, particles and debug lines through
 * the main camera, then an optional blur, the 2D overlay and the copy to the window. Meshes and
 * images reach the GPU through Upload and Texture, which cache by address and send again what
 * changed; geometry made each frame goes through one shared vector that DrawStream sends and
 * empties. Draw's steps lean on the OpenGL state left by earlier ones (program, blending, depth
 * mask, culling), so their order matters. Construction, drawing and reading back need a current
 * context.
 */
#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"

namespace dangle {

namespace {

// Counts the contexts that have gone. A renderer notes the value when it is built, and its
// destructor compares: if the number has moved on, its OpenGL names died with their context and
// must not be deleted in a newer one, where the same numbers may belong to other objects.
std::atomic<uint64_t> g_contextGeneration{1};

// Both desktop OpenGL 3.3 core and OpenGL ES 3.0 accept the bodies below; only the first line
// differs.
#ifdef __EMSCRIPTEN__
constexpr const char* SHADER_PRELUDE = "#version 300 es\nprecision highp float;\n";
#else
constexpr const char* SHADER_PRELUDE = "#version 330 core\nprecision highp float;\n";
#endif

// Meshes and streamed geometry share this shader. Uploaded meshes have no colour array, so aColor
// then reads the constant white that Draw sets for attribute 3; streamed vertices bring their own
// colour. The world position is passed on for the view direction in the lighting.
constexpr const char* MESH_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Built in four variants (LIT and TEXTURED each 0 or 1): a software rasteriser runs every line of
// a shader for every pixel, branches or not, so what a material does not use is left out.
constexpr const char* MESH_FS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform int uFlipV;
uniform float uSpecular;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor;
#if TEXTURED
    base *= texture(uTexture, uFlipV != 0 ? vec2(vUv.x, 1.0 - vUv.y) : vUv);
#endif
#if !LIT
    fragColor = base;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uLightDir;
    vec3 v = normalize(uCameraPos - vWorld);
    float ndl = dot(n, l);
    float diffuse = max(ndl, 0.0);
    vec3 h = normalize(l + v);
    float highlight = ndl > 0.0 ? pow(max(dot(n, h), 0.0), 40.0) * uSpecular : 0.0;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.25;
    vec3 rgb = base.rgb * (uAmbient + uLightColor * diffuse + uAmbient * rim) + uLightColor * highlight;
    fragColor = vec4(rgb, base.a);
#endif
}
)";

// Positions arrive in view pixels with y growing downwards and are turned into clip space: in an
// 800 x 600 view (0, 0) becomes (-1, 1) and (800, 600) becomes (1, -1).
constexpr const char* OVERLAY_VS = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aParams;
uniform vec2 uViewSize;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalf = aHalf;
    vParams = aParams;
    gl_Position = vec4(aPosition.x / uViewSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewSize.y * 2.0, 0.0, 1.0);
}
)";

// vParams.x is the corner radius and vParams.y the mode: 2 takes the texture's alpha as a distance
// field for text, 1 multiplies a texture into the rounded box, 3 fills the outside of the box
// instead of the inside, and other values fill it with plain colour. RoundedBox is negative inside
// and 0 on the edge: for a half size of (50, 20) and radius 5, the point (50, 0) gives q = (5,
// -15), so 5 + 0 - 5 = 0 and half cover. fwidth keeps the soft edge about one pixel wide at any
// scale.
constexpr const char* OVERLAY_FS = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vParams;
uniform sampler2D uTexture;
uniform float uTextEdge;
layout(location = 0) out vec4 fragColor;
float RoundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    int mode = int(vParams.y + 0.5);
    vec4 c = vColor;
    if (mode == 2) {
        float d = texture(uTexture, vUv).a;
        float w = max(fwidth(d), 1e-4);
        c.a *= clamp((d - uTextEdge) / w + 0.5, 0.0, 1.0);
    } else {
        float dist = RoundedBox(vLocal, vHalf, vParams.x);
        float aa = max(fwidth(dist), 1e-4);
        float cover = clamp(0.5 - dist / aa, 0.0, 1.0);
        if (mode == 3) cover = 1.0 - cover;
        if (mode == 1) c *= texture(uTexture, vUv);
        c.a *= cover;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

// A triangle that covers the view, made from the vertex number alone.
constexpr const char* FULLSCREEN_VS = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One direction of a separable Gaussian blur: 13 taps `uStep` apart, a sigma of 3 taps.
constexpr const char* BLUR_FS = R"(
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec2 uStep;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -6; i <= 6; ++i) {
        float w = exp(-float(i * i) / 18.0);
        sum += texture(uTexture, vUv + uStep * float(i)) * w;
        total += w;
    }
    fragColor = sum / total;
}
)";

// The alpha is written as 1 whatever the blurred texture holds, so the view stays opaque for the
// overlay blended over it afterwards.
constexpr const char* COPY_FS = R"(
in vec2 vUv;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(texture(uTexture, vUv).rgb, 1.0); }
)";

// Joins three strings into one source. The prelude has to come first, because GLSL accepts
// #version only ahead of other code, and the defines have to precede the body whose #if lines test
// them. A failed compile deletes the shader and throws with the driver's log, so a returned name
// is a compiled shader.
GLuint Compile(GLenum type, const char* body, const char* defines = "") {
    const GLuint s = glCreateShader(type);
    const char* parts[3] = {SHADER_PRELUDE, defines, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}

// Both stages are compiled with the same defines and belong to this function until the program is
// linked. Throws when compiling or linking fails, so callers need not test the result.
GLuint Link(const char* vs, const char* fs, const char* defines = "") {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, defines);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, defines);
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Detached, the shaders are deleted now (attached, they would live as long as the program,
    // with the driver's copies of their compiled code).
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
    return p;
}

// Vertex of the geometry made every frame (background, trails, particles, lines).
struct StreamVertex {
    // The constructor binds these fields to attributes 0 to 3 by their offsets, in the order
    // position, normal, uv, colour. A change here needs the matching glVertexAttribPointer call
    // changed too. Twelve floats make 48 bytes a vertex.
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::vec4 color;
};

// Vertex of uploaded meshes.
struct MeshVertex {
    // Upload binds these to attributes 0 to 2. Attribute 3, the colour, is left disabled on
    // purpose: it then takes one constant value for the whole mesh.
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

glm::vec3 ToVec3(const Color& c) { return {c.r, c.g, c.b}; }

// A soft round spot for particles: white, alpha falling smoothly from the centre to the rim.
std::shared_ptr<Image> MakeSoftSpot(int size) {
    auto img = std::make_shared<Image>(size, size, Color(1, 1, 1, 0));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres and maps them to -1..1, so the spot is symmetric: for size
            // 64, x = 0 gives -0.984 and x = 63 gives 0.984.
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            // A smoothstep of the nearness to the centre, flat at both ends so neither the middle
            // nor the rim shows a crease: r = 0.5 gives alpha 0.5, r = 0.75 gives about 0.16. The
            // corners have r above 1, are clamped and stay fully transparent.
            img->Set(x, y, Color(1, 1, 1, a * a * (3.0f - 2.0f * a)));
        }
    return img;
}

}  // namespace

// The OpenGL objects and caches behind the renderer. Names start at 0, which OpenGL's delete calls
// ignore, so the release methods also work on what was never made. Some parts are created on
// demand: the blur, the render targets and the cache entries.
struct Renderer::Impl {
    struct MeshEntry {
        // Weak, so the cache does not keep a mesh alive. It also tells a live mesh from a new one
        // that happens to have been allocated at the same address.
        std::weak_ptr<Mesh> mesh;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        // Counted in vertices and indices, not bytes; streamCapacity below is in bytes.
        size_t vertexCapacity = 0, indexCapacity = 0;
        // A filter's version starts at 0, so a new entry must not start there too: the all-ones
        // value differs from it and makes the first upload due. uploadedFrame uses the same mark
        // for dynamic meshes.
        uint64_t version = ~0ull;
        uint64_t uploadedFrame = ~0ull;
        uint64_t usedFrame = 0;
    };
    struct TextureEntry {
        std::weak_ptr<const Image> image;
        GLuint texture = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        uint64_t usedFrame = 0;
    };
    struct MeshUniforms {
        GLint model, viewProj, normalMatrix, color, flipV, specular, lightDir, lightColor, ambient, cameraPos, texture;
    };
    // The mesh shader's variants, by [lit][textured].
    struct MeshProgram {
        GLuint program = 0;
        MeshUniforms u{};
    };

    MeshProgram meshPrograms[2][2];
    GLuint overlayProgram = 0, blurProgram = 0, copyProgram = 0;
    GLint blurStep = -1, blurTexture = -1, copyTexture = -1;
    GLuint emptyVao = 0;
    // The blur: two textures at half the view's size.
    GLuint blurFbo[2] = {0, 0}, blurTex[2] = {0, 0};
    glm::ivec2 blurSize{0};
    GLint overlayViewSize = -1, overlayTexture = -1, overlayTextEdge = -1;
    GLuint streamVao = 0, streamVbo = 0;
    // In bytes, unlike the overlay's capacities, which count vertices and indices.
    size_t streamCapacity = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    size_t overlayVertexCapacity = 0, overlayIndexCapacity = 0;
    GLuint white = 0;
    // Held here for the renderer's life, so its entry in the texture cache never expires through a
    // lost owner.
    std::shared_ptr<Image> softSpot = MakeSoftSpot(64);

    // Render targets.
    glm::ivec2 size{0};
    // The count really in use, after clamping to what the driver allows, not the one asked for.
    int samples = 0;
    // With one sample sceneFbo is the same name as viewFbo, and sceneColor stays 0.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint viewFbo = 0, viewTexture = 0;
    // Whether the window's framebuffer can take the scene itself (one sample, 8-bit colour, a
    // 24-bit depth buffer like the scene's own): -1 until asked.
    int windowTakesScene = -1;
    bool drewOnWindow = false;  // the last frame was drawn straight on the window's framebuffer
    glm::ivec2 drawnSize{0};

    // The addresses serve as keys and are not followed: an object may be gone while its entry
    // remains, so lookups first compare the weak pointer with the live object.
    std::unordered_map<const Mesh*, MeshEntry> meshes;
    std::unordered_map<const Image*, TextureEntry> textures;
    uint64_t frame = 0;
    // Filled by one step of Draw at a time and emptied by DrawStream; clearing keeps the memory
    // for the next use.
    std::vector<StreamVertex> stream;

    void Release();
    void EnsureTargets(glm::ivec2 wanted, int wantedSamples);
    bool WindowTakesScene();
    void ReleaseTargets();
    MeshEntry* Upload(const std::shared_ptr<Mesh>& mesh, bool dynamic, uint64_t version, Stats& stats);
    GLuint Texture(const ImageRef& image, Stats& stats);
    void DrawStream(GLenum mode, Stats& stats);
    void BlurView(float sigma, Stats& stats);
    void ReleaseBlur();
    void SweepCaches();
};

// Runs once, from the destructor, with the renderer's own context current. Most names are left as
// they were, so this object cannot draw afterwards.
void Renderer::Impl::Release() {
    for (auto& [key, e] : meshes) {
        glDeleteVertexArrays(1, &e.vao);
        glDeleteBuffers(1, &e.vbo);
        glDeleteBuffers(1, &e.ibo);
    }
    meshes.clear();
    for (auto& [key, t] : textures) glDeleteTextures(1, &t.texture);
    textures.clear();
    ReleaseTargets();
    for (auto& lit : meshPrograms)
        for (MeshProgram& m : lit) glDeleteProgram(m.program);
    glDeleteProgram(overlayProgram);
    glDeleteVertexArrays(1, &streamVao);
    glDeleteBuffers(1, &streamVbo);
    glDeleteVertexArrays(1, &overlayVao);
    glDeleteBuffers(1, &overlayVbo);
    glDeleteBuffers(1, &overlayIbo);
    glDeleteTextures(1, &white);
    glDeleteProgram(blurProgram);
    glDeleteProgram(copyProgram);
    glDeleteVertexArrays(1, &emptyVao);
    ReleaseBlur();
}

// Also called before the first blur, when the names are still 0 and the deletes do nothing. The
// zeroed size makes the next BlurView build the textures again.
void Renderer::Impl::ReleaseBlur() {
    glDeleteFramebuffers(2, blurFbo);
    glDeleteTextures(2, blurTex);
    blurFbo[0] = blurFbo[1] = blurTex[0] = blurTex[1] = 0;
    blurSize = glm::ivec2(0);
}

// Blurs the view in place: down to half size, a horizontal and a vertical pass, back up.
void Renderer::Impl::BlurView(float sigma, Stats& stats) {
    if (!blurProgram) {  // made when a blur is first asked for: most frames have none
        blurProgram = Link(FULLSCREEN_VS, BLUR_FS);
        copyProgram = Link(FULLSCREEN_VS, COPY_FS);
        blurStep = glGetUniformLocation(blurProgram, "uStep");
        blurTexture = glGetUniformLocation(blurProgram, "uTexture");
        copyTexture = glGetUniformLocation(copyProgram, "uTexture");
    }
    // At least one texel each way: halving a view 1 pixel wide would give 0, a size no framebuffer
    // can be drawn at.
    const glm::ivec2 half = glm::max(size / 2, glm::ivec2(1));
    if (half != blurSize) {
        ReleaseBlur();
        blurSize = half;
        glGenTextures(2, blurTex);
        glGenFramebuffers(2, blurFbo);
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, blurTex[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, half.x, half.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // Clamping makes taps beyond the border repeat the edge texel. The default, repeating,
            // would bleed the left edge of the view into the right and the top into the bottom.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, blurFbo[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurTex[i], 0);
        }
    }
    // Each pass has to replace what its target held, not mix with it. Blending is turned on again
    // at the end for the overlay.
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, viewFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blurFbo[0]);
    // The linear filter averages neighbouring pixels on the way down to half size. The view must
    // already be resolved to one sample here, since a multisampled source cannot be scaled by a
    // blit.
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, half.x, half.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The core profile refuses to draw without a vertex array bound, even though this shader reads
    // no attributes and works from gl_VertexID.
    glBindVertexArray(emptyVao);
    glUseProgram(blurProgram);
    glUniform1i(blurTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, half.x, half.y);
    // sigma is in view pixels; at half size it is half as many texels, and the kernel's sigma is
    // three taps.
    const float step = std::max(sigma * 0.5f / 3.0f, 0.0f);
    // Pass 0 reads texture 0 and writes texture 1 horizontally; pass 1 reads 1 and writes 0
    // vertically, so the result ends in texture 0 and no pass reads its own target. A sigma of 6
    // view pixels gives a step of 6 * 0.5 / 3 = 1 texel; dividing by the size turns it into
    // texture coordinates.
    for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, blurFbo[1 - pass]);
        glBindTexture(GL_TEXTURE_2D, blurTex[pass]);
        if (pass == 0) glUniform2f(blurStep, step / static_cast<float>(half.x), 0.0f);
        else glUniform2f(blurStep, 0.0f, step / static_cast<float>(half.y));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    }
    // The full-size triangle samples the half-size result with linear filtering, which smooths it
    // on the way back up.
    glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
    glViewport(0, 0, size.x, size.y);
    glUseProgram(copyProgram);
    glUniform1i(copyTexture, 0);
    glBindTexture(GL_TEXTURE_2D, blurTex[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glBindVertexArray(0);
    glEnable(GL_BLEND);
}

void Renderer::Impl::ReleaseTargets() {
    // With one sample both names are the same framebuffer, which is deleted once, below, as the
    // view's.
    if (sceneFbo != viewFbo) glDeleteFramebuffers(1, &sceneFbo);
    glDeleteRenderbuffers(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
    glDeleteFramebuffers(1, &viewFbo);
    glDeleteTextures(1, &viewTexture);
    // Zeroing sceneFbo is what tells EnsureTargets to build again, whatever size is asked for
    // next.
    sceneFbo = sceneColor = sceneDepth = viewFbo = viewTexture = 0;
    size = glm::ivec2(0);
}

bool Renderer::Impl::WindowTakesScene() {
#ifdef __EMSCRIPTEN__
    return false;  // the page's canvas is not asked: the view is drawn off screen there
#else
    // Asked once and remembered for the renderer's life. The window's framebuffer must be bound
    // first, because the queries below describe whichever one is bound.
    if (windowTakesScene < 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint depthType = GL_NONE, colourType = GL_NONE, depth = 0, red = 0, green = 0, blue = 0, samples = 1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &colourType);
        // Asking for the size of an attachment that does not exist is an OpenGL error, so the type
        // is checked first. A missing attachment keeps its zeros and fails the test below.
        if (depthType != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
        if (colourType != GL_NONE) {
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &green);
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &blue);
        }
        glGetIntegerv(GL_SAMPLES, &samples);
        // A framebuffer without multisampling reports 0 samples, not 1. The depth and colour sizes
        // are matched to the off-screen targets so that a frame looks the same on either path.
        windowTakesScene = depth == 24 && red == 8 && green == 8 && blue == 8 && samples == 0 ? 1 : 0;
    }
    return windowTakesScene == 1;
#endif
}

// Called on each frame drawn off screen and cheap when nothing has changed. Otherwise all targets
// are dropped and rebuilt at the new size. It changes the framebuffer, texture and renderbuffer
// bindings, so Draw binds its target afterwards. Throws when a target comes out incomplete.
void Renderer::Impl::EnsureTargets(glm::ivec2 wanted, int wantedSamples) {
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Clamped before the comparison: if 16 samples are asked for and the driver allows 8, the
    // stored 8 matches on the next frame, where comparing 16 with 8 would rebuild the targets
    // every time.
    wantedSamples = std::clamp(wantedSamples, 1, std::max(maxSamples, 1));
    if (wanted == size && wantedSamples == samples && sceneFbo) return;
    ReleaseTargets();
    size = wanted;
    samples = wantedSamples;

    glGenTextures(1, &viewTexture);
    glBindTexture(GL_TEXTURE_2D, viewTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &viewFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, viewTexture, 0);

    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    if (samples > 1) {
        // Multisampled: the scene has targets of its own and is resolved into the view.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenRenderbuffers(1, &sceneColor);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glGenFramebuffers(1, &sceneFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the scene's render target is not complete");
    } else {
        // One sample: the scene is drawn straight into the view, with no resolve pass.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        // An alias, not a second object: Draw sees the equal names and skips the resolve, and
        // ReleaseTargets deletes the framebuffer once.
        sceneFbo = viewFbo;
    }
    // Bound again because the multisampled branch leaves the scene's framebuffer bound, while the
    // check below is about the view's.
    glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the view's render target is not complete");
}

// Returns the cached GPU copy of a mesh, sending it when it is new or changed. The pointer leads
// into an unordered_map, whose elements stay in place while others are added, so Draw can keep it
// in its item lists; it ends when SweepCaches erases the entry. `mesh` must not be null.
Renderer::Impl::MeshEntry* Renderer::Impl::Upload(const std::shared_ptr<Mesh>& mesh, bool dynamic, uint64_t version,
                                                   Stats& stats) {
    MeshEntry& e = meshes[mesh.get()];
    if (e.mesh.lock() != mesh) {  // new, or a new mesh at the address of a released one
        // An entry taken over from a released mesh keeps its vertex array, buffers and capacities:
        // the storage is still there, and just the contents are out of date.
        if (!e.vao) {
            glGenVertexArrays(1, &e.vao);
            glGenBuffers(1, &e.vbo);
            glGenBuffers(1, &e.ibo);
            glBindVertexArray(e.vao);
            glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
            // The index buffer binding is recorded in the bound vertex array, so binding the array
            // later brings it back. It has to be bound after the vertex array for that.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            glBindVertexArray(0);
        }
        e.mesh = mesh;
        e.version = ~0ull;
        e.uploadedFrame = ~0ull;
    }
    e.usedFrame = frame;
    // A dynamic mesh shown by several renderers is sent once a frame, since the first upload marks
    // the frame. Any other mesh is sent when the version passed in differs from the one last sent;
    // a difference is enough, it need not be higher.
    const bool due = dynamic ? e.uploadedFrame != frame : e.version != version;
    if (!due) return &e;

    const Mesh& m = *mesh;
    const size_t n = m.positions.size();
    std::vector<glm::vec3> computedNormals;
    const std::vector<glm::vec3>* normals = &m.normals;
    if (m.normals.size() != n) {  // meshes without normals get smooth ones
        // Worked out on a copy with just the positions and indices, so the caller's mesh, which
        // others may share, is left unchanged.
        Mesh copy;
        copy.positions = m.positions;
        copy.indices = m.indices;
        copy.RecalculateNormals();
        computedNormals = std::move(copy.normals);
        normals = &computedNormals;
    }
    std::vector<MeshVertex> vertices(n);
    for (size_t i = 0; i < n; ++i) {
        vertices[i].position = m.positions[i];
        vertices[i].normal = (*normals)[i];
        // Coordinates count when there is one for each vertex. With any other number the whole
        // mesh gets (0, 0), as a partial list would be read past its end.
        vertices[i].uv = m.uvs.size() == n ? m.uvs[i] : glm::vec2(0.0f);
    }
    // Indices that name no vertex would read outside the buffer: such triangles are left out.
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size());
    // One or two indices left over at the end are ignored: with 8 indices the loop takes the
    // triangles at 0 and 3 and stops at 6, because 6 + 2 is not below 8.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        if (m.indices[i] < n && m.indices[i + 1] < n && m.indices[i + 2] < n)
            indices.insert(indices.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});

    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // A dynamic mesh reuses its storage while it fits: after 100 vertices, a frame with 80
    // overwrites the front and one with 120 allocates anew. Other meshes change rarely and get
    // storage of exactly their size each time.
    if (vertices.size() > e.vertexCapacity || !dynamic) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(), usage);
        e.vertexCapacity = vertices.size();
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data());
    }
    if (indices.size() > e.indexCapacity || !dynamic) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     usage);
        e.indexCapacity = indices.size();
    } else {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                        indices.data());
    }
    glBindVertexArray(0);
    // Counts the indices kept, not those in the mesh. It can be 0 when each triangle was left out,
    // and Draw then skips the mesh.
    e.indexCount = static_cast<GLsizei>(indices.size());
    e.version = version;
    e.uploadedFrame = frame;
    ++stats.meshUploads;
    return &e;
}

// Returns the texture for an image, sending its pixels when the image's version has changed. No
// image, or an empty one, gives the white pixel, which leaves a colour multiplied by it unchanged.
// On the other path the texture is left bound to the active unit, so a caller that needs another
// one bound has to bind it afterwards.
GLuint Renderer::Impl::Texture(const ImageRef& image, Stats& stats) {
    if (!image || image->Empty()) return white;
    TextureEntry& t = textures[image.get()];
    if (t.image.lock() != image) {
        if (!t.texture) glGenTextures(1, &t.texture);
        t.image = image;
        t.version = 0;
        // A size of 0 matches no image that gets this far, so the next upload allocates storage
        // instead of writing into that of the earlier image.
        t.width = t.height = 0;
    }
    t.usedFrame = frame;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    if (t.version != image->Version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A new size needs new storage. At the same size, such as a 256 x 256 image painted on
        // again, the pixels are overwritten in place and the filter settings stay with the
        // texture.
        if (t.width != image->Width() || t.height != image->Height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->Width(), image->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image->Pixels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            t.width = image->Width();
            t.height = image->Height();
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->Width(), image->Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            image->Pixels().data());
        }
        t.version = image->Version();
        ++stats.textureUploads;
    }
    return t.texture;
}

// Sends the collected vertices, draws them in one call and empties the vector. The caller sets the
// program, uniforms, texture and blending beforehand. An empty vector draws nothing.
void Renderer::Impl::DrawStream(GLenum mode, Stats& stats) {
    if (stream.empty()) return;
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    const size_t bytes = stream.size() * sizeof(StreamVertex);
    if (bytes > streamCapacity) {
        // Doubling keeps a slowly growing stream from allocating at each step: from 1000 bytes, a
        // need of 1200 gives 2000, and a need of 3000 gives 3000.
        streamCapacity = std::max(bytes, streamCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // New storage of the same size lets the driver keep the old contents for draws still under
        // way. Writing into the old storage could make the program wait for them, and the buffer
        // is refilled several times a frame.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity), nullptr, GL_STREAM_DRAW);  // orphan
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), stream.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(stream.size()));
    ++stats.drawCalls;
    if (mode == GL_TRIANGLES) stats.triangles += static_cast<int>(stream.size() / 3);
    glBindVertexArray(0);
    stream.clear();
}

// Frees the GPU copies of objects that are gone or were not used for more than 120 frames: one
// last used in frame 10 goes in frame 131. A mesh hidden for that long is simply sent again when
// it is next drawn. Entry pointers from Upload are invalid after this, so it runs when drawing is
// over.
void Renderer::Impl::SweepCaches() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        MeshEntry& e = it->second;
        if (e.mesh.expired() || frame - e.usedFrame > 120) {
            glDeleteVertexArrays(1, &e.vao);
            glDeleteBuffers(1, &e.vbo);
            glDeleteBuffers(1, &e.ibo);
            // erase returns the following entry, so the loop advances either here or in the other
            // branch. The names are deleted first, as `e` refers to the entry being erased.
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.image.expired() || frame - it->second.usedFrame > 120) {
            glDeleteTextures(1, &it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Marks the renderers built so far as having lost their context. Their destructors then leave
// OpenGL alone.
void Renderer::OnContextDestroyed() { ++g_contextGeneration; }

// Builds what each frame needs: the shader programs, the vertex arrays for streamed and overlay
// geometry, and the white texture. The render targets wait for the first frame that needs them.
// Throws when a shader fails to build.
Renderer::Renderer(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()), context_(g_contextGeneration) {
    Impl& r = *impl_;
    for (int lit = 0; lit < 2; ++lit)
        for (int textured = 0; textured < 2; ++textured) {
            const std::string defines =
                "#define LIT " + std::to_string(lit) + "\n#define TEXTURED " + std::to_string(textured) + "\n";
            const GLuint p = Link(MESH_VS, MESH_FS, defines.c_str());
            // The locations must stand in the order of MeshUniforms' fields, since they are filled
            // by position. A uniform that a variant does not use gets -1, and OpenGL ignores
            // values set at -1, so Draw can set the lighting on unlit variants without asking.
            r.meshPrograms[lit][textured] = {
                p,
                {glGetUniformLocation(p, "uModel"), glGetUniformLocation(p, "uViewProj"),
                 glGetUniformLocation(p, "uNormalMatrix"), glGetUniformLocation(p, "uColor"),
                 glGetUniformLocation(p, "uFlipV"), glGetUniformLocation(p, "uSpecular"),
                 glGetUniformLocation(p, "uLightDir"), glGetUniformLocation(p, "uLightColor"),
                 glGetUniformLocation(p, "uAmbient"), glGetUniformLocation(p, "uCameraPos"),
                 glGetUniformLocation(p, "uTexture")}};
        }
    r.overlayProgram = Link(OVERLAY_VS, OVERLAY_FS);
    glGenVertexArrays(1, &r.emptyVao);
    r.overlayViewSize = glGetUniformLocation(r.overlayProgram, "uViewSize");
    r.overlayTexture = glGetUniformLocation(r.overlayProgram, "uTexture");
    r.overlayTextEdge = glGetUniformLocation(r.overlayProgram, "uTextEdge");

    glGenVertexArrays(1, &r.streamVao);
    glGenBuffers(1, &r.streamVbo);
    // The attribute layout is stored in the vertex array once; DrawStream then just binds it. The
    // layout refers to the buffer's name, so it stays valid when the buffer gets new storage.
    glBindVertexArray(r.streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.streamVbo);
    const GLsizei ss = sizeof(StreamVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(StreamVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(StreamVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(StreamVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(StreamVertex, color)));

    using V = DrawList2D::Vertex;
    glGenVertexArrays(1, &r.overlayVao);
    glGenBuffers(1, &r.overlayVbo);
    glGenBuffers(1, &r.overlayIbo);
    glBindVertexArray(r.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.overlayVbo);
    // Bound while the overlay's vertex array is, so the array records it as its index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.overlayIbo);
    const GLsizei os = sizeof(V);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(offsetof(V, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(offsetof(V, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(offsetof(V, local)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(offsetof(V, halfSize)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(offsetof(V, params)));
    glBindVertexArray(0);

    glGenTextures(1, &r.white);
    glBindTexture(GL_TEXTURE_2D, r.white);
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and read as black instead of white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

Renderer::~Renderer() {
    // After OnContextDestroyed the counts differ and nothing is deleted: the objects went with
    // their context.
    if (context_ == g_contextGeneration) impl_->Release();
}

// Tells Draw where on the window the view goes: viewRect is x, y, width and height in drawable
// pixels, with y counted from the top. It stays in force until the next call. Without a call Draw
// assumes a window of the view's own size.
void Renderer::SetOutput(glm::ivec2 drawableSize, glm::ivec4 viewRect) {
    drawable_ = drawableSize;
    viewRect_ = viewRect;
    outputSet_ = true;
}

void Renderer::Draw() {
    // The overlay is emptied even when nothing is drawn, or the shapes added each frame would pile
    // up until drawing resumes.
    if (!drawing) {
        overlay_.Clear();
        return;
    }
    Impl& r = *impl_;
    // Advanced before any upload: dynamic meshes compare against this number to be sent once in
    // each frame.
    ++r.frame;
    stats_ = Stats{};
    const Screen& screen = ServiceIn<Screen>(&scene_);
    const glm::ivec2 size(screen.Width(), screen.Height());
    // When the view fills the window's drawable at its own size, with one sample and no blur, the
    // scene is drawn straight on the window (no copy of the view onto it); else into the view, off
    // screen, and then shown letterboxed.
    const bool onWindow = present_ && outputSet_ && settings.samples <= 1 && !(settings.sceneBlur > 0.0f) &&
                          drawable_ == size && viewRect_ == glm::ivec4(0, 0, size.x, size.y) && r.WindowTakesScene();
    // On the window path, targets from earlier frames are kept rather than freed, ready for a
    // return to drawing off screen.
    if (!onWindow) r.EnsureTargets(size, settings.samples);
    r.drewOnWindow = onWindow;
    r.drawnSize = size;
    const GLuint viewFbo = onWindow ? 0 : r.viewFbo;

    glBindFramebuffer(GL_FRAMEBUFFER, onWindow ? 0 : r.sceneFbo);
    glViewport(0, 0, size.x, size.y);
    // Clearing obeys the scissor and the depth mask. A scissor left on would clear part of the
    // picture, and a mask left off would keep the last frame's depth.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Colour mixes by the source's alpha, but alpha itself is added up as cover: drawing 0.5 over
    // 1 gives 0.5 + 1 * 0.5 = 1, so an opaque target stays opaque. One factor for both would give
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glActiveTexture(GL_TEXTURE0);
    const Impl::MeshProgram* current = nullptr;
    // Switches to a variant of the mesh shader, skipping the call when it is already in use. It
    // knows just the programs set through it, so nothing else may call glUseProgram until the last
    // use of this lambda; the blur and the overlay come after that.
    auto use = [&](bool lit, bool textured) -> const Impl::MeshUniforms& {
        const Impl::MeshProgram& m = r.meshPrograms[lit ? 1 : 0][textured ? 1 : 0];
        if (current != &m) {
            glUseProgram(m.program);
            current = &m;
        }
        return m.u;
    };
    const glm::mat4 identity(1.0f);
    const glm::mat3 identity3(1.0f);
    // Prepares a DrawStream of geometry that is already in world or clip space. It overwrites the
    // view-projection matrix of the variant it picks, which matters to mesh draws that follow. A
    // texture of 0 chooses the variant without texturing.
    auto unlitStream = [&](const glm::mat4& viewProj, GLuint texture) {
        const Impl::MeshUniforms& u = use(false, texture != 0);
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform4f(u.color, 1, 1, 1, 1);
        glUniform1i(u.flipV, 0);
        glBindTexture(GL_TEXTURE_2D, texture ? texture : r.white);
    };

    // 1. Background: first, or (when the opaque meshes draw without blending, so none shows what
    // is behind it) after them on the far plane, where the depth test leaves only the pixels they
    // do not cover to be shaded.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Two triangles over the whole view, given in clip space and drawn with identity matrices; the
    // colours of the corners blend into a vertical gradient. Behind the meshes they lie at z = 1,
    // which maps to the far plane's depth. That path leaves depth writes off, and both leave
    // culling off.
    auto drawBackground = [&](bool behindMeshes) {
        const glm::vec4 top = settings.backgroundTop.ToVec4(), bottom = settings.backgroundBottom.ToVec4();
        const glm::vec3 n(0, 0, -1);
        const float z = behindMeshes ? 1.0f : 0.0f;
        r.stream = {{{-1, -1, z}, n, {0, 0}, bottom}, {{1, -1, z}, n, {1, 0}, bottom}, {{1, 1, z}, n, {1, 1}, top},
                    {{-1, -1, z}, n, {0, 0}, bottom}, {{1, 1, z}, n, {1, 1}, top},   {{-1, 1, z}, n, {0, 1}, top}};
        unlitStream(identity, 0);
        glDisable(GL_BLEND);  // opaque: blending would give the same colours at a cost per pixel
        glDisable(GL_CULL_FACE);
        if (behindMeshes) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);  // the cleared depth, 1, passes; any mesh is nearer
            glDepthMask(GL_FALSE);
        }
        r.DrawStream(GL_TRIANGLES, stats_);
        glEnable(GL_BLEND);
        if (behindMeshes) glDepthFunc(GL_LESS);
    };

    // 2. Meshes through the main camera.
    const Camera* camera = Camera::Main(scene_);
    // Without a main camera the frame is the background and the overlay.
    if (!camera) drawBackground(false);
    if (camera) {
        const glm::mat4 viewProj = camera->ProjectionMatrix() * camera->ViewMatrix();
        const glm::vec3 eye = camera->Position();
        const glm::vec3 forward = camera->Forward();
        glm::vec3 lightDir = settings.lightDirection;
        Color lightColor = settings.lightColor;
        // A light in the scene replaces the direction and colour from the settings. Its intensity
        // is multiplied into the colour, leaving alpha alone.
        if (const DirectionalLight* light = DirectionalLight::Find(scene_)) {
            lightDir = light->Direction();
            lightColor = light->color;
            lightColor.r *= light->intensity;
            lightColor.g *= light->intensity;
            lightColor.b *= light->intensity;
        }
        // Normalising a vector of length 0 would put NaN into the lighting, so such a direction
        // becomes straight down.
        lightDir = glm::length(lightDir) > 1e-6f ? glm::normalize(lightDir) : glm::vec3(0, -1, 0);

        // What is needed to draw one mesh in this frame. The pointers are borrowed from the scene
        // and from the mesh cache, neither of which is emptied before the lists are done. `depth`
        // is the distance from the eye along the view direction.
        struct Item {
            const MeshRenderer* renderer;
            Impl::MeshEntry* mesh;
            glm::mat4 model;
            float depth;
        };
        std::vector<Item> opaque, transparent;
        for (MeshRenderer* mr : scene_.FindAll<MeshRenderer>()) {
            if (!mr->IsActiveAndEnabled()) continue;
            const MeshFilter* filter = mr->Object().Get<MeshFilter>();
            if (!filter || !filter->mesh || filter->mesh->indices.empty()) continue;
            Impl::MeshEntry* entry = r.Upload(filter->mesh, filter->dynamic, filter->Version(), stats_);
            // The mesh has indices, but none of its triangles passed Upload's check.
            if (entry->indexCount == 0) continue;
            const glm::mat4 model = mr->GetTransform().LocalToWorld();
            const Bounds& b = filter->mesh->bounds;
            // The depth is taken at the centre of the bounds, so a mesh built away from its
            // object's origin is sorted by where it is seen. Without valid bounds the origin
            // stands in.
            const glm::vec3 centre = glm::vec3(model * glm::vec4(b.Valid() ? b.Center() : glm::vec3(0.0f), 1.0f));
            // With the eye at z = -10 looking along +z, a centre at z = 5 gets depth 15; one
            // behind the camera gets a negative depth.
            Item item{mr, entry, model, glm::dot(centre - eye, forward)};
            (mr->material.transparent || mr->material.color.a < 1.0f ? transparent : opaque).push_back(item);
        }
        // Farthest first, as blending mixes each surface with what is already there: depth 12 is
        // drawn before depth 5.
        std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
        // Opaque ones nearest first: what the depth test hides is then not shaded at all.
        std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
        // A texture may leave parts of an opaque mesh see-through: then the background goes first.
        const bool backgroundLast = std::none_of(opaque.begin(), opaque.end(), [](const Item& it) { return it.renderer->material.texture != nullptr; });
        if (!backgroundLast) drawBackground(false);

        const glm::vec3 lc = ToVec3(lightColor), amb = ToVec3(settings.ambient);
        // Uniform values belong to a program, so what is the same for the whole frame is set on
        // each of the four variants once. The draws below then set what differs from mesh to mesh.
        for (int lit = 0; lit < 2; ++lit)
            for (int textured = 0; textured < 2; ++textured) {
                const Impl::MeshUniforms& u = use(lit != 0, textured != 0);
                glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
                glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDir));
                glUniform3fv(u.lightColor, 1, glm::value_ptr(lc));
                glUniform3fv(u.ambient, 1, glm::value_ptr(amb));
                glUniform3fv(u.cameraPos, 1, glm::value_ptr(eye));
                glUniform1i(u.texture, 0);
            }


        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Outward faces turn clockwise on screen: the camera looks along +z with x to the right.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        // Mesh vertex arrays leave attribute 3 disabled, and the shader then reads this value:
        // white keeps the material's colour as it is.
        glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
        auto drawItem = [&](const Item& it) {
            const Material& mat = it.renderer->material;
            // An empty image yields the white texture here, not 0, so such a material takes the
            // textured variant and keeps blending on.
            const GLuint tex = mat.texture ? r.Texture(mat.texture, stats_) : 0;
            const Impl::MeshUniforms& u = use(mat.lit, tex != 0);
            glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(it.model));
            if (mat.lit) {
                // Normals need the inverse transpose to stay at right angles to a surface under
                // uneven scale. Stretched by 2 along x, a slope with normal (1, 1, 0) gets (0.5,
                // 1, 0), which is perpendicular to its stretched edge (2, -1, 0); the model matrix
                // itself would give (2, 1, 0), which is not.
                const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(it.model));
                glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
                glUniform1f(u.specular, mat.specular);
            }
            const glm::vec4 c = mat.color.ToVec4();
            glUniform4fv(u.color, 1, glm::value_ptr(c));
            glBindTexture(GL_TEXTURE_2D, tex ? tex : r.white);
            // Mesh texture coordinates grow upwards, while the images' top row is uploaded first
            // and so lies at v = 0. The shader turns v over for meshes; streamed quads already
            // carry coordinates that fit and pass 0.
            glUniform1i(u.flipV, 1);
            // An opaque colour without a texture covers what is behind it: blending would change nothing.
            if (!tex && !mat.transparent && c.w == 1.0f) glDisable(GL_BLEND);
            else glEnable(GL_BLEND);
            if (mat.doubleSided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            // A mirrored object turns its faces the other way.
            glFrontFace(glm::determinant(glm::mat3(it.model)) < 0.0f ? GL_CCW : GL_CW);
            glBindVertexArray(it.mesh->vao);
            glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            stats_.triangles += it.mesh->indexCount / 3;
        };
        glDepthMask(GL_TRUE);
        for (const Item& it : opaque) drawItem(it);
        if (backgroundLast) {
            drawBackground(true);
            // The background was drawn with the unlit, untextured variant and left an identity
            // matrix in it. Without this, transparent meshes using that variant would be placed as
            // if the world were clip space.
            glUniformMatrix4fv(use(false, false).viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        }
        // Transparent surfaces are still hidden by opaque ones but do not write depth, so they
        // cannot cut holes into each other or into the trails and particles that follow.
        glDepthMask(GL_FALSE);
        for (const Item& it : transparent) drawItem(it);
        glBindVertexArray(0);
        glEnable(GL_BLEND);
        glFrontFace(GL_CW);
        // Trail strips and particle quads are built without regard to the direction they turn in,
        // so culling has to be off for them.
        glDisable(GL_CULL_FACE);

        // 3. Trails, particles, debug lines.
        const glm::quat camRot = camera->GetTransform().Rotation();
        const glm::vec3 camRight = camRot * glm::vec3(1, 0, 0), camUp = camRot * glm::vec3(0, 1, 0);
        const double now = scene_.Clock().time;
        const glm::vec3 n(0, 0, -1);
        for (TrailRenderer* trail : scene_.FindAll<TrailRenderer>()) {
            if (!trail->IsActiveAndEnabled()) continue;
            // A copy, because the object's current position may be added to it below.
            std::vector<TrailRenderer::Point> pts = trail->Points();
            if (trail->emitting) {
                const glm::vec3 head = trail->GetTransform().Position();
                // Joins the trail to the object, which has usually moved on since the last
                // recorded point. An equal position is left out, as it would add a segment of no
                // length. With no recorded points nothing is added and the trail is skipped.
                if (!pts.empty() && pts.back().position != head) pts.push_back({head, now});
            }
            if (pts.size() < 2) continue;
            std::vector<std::pair<glm::vec3, glm::vec3>> sides(pts.size());  // left, right edge
            for (size_t i = 0; i < pts.size(); ++i) {
                // The direction at a point runs from its previous to its next neighbour, which
                // rounds the bends; an end uses itself for the missing one. Of three points, the
                // first uses 0 and 1, the middle 0 and 2, the last 1 and 2.
                const glm::vec3 a = pts[i > 0 ? i - 1 : 0].position, b = pts[std::min(i + 1, pts.size() - 1)].position;
                // Perpendicular both to the trail and to the line towards the eye, so the strip
                // turns its flat side to the camera. Where the trail runs straight at the eye the
                // product vanishes, and the camera's up direction takes its place.
                glm::vec3 side = glm::cross(b - a, eye - pts[i].position);
                const float len = glm::length(side);
                side = len > 1e-8f ? side / len : camUp;
                const float half = 0.5f * trail->WidthAt(pts[i], now);
                sides[i] = {pts[i].position + side * half, pts[i].position - side * half};
            }
            // Neighbouring segments share their edge points, so the strip has no gaps. Each makes
            // two triangles: 4 points give 3 segments and 18 vertices.
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const glm::vec4 c0 = trail->ColorAt(pts[i], now).ToVec4(), c1 = trail->ColorAt(pts[i + 1], now).ToVec4();
                const StreamVertex a{sides[i].first, n, {0, 0}, c0}, b{sides[i].second, n, {1, 0}, c0};
                const StreamVertex c{sides[i + 1].first, n, {0, 1}, c1}, d{sides[i + 1].second, n, {1, 1}, c1};
                r.stream.insert(r.stream.end(), {a, b, d, a, d, c});
            }
            // Adds the light to what is there, scaled by the source's alpha, and leaves the
            // target's alpha unchanged. The usual blending is put back after the draw, since the
            // next trail may not be additive.
            if (trail->additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            unlitStream(viewProj, 0);
            r.DrawStream(GL_TRIANGLES, stats_);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        // Asked for in each frame with a camera, even without particles, which also keeps the
        // texture from being swept as unused.
        const GLuint spot = r.Texture(r.softSpot, stats_);
        for (ParticleSystem* ps : scene_.FindAll<ParticleSystem>()) {
            if (!ps->IsActiveAndEnabled() || ps->Particles().empty()) continue;
            // Sorts pointers instead of the particles themselves, which belong to the system and
            // are read-only here. The order, farthest first, holds within one system; systems are
            // drawn one after another.
            std::vector<const ParticleSystem::Particle*> order;
            for (const ParticleSystem::Particle& p : ps->Particles()) order.push_back(&p);
            std::sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
                return glm::dot(a->position - eye, forward) > glm::dot(b->position - eye, forward);
            });
            for (const ParticleSystem::Particle* p : order) {
                const float h = 0.5f * ps->SizeAt(*p);
                // A particle that has shrunk to nothing is skipped; put this way round, the test
                // also rejects NaN.
                if (!(h > 0.0f)) continue;
                const glm::vec4 c = ps->ColorAt(*p).ToVec4();
                const glm::vec3 rx = camRight * h, uy = camUp * h;
                // The corners are offset along the camera's right and up directions, so the quad
                // faces the view. v is 1 at the bottom, matching an image whose first row is its
                // top.
                const StreamVertex a{p->position - rx - uy, n, {0, 1}, c}, b{p->position + rx - uy, n, {1, 1}, c};
                const StreamVertex cc{p->position + rx + uy, n, {1, 0}, c}, d{p->position - rx + uy, n, {0, 0}, c};
                r.stream.insert(r.stream.end(), {a, b, cc, a, cc, d});
            }
            if (ps->additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            unlitStream(viewProj, spot);
            r.DrawStream(GL_TRIANGLES, stats_);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (const DebugLines* lines = scene_.GetSystem<DebugLines>(); lines && !lines->Lines().empty()) {
            // Lines show through the meshes in front of them. They are the last thing drawn in the
            // scene, so the depth test is not needed again in this frame.
            glDisable(GL_DEPTH_TEST);
            for (const DebugLines::Line& l : lines->Lines()) {
                const glm::vec4 c = l.color.ToVec4();
                r.stream.push_back({l.a, n, {0, 0}, c});
                r.stream.push_back({l.b, n, {0, 0}, c});
            }
            unlitStream(viewProj, 0);
            r.DrawStream(GL_LINES, stats_);
        }
        glDepthMask(GL_TRUE);
    }

    // The multisampled scene becomes the view (with one sample it was drawn there).
    glDisable(GL_DEPTH_TEST);
    if (!onWindow && r.sceneFbo != r.viewFbo) {
        // This blit averages the samples. A multisampled source needs rectangles of equal size, so
        // scaling to the window is left to the later blit.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.viewFbo);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Blurred before the overlay is drawn, which therefore stays sharp. A blur above 0 rules out
    // drawing on the window, so the view's own framebuffer exists here.
    if (settings.sceneBlur > 0.0f) r.BlurView(settings.sceneBlur, stats_);

    // 4. The 2D overlay.
    glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
    glViewport(0, 0, size.x, size.y);
    if (!overlay_.Empty()) {
        using V = DrawList2D::Vertex;
        glUseProgram(r.overlayProgram);
        glUniform2f(r.overlayViewSize, static_cast<float>(size.x), static_cast<float>(size.y));
        glUniform1i(r.overlayTexture, 0);
        // The shader reads the texture's alpha as 0 to 1, so the font's edge value, on the scale
        // of 0 to 255, is divided down.
        glUniform1f(r.overlayTextEdge, static_cast<float>(Font::ON_EDGE) / 255.0f);
        glBindVertexArray(r.overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, r.overlayVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.overlayIbo);
        const auto& vs = overlay_.Vertices();
        const auto& is = overlay_.Indices();
        // Capacities grow like the stream's, at least doubling: from 1000 vertices, a need of 1500
        // gives 2000. The buffers get new storage every frame, so old contents still being drawn
        // are not waited for.
        if (vs.size() > r.overlayVertexCapacity) r.overlayVertexCapacity = std::max(vs.size(), r.overlayVertexCapacity * 2);
        if (is.size() > r.overlayIndexCapacity) r.overlayIndexCapacity = std::max(is.size(), r.overlayIndexCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.overlayVertexCapacity * sizeof(V)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vs.size() * sizeof(V)), vs.data());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.overlayIndexCapacity * sizeof(uint32_t)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(is.size() * sizeof(uint32_t)), is.data());
        // Drawn in list order without a depth test, so later batches cover earlier ones.
        for (const DrawList2D::Batch& b : overlay_.Batches()) {
            if (b.indexCount == 0) continue;
            glBindTexture(GL_TEXTURE_2D, b.texture ? r.Texture(b.texture, stats_) : r.white);
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // clip holds left, top, right and bottom with y downwards. Rounding outwards keeps
                // pixels that are partly inside, and the scissor counts y from the bottom: in a
                // view 600 high, 10.4 to 50.2 becomes 10 to 51, so the box starts at 549 and is 41
                // high.
                const int x0 = static_cast<int>(std::floor(b.clip.x)), x1 = static_cast<int>(std::ceil(b.clip.z));
                const int y0 = static_cast<int>(std::floor(b.clip.y)), y1 = static_cast<int>(std::ceil(b.clip.w));
                glScissor(x0, size.y - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // OpenGL wants the start as a byte offset into the index buffer: index 6 is byte 24.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
            ++stats_.drawCalls;
            stats_.triangles += static_cast<int>(b.indexCount / 3);
        }
        // Left on, the last batch's scissor would also cut the bars and the copy onto the window.
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }
    // The overlay holds one frame's shapes, which callers add anew before the next Draw.
    overlay_.Clear();

    // 5. The view on the window, with bars around it.
    if (present_ && !onWindow) {
        const glm::ivec2 drawable = outputSet_ ? drawable_ : size;
        const glm::ivec4 rect = outputSet_ ? viewRect_ : glm::ivec4(0, 0, size.x, size.y);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, drawable.x, drawable.y);
        // Bars only where the view leaves some of the drawable uncovered.
        if (rect.x > 0 || rect.y > 0 || rect.x + rect.z < drawable.x || rect.y + rect.w < drawable.y) {
            const Color& bar = settings.barColor;
            // Clears the whole drawable; the view then covers its own rectangle and the rest
            // remains as bars.
            glClearColor(bar.r, bar.g, bar.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.viewFbo);
        // The rectangle counts from the top and OpenGL from the bottom: in a drawable 800 high, a
        // view at y = 50 and 600 high starts at 800 - 650 = 150.
        const int y0 = drawable.y - (rect.y + rect.w);
        // At its own size the view is copied pixel for pixel; otherwise it is scaled with
        // smoothing.
        glBlitFramebuffer(0, 0, size.x, size.y, rect.x, y0, rect.x + rect.z, y0 + rect.w, GL_COLOR_BUFFER_BIT,
                          rect.z == size.x && rect.w == size.y ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The item lists that pointed into the caches are gone by now, so entries can be erased.
    r.SweepCaches();
#ifdef DANGLE_DEBUG_BUILD
    if (const GLenum error = glGetError(); error != GL_NO_ERROR && !reportedGlError_) {
        // Logged once per renderer, since an error in drawing would tend to come back with each
        // frame and flood the log.
        Log::Error("OpenGL error " + std::to_string(error) + " while drawing a frame");
        reportedGlError_ = true;
    }
#endif
}

// Returns the last frame as an opaque image with its top row first, or an empty image when there
// is nothing to read yet. The flag from Draw decides between the window and the off-screen view.
// It waits for the GPU to finish the frame, so it is slow.
Image Renderer::ReadView() const {
    const Impl& r = *impl_;
    if (!r.drewOnWindow && !r.viewFbo) return {};
    const glm::ivec2 size = r.drewOnWindow ? r.drawnSize : r.size;
    Image img(size.x, size.y);
    // Drawn on the window, the frame is in its back buffer until the buffers are swapped.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.drewOnWindow ? 0 : r.viewFbo);
#ifndef __EMSCRIPTEN__
    if (r.drewOnWindow) glReadBuffer(GL_BACK);
#endif
    // Rows are written without padding, to match the image's pixel array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.MutablePixels().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<uint8_t>& px = img.MutablePixels();
    // Every fourth byte is alpha. It is set to 255 because a window's framebuffer may have no
    // alpha of its own and the picture is meant to be solid.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    // OpenGL returns the bottom row first, and images start at the top.
    img.FlipRows();
    return img;
}

// Returns false with a reason in `problem`, which may be null, when no frame has been drawn;
// otherwise the result of writing the file is passed on.
bool Renderer::Screenshot(const std::string& path, std::string* problem) const {
    const Image img = ReadView();
    if (img.Empty()) {
        if (problem) *problem = "nothing has been drawn yet";
        return false;
    }
    return img.WritePng(path, problem);
}

}  // namespace dangle
