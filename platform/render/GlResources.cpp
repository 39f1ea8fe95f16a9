/*
 * Wraps GL calls for shader programs and offscreen framebuffers. Program::build passes both stages
 * through compileShader and links the results; each set overload then finds its uniform through
 * the cache in loc. Target pairs a colour renderbuffer with an optional depth and stencil one, and
 * blitColor moves the finished colour on. Ids of 0 stand for "nothing allocated", which is what
 * the destroy methods test.
 */
#include "platform/render/GlResources.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Shaders.h"

namespace tb::gl {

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
        // The length can be 0 when the driver has no log, so at least one byte is kept; c_str()
        // below then drops the terminator that GL counts in the length.
        std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool Program::build(bool gles, const char* vs, const char* fs, std::string& error, const std::string& defines) {
    GLuint v = compileShader(GL_VERTEX_SHADER, shaders::header(gles, shaders::Stage::Vertex) + defines + vs, error);
    if (!v) return false;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, shaders::header(gles, shaders::Stage::Fragment) + defines + fs, error);
    if (!f) {
        // The vertex stage has already compiled here, so it must be freed before leaving.
        glDeleteShader(v);
        return false;
    }
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    // Deleting an attached shader only marks it; GL frees it together with the program, so destroy
    // needs to delete just the one id.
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

GLint Program::loc(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    // A name that is not an active uniform gives -1, which is cached as well; glUniform calls
    // ignore location -1, so setting such a name has no effect.
    uniforms.emplace(name, l);
    return l;
}

// The set overloads write to the program in use, not to id, so this program must be bound with
// glUseProgram first.
void Program::set(const char* name, float v) { glUniform1f(loc(name), v); }
void Program::set(const char* name, int v) { glUniform1i(loc(name), v); }
void Program::set(const char* name, const glm::vec2& v) { glUniform2fv(loc(name), 1, glm::value_ptr(v)); }
void Program::set(const char* name, const glm::vec3& v) { glUniform3fv(loc(name), 1, glm::value_ptr(v)); }
void Program::set(const char* name, const glm::vec4& v) { glUniform4fv(loc(name), 1, glm::value_ptr(v)); }
void Program::set(const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(loc(name), 1, GL_FALSE, glm::value_ptr(m));
}

void Program::destroy() {
    if (id) glDeleteProgram(id);
    id = 0;
}

void Target::destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    size = {0, 0};
    samples = 0;
}

bool Target::create(glm::ivec2 s, int nSamples, bool withDepth) {
    // Frees the previous buffers first, so the same Target can be created again at another size.
    destroy();
    size = s;
    samples = nSamples;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    // A sample count of 0 means plain storage; colour and depth must take the same branch, as
    // mixed sample counts make the framebuffer incomplete.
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
    // Leaves the window's framebuffer bound, whatever was bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void clearDepthOne(bool gles) {
    // GLES has only the float form of this call.
    if (gles) glClearDepthf(1.0f);
    else glClearDepth(1.0);
}

void blitColor(GLuint from, glm::ivec2 fromSize, GLuint to, glm::ivec2 toSize, GLenum filter) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    if (from == 0) glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // With a multisampled source this resolves the samples, and GL then demands equal source and
    // destination sizes. Both framebuffer bindings stay changed afterwards.
    glBlitFramebuffer(0, 0, fromSize.x, fromSize.y, 0, 0, toSize.x, toSize.y, GL_COLOR_BUFFER_BIT, filter);
}

} // namespace tb::gl
