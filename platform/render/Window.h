#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (functions through libepoxy),
// resizable, high-DPI aware, vsync on by default. Event pumping stays with the caller (the app):
// the window only answers sizes, swaps and switches fullscreen.
//
// No X server: set SDL_VIDEODRIVER=offscreen in the environment before creating the first window
// (SDL's offscreen driver gives a real GL 3.3 core or GLES 3.0 context on Mesa's software renderer).
// With `gles` set, or when a desktop context cannot be had and `allowGlesFallback` is on, the
// context is OpenGL ES 3.0 and the shaders switch to "#version 300 es".
#include <glm/glm.hpp>
#include <memory>
#include <string>

struct SDL_Window;

namespace tb {

struct WindowDesc {
    std::string title = "Tank Battle";
    int width = 1280; // window size in screen coordinates (points)
    int height = 720;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool fullscreen = false; // desktop fullscreen
    bool hidden = false;
    bool gles = false; // ask for OpenGL ES 3.0 instead of desktop GL 3.3 core
    bool allowGlesFallback = true;
};

class Window {
public:
    // Initialises SDL's video subsystem (reference counted) and creates the window and context,
    // which is current on return. Null with a message in `error` when that fails.
    static std::unique_ptr<Window> create(const WindowDesc& desc, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 size() const;         // window size in screen coordinates (what mouse events use)
    glm::ivec2 drawableSize() const; // framebuffer size in pixels (larger on high-DPI screens)
    float pixelScale() const;        // drawable width / window width

    void swap();
    void makeCurrent();

    bool setVsync(bool on); // false when the driver refuses
    bool vsync() const { return vsync_; }

    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!isFullscreen()); }
    bool isFullscreen() const;

    void setTitle(const std::string& title);

    bool isGles() const { return gles_; }
    std::string glVersion() const;  // GL_VERSION
    std::string glRenderer() const; // GL_RENDERER
    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }
    unsigned windowId() const;

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    bool sdlInited_ = false;
};

} // namespace tb
