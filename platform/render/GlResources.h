#pragma once
// The renderer's thin GL wrappers: shader programs with cached uniform locations and offscreen
// colour(+depth/stencil) targets. Internal to the render module; need a current context.
#include <string>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace tb::gl {

// Compiles one stage; 0 and a message naming the stage on failure.
GLuint compileShader(GLenum type, const std::string& source, std::string& error);

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;

    // `defines` goes between the dialect header and the source of both stages.
    bool build(bool gles, const char* vs, const char* fs, std::string& error, const std::string& defines = "");
    GLint loc(const char* name);
    void set(const char* name, float v);
    void set(const char* name, int v);
    void set(const char* name, const glm::vec2& v);
    void set(const char* name, const glm::vec3& v);
    void set(const char* name, const glm::vec4& v);
    void set(const char* name, const glm::mat4& m);
    void destroy();
};

struct Target {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
    glm::ivec2 size{0};
    int samples = 0;

    void destroy();
    // False when the framebuffer is incomplete (the target is then still allocated).
    bool create(glm::ivec2 s, int nSamples, bool withDepth);
};

void clearDepthOne(bool gles);

// Copies the colour of a whole picture from one framebuffer to another (0: the window).
void blitColor(GLuint from, glm::ivec2 fromSize, GLuint to, glm::ivec2 toSize, GLenum filter);

} // namespace tb::gl
