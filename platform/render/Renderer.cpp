#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image_write.h>

#include "platform/core/Log.h"
#include "platform/render/Culling.h"
#include "platform/render/FogReach.h"
#include "platform/render/GlResources.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Shaders.h"
#include "platform/render/Shadows.h"
#include "platform/render/SpriteResample.h"
#include "platform/render/ToneCurve.h"
#include "platform/render/UiBatches.h"
#include "platform/render/ViewOccluder.h"
#include "platform/ui/UiDrawList.h"

namespace tb {

namespace {

// Gamma 2, as the shaders (Shaders.cpp).
glm::vec3 srgbToLinear(const glm::vec3& c) {
    glm::vec3 x = glm::max(c, glm::vec3(0.0f));
    return x * x;
}

// ---------------------------------------------------------------- per-instance data

struct GpuInstance {
    float model[16];
    float normal[9];
    float color[4];
    float emissive[4]; // rgb, w: receives shadows
};
static_assert(sizeof(GpuInstance) == 33 * sizeof(float));

struct GpuParticle {
    float positionSize[4];
    float color[4];
    float params[2]; // additive, softness
};
static_assert(sizeof(GpuParticle) == 10 * sizeof(float));

void packInstance(const MeshInstance& in, GpuInstance& out) {
    std::memcpy(out.model, glm::value_ptr(in.model), sizeof(out.model));
    glm::mat3 m(in.model);
    glm::mat3 n = std::abs(glm::determinant(m)) > 1e-12f ? glm::inverseTranspose(m) : m;
    std::memcpy(out.normal, glm::value_ptr(n), sizeof(out.normal));
    std::memcpy(out.color, glm::value_ptr(in.color), sizeof(out.color));
    out.emissive[0] = in.emissive.r;
    out.emissive[1] = in.emissive.g;
    out.emissive[2] = in.emissive.b;
    out.emissive[3] = in.receiveShadows ? 1.0f : 0.0f;
}

struct UiTextureEntry {
    GLuint texture = 0;
    std::uint32_t version = 0;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
};

// A sprite's copy scaled to the size it is drawn at (UiBatches.h).
struct UiSpriteKey {
    const UiTexture* texture = nullptr;
    glm::ivec2 size{0};
    bool operator==(const UiSpriteKey& o) const { return texture == o.texture && size == o.size; }
};
struct UiSpriteKeyHash {
    std::size_t operator()(const UiSpriteKey& k) const {
        return std::hash<const void*>()(k.texture) ^ (static_cast<std::size_t>(k.size.x) * 0x9E3779B1u) ^
               (static_cast<std::size_t>(k.size.y) << 20u);
    }
};

constexpr float kBigRadius = 20.0f; // instances this large (the ground) are drawn after the rest

// Whether fog can show on an instance: by its box's corners, then, for a big one whose corners
// reach into the fog, by the part of its box inside the view (the ground reaches far beyond it).
bool needsFog(const MeshInstance& inst, const BoundingSphere& sphere, const FogSettings& fog, const FogView& view) {
    if (fogAmount(fog, fog.end) < kInvisibleFog) return false;
    glm::vec3 lo, hi;
    worldAabb(inst, lo, hi);
    if (fogAmount(fog, farthestFogDistance(lo, hi, view, false)) < kInvisibleFog) return false;
    return sphere.radius <= kBigRadius || fogAmount(fog, farthestFogDistance(lo, hi, view, true)) >= kInvisibleFog;
}

// What the per-vertex scene shader gives a flat face of `inst` with the world normal `n`, without
// shadows or fog (the same sums, in the same order, as Shaders.cpp).
glm::vec3 flatLitColour(const MeshInstance& inst, const glm::vec3& n, const RenderFrame& frame,
                        const glm::vec3& lightDir) {
    const glm::vec3 c = glm::max(glm::vec3(inst.color), glm::vec3(0.0f));
    const glm::vec3 e = glm::max(inst.emissive, glm::vec3(0.0f));
    const glm::vec3 sky = srgbToLinear(frame.ambient.skyColor) * frame.ambient.intensity;
    const glm::vec3 ground = srgbToLinear(frame.ambient.groundColor) * frame.ambient.intensity;
    const glm::vec3 light = srgbToLinear(frame.light.color) * frame.light.intensity;
    const glm::vec3 ambient = glm::mix(ground, sky, n.y * 0.5f + 0.5f);
    const glm::vec3 direct = light * std::max(glm::dot(n, -lightDir), 0.0f);
    const glm::vec3 base = c * c * ambient + e * e;
    return sceneToneCurve(base + c * c * direct);
}

struct DrawGroup {
    const Mesh* mesh = nullptr;
    std::size_t first = 0; // instance index in the uploaded buffer
    int count = 0;
    int face = -1;   // behind this ScenePlan::faces entry: drawn only where it leaves the view uncovered
    bool fog = true; // drawn with the scene program that adds fog
};

// What every pass of one frame sees: the quality, the camera's matrices and where the picture goes.
struct FrameView {
    const QualityLevel* quality = nullptr;
    glm::ivec2 drawableSize{1};
    float aspect = 1.0f;
    glm::mat4 viewProj{1.0f};
    glm::mat4 screenProj{1.0f};
    glm::vec3 camForward{0.0f, 0.0f, 1.0f};
    bool ortho = true;
    GLuint presentFbo = 0;
    bool backdrop = false; // a modal backdrop hides the scene
};

// The scene passes' shared choices: which shadows, the culling volumes, fog.
struct ScenePlan {
    bool shadowMap = false;
    ShadowMapFit shadowFit;
    bool planar = false;
    glm::vec3 lightDir{0.0f, -1.0f, 0.0f};
    glm::mat4 flatten{1.0f};
    Frustum viewFrustum, lightFrustum;
    // Faces of big boxes seen from the front (the ground, the apron under it), each with the part
    // of the view it leaves uncovered; whether one covers the view whole.
    std::vector<ViewOccluder> faces;
    bool viewCovered = false;
    int coverInstance = -1, coverFace = -1; // the instance whose face covers the view (the nearest), its face
    bool groundCleared = false; // that instance painted by the colour clear, in `groundColour`
    glm::vec3 groundColour{0.0f};
    glm::vec4 groundClip{0.0f, 0.0f, 0.0f, 1.0f}; // its face's plane: what lies under it is cut
    glm::vec3 fogParams{0.0f};
    FogView fogView;                  // with viewFrustum
    std::size_t translucentFirst = 0; // in the uploaded instances
};

} // namespace

// ==================================================================== Impl

struct Renderer::Impl {
    bool gles = false;
    RendererOptions options;
    // By shading (full, simple), shadow filter (0, 1, 4, 9 taps) and fog (without, with). Each is
    // built when a frame first needs it: building them all took longer than the rest of the start.
    gl::Program sceneVariants[2][4][2];
    bool sceneVariantFailed[2][4][2] = {};
    gl::Program shadow, planarShadow, particle;
    gl::Program ui[shaders::kUiKindCount];

    gl::Target sceneTarget, resolveTarget, presentTarget;
    // The scene's last picture (before the screen UI) while a modal backdrop hides it.
    gl::Target frozenScene;
    bool frozenValid = false;
    // Once the screen UI's held prefix (the backdrop and what it dims, UiBatches::heldPrefix) has
    // stayed the same for a few frames, it is drawn onto the held scene itself (no second picture
    // in memory); when it changes after that, the scene is drawn and held again.
    std::uint64_t heldUiKey = 0, lastPrefixKey = 0;
    bool heldUiValid = false;
    int prefixSteadyFrames = 0;
    int uiSkip = 0; // screen UI vertices already in the picture this frame
    // The scene's draws cut at the plane of a ground painted by the clear (ScenePlan::groundClip).
    bool groundClipOn = false;
    glm::vec4 groundClip{0.0f, 0.0f, 0.0f, 1.0f};
    // Set after each frame: the next one waits for it, so at most one frame is in flight and a
    // driver that never blocks on its own (the offscreen one) cannot queue up frames and memory.
    GLsync frameFence = nullptr;
    bool presentIsScene = false;
    int maxSamples = 0;
    bool windowHasStencil = false;

    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;

    GLuint instanceVbo = 0;
    GLuint particleVao = 0, particleQuadVbo = 0, particleVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint whiteTexture = 0;
    GLuint linearSampler = 0, nearestSampler = 0;

    std::unordered_map<const UiTexture*, UiTextureEntry> uiTextures;
    std::unordered_map<UiSpriteKey, UiTextureEntry, UiSpriteKeyHash> uiSprites;
    std::uint64_t frameNumber = 0;
    bool hasFrame = false;

    // Scratch, kept between frames.
    // Opaque instances behind the view occluder's face are drawn apart, inside the rectangle it leaves.
    std::vector<std::uint32_t> opaque, behind, translucent, casters;
    std::vector<float> viewDepth;          // per instance, along the view direction
    std::vector<float> viewRadius;         // per instance, bounding sphere
    std::vector<int> instanceFace;         // per instance, the ScenePlan::faces entry it lies behind (-1: none)
    std::vector<std::uint8_t> instanceFog; // per instance, 1: fog can show on it
    std::vector<GpuInstance> gpuInstances;
    std::vector<DrawGroup> opaqueGroups, behindGroups, shadowGroups;
    std::vector<GpuParticle> gpuParticles;
    std::vector<float> particleDepth;
    std::vector<std::uint32_t> particleOrder;
    std::vector<GpuParticle> sortedParticles;
    UiBatches uiBatches;

    ~Impl() {
        for (auto& byTaps : sceneVariants)
            for (auto& byFog : byTaps)
                for (gl::Program& p : byFog) p.destroy();
        shadow.destroy();
        planarShadow.destroy();
        particle.destroy();
        for (gl::Program& p : ui) p.destroy();
        sceneTarget.destroy();
        resolveTarget.destroy();
        presentTarget.destroy();
        frozenScene.destroy();
        if (frameFence) glDeleteSync(frameFence);
        destroyShadow();
        GLuint buffers[] = {instanceVbo, particleQuadVbo, particleVbo, uiVbo};
        glDeleteBuffers(4, buffers);
        GLuint vaos[] = {particleVao, uiVao};
        glDeleteVertexArrays(2, vaos);
        if (whiteTexture) glDeleteTextures(1, &whiteTexture);
        GLuint samplers[] = {linearSampler, nearestSampler};
        glDeleteSamplers(2, samplers);
        for (auto& [ptr, e] : uiTextures) glDeleteTextures(1, &e.texture);
        for (auto& [key, e] : uiSprites) glDeleteTextures(1, &e.texture);
    }

    // The scene program for a level; id 0 when it does not build (logged once).
    gl::Program& sceneProgram(const QualityLevel& q, int taps, bool fog) {
        const int simple = q.simpleShading ? 1 : 0;
        const int variant = taps >= 9 ? 3 : taps >= 4 ? 2 : taps >= 1 ? 1 : 0;
        const int withFog = fog ? 1 : 0;
        gl::Program& p = sceneVariants[simple][variant][withFog];
        if (p.id || sceneVariantFailed[simple][variant][withFog]) return p;
        std::string err;
        const std::string defines = "#define SHADOW_TAPS " + std::to_string(shaders::kShadowTapVariants[variant]) +
                                    "\n#define SIMPLE_SHADING " + std::to_string(simple) + "\n#define FOG " +
                                    std::to_string(withFog) + "\n";
        if (!p.build(gles, shaders::kSceneVertex, shaders::kSceneFragment, err, defines)) {
            sceneVariantFailed[simple][variant][withFog] = true;
            Log::error("Renderer: the scene shader for quality level " + std::to_string(q.level) + ": " + err);
        }
        return p;
    }

    void destroyShadow() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        shadowFbo = shadowTex = 0;
        shadowSize = 0;
    }

    void ensureShadow(int size) {
        if (size == shadowSize) return;
        destroyShadow();
        if (size <= 0) return;
        shadowSize = size;
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        // 16 bits a texel (half of 24, which is stored in 32): the light's box is fitted to the view,
        // so its depth range is short, and the 2048 map of the top level costs 8.4 MB instead of 16.8.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::error("Renderer: shadow framebuffer incomplete; shadows off");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            destroyShadow();
            shadowSize = size; // do not retry every frame
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Where each stage draws. With keepLastFrame off and presenting to the window, the last
    // stage draws straight into the window (framebuffer 0), and so does the scene when it needs
    // neither resolving nor scaling: no full-screen copy, which a software rasteriser feels.
    bool windowFinal = false;   // the present stage is framebuffer 0
    bool sceneToWindow = false; // the scene stage is framebuffer 0
    glm::ivec2 sceneSize{0}, drawableSize{0};
    int sceneSamples = -1;
    bool scenePlanar = false;

    GLuint sceneFbo() const { return sceneToWindow ? 0 : sceneTarget.fbo; }
    GLuint presentFbo() const {
        if (windowFinal) return 0;
        return presentIsScene ? sceneTarget.fbo : presentTarget.fbo;
    }

    void ensureTargets(glm::ivec2 drawable, const QualityLevel& q) {
        glm::ivec2 size = glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(drawable) * q.renderScale)));
        int samples = std::min(q.msaaSamples, maxSamples);
        if (samples == 1) samples = 0;
        bool final = !options.keepLastFrame && options.presentToWindow;
        // Planar shadows need a stencil buffer; a window without one sends the scene to a target.
        bool planar = q.planarShadows && !windowHasStencil;
        if (size == sceneSize && samples == sceneSamples && drawable == drawableSize && final == windowFinal &&
            planar == scenePlanar)
            return;
        sceneTarget.destroy();
        resolveTarget.destroy();
        presentTarget.destroy();
        frozenScene.destroy();
        frozenValid = false;
        dropHeldUi();
        sceneSize = size;
        sceneSamples = samples;
        drawableSize = drawable;
        windowFinal = final;
        scenePlanar = planar;
        sceneToWindow = final && samples == 0 && size == drawable && !planar;
        presentIsScene = !final && samples == 0 && size == drawable;
        if (!sceneToWindow && !sceneTarget.create(size, samples, true))
            Log::error("Renderer: scene framebuffer incomplete");
        if (samples > 0 && size != drawable) resolveTarget.create(size, 0, false);
        if (!final && !presentIsScene) presentTarget.create(drawable, 0, false);
    }

    // Rows top to bottom into `e` (a white texel when there is nothing to show). Coverage goes in
    // as one red byte a texel that reads as white with that alpha.
    static void uploadUiTexture(UiTextureEntry& e, int width, int height, UiPixelFormat format,
                                const std::uint8_t* pixels) {
        if (!e.texture) glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        if (!pixels) {
            width = height = 1;
            format = UiPixelFormat::Rgba8;
        }
        const bool coverage = format == UiPixelFormat::Coverage8;
        // One parameter at a time: GLES 3 has no GL_TEXTURE_SWIZZLE_RGBA.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, coverage ? GL_ONE : GL_RED);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, coverage ? GL_ONE : GL_GREEN);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, coverage ? GL_ONE : GL_BLUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, coverage ? GL_RED : GL_ALPHA);
        glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, width, height, 0, coverage ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels ? pixels : white);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    static bool holdsPixels(const UiTexture& tex) {
        return tex.width > 0 && tex.height > 0 &&
               tex.pixels.size() >= static_cast<std::size_t>(tex.width) * static_cast<std::size_t>(tex.height) *
                                        static_cast<std::size_t>(bytesPerPixel(tex.format));
    }

    static bool current(const UiTextureEntry& e, const UiTexture& tex) {
        return e.texture && e.version == tex.version && e.width == tex.width && e.height == tex.height;
    }

    GLuint uiTexture(const UiTexture* tex) {
        if (!tex) return whiteTexture;
        UiTextureEntry& e = uiTextures[tex];
        e.lastUsed = frameNumber;
        if (current(e, *tex)) return e.texture;
        uploadUiTexture(e, tex->width, tex->height, tex->format, holdsPixels(*tex) ? tex->pixels.data() : nullptr);
        e.version = tex->version;
        e.width = tex->width;
        e.height = tex->height;
        return e.texture;
    }

    // The sprite scaled to `size`, made again when the texture changes; 0 (draw the original,
    // filtered) while the size is new: a sprite that grows or shrinks from frame to frame (a pop-in
    // animation) would otherwise be scaled and uploaded again every frame.
    GLuint uiSprite(const UiTexture* tex, glm::ivec2 size) {
        UiTextureEntry& e = uiSprites[UiSpriteKey{tex, size}];
        const bool steady = e.texture || (e.lastUsed != 0 && e.lastUsed + 1 >= frameNumber);
        e.lastUsed = frameNumber;
        if (!steady) return 0;
        if (current(e, *tex)) return e.texture;
        std::vector<std::uint8_t> scaled;
        if (holdsPixels(*tex)) scaled = resampleSprite(tex->pixels, tex->width, tex->height, size.x, size.y);
        uploadUiTexture(e, size.x, size.y, UiPixelFormat::Rgba8, scaled.empty() ? nullptr : scaled.data());
        e.version = tex->version;
        e.width = tex->width;
        e.height = tex->height;
        return e.texture;
    }

    template <typename Map>
    void evictUnused(Map& entries) {
        for (auto it = entries.begin(); it != entries.end();) {
            if (frameNumber - it->second.lastUsed > 120) {
                glDeleteTextures(1, &it->second.texture);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    void evictUiTextures() {
        evictUnused(uiTextures);
        evictUnused(uiSprites);
    }

    // Cuts the draws that follow at the cleared ground's plane (their vertex stages write the
    // distance), while the frame has one.
    void setGroundClip(bool on) {
        if (gles) return; // never cleared there
        if (on && groundClipOn) glEnable(GL_CLIP_DISTANCE0);
        else glDisable(GL_CLIP_DISTANCE0);
    }

    void waitForPreviousFrame() {
        if (!frameFence) return;
        constexpr GLuint64 kTimeoutNs = 2'000'000'000; // a lost context must not hang the game
        glClientWaitSync(frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, kTimeoutNs);
        glDeleteSync(frameFence);
        frameFence = nullptr;
    }

    // Darkens the ground under each caster once: the stencil marks a pixel when it is first shaded.
    void drawPlanarShadows(const glm::mat4& flattenedViewProj, const glm::vec3& tint, RenderStats& stats) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        glUseProgram(planarShadow.id);
        planarShadow.set("uLightViewProj", flattenedViewProj);
        planarShadow.set("uShadowTint", tint);
        // Flattened, the faces towards the light and those away from it each cover a closed mesh's
        // shadow once, with opposite windings: one set is enough, which halves the pixels drawn.
        // An open mesh (a plane, a quad) keeps both sides.
        for (const DrawGroup& g : shadowGroups) {
            if (g.mesh->closed()) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            drawGroup(g, stats);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_STENCIL_TEST);
    }

    void bindInstanceAttributes(std::size_t firstInstance) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const auto stride = static_cast<GLsizei>(sizeof(GpuInstance));
        std::size_t base = firstInstance * sizeof(GpuInstance);
        auto attrib = [&](GLuint loc, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offset));
            glVertexAttribDivisor(loc, 1);
        };
        for (GLuint i = 0; i < 4; ++i) attrib(2 + i, 4, offsetof(GpuInstance, model) + i * 4 * sizeof(float));
        for (GLuint i = 0; i < 3; ++i) attrib(6 + i, 3, offsetof(GpuInstance, normal) + i * 3 * sizeof(float));
        attrib(9, 4, offsetof(GpuInstance, color));
        attrib(10, 4, offsetof(GpuInstance, emissive));
    }

    void drawGroup(const DrawGroup& g, RenderStats& stats) {
        glBindVertexArray(g.mesh->vertexArray());
        bindInstanceAttributes(g.first);
        glDrawElementsInstanced(GL_TRIANGLES, g.mesh->indexCount(), GL_UNSIGNED_INT, nullptr, g.count);
        stats.drawCalls++;
        stats.triangles += static_cast<std::int64_t>(g.mesh->indexCount() / 3) * g.count;
    }

    // Appends the sorted instances to gpuInstances and splits them into per-mesh groups (and, for
    // the view's groups, by the face they lie behind and by fog; shadow casters have neither).
    void appendGroups(const RenderFrame& frame, const std::vector<std::uint32_t>& list, std::vector<DrawGroup>& groups,
                      bool viewGroups) {
        for (std::uint32_t idx : list) {
            const MeshInstance& inst = frame.instances[idx];
            const int face = viewGroups ? instanceFace[idx] : -1;
            const bool fog = !viewGroups || instanceFog[idx] != 0;
            if (groups.empty() || groups.back().mesh != inst.mesh || groups.back().face != face ||
                groups.back().fog != fog) {
                groups.push_back({inst.mesh, gpuInstances.size(), 0, face, fog});
            }
            gpuInstances.emplace_back();
            packInstance(inst, gpuInstances.back());
            groups.back().count++;
        }
    }

    // The frame, pass by pass (in the order Renderer::render calls them).
    FrameView beginFrame(const RenderFrame& frame, glm::ivec2 drawable, RenderStats& stats);
    void buildUiBatches(const RenderFrame& frame, RenderStats& stats);
    bool showHeldScene(const FrameView& view, RenderStats& stats);
    void holdUi(const FrameView& view, RenderStats& stats);
    void dropHeldUi();
    void drawScene(const RenderFrame& frame, const FrameView& view, RenderStats& stats);
    void drawScreenUi(const FrameView& view, RenderStats& stats);
    void present(const FrameView& view);
    void endFrame();

    // drawScene's steps.
    ScenePlan planScene(const RenderFrame& frame, const FrameView& view, RenderStats& stats);
    void cullInstances(const RenderFrame& frame, const FrameView& view, ScenePlan& plan, RenderStats& stats);
    void sortInstances(const RenderFrame& frame);
    void uploadInstances(const RenderFrame& frame, ScenePlan& plan, RenderStats& stats);
    void shadowMapPass(const ScenePlan& plan, RenderStats& stats);
    void meshPass(const RenderFrame& frame, const FrameView& view, const ScenePlan& plan, RenderStats& stats);
    void setSceneUniforms(gl::Program& p, const RenderFrame& frame, const FrameView& view, const ScenePlan& plan);
    void particlePass(const RenderFrame& frame, const FrameView& view, const ScenePlan& plan, RenderStats& stats);
    void resolve(const FrameView& view);
    void holdScene(const FrameView& view);

    // The UI's world or screen segments; screen vertices outside [fromVertex, toVertex) are left out.
    void drawUi(bool world, const glm::mat4& viewProj, const glm::mat4& screenProj, RenderStats& stats,
                int fromVertex = 0, int toVertex = -1);
};

// ==================================================================== passes

FrameView Renderer::Impl::beginFrame(const RenderFrame& frame, glm::ivec2 drawable, RenderStats& stats) {
    FrameView view;
    view.drawableSize = glm::max(drawable, glm::ivec2(1));
    view.quality = &QualitySettings::current();
    ensureTargets(view.drawableSize, *view.quality);
    ensureShadow(view.quality->shadowMapSize);
    stats.sceneSize = sceneSize;
    stats.drawableSize = view.drawableSize;
    stats.msaaSamples = sceneSamples;

    const RenderCamera& cam = frame.camera;
    const glm::vec2 viewport(view.drawableSize);
    view.aspect = viewport.x / viewport.y;
    view.viewProj = CameraMath::projectionMatrix(cam, view.aspect) * CameraMath::viewMatrix(cam);
    view.camForward = glm::normalize(cam.forward());
    view.ortho = cam.projection == Projection::Orthographic;
    const glm::vec2 screen = frame.screenSize.x > 0.0f && frame.screenSize.y > 0.0f ? frame.screenSize : viewport;
    view.screenProj = glm::ortho(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
    view.presentFbo = presentFbo();
    view.backdrop = frame.ui && frame.ui->sceneBehindBackdrop;
    return view;
}

void Renderer::Impl::buildUiBatches(const RenderFrame& frame, RenderStats& stats) {
    if (!frame.ui) {
        uiBatches.clear();
        return;
    }
    const glm::vec2 screen =
        frame.screenSize.x > 0.0f && frame.screenSize.y > 0.0f ? frame.screenSize : glm::vec2(drawableSize);
    uiBatches.covers = options.spriteCovers;
    uiBatches.leanSprites = QualitySettings::current().leanSprites;
    stats.uiQuads += uiBatches.build(*frame.ui, glm::vec2(drawableSize) / screen, screen);
    stats.uiCovered += uiBatches.covered;
    const std::vector<UiVertex>& vertices = uiBatches.vertices;
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
    if (!vertices.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                        vertices.data());
}

// Under a modal backdrop the scene's last picture is shown again: it is dimmed and out of play.
bool Renderer::Impl::showHeldScene(const FrameView& view, RenderStats& stats) {
    uiSkip = 0;
    if (!view.backdrop && frozenValid) {
        frozenScene.destroy();
        frozenValid = false;
        dropHeldUi();
    }
    if (view.backdrop && frozenValid && heldUiValid && (uiBatches.heldPrefix <= 0 || heldUiKey != uiBatches.heldKey)) {
        frozenValid = false; // the UI on the held picture changed: draw the scene and hold it again
        dropHeldUi();
    }
    if (!view.backdrop || !frozenValid) return false;
    gl::blitColor(frozenScene.fbo, view.drawableSize, view.presentFbo, view.drawableSize, GL_NEAREST);
    const bool withUi = heldUiValid;
    if (withUi) uiSkip = uiBatches.heldPrefix;
    stats.sceneReused = true;
    stats.uiHeld = withUi;
    return true;
}

// Once the held prefix has stayed the same for a few frames (a dialog's pop-in is over, sprites
// have their scaled copies), it is drawn onto the held scene for the frames after.
void Renderer::Impl::holdUi(const FrameView& view, RenderStats& stats) {
    if (!view.backdrop || !frozenValid || uiBatches.heldPrefix <= 0) return;
    if (heldUiValid && heldUiKey == uiBatches.heldKey) return;
    prefixSteadyFrames = uiBatches.heldKey == lastPrefixKey ? prefixSteadyFrames + 1 : 0;
    lastPrefixKey = uiBatches.heldKey;
    constexpr int kSteadyFrames = 2;
    if (prefixSteadyFrames < kSteadyFrames) return;
    glBindFramebuffer(GL_FRAMEBUFFER, frozenScene.fbo);
    glViewport(0, 0, view.drawableSize.x, view.drawableSize.y);
    drawUi(false, view.viewProj, view.screenProj, stats, 0, uiBatches.heldPrefix);
    heldUiKey = uiBatches.heldKey;
    heldUiValid = true;
}

void Renderer::Impl::dropHeldUi() {
    heldUiValid = false;
    prefixSteadyFrames = 0;
    lastPrefixKey = 0;
}

void Renderer::Impl::drawScene(const RenderFrame& frame, const FrameView& view, RenderStats& stats) {
    ScenePlan plan = planScene(frame, view, stats);
    cullInstances(frame, view, plan, stats);
    groundClipOn = plan.groundCleared;
    groundClip = plan.groundClip;
    sortInstances(frame);
    uploadInstances(frame, plan, stats);

    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW); // see RenderCamera.h

    if (plan.shadowMap) shadowMapPass(plan, stats);
    meshPass(frame, view, plan, stats);
    particlePass(frame, view, plan, stats);
    drawUi(true, view.viewProj, view.screenProj, stats); // world-space UI, depth tested against the scene
    groundClipOn = false;
    resolve(view);
    if (view.backdrop) holdScene(view);
}

ScenePlan Renderer::Impl::planScene(const RenderFrame& frame, const FrameView& view, RenderStats& stats) {
    const QualityLevel& q = *view.quality;
    ScenePlan plan;
    plan.shadowMap = q.shadowMapSize > 0 && frame.light.shadows && frame.light.intensity > 0.0f && shadowFbo &&
                     fitShadowMap(frame, view.aspect, shadowSize, plan.shadowFit);
    stats.shadowMapSize = plan.shadowMap ? shadowSize : 0;
    plan.lightDir =
        glm::length(frame.light.direction) > 1e-6f ? glm::normalize(frame.light.direction) : glm::vec3(0, -1, 0);
    plan.planar = !plan.shadowMap && q.planarShadows && frame.light.shadows && frame.light.intensity > 0.0f &&
                  plan.lightDir.y < -0.05f;
    plan.flatten = planarShadowMatrix(plan.lightDir, frame.light.shadowPlaneHeight);
    plan.viewFrustum.fromMatrix(view.viewProj);
    plan.lightFrustum.fromMatrix(plan.shadowFit.lightViewProj, true);
    const OccluderView occluderView{view.viewProj, view.ortho, frame.camera.position, view.camForward};
    for (std::size_t i = 0; i < frame.instances.size(); ++i) {
        const MeshInstance& inst = frame.instances[i];
        if (!inst.mesh || !inst.mesh->fillsBounds() || inst.mesh->indexCount() == 0 || inst.color.a < 1.0f ||
            worldSphere(inst).radius < kBigRadius)
            continue;
        const ViewOccluder face =
            ViewOccluder::fromBox(inst.model, inst.mesh->boundsMin(), inst.mesh->boundsMax(), occluderView);
        if (!face.valid()) continue;
        plan.faces.push_back(face);
        plan.viewCovered = plan.viewCovered || face.coversView();
        if (face.coversView() && (plan.coverFace < 0 || face.betterThan(plan.faces[static_cast<std::size_t>(plan.coverFace)],
                                                                         frame.camera.position))) {
            plan.coverFace = static_cast<int>(plan.faces.size()) - 1;
            plan.coverInstance = static_cast<int>(i);
        }
    }
    const FogSettings& fog = frame.fog;
    plan.fogParams = {fog.start, 1.0f / std::max(1e-3f, fog.end - fog.start), fog.enabled ? fog.maxAmount : 0.0f};
    plan.fogView.eye = frame.camera.position;
    plan.fogView.forward = view.camForward;
    plan.fogView.alongView = view.ortho || q.simpleShading;
    plan.fogView.corners = frustumCorners(view.viewProj);
    return plan;
}

void Renderer::Impl::cullInstances(const RenderFrame& frame, const FrameView& view, ScenePlan& plan,
                                   RenderStats& stats) {
    const glm::vec3 camPos = frame.camera.position;
    opaque.clear();
    behind.clear();
    translucent.clear();
    casters.clear();
    viewDepth.assign(frame.instances.size(), 0.0f);
    viewRadius.assign(frame.instances.size(), 0.0f);
    instanceFace.assign(frame.instances.size(), -1);
    instanceFog.assign(frame.instances.size(), 1);
    FogView fogView = plan.fogView;
    fogView.frustum = &plan.viewFrustum;
    for (std::uint32_t i = 0; i < frame.instances.size(); ++i) {
        const MeshInstance& inst = frame.instances[i];
        if (!inst.mesh || inst.mesh->indexCount() == 0) continue;
        BoundingSphere s = worldSphere(inst);
        const bool caster = inst.castShadows && (inst.moving || view.quality->sceneryShadows);
        if (plan.shadowMap && caster && inst.color.a > 0.0f && plan.lightFrustum.visible(s))
            casters.push_back(i);
        if (plan.planar && caster && inst.color.a > 0.0f &&
            plan.viewFrustum.visible(
                {glm::vec3(plan.flatten * glm::vec4(s.centre, 1.0f)), s.radius / -plan.lightDir.y}))
            casters.push_back(i);
        if (inst.color.a <= 0.0f) continue;
        if (!plan.viewFrustum.visible(s)) {
            stats.instancesCulled++;
            continue;
        }
        // The face that leaves the least of the view to an instance behind it.
        int face = -1;
        if (!plan.faces.empty()) {
            glm::vec3 lo, hi;
            worldAabb(inst, lo, hi);
            for (std::size_t f = 0; f < plan.faces.size(); ++f) {
                if (plan.faces[f].behind(lo, hi) &&
                    (face < 0 ||
                     plan.faces[f].uncoveredShare() < plan.faces[static_cast<std::size_t>(face)].uncoveredShare()))
                    face = static_cast<int>(f);
            }
            if (face >= 0 && plan.faces[static_cast<std::size_t>(face)].coversView()) {
                stats.instancesHidden++;
                continue;
            }
        }
        instanceFace[i] = face;
        // Per-pixel shading (level 5) keeps the one program with fog: there the fog is a
        // small part of a pixel's cost, and a second program's compiled variants cost about 2 MB.
        instanceFog[i] = !view.quality->simpleShading || needsFog(inst, s, frame.fog, fogView) ? 1 : 0;
        // The ground as the colour clear: one colour without shadows or fog on it, and in front of
        // every other big face (the apron under the ground covers the view too, yet hides the
        // foot of the ground's side past the map's edge). What it hid is cut at its plane instead.
        const QualityLevel& q = *view.quality;
        if (static_cast<int>(i) == plan.coverInstance && face < 0 && q.groundAsClear && q.simpleShading &&
            !plan.shadowMap && !instanceFog[i] && !gles) {
            plan.groundClip = plan.faces[static_cast<std::size_t>(plan.coverFace)].plane();
            plan.groundColour = flatLitColour(inst, glm::vec3(plan.groundClip), frame, plan.lightDir);
            plan.groundCleared = stats.groundCleared = true;
            continue;
        }
        viewDepth[i] = glm::dot(s.centre - camPos, view.camForward);
        viewRadius[i] = s.radius;
        if (inst.color.a < 1.0f) {
            translucent.push_back(i);
        } else if (face >= 0) {
            behind.push_back(i);
            stats.instancesClipped++;
        } else {
            opaque.push_back(i);
        }
    }
}

void Renderer::Impl::sortInstances(const RenderFrame& frame) {
    auto byMesh = [&](std::uint32_t a, std::uint32_t b) {
        std::uint32_t ma = frame.instances[a].mesh->id(), mb = frame.instances[b].mesh->id();
        return ma != mb ? ma < mb : a < b;
    };
    // Opaque: grouped by mesh, each group front to back, and the big pieces (the ground) last, so
    // that the depth test rejects hidden pixels before they are shaded.
    auto opaqueOrder = [&](std::uint32_t a, std::uint32_t b) {
        bool bigA = viewRadius[a] > kBigRadius, bigB = viewRadius[b] > kBigRadius;
        if (bigA != bigB) return bigB;
        std::uint32_t ma = frame.instances[a].mesh->id(), mb = frame.instances[b].mesh->id();
        if (ma != mb) return ma < mb;
        if (instanceFog[a] != instanceFog[b]) return instanceFog[a] < instanceFog[b];
        if (viewDepth[a] != viewDepth[b]) return viewDepth[a] < viewDepth[b];
        return a < b;
    };
    std::sort(opaque.begin(), opaque.end(), opaqueOrder);
    std::sort(behind.begin(), behind.end(), [&](std::uint32_t a, std::uint32_t b) {
        return instanceFace[a] != instanceFace[b] ? instanceFace[a] < instanceFace[b] : opaqueOrder(a, b);
    });
    std::sort(casters.begin(), casters.end(), byMesh);
    std::sort(translucent.begin(), translucent.end(), [&](std::uint32_t a, std::uint32_t b) {
        return viewDepth[a] != viewDepth[b] ? viewDepth[a] > viewDepth[b] : a < b;
    });
}

// Packs opaque groups, then translucent instances one by one, then shadow caster groups.
void Renderer::Impl::uploadInstances(const RenderFrame& frame, ScenePlan& plan, RenderStats& stats) {
    gpuInstances.clear();
    opaqueGroups.clear();
    behindGroups.clear();
    shadowGroups.clear();
    appendGroups(frame, opaque, opaqueGroups, true);
    appendGroups(frame, behind, behindGroups, true);
    plan.translucentFirst = gpuInstances.size();
    for (std::uint32_t idx : translucent) {
        gpuInstances.emplace_back();
        packInstance(frame.instances[idx], gpuInstances.back());
    }
    appendGroups(frame, casters, shadowGroups, false);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuInstances.size() * sizeof(GpuInstance)), nullptr,
                 GL_STREAM_DRAW);
    if (!gpuInstances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(gpuInstances.size() * sizeof(GpuInstance)),
                        gpuInstances.data());
    stats.instancesDrawn = static_cast<int>(opaque.size() + behind.size() + translucent.size());
    stats.shadowCasters = static_cast<int>(casters.size());
}

void Renderer::Impl::shadowMapPass(const ScenePlan& plan, RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    gl::clearDepthOne(gles);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadow.id);
    shadow.set("uLightViewProj", plan.shadowFit.lightViewProj);
    for (const DrawGroup& g : shadowGroups) drawGroup(g, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Clears the scene target, then draws the opaque groups, the planar shadows and the translucent
// instances back to front.
void Renderer::Impl::meshPass(const RenderFrame& frame, const FrameView& view, const ScenePlan& plan,
                              RenderStats& stats) {
    const RenderCamera& cam = frame.camera;
    const QualityLevel& q = *view.quality;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo());
    glViewport(0, 0, sceneSize.x, sceneSize.y);
    const glm::vec3 clearColour = plan.groundCleared ? plan.groundColour : glm::vec3(cam.clearColor);
    glClearColor(clearColour.r, clearColour.g, clearColour.b, 1.0f);
    gl::clearDepthOne(gles);
    glClearStencil(0);
    glStencilMask(0xFF);
    // Depth and stencil share 32 bits a pixel: clearing both is one plain fill, while clearing the
    // depth alone makes a software rasteriser keep each pixel's stencil byte (a read and a masked
    // write per pixel, a tenth of a frame at 720p), whether or not this frame uses the stencil.
    // With a face covering the view, every pixel gets an opaque colour anyway.
    glClear((plan.viewCovered && !plan.groundCleared ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT |
            GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (opaqueGroups.empty() && behindGroups.empty() && translucent.empty()) return;

    const bool shadows = plan.shadowMap;
    const int taps = shadows ? q.pcfTaps : 0;
    // The programs without and with fog, each given this frame's uniforms when first bound.
    gl::Program* programs[2] = {nullptr, nullptr};
    bool uniformsSet[2] = {false, false};
    int bound = -1;
    auto bindFor = [&](bool fog) {
        const int k = fog ? 1 : 0;
        if (!programs[k]) programs[k] = &sceneProgram(q, taps, fog);
        if (!programs[k]->id) return false;
        if (bound != k) glUseProgram(programs[k]->id);
        bound = k;
        if (!uniformsSet[k]) setSceneUniforms(*programs[k], frame, view, plan);
        uniformsSet[k] = true;
        return true;
    };
    auto draw = [&](const DrawGroup& g) {
        if (bindFor(g.fog)) drawGroup(g, stats);
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);

    setGroundClip(true);
    for (const DrawGroup& g : opaqueGroups) draw(g);
    if (!behindGroups.empty()) {
        glEnable(GL_SCISSOR_TEST);
        const glm::vec2 size(sceneSize);
        for (const DrawGroup& g : behindGroups) {
            const ViewOccluder& face = plan.faces[static_cast<std::size_t>(g.face)];
            const glm::ivec2 lo = glm::clamp(glm::ivec2(glm::floor((face.uncoveredMin() * 0.5f + 0.5f) * size)),
                                             glm::ivec2(0), sceneSize);
            const glm::ivec2 hi =
                glm::clamp(glm::ivec2(glm::ceil((face.uncoveredMax() * 0.5f + 0.5f) * size)), glm::ivec2(0), sceneSize);
            glScissor(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
            draw(g);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    if (plan.planar && !shadowGroups.empty()) {
        setGroundClip(false); // the shadows lie above the ground
        drawPlanarShadows(view.viewProj * plan.flatten, planarShadowTint(frame, plan.lightDir), stats);
        setGroundClip(true);
        bound = -1;
    }

    if (!translucent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (std::size_t k = 0; k < translucent.size(); ++k) {
            const std::uint32_t idx = translucent[k];
            draw(DrawGroup{frame.instances[idx].mesh, plan.translucentFirst + k, 1, -1, instanceFog[idx] != 0});
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    setGroundClip(false);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::setSceneUniforms(gl::Program& p, const RenderFrame& frame, const FrameView& view,
                                      const ScenePlan& plan) {
    const RenderCamera& cam = frame.camera;
    const QualityLevel& q = *view.quality;
    const bool shadows = plan.shadowMap;
    p.set("uViewProj", view.viewProj);
    const glm::mat4 bias =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    p.set("uShadowMatrix", bias * plan.shadowFit.lightViewProj);
    p.set("uShadowNormalOffset", shadows ? frame.light.shadowNormalBias * plan.shadowFit.texelWorld : 0.0f);
    p.set("uToLight", -plan.lightDir);
    p.set("uLightColor", srgbToLinear(frame.light.color) * frame.light.intensity);
    p.set("uSkyColor", srgbToLinear(frame.ambient.skyColor) * frame.ambient.intensity);
    p.set("uGroundColor", srgbToLinear(frame.ambient.groundColor) * frame.ambient.intensity);
    p.set("uCameraPos", cam.position);
    p.set("uCameraForward", view.camForward);
    p.set("uOrtho", view.ortho ? 1.0f : 0.0f);
    p.set("uFogColor", frame.fog.color);
    p.set("uFogParams", plan.fogParams);
    p.set("uShadowMap", 1);
    float spacing = q.pcfTaps >= 9 ? 1.25f : 1.0f;
    p.set("uShadowTexel", glm::vec2(spacing / static_cast<float>(std::max(1, shadowSize))));
    p.set("uShadowBias", shadows ? frame.light.shadowDepthBias / std::max(1e-3f, plan.shadowFit.depthRange) : 0.0f);
    p.set("uShadowStrength", std::clamp(frame.light.shadowStrength, 0.0f, 1.0f));
    p.set("uExposure", 1.0f);
    p.set("uGroundClip", groundClip);
}

// Particles, back to front across all batches.
void Renderer::Impl::particlePass(const RenderFrame& frame, const FrameView& view, const ScenePlan& plan,
                                  RenderStats& stats) {
    const RenderCamera& cam = frame.camera;
    gpuParticles.clear();
    particleDepth.clear();
    for (const ParticleBatch& b : frame.particles) {
        for (const ParticleVertex& v : b.particles) {
            if (v.size <= 0.0f || v.color.a <= 0.0f || !plan.viewFrustum.visible({v.position, v.size})) continue;
            GpuParticle gp{{v.position.x, v.position.y, v.position.z, v.size},
                           {v.color.r, v.color.g, v.color.b, v.color.a},
                           {std::clamp(b.additive, 0.0f, 1.0f), std::clamp(b.softness, 0.0f, 1.0f)}};
            gpuParticles.push_back(gp);
            particleDepth.push_back(glm::dot(v.position - cam.position, view.camForward));
        }
    }
    if (gpuParticles.empty()) return;
    particleOrder.resize(gpuParticles.size());
    for (std::uint32_t i = 0; i < particleOrder.size(); ++i) particleOrder[i] = i;
    std::sort(particleOrder.begin(), particleOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        return particleDepth[a] != particleDepth[b] ? particleDepth[a] > particleDepth[b] : a < b;
    });
    sortedParticles.resize(gpuParticles.size());
    for (std::size_t i = 0; i < particleOrder.size(); ++i) sortedParticles[i] = gpuParticles[particleOrder[i]];
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sortedParticles.size() * sizeof(GpuParticle)),
                 sortedParticles.data(), GL_STREAM_DRAW);
    gl::Program& p = particle;
    glUseProgram(p.id);
    p.set("uViewProj", view.viewProj);
    p.set("uCameraRight", glm::normalize(cam.right()));
    p.set("uCameraUp", glm::normalize(cam.up()));
    p.set("uCameraPos", cam.position);
    p.set("uCameraForward", view.camForward);
    p.set("uOrtho", view.ortho ? 1.0f : 0.0f);
    p.set("uFogParams", plan.fogParams);
    p.set("uFogColor", frame.fog.color);
    p.set("uGroundClip", groundClip);
    setGroundClip(true);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(sortedParticles.size()));
    stats.drawCalls++;
    stats.particles = static_cast<int>(sortedParticles.size());
    setGroundClip(false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Resolves the multisampled scene and scales it to the drawable, unless it was drawn there.
void Renderer::Impl::resolve(const FrameView& view) {
    if (sceneFbo() == view.presentFbo) return;
    GLuint src = sceneFbo();
    if (resolveTarget.fbo) {
        gl::blitColor(src, sceneSize, resolveTarget.fbo, sceneSize, GL_NEAREST);
        src = resolveTarget.fbo;
    }
    const bool scaled = sceneSize != view.drawableSize;
    gl::blitColor(src, sceneSize, view.presentFbo, view.drawableSize, scaled ? GL_LINEAR : GL_NEAREST);
}

// Keeps the scene's picture (before the screen UI) to show again while the backdrop stays.
void Renderer::Impl::holdScene(const FrameView& view) {
    // Held again (the UI drawn on it changed): the target of the same size is reused.
    if (frozenScene.size != view.drawableSize && !frozenScene.create(view.drawableSize, 0, false)) {
        frozenScene.destroy();
        return;
    }
    gl::blitColor(view.presentFbo, view.drawableSize, frozenScene.fbo, view.drawableSize, GL_NEAREST);
    frozenValid = true;
}

void Renderer::Impl::drawScreenUi(const FrameView& view, RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, view.presentFbo);
    glViewport(0, 0, view.drawableSize.x, view.drawableSize.y);
    drawUi(false, view.viewProj, view.screenProj, stats, uiSkip);
}

void Renderer::Impl::present(const FrameView& view) {
    if (options.presentToWindow && view.presentFbo != 0)
        gl::blitColor(view.presentFbo, view.drawableSize, 0, view.drawableSize, GL_NEAREST);
}

// Leaves GL unbound, waits for the frame before (unless done before recording, see
// QualityLevel::overlapFrames) and fences this one. Waiting only now, after this frame's commands
// went in, lets a software rasteriser's threads finish the last frame's pixels while this thread
// steps the game and records the next frame, instead of idling until then. Still at most one
// frame in flight. The flush hands this frame to the rasteriser at once.
void Renderer::Impl::endFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    hasFrame = true;
    waitForPreviousFrame();
    frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if ((frameNumber & 63u) == 0) evictUiTextures();
}

void Renderer::Impl::drawUi(bool world, const glm::mat4& viewProj, const glm::mat4& screenProj, RenderStats& stats,
                            int fromVertex, int toVertex) {
    if (!uiBatches.any(world)) return;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (world) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    for (const UiSegment& s : uiBatches.segments) {
        if (s.world != world) continue;
        const int first = world ? s.first : std::max(s.first, fromVertex);
        const int end = world || toVertex < 0 ? s.first + s.count : std::min(s.first + s.count, toVertex);
        if (end <= first) continue;
        gl::Program& p = ui[s.kind];
        glUseProgram(p.id);
        p.set("uTexture", 0);
        p.set("uTransform", world ? viewProj * s.model : screenProj);
        p.set("uUseTexture", s.texture ? 1.0f : 0.0f);
        const GLuint sprite = s.sprite.x > 0 ? uiSprite(s.texture, s.sprite) : 0;
        glBindTexture(GL_TEXTURE_2D, sprite ? sprite : uiTexture(s.texture));
        glBindSampler(0, s.nearest && (sprite || s.sprite.x == 0) ? nearestSampler : linearSampler);
        if (s.opaque) glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, first, end - first);
        if (s.opaque) glEnable(GL_BLEND);
        stats.drawCalls++;
        stats.uiDrawCalls++;
    }
    glBindSampler(0, 0);
    stats.uiSpriteCopies = 0;
    for (const auto& [key, e] : uiSprites) stats.uiSpriteCopies += e.texture ? 1 : 0;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// ==================================================================== Renderer

Renderer::Renderer(RendererOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& r = *impl_;
    r.options = options;
    switch (options.dialect) {
    case RendererOptions::ShaderDialect::Auto: gles_ = !epoxy_is_desktop_gl(); break;
    case RendererOptions::ShaderDialect::Desktop330: gles_ = false; break;
    case RendererOptions::ShaderDialect::Es300: gles_ = true; break;
    }
    r.gles = gles_;

    std::string err;
    // The current level's scene program now (a broken shader shows here), the others when needed.
    const QualityLevel& q = QualitySettings::current();
    ok_ = r.sceneProgram(q, q.shadowMapSize > 0 ? q.pcfTaps : 0, true).id != 0;
    if (!ok_) err = "the scene shader does not build (see the log)";
    ok_ = ok_ && r.shadow.build(gles_, shaders::kShadowVertex, shaders::kShadowFragment, err) &&
          r.planarShadow.build(gles_, shaders::kShadowVertex, shaders::kPlanarShadowFragment, err) &&
          r.particle.build(gles_, shaders::kParticleVertex, shaders::kParticleFragment, err);
    for (int kind = 0; kind < shaders::kUiKindCount && ok_; ++kind)
        ok_ = r.ui[kind].build(gles_, shaders::kUiVertex, shaders::kUiFragment, err,
                               "#define UI_KIND " + std::to_string(kind) + "\n");
    if (!ok_) {
        error_ = "Renderer: " + err;
        Log::error(error_);
    }

    glGetIntegerv(GL_MAX_SAMPLES, &r.maxSamples);
    // A window without a stencil buffer reports no attachment; asking it for a size is an error.
    GLint stencilType = GL_NONE, stencilBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &stencilType);
    if (stencilType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                              &stencilBits);
    while (glGetError() != GL_NO_ERROR) {}
    r.windowHasStencil = stencilBits >= 8;

    glGenBuffers(1, &r.instanceVbo);

    // Particles: a unit quad (triangle strip) plus per-particle attributes.
    glGenVertexArrays(1, &r.particleVao);
    glBindVertexArray(r.particleVao);
    glGenBuffers(1, &r.particleQuadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.particleQuadVbo);
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &r.particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.particleVbo);
    const auto pstride = static_cast<GLsizei>(sizeof(GpuParticle));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, pstride,
                          reinterpret_cast<const void*>(offsetof(GpuParticle, positionSize)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pstride,
                          reinterpret_cast<const void*>(offsetof(GpuParticle, color)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, pstride,
                          reinterpret_cast<const void*>(offsetof(GpuParticle, params)));
    glVertexAttribDivisor(3, 1);

    // UI vertices.
    glGenVertexArrays(1, &r.uiVao);
    glBindVertexArray(r.uiVao);
    glGenBuffers(1, &r.uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
    const auto ustride = static_cast<GLsizei>(sizeof(UiVertex));
    auto uattrib = [&](GLuint loc, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, ustride, reinterpret_cast<const void*>(offset));
    };
    uattrib(0, 2, offsetof(UiVertex, position));
    uattrib(1, 2, offsetof(UiVertex, uv));
    uattrib(2, 4, offsetof(UiVertex, color));
    uattrib(3, 2, offsetof(UiVertex, local));
    uattrib(4, 4, offsetof(UiVertex, rect));
    uattrib(5, 1, offsetof(UiVertex, mode));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glGenTextures(1, &r.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // UI textures are sampled through these: filtered, or texel for pixel (UiBatches.h).
    glGenSamplers(1, &r.linearSampler);
    glGenSamplers(1, &r.nearestSampler);
    for (GLuint sampler : {r.linearSampler, r.nearestSampler}) {
        const GLint filter = sampler == r.nearestSampler ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

Renderer::~Renderer() {
    meshes_.clear();
    impl_.reset();
}

void Renderer::forgetUiTexture(const UiTexture* texture) {
    // The held picture may show it; a new texture could take its address with the same version.
    if (impl_->heldUiValid) {
        impl_->frozenValid = false;
        impl_->dropHeldUi();
    }
    impl_->uiBatches.forget(texture);
    auto it = impl_->uiTextures.find(texture);
    if (it != impl_->uiTextures.end()) {
        glDeleteTextures(1, &it->second.texture);
        impl_->uiTextures.erase(it);
    }
    auto& sprites = impl_->uiSprites;
    for (auto s = sprites.begin(); s != sprites.end();) {
        if (s->first.texture == texture) {
            glDeleteTextures(1, &s->second.texture);
            s = sprites.erase(s);
        } else {
            ++s;
        }
    }
}

void Renderer::render(const RenderFrame& frame, glm::ivec2 drawableSize) {
    Impl& r = *impl_;
    stats_ = RenderStats{};
    r.frameNumber++;
    if (!ok_) return;
    if (!QualitySettings::current().overlapFrames) r.waitForPreviousFrame();
    const FrameView view = r.beginFrame(frame, drawableSize, stats_);
    r.buildUiBatches(frame, stats_);
    glDisable(GL_SCISSOR_TEST);
    if (!r.showHeldScene(view, stats_)) r.drawScene(frame, view, stats_);
    r.drawScreenUi(view, stats_);
    r.holdUi(view, stats_);
    r.present(view);
    r.endFrame();
}

bool Renderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    const Impl& r = *impl_;
    if (!r.hasFrame) return false;
    width = r.drawableSize.x;
    height = r.drawableSize.y;
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const GLuint fbo = r.presentFbo();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    if (fbo == 0) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows run bottom to top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255; // the picture is opaque
    return true;
}

bool Renderer::saveScreenshot(const std::string& path) const {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) return false;
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

} // namespace tb
