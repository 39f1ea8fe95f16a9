#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image_write.h>

#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Shaders.h"
#include "platform/ui/UiDrawList.h"

namespace tb {

namespace {

// ---------------------------------------------------------------- GL helpers

GLuint compileShader(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint okFlag = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &okFlag);
    if (!okFlag) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;

    bool build(bool gles, const char* vs, const char* fs, std::string& error, const std::string& defines = "") {
        GLuint v = compileShader(GL_VERTEX_SHADER, shaders::header(gles, shaders::Stage::Vertex) + defines + vs, error);
        if (!v) return false;
        GLuint f = compileShader(GL_FRAGMENT_SHADER, shaders::header(gles, shaders::Stage::Fragment) + defines + fs, error);
        if (!f) {
            glDeleteShader(v);
            return false;
        }
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint okFlag = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &okFlag);
        if (!okFlag) {
            GLint len = 0;
            glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len);
            std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
            glGetProgramInfoLog(id, len, nullptr, log.data());
            error = std::string("link: ") + log.c_str();
            glDeleteProgram(id);
            id = 0;
            return false;
        }
        return true;
    }
    GLint loc(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        uniforms.emplace(name, l);
        return l;
    }
    void set(const char* name, float v) { glUniform1f(loc(name), v); }
    void set(const char* name, int v) { glUniform1i(loc(name), v); }
    void set(const char* name, const glm::vec2& v) { glUniform2fv(loc(name), 1, glm::value_ptr(v)); }
    void set(const char* name, const glm::vec3& v) { glUniform3fv(loc(name), 1, glm::value_ptr(v)); }
    void set(const char* name, const glm::mat4& m) { glUniformMatrix4fv(loc(name), 1, GL_FALSE, glm::value_ptr(m)); }
    void destroy() {
        if (id) glDeleteProgram(id);
        id = 0;
    }
};

void clearDepthOne(bool gles) {
    if (gles) glClearDepthf(1.0f);
    else glClearDepth(1.0);
}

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

struct UiVertex {
    float position[2];
    float uv[2];
    float color[4];
    float local[2];
    float rect[4];
    float mode;
};
static_assert(sizeof(UiVertex) == 15 * sizeof(float));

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

// ---------------------------------------------------------------- bounds and culling

struct Sphere {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

Sphere worldSphere(const MeshInstance& inst) {
    glm::vec3 lc = (inst.mesh->boundsMin() + inst.mesh->boundsMax()) * 0.5f;
    float lr = glm::length(inst.mesh->boundsMax() - inst.mesh->boundsMin()) * 0.5f;
    float s = std::max({glm::length(glm::vec3(inst.model[0])), glm::length(glm::vec3(inst.model[1])),
                        glm::length(glm::vec3(inst.model[2]))});
    return {glm::vec3(inst.model * glm::vec4(lc, 1.0f)), lr * s};
}

void worldAabb(const MeshInstance& inst, glm::vec3& outMin, glm::vec3& outMax) {
    // Arvo: transform the box's centre and project its half extents on each world axis.
    glm::vec3 lc = (inst.mesh->boundsMin() + inst.mesh->boundsMax()) * 0.5f;
    glm::vec3 le = (inst.mesh->boundsMax() - inst.mesh->boundsMin()) * 0.5f;
    glm::vec3 c = glm::vec3(inst.model * glm::vec4(lc, 1.0f));
    glm::mat3 m(inst.model);
    glm::vec3 e(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * le[j];
    outMin = c - e;
    outMax = c + e;
}

struct Frustum {
    std::array<glm::vec4, 6> planes{};
    int count = 6;

    void fromMatrix(const glm::mat4& m, bool sidesOnly = false) {
        auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (glm::vec4& p : planes) {
            float l = glm::length(glm::vec3(p));
            if (l > 0.0f) p /= l;
        }
        count = sidesOnly ? 4 : 6;
    }
    bool visible(const Sphere& s) const {
        for (int i = 0; i < count; ++i) {
            if (glm::dot(glm::vec3(planes[static_cast<std::size_t>(i)]), s.centre) + planes[static_cast<std::size_t>(i)].w < -s.radius)
                return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------- targets

struct Target {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
    glm::ivec2 size{0};
    int samples = 0;

    void destroy() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        size = {0, 0};
        samples = 0;
    }
    bool create(glm::ivec2 s, int nSamples, bool withDepth) {
        destroy();
        size = s;
        samples = nSamples;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        if (nSamples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, nSamples, GL_RGBA8, s.x, s.y);
        else glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.x, s.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            // Stencil for the planar shadows (each pixel darkened once); the same 32 bits a pixel.
            if (nSamples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, nSamples, GL_DEPTH24_STENCIL8, s.x, s.y);
            else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, s.x, s.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }
};

struct UiTextureEntry {
    GLuint texture = 0;
    std::uint32_t version = 0;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
};

struct UiSegment {
    bool world = false;
    glm::mat4 model{1.0f};
    const UiTexture* texture = nullptr;
    int kind = shaders::kUiFilled;
    int first = 0; // vertex index
    int count = 0; // vertices
};

// Projects points along the light onto the plane y = height.
glm::mat4 planarShadowMatrix(const glm::vec3& lightDir, float height) {
    glm::mat4 m(1.0f);
    if (lightDir.y > -1e-3f) return m;
    const float sx = lightDir.x / lightDir.y, sz = lightDir.z / lightDir.y;
    m[1][0] = -sx;
    m[1][1] = 0.0f;
    m[1][2] = -sz;
    m[3][0] = sx * height;
    m[3][1] = height;
    m[3][2] = sz * height;
    return m;
}

// The scene shader's tone curve (Shaders.cpp), to match the shadow-mapped look.
glm::vec3 toneCurve(glm::vec3 x) {
    return glm::sqrt(glm::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f));
}

// What planar shadows multiply the ground by: the shadowed over the lit colour of a mid-grey
// surface facing up, under the frame's light and ambient.
glm::vec3 planarShadowTint(const RenderFrame& frame, const glm::vec3& lightDir) {
    const glm::vec3 grey(0.25f); // 0.5 in sRGB
    const glm::vec3 ambient = frame.ambient.skyColor * frame.ambient.skyColor * frame.ambient.intensity;
    const glm::vec3 direct = frame.light.color * frame.light.color * frame.light.intensity * std::max(0.0f, -lightDir.y);
    const float strength = std::clamp(frame.light.shadowStrength, 0.0f, 1.0f);
    const glm::vec3 lit = toneCurve(grey * (ambient + direct));
    const glm::vec3 shadowed = toneCurve(grey * (ambient + direct * (1.0f - strength)));
    return glm::clamp(shadowed / glm::max(lit, glm::vec3(1e-3f)), 0.0f, 1.0f);
}

constexpr float kBigRadius = 20.0f; // instances this large (the ground) are drawn after the rest

struct DrawGroup {
    const Mesh* mesh = nullptr;
    std::size_t first = 0; // instance index in the uploaded buffer
    int count = 0;
};

} // namespace

// ==================================================================== Impl

struct Renderer::Impl {
    bool gles = false;
    RendererOptions options;
    Program sceneVariants[2][4]; // by shading (full, simple), then shadow filter: 0, 1, 4, 9 taps
    Program shadow, planarShadow, particle;
    Program ui[shaders::kUiKindCount];

    Target sceneTarget, resolveTarget, presentTarget;
    // The scene's last picture (before the screen UI) while a modal backdrop hides it.
    Target frozenScene;
    bool frozenValid = false;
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

    std::unordered_map<const UiTexture*, UiTextureEntry> uiTextures;
    std::uint64_t frameNumber = 0;
    bool hasFrame = false;

    // Scratch, kept between frames.
    std::vector<std::uint32_t> opaque, translucent, casters;
    std::vector<float> viewDepth;  // per instance, along the view direction
    std::vector<float> viewRadius; // per instance, bounding sphere
    std::vector<GpuInstance> gpuInstances;
    std::vector<DrawGroup> opaqueGroups, shadowGroups;
    std::vector<GpuParticle> gpuParticles;
    std::vector<float> particleDepth;
    std::vector<std::uint32_t> particleOrder;
    std::vector<GpuParticle> sortedParticles;
    std::vector<UiVertex> uiVertices;
    std::vector<UiSegment> uiSegments;

    ~Impl() {
        for (auto& byTaps : sceneVariants)
            for (Program& p : byTaps) p.destroy();
        shadow.destroy();
        planarShadow.destroy();
        particle.destroy();
        for (Program& p : ui) p.destroy();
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
        for (auto& [ptr, e] : uiTextures) glDeleteTextures(1, &e.texture);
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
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
        sceneSize = size;
        sceneSamples = samples;
        drawableSize = drawable;
        windowFinal = final;
        scenePlanar = planar;
        sceneToWindow = final && samples == 0 && size == drawable && !planar;
        presentIsScene = !final && samples == 0 && size == drawable;
        if (!sceneToWindow && !sceneTarget.create(size, samples, true)) Log::error("Renderer: scene framebuffer incomplete");
        if (samples > 0 && size != drawable) resolveTarget.create(size, 0, false);
        if (!final && !presentIsScene) presentTarget.create(drawable, 0, false);
    }

    GLuint uiTexture(const UiTexture* tex) {
        if (!tex) return whiteTexture;
        UiTextureEntry& e = uiTextures[tex];
        e.lastUsed = frameNumber;
        if (e.texture && e.version == tex->version && e.width == tex->width && e.height == tex->height) return e.texture;
        if (!e.texture) glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool valid = tex->width > 0 && tex->height > 0 &&
                     tex->rgba.size() >= static_cast<std::size_t>(tex->width) * static_cast<std::size_t>(tex->height) * 4;
        if (valid) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->rgba.data());
        } else {
            const std::uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        e.version = tex->version;
        e.width = tex->width;
        e.height = tex->height;
        return e.texture;
    }

    void evictUiTextures() {
        for (auto it = uiTextures.begin(); it != uiTextures.end();) {
            if (frameNumber - it->second.lastUsed > 120) {
                glDeleteTextures(1, &it->second.texture);
                it = uiTextures.erase(it);
            } else {
                ++it;
            }
        }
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
        glDisable(GL_CULL_FACE); // flattening turns some faces over
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        glUseProgram(planarShadow.id);
        planarShadow.set("uLightViewProj", flattenedViewProj);
        planarShadow.set("uShadowTint", tint);
        for (const DrawGroup& g : shadowGroups) drawGroup(g, stats);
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

    // Appends the sorted instances to gpuInstances and splits them into per-mesh groups.
    void appendGroups(const RenderFrame& frame, const std::vector<std::uint32_t>& list, std::vector<DrawGroup>& groups) {
        for (std::uint32_t idx : list) {
            const MeshInstance& inst = frame.instances[idx];
            if (groups.empty() || groups.back().mesh != inst.mesh) {
                groups.push_back({inst.mesh, gpuInstances.size(), 0});
            }
            gpuInstances.emplace_back();
            packInstance(inst, gpuInstances.back());
            groups.back().count++;
        }
    }

    bool fitShadow(const RenderFrame& frame, float aspect, glm::mat4& lightViewProj, float& texelWorld,
                   float& depthRange);
    void buildUi(const UiDrawList& list, RenderStats& stats);
    void drawUi(bool world, const glm::mat4& viewProj, const glm::mat4& screenProj, RenderStats& stats);
};

namespace {

// Clips segment a-b to the inside of convex planes (dot(n, p) + w >= 0); false when nothing is left.
bool clipSegment(glm::vec3& a, glm::vec3& b, const glm::vec4* planes, int count) {
    float t0 = 0.0f, t1 = 1.0f;
    glm::vec3 d = b - a;
    for (int i = 0; i < count; ++i) {
        float da = glm::dot(glm::vec3(planes[i]), a) + planes[i].w;
        float dd = glm::dot(glm::vec3(planes[i]), d);
        if (std::abs(dd) < 1e-12f) {
            if (da < 0.0f) return false;
            continue;
        }
        float t = -da / dd;
        if (dd > 0.0f) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    glm::vec3 a0 = a;
    a = a0 + d * t0;
    b = a0 + d * t1;
    return true;
}

// The 8 corners of a box given by `corner(i)`, and its 12 edges.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

} // namespace

bool Renderer::Impl::fitShadow(const RenderFrame& frame, float aspect, glm::mat4& lightViewProj, float& texelWorld,
                               float& depthRange) {
    const RenderCamera& cam = frame.camera;
    const DirectionalLight& light = frame.light;
    if (frame.instances.empty() || shadowSize <= 0 || !shadowFbo) return false;

    // Where shadows can be seen: the view frustum up to shadowDistance, intersected with the box
    // around all geometry. Every corner of that intersection lies on an edge of one of the two
    // solids clipped by the other, so clipping the 12 + 12 edges finds them all.
    RenderCamera near = cam;
    near.farPlane = std::min(cam.farPlane, cam.nearPlane + std::max(1.0f, light.shadowDistance));
    const glm::mat4 invViewProj = glm::inverse(CameraMath::projectionMatrix(near, aspect) * CameraMath::viewMatrix(near));
    Frustum frustum;
    frustum.fromMatrix(glm::inverse(invViewProj));
    glm::vec3 fc[8];
    for (int i = 0; i < 8; ++i) {
        glm::vec4 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1.0f);
        glm::vec4 w = invViewProj * ndc;
        fc[i] = glm::vec3(w) / w.w;
    }
    glm::vec3 sMin(std::numeric_limits<float>::max()), sMax(-std::numeric_limits<float>::max());
    for (const MeshInstance& inst : frame.instances) {
        if (!inst.mesh) continue;
        glm::vec3 a, b;
        worldAabb(inst, a, b);
        sMin = glm::min(sMin, a);
        sMax = glm::max(sMax, b);
    }
    const glm::vec4 boxPlanes[6] = {{1, 0, 0, -sMin.x}, {-1, 0, 0, sMax.x}, {0, 1, 0, -sMin.y},
                                    {0, -1, 0, sMax.y}, {0, 0, 1, -sMin.z}, {0, 0, -1, sMax.z}};
    glm::vec3 bc[8];
    for (int i = 0; i < 8; ++i) bc[i] = {(i & 1) ? sMax.x : sMin.x, (i & 2) ? sMax.y : sMin.y, (i & 4) ? sMax.z : sMin.z};
    std::array<glm::vec3, 48> points{};
    int count = 0;
    for (const auto& e : kBoxEdges) {
        glm::vec3 a = fc[e[0]], b = fc[e[1]];
        if (clipSegment(a, b, boxPlanes, 6)) {
            points[static_cast<std::size_t>(count++)] = a;
            points[static_cast<std::size_t>(count++)] = b;
        }
        a = bc[e[0]];
        b = bc[e[1]];
        if (clipSegment(a, b, frustum.planes.data(), 6)) {
            points[static_cast<std::size_t>(count++)] = a;
            points[static_cast<std::size_t>(count++)] = b;
        }
    }
    if (count == 0) return false;

    // Light space: a box around those points, its size rounded up to whole units and its centre
    // snapped to texels, so the shadows hold still while the camera glides.
    glm::vec3 dir = glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : glm::vec3(0, -1, 0);
    glm::mat4 lightView = glm::inverse(glm::mat4_cast(CameraMath::lookRotation(dir)));
    glm::vec3 lMin(std::numeric_limits<float>::max()), lMax(-std::numeric_limits<float>::max());
    for (int i = 0; i < count; ++i) {
        glm::vec3 l = glm::vec3(lightView * glm::vec4(points[static_cast<std::size_t>(i)], 1.0f));
        lMin = glm::min(lMin, l);
        lMax = glm::max(lMax, l);
    }
    glm::vec2 half = glm::ceil(glm::max(glm::vec2(lMax - lMin) * 0.5f + 0.5f, glm::vec2(1.0f)));
    glm::vec2 texel = 2.0f * half / static_cast<float>(shadowSize);
    glm::vec2 c = glm::floor(glm::vec2(lMin + lMax) * 0.5f / texel) * texel;
    texelWorld = std::max(texel.x, texel.y);

    float zMin = lMin.z, zMax = lMax.z;
    for (const MeshInstance& inst : frame.instances) {
        if (!inst.mesh || !inst.castShadows) continue;
        Sphere s = worldSphere(inst);
        glm::vec3 ls = glm::vec3(lightView * glm::vec4(s.centre, 1.0f));
        if (std::abs(ls.x - c.x) > half.x + s.radius || std::abs(ls.y - c.y) > half.y + s.radius) continue;
        zMin = std::min(zMin, ls.z - s.radius);
    }
    zMin -= 0.5f;
    zMax += 0.5f;
    depthRange = zMax - zMin;
    glm::mat4 proj = glm::orthoLH_NO(c.x - half.x, c.x + half.x, c.y - half.y, c.y + half.y, zMin, zMax);
    lightViewProj = proj * lightView;
    return true;
}

void Renderer::Impl::buildUi(const UiDrawList& list, RenderStats& stats) {
    uiVertices.clear();
    uiSegments.clear();
    for (const UiBatch& batch : list.batches) {
        for (const UiQuad& q : batch.quads) {
            glm::vec2 lo = glm::min(q.min, q.max), hi = glm::max(q.min, q.max);
            glm::vec2 half = (hi - lo) * 0.5f;
            if (half.x <= 0.0f || half.y <= 0.0f) continue;
            if (q.color.a <= 0.0f) continue;
            if (q.fill != UiFill::None && q.fillAmount <= 0.0f) continue;
            const int kind = q.fill != UiFill::None ? shaders::kUiFilled
                             : q.cornerRadius > 0.0f ? shaders::kUiRounded
                             : q.texture             ? shaders::kUiTextured
                                                     : shaders::kUiFlat;
            if (uiSegments.empty() || uiSegments.back().texture != q.texture || uiSegments.back().kind != kind ||
                uiSegments.back().world != batch.worldSpace || uiSegments.back().model != batch.model) {
                uiSegments.push_back({batch.worldSpace, batch.model, q.texture, kind, static_cast<int>(uiVertices.size()), 0});
            }
            glm::vec2 centre = (lo + hi) * 0.5f;
            float mode = q.fill == UiFill::Horizontal ? 1.0f : q.fill == UiFill::Radial ? 2.0f : 0.0f;
            auto corner = [&](glm::vec2 p, glm::vec2 uv) {
                UiVertex v{};
                v.position[0] = p.x;
                v.position[1] = p.y;
                v.uv[0] = uv.x;
                v.uv[1] = uv.y;
                v.color[0] = q.color.r;
                v.color[1] = q.color.g;
                v.color[2] = q.color.b;
                v.color[3] = q.color.a;
                v.local[0] = p.x - centre.x;
                v.local[1] = p.y - centre.y;
                v.rect[0] = half.x;
                v.rect[1] = half.y;
                v.rect[2] = std::max(0.0f, q.cornerRadius);
                v.rect[3] = std::clamp(q.fillAmount, 0.0f, 1.0f);
                v.mode = mode;
                uiVertices.push_back(v);
            };
            glm::vec2 tl = lo, tr(hi.x, lo.y), br = hi, bl(lo.x, hi.y);
            glm::vec2 uvTl = q.uvMin, uvTr(q.uvMax.x, q.uvMin.y), uvBr = q.uvMax, uvBl(q.uvMin.x, q.uvMax.y);
            corner(tl, uvTl);
            corner(tr, uvTr);
            corner(br, uvBr);
            corner(tl, uvTl);
            corner(br, uvBr);
            corner(bl, uvBl);
            uiSegments.back().count += 6;
            stats.uiQuads++;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
    if (!uiVertices.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)), uiVertices.data());
}

void Renderer::Impl::drawUi(bool world, const glm::mat4& viewProj, const glm::mat4& screenProj, RenderStats& stats) {
    bool any = false;
    for (const UiSegment& s : uiSegments) any = any || s.world == world;
    if (!any) return;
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
    for (const UiSegment& s : uiSegments) {
        if (s.world != world) continue;
        Program& p = ui[s.kind];
        glUseProgram(p.id);
        p.set("uTexture", 0);
        p.set("uTransform", world ? viewProj * s.model : screenProj);
        p.set("uUseTexture", s.texture ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, uiTexture(s.texture));
        glDrawArrays(GL_TRIANGLES, s.first, s.count);
        stats.drawCalls++;
        stats.uiDrawCalls++;
    }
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
    ok_ = true;
    for (int simple = 0; simple < 2 && ok_; ++simple) {
        for (int i = 0; i < 4 && ok_; ++i) {
            ok_ = r.sceneVariants[simple][i].build(gles_, shaders::kSceneVertex, shaders::kSceneFragment, err,
                                                   "#define SHADOW_TAPS " + std::to_string(shaders::kShadowTapVariants[i]) +
                                                       "\n#define SIMPLE_SHADING " + std::to_string(simple) + "\n");
        }
    }
    ok_ = ok_ && r.shadow.build(gles_, shaders::kShadowVertex, shaders::kShadowFragment, err) &&
          r.planarShadow.build(gles_, shaders::kShadowVertex, shaders::kPlanarShadowFragment, err) &&
          r.particle.build(gles_, shaders::kParticleVertex, shaders::kParticleFragment, err);
    for (int kind = 0; kind < shaders::kUiKindCount && ok_; ++kind)
        ok_ = r.ui[kind].build(gles_, shaders::kUiVertex, shaders::kUiFragment, err, "#define UI_KIND " + std::to_string(kind) + "\n");
    if (!ok_) {
        error_ = "Renderer: " + err;
        Log::error(error_);
    }

    glGetIntegerv(GL_MAX_SAMPLES, &r.maxSamples);
    // A window without a stencil buffer reports no attachment; asking it for a size is an error.
    GLint stencilType = GL_NONE, stencilBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
    if (stencilType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    while (glGetError() != GL_NO_ERROR) {
    }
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
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<const void*>(offsetof(GpuParticle, positionSize)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<const void*>(offsetof(GpuParticle, color)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<const void*>(offsetof(GpuParticle, params)));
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
}

Renderer::~Renderer() {
    meshes_.clear();
    impl_.reset();
}

void Renderer::forgetUiTexture(const UiTexture* texture) {
    auto it = impl_->uiTextures.find(texture);
    if (it == impl_->uiTextures.end()) return;
    glDeleteTextures(1, &it->second.texture);
    impl_->uiTextures.erase(it);
}

void Renderer::render(const RenderFrame& frame, glm::ivec2 drawableSize) {
    Impl& r = *impl_;
    stats_ = RenderStats{};
    r.frameNumber++;
    if (!ok_) return;
    r.waitForPreviousFrame();
    drawableSize = glm::max(drawableSize, glm::ivec2(1));
    const QualityLevel& q = QualitySettings::current();
    r.ensureTargets(drawableSize, q);
    r.ensureShadow(q.shadowMapSize);
    stats_.sceneSize = r.sceneSize;
    stats_.drawableSize = drawableSize;
    stats_.msaaSamples = r.sceneSamples;

    const RenderCamera& cam = frame.camera;
    const glm::vec2 viewport(drawableSize);
    const float aspect = viewport.x / viewport.y;
    const glm::mat4 view = CameraMath::viewMatrix(cam);
    const glm::mat4 viewProj = CameraMath::projectionMatrix(cam, aspect) * view;
    const glm::vec3 camForward = glm::normalize(cam.forward());
    const bool ortho = cam.projection == Projection::Orthographic;

    const glm::vec2 screen = frame.screenSize.x > 0.0f && frame.screenSize.y > 0.0f ? frame.screenSize : viewport;
    const glm::mat4 screenProj = glm::ortho(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
    const GLuint presentFbo = r.presentFbo();
    // ---- UI vertices (world and screen batches)
    if (frame.ui) r.buildUi(*frame.ui, stats_);
    else {
        r.uiVertices.clear();
        r.uiSegments.clear();
    }

    glDisable(GL_SCISSOR_TEST);
    // Under a modal backdrop the scene's last picture is shown again: it is dimmed and out of play.
    const bool backdrop = frame.ui && frame.ui->sceneBehindBackdrop;
    if (!backdrop && r.frozenValid) {
        r.frozenScene.destroy();
        r.frozenValid = false;
    }
    if (backdrop && r.frozenValid) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.frozenScene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, presentFbo);
        glBlitFramebuffer(0, 0, drawableSize.x, drawableSize.y, 0, 0, drawableSize.x, drawableSize.y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        stats_.sceneReused = true;
    } else {
        // ---- shadow fitting
        glm::mat4 lightViewProj(1.0f);
        float texelWorld = 0.0f, depthRange = 1.0f;
        bool shadows = q.shadowMapSize > 0 && frame.light.shadows && frame.light.intensity > 0.0f &&
                       r.fitShadow(frame, aspect, lightViewProj, texelWorld, depthRange);
        stats_.shadowMapSize = shadows ? r.shadowSize : 0;
        const glm::vec3 lightDir = glm::length(frame.light.direction) > 1e-6f ? glm::normalize(frame.light.direction)
                                                                              : glm::vec3(0, -1, 0);
        const bool planar = !shadows && q.planarShadows && frame.light.shadows && frame.light.intensity > 0.0f &&
                            lightDir.y < -0.05f;
        const glm::mat4 flatten = planarShadowMatrix(lightDir, frame.light.shadowPlaneHeight);

        // ---- cull and sort instances
        Frustum viewFrustum;
        viewFrustum.fromMatrix(viewProj);
        Frustum lightFrustum;
        lightFrustum.fromMatrix(lightViewProj, true);
        r.opaque.clear();
        r.translucent.clear();
        r.casters.clear();
        r.viewDepth.assign(frame.instances.size(), 0.0f);
        r.viewRadius.assign(frame.instances.size(), 0.0f);
        for (std::uint32_t i = 0; i < frame.instances.size(); ++i) {
            const MeshInstance& inst = frame.instances[i];
            if (!inst.mesh || inst.mesh->indexCount() == 0) continue;
            Sphere s = worldSphere(inst);
            if (shadows && inst.castShadows && inst.color.a > 0.0f && lightFrustum.visible(s)) r.casters.push_back(i);
            if (planar && inst.castShadows && inst.color.a > 0.0f &&
                viewFrustum.visible({glm::vec3(flatten * glm::vec4(s.centre, 1.0f)), s.radius / -lightDir.y}))
                r.casters.push_back(i);
            if (inst.color.a <= 0.0f) continue;
            if (!viewFrustum.visible(s)) {
                stats_.instancesCulled++;
                continue;
            }
            r.viewDepth[i] = glm::dot(s.centre - cam.position, camForward);
            r.viewRadius[i] = s.radius;
            if (inst.color.a < 1.0f) {
                r.translucent.push_back(i);
            } else {
                r.opaque.push_back(i);
            }
        }
        auto byMesh = [&](std::uint32_t a, std::uint32_t b) {
            std::uint32_t ma = frame.instances[a].mesh->id(), mb = frame.instances[b].mesh->id();
            return ma != mb ? ma < mb : a < b;
        };
        // Opaque: grouped by mesh, each group front to back, and the big pieces (the ground) last, so
        // that the depth test rejects hidden pixels before they are shaded.
        auto opaqueOrder = [&](std::uint32_t a, std::uint32_t b) {
            bool bigA = r.viewRadius[a] > kBigRadius, bigB = r.viewRadius[b] > kBigRadius;
            if (bigA != bigB) return bigB;
            std::uint32_t ma = frame.instances[a].mesh->id(), mb = frame.instances[b].mesh->id();
            if (ma != mb) return ma < mb;
            if (r.viewDepth[a] != r.viewDepth[b]) return r.viewDepth[a] < r.viewDepth[b];
            return a < b;
        };
        std::sort(r.opaque.begin(), r.opaque.end(), opaqueOrder);
        std::sort(r.casters.begin(), r.casters.end(), byMesh);
        std::sort(r.translucent.begin(), r.translucent.end(), [&](std::uint32_t a, std::uint32_t b) {
            return r.viewDepth[a] != r.viewDepth[b] ? r.viewDepth[a] > r.viewDepth[b] : a < b;
        });
        r.gpuInstances.clear();
        r.opaqueGroups.clear();
        r.shadowGroups.clear();
        r.appendGroups(frame, r.opaque, r.opaqueGroups);
        std::size_t translucentFirst = r.gpuInstances.size();
        for (std::uint32_t idx : r.translucent) {
            r.gpuInstances.emplace_back();
            packInstance(frame.instances[idx], r.gpuInstances.back());
        }
        r.appendGroups(frame, r.casters, r.shadowGroups);
        glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.gpuInstances.size() * sizeof(GpuInstance)), nullptr, GL_STREAM_DRAW);
        if (!r.gpuInstances.empty())
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(r.gpuInstances.size() * sizeof(GpuInstance)),
                            r.gpuInstances.data());
        stats_.instancesDrawn = static_cast<int>(r.opaque.size() + r.translucent.size());
        stats_.shadowCasters = static_cast<int>(r.casters.size());

        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glFrontFace(GL_CW); // see Camera.h

        // ---- 1. shadow map
        if (shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
            glViewport(0, 0, r.shadowSize, r.shadowSize);
            clearDepthOne(r.gles);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.0f);
            glUseProgram(r.shadow.id);
            r.shadow.set("uLightViewProj", lightViewProj);
            for (const DrawGroup& g : r.shadowGroups) r.drawGroup(g, stats_);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        // ---- 2. scene
        glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo());
        glViewport(0, 0, r.sceneSize.x, r.sceneSize.y);
        glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1.0f);
        clearDepthOne(r.gles);
        glClearStencil(0);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (planar ? GL_STENCIL_BUFFER_BIT : 0));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);

        const FogSettings& fog = frame.fog;
        glm::vec3 fogParams(fog.start, 1.0f / std::max(1e-3f, fog.end - fog.start), fog.enabled ? fog.maxAmount : 0.0f);
        glm::vec3 toLight = -(glm::length(frame.light.direction) > 1e-6f ? glm::normalize(frame.light.direction)
                                                                         : glm::vec3(0, -1, 0));
        if ((!r.opaqueGroups.empty() || !r.translucent.empty())) {
            int taps = shadows ? q.pcfTaps : 0;
            Program& p = r.sceneVariants[q.simpleShading ? 1 : 0][taps >= 9 ? 3 : taps >= 4 ? 2 : taps >= 1 ? 1 : 0];
            glUseProgram(p.id);
            p.set("uViewProj", viewProj);
            const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
            p.set("uShadowMatrix", bias * lightViewProj);
            p.set("uShadowNormalOffset", shadows ? frame.light.shadowNormalBias * texelWorld : 0.0f);
            p.set("uToLight", toLight);
            p.set("uLightColor", srgbToLinear(frame.light.color) * frame.light.intensity);
            p.set("uSkyColor", srgbToLinear(frame.ambient.skyColor) * frame.ambient.intensity);
            p.set("uGroundColor", srgbToLinear(frame.ambient.groundColor) * frame.ambient.intensity);
            p.set("uCameraPos", cam.position);
            p.set("uCameraForward", camForward);
            p.set("uOrtho", ortho ? 1.0f : 0.0f);
            p.set("uFogColor", fog.color);
            p.set("uFogParams", fogParams);
            p.set("uShadowMap", 1);
            float spacing = q.pcfTaps >= 9 ? 1.25f : 1.0f;
            p.set("uShadowTexel", glm::vec2(spacing / static_cast<float>(std::max(1, r.shadowSize))));
            p.set("uShadowBias", shadows ? frame.light.shadowDepthBias / std::max(1e-3f, depthRange) : 0.0f);
            p.set("uShadowStrength", std::clamp(frame.light.shadowStrength, 0.0f, 1.0f));
            p.set("uExposure", 1.0f);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadows ? r.shadowTex : 0);
            glActiveTexture(GL_TEXTURE0);

            for (const DrawGroup& g : r.opaqueGroups) r.drawGroup(g, stats_);
            if (planar && !r.shadowGroups.empty()) {
                r.drawPlanarShadows(viewProj * flatten, planarShadowTint(frame, lightDir), stats_);
                glUseProgram(p.id);
            }

            if (!r.translucent.empty()) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                for (std::size_t k = 0; k < r.translucent.size(); ++k) {
                    DrawGroup g{frame.instances[r.translucent[k]].mesh, translucentFirst + k, 1};
                    r.drawGroup(g, stats_);
                }
                glDepthMask(GL_TRUE);
                glDisable(GL_BLEND);
            }
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
        }

        // Particles, back to front across all batches.
        r.gpuParticles.clear();
        r.particleDepth.clear();
        for (const ParticleBatch& b : frame.particles) {
            for (const ParticleVertex& v : b.particles) {
                if (v.size <= 0.0f || v.color.a <= 0.0f || !viewFrustum.visible({v.position, v.size})) continue;
                GpuParticle gp{{v.position.x, v.position.y, v.position.z, v.size},
                               {v.color.r, v.color.g, v.color.b, v.color.a},
                               {std::clamp(b.additive, 0.0f, 1.0f), std::clamp(b.softness, 0.0f, 1.0f)}};
                r.gpuParticles.push_back(gp);
                r.particleDepth.push_back(glm::dot(v.position - cam.position, camForward));
            }
        }
        if (!r.gpuParticles.empty()) {
            r.particleOrder.resize(r.gpuParticles.size());
            for (std::uint32_t i = 0; i < r.particleOrder.size(); ++i) r.particleOrder[i] = i;
            std::sort(r.particleOrder.begin(), r.particleOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
                return r.particleDepth[a] != r.particleDepth[b] ? r.particleDepth[a] > r.particleDepth[b] : a < b;
            });
            r.sortedParticles.resize(r.gpuParticles.size());
            for (std::size_t i = 0; i < r.particleOrder.size(); ++i) r.sortedParticles[i] = r.gpuParticles[r.particleOrder[i]];
            glBindBuffer(GL_ARRAY_BUFFER, r.particleVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.sortedParticles.size() * sizeof(GpuParticle)),
                         r.sortedParticles.data(), GL_STREAM_DRAW);
            Program& p = r.particle;
            glUseProgram(p.id);
            p.set("uViewProj", viewProj);
            p.set("uCameraRight", glm::normalize(cam.right()));
            p.set("uCameraUp", glm::normalize(cam.up()));
            p.set("uCameraPos", cam.position);
            p.set("uCameraForward", camForward);
            p.set("uOrtho", ortho ? 1.0f : 0.0f);
            p.set("uFogParams", fogParams);
            p.set("uFogColor", fog.color);
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glBindVertexArray(r.particleVao);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(r.sortedParticles.size()));
            stats_.drawCalls++;
            stats_.particles = static_cast<int>(r.sortedParticles.size());
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }

        // World-space UI, depth tested against the scene.
        r.drawUi(true, viewProj, screenProj, stats_);

        // ---- 3. resolve / scale to the drawable
        if (r.sceneFbo() != presentFbo) {
            GLuint src = r.sceneFbo();
            if (r.resolveTarget.fbo) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveTarget.fbo);
                glBlitFramebuffer(0, 0, r.sceneSize.x, r.sceneSize.y, 0, 0, r.sceneSize.x, r.sceneSize.y,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
                src = r.resolveTarget.fbo;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, presentFbo);
            bool scaled = r.sceneSize != drawableSize;
            glBlitFramebuffer(0, 0, r.sceneSize.x, r.sceneSize.y, 0, 0, drawableSize.x, drawableSize.y,
                              GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
        }

        if (backdrop && r.frozenScene.create(drawableSize, 0, false)) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, presentFbo);
            if (presentFbo == 0) glReadBuffer(GL_BACK);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.frozenScene.fbo);
            glBlitFramebuffer(0, 0, drawableSize.x, drawableSize.y, 0, 0, drawableSize.x, drawableSize.y,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            r.frozenValid = true;
        }
    }

    // ---- screen UI overlay
    glBindFramebuffer(GL_FRAMEBUFFER, presentFbo);
    glViewport(0, 0, drawableSize.x, drawableSize.y);
    r.drawUi(false, viewProj, screenProj, stats_);

    // ---- 4. to the window
    if (r.options.presentToWindow && presentFbo != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, presentFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, drawableSize.x, drawableSize.y, 0, 0, drawableSize.x, drawableSize.y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    r.hasFrame = true;
    r.frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if ((r.frameNumber & 63u) == 0) r.evictUiTextures();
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
