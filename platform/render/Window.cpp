/*
 * Owns one SDL window with its OpenGL context and passes size, swap, vsync and fullscreen requests
 * on to SDL. create() starts the video subsystem, then makes a window and a context for each
 * attempt until one works. Whatever it has acquired is kept in the members, so an early return
 * leaves the release to the destructor. The GL string queries need the context current on the
 * calling thread, as it is after create() and again after makeCurrent().
 */
#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace tb {

namespace {
// Must run before SDL_CreateWindow, because SDL uses these attributes for both the window and the
// context.
void setContextAttributes(bool gles) {
    // Attributes persist between attempts; without the reset the forward-compatible flag of a
    // desktop attempt would carry over into the ES one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Depth and stencil (planar shadows) for a renderer that draws straight into the window
    // (RendererOptions::keepLastFrame off); multisampling is done by the renderer's own targets.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

std::string glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    // glGetString returns null on an error, such as no current context, and a std::string cannot
    // be built from null.
    return s ? reinterpret_cast<const char*>(s) : "";
}
} // namespace

std::unique_ptr<Window> Window::create(const WindowDesc& desc, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    std::unique_ptr<Window> w(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video init failed");
    // Set only after success, so the destructor gives back just a reference that was really taken.
    w->sdlInited_ = true;

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    bool tryGles[2] = {desc.gles, true};
    // With gles off and the fallback allowed there are two attempts, desktop then ES. With gles
    // set the first attempt is already ES, so a second would only repeat it.
    int attempts = desc.gles || !desc.allowGlesFallback ? 1 : 2;
    std::string lastError;
    for (int i = 0; i < attempts; ++i) {
        setContextAttributes(tryGles[i]);
        w->window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                                      desc.height, flags);
        if (!w->window_) {
            lastError = std::string("window creation failed: ") + SDL_GetError();
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) {
            w->gles_ = tryGles[i];
            break;
        }
        // The message is saved before the window is destroyed, since later SDL calls may replace
        // it.
        lastError = std::string("GL context creation failed: ") + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        // Cleared so that the destructor does not destroy the same window again after the last
        // attempt.
        w->window_ = nullptr;
    }
    if (!w->context_) {
        if (error) *error = lastError;
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    w->setVsync(desc.vsync);
    return w;
}

// Releases in reverse order of creation: context, window, subsystem. Each step is guarded because
// create() may have stopped halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (sdlInited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return size();
    return {w, h};
}

float Window::pixelScale() const {
    glm::ivec2 s = size();
    // A drawable 2560 wide in a window 1280 wide gives 2. A window without width gives 1 rather
    // than a division by zero.
    return s.x > 0 ? static_cast<float>(drawableSize().x) / static_cast<float>(s.x) : 1.0f;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

bool Window::setVsync(bool on) {
    bool ok = true;
    if (on) {
        // Adaptive vsync first, plain vsync if the driver has no adaptive mode.
        ok = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        ok = SDL_GL_SetSwapInterval(0) == 0;
    }
    // After a refusal the field follows the interval SDL reports, where -1 (adaptive) counts as on
    // just like 1.
    vsync_ = ok ? on : SDL_GL_GetSwapInterval() != 0;
    return ok;
}

void Window::setFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

bool Window::isFullscreen() const {
    // Both kinds of fullscreen count, so toggleFullscreen() leaves either one.
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

std::string Window::glVersion() const { return glString(GL_VERSION); }
std::string Window::glRenderer() const { return glString(GL_RENDERER); }
unsigned Window::windowId() const { return SDL_GetWindowID(window_); }

} // namespace tb
