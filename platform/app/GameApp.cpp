/*
 * Runs the whole program from launch options to exit status. runGame() opens the log and timing
 * files, then the window, renderer and sound unless headless, seeds the random generator,
 * registers the systems with the runtime and loads the first mission or scene. Each pass of its
 * loop feeds window and script events to the input and UI, picks a time step and runs one runtime
 * frame. After the loop come the dump, the screenshot and the frame times. Small scope-bound
 * helpers undo their settings on every return path, so the order of the locals matters.
 */
#include "platform/app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>

#include <SDL.h>

#include "platform/app/Application.h"
#include "platform/app/InputScript.h"
#include "platform/app/PlatformComponents.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/ErrorBoundary.h"
#include "platform/core/Log.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneDump.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/storage/AsyncFileWriter.h"
#include "platform/storage/DataDirectory.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderCamera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"

namespace tb {
namespace {

// Writes every log line to the --log file as it happens, so a crash keeps what came before.
class LogFile {
public:
    bool open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) return false;
        // The sink captures this object's address, so the object must stay in place until its
        // destructor removes the sink.
        id_ = Log::addSink([this](LogLevel, std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), file_);
            std::fputc('\n', file_);
            std::fflush(file_);
        });
        return true;
    }
    ~LogFile() {
        // The sink goes first, because it writes through file_.
        if (id_) Log::removeSink(id_);
        if (file_) std::fclose(file_);
    }

private:
    std::FILE* file_ = nullptr;
    int id_ = 0;
};

// Members are destroyed in reverse order, so the renderer goes before the window. Both stay null
// in a headless run.
struct Frontend {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

// Window events: keys and gamepads to the named input, the mouse and every finger to the UI.
bool pumpEvents(Frontend& fe, EventSystem& events) {
    SDL_Event e;
    bool keepRunning = true;
    glm::vec2 size = glm::vec2(fe.window->size());
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        // Only notes the request: the rest of the queue is still handled before the caller is told
        // to stop.
        case SDL_QUIT: keepRunning = false; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            // Losing focus and being minimised can both arrive for one action; setPaused ignores
            // the repeat, so the game is notified once.
            case SDL_WINDOWEVENT_MINIMIZED: Application::setPaused(true); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED: Application::setPaused(false); break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
            // Key repeat is ignored, or holding F11 would keep flipping the window. The key still
            // goes on to the input.
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) fe.window->toggleFullscreen();
            Input::handleSdlEvent(e);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event marked SDL_TOUCH_MOUSEID. Those are
            // skipped here, as the finger cases below already handle the touch. The mouse itself
            // is pointer -1.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                events.pointerDown(-1, {float(e.button.x), float(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) events.pointerMove(-1, {float(e.motion.x), float(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                events.pointerUp(-1, {float(e.button.x), float(e.button.y)});
            break;
        // Fingers report normalised positions; each finger is its own pointer.
        case SDL_FINGERDOWN:
            // The UI works in window units: a finger at x 0.5 in a window 1280 wide lands at 640.
            events.pointerDown(int(e.tfinger.fingerId), {e.tfinger.x * size.x, e.tfinger.y * size.y});
            break;
        case SDL_FINGERMOTION:
            events.pointerMove(int(e.tfinger.fingerId), {e.tfinger.x * size.x, e.tfinger.y * size.y});
            break;
        case SDL_FINGERUP:
            events.pointerUp(int(e.tfinger.fingerId), {e.tfinger.x * size.x, e.tfinger.y * size.y});
            break;
        // Key releases and gamepad events have no case of their own and reach the input here.
        default: Input::handleSdlEvent(e); break;
        }
    }
    return keepRunning;
}

// Plays one scripted event through the same input, UI and pause calls that real window events use,
// so the game cannot tell them apart by route.
void applyScriptEvent(const InputEvent& e, Runtime& runtime, EventSystem& events) {
    switch (e.kind) {
    case InputEvent::Kind::KeyDown: Input::keyEvent(e.name, true); break;
    case InputEvent::Kind::KeyUp: Input::keyEvent(e.name, false); break;
    case InputEvent::Kind::Axis: Input::setScriptedAxis(e.name, e.value); break;
    case InputEvent::Kind::PointerDown: events.pointerDown(e.pointer, {e.x, e.y}); break;
    case InputEvent::Kind::PointerDrag: events.pointerMove(e.pointer, {e.x, e.y}); break;
    case InputEvent::Kind::PointerUp: events.pointerUp(e.pointer); break;
    // The same notification as the window's own focus events.
    case InputEvent::Kind::FocusOut: Application::setPaused(true); break;
    case InputEvent::Kind::FocusIn: Application::setPaused(false); break;
    case InputEvent::Kind::Click:
        // A click names its target by path instead of position. A missing or inactive target is
        // logged with the script's line number and the run goes on.
        if (GameObject* target = runtime.find(e.name); target && target->activeInHierarchy()) {
            events.click(*target);
        } else {
            Log::error("input script line " + std::to_string(e.line) + ": no active object at " + shortened(e.name));
        }
        break;
    }
}

// World canvases face the camera that draws them.
void aimUiAtCamera(UiSystem& ui) {
    // Without a main camera the UI keeps the view it was last given.
    if (Camera* cam = Camera::main()) {
        RenderCamera rc = cam->toRenderCamera();
        ui.setViewCamera(rc.position, rc.rotation);
        ui.setViewProjection(CameraMath::viewProjection(rc, Camera::screenSize()));
    }
}

// --frame-times: the time to the first frame, then each frame's wall time, in milliseconds.
class FrameTimesFile {
public:
    using Clock = std::chrono::steady_clock;

    // The start time comes from the caller, so that the first figure includes everything done
    // before this file was opened.
    bool open(const std::string& path, Clock::time_point start) {
        file_ = std::fopen(path.c_str(), "w");
        start_ = start;
        return file_ != nullptr;
    }
    ~FrameTimesFile() {
        if (file_) std::fclose(file_);
    }
    void frameDone(Clock::time_point frameStart, Clock::time_point now) {
        if (!file_) return;
        // The first frame writes two lines. If it begins 800 ms after the start and takes 20 ms,
        // they are 820.000 and 20.000; later frames write only their own time.
        if (first_) std::fprintf(file_, "%.3f\n", ms(now - start_));
        first_ = false;
        std::fprintf(file_, "%.3f\n", ms(now - frameStart));
    }
    // False when a line could not be written (full disk).
    bool close() {
        // No open file counts as success, so the caller can close without checking whether timings
        // were asked for.
        if (!file_) return true;
        // The error flag must be read before fclose, which ends the stream. fclose stands on the
        // left of && so that it runs even after an earlier error, and its own result catches a
        // failed final flush.
        bool good = std::ferror(file_) == 0;
        good = std::fclose(file_) == 0 && good;
        // Keeps the destructor from closing the file a second time.
        file_ = nullptr;
        return good;
    }

private:
    static double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
    std::FILE* file_ = nullptr;
    Clock::time_point start_;
    bool first_ = true;
};

// A --quality level holds for this run only.
struct QualityOverride {
    // Zero or a negative level means no override, and the destructor then leaves the settings
    // alone.
    explicit QualityOverride(int level) : active(level > 0) {
        if (active) QualitySettings::setOverride(level);
    }
    ~QualityOverride() {
        if (active) QualitySettings::clearOverride();
    }
    bool active;
};

// Headless runs repeat frame by frame: the results of background saves reach the game at the same
// frame every time (the writes themselves stay on the writer thread).
struct SettledSaves {
    // The old setting is saved before the body replaces it, so the destructor can put it back.
    explicit SettledSaves(bool settle) : previous(AsyncFileWriter::settlesBeforeOutcomes()) {
        AsyncFileWriter::setSettleBeforeOutcomes(settle);
    }
    ~SettledSaves() { AsyncFileWriter::setSettleBeforeOutcomes(previous); }
    bool previous;
};

} // namespace

// Returns 1 when startup fails or a requested output cannot be written, otherwise 0.
int runGame(const LaunchOptions& options, const GameHooks& hooks) {
    const auto runStart = FrameTimesFile::Clock::now();
    // Declared first and so destroyed last: lines logged while the runtime and its systems are
    // torn down still reach the file.
    LogFile logFile;
    if (!options.logFile.empty() && !logFile.open(options.logFile)) {
        std::cerr << "tankbattle: cannot write the log file " << options.logFile << "\n";
        return 1;
    }
    FrameTimesFile frameTimes;
    if (!options.frameTimesFile.empty() && !frameTimes.open(options.frameTimesFile, runStart)) {
        std::cerr << "tankbattle: cannot write the frame times " << options.frameTimesFile << "\n";
        return 1;
    }
    QualityOverride quality(options.quality);
    SettledSaves settledSaves(options.headless);
    // Which copy of the game's data this run reads: the source tree's, an installed one, an override.
    Log::info("assets: " + assetRoot().string() + ", data: " + DataDirectory::path().string());
    InputScript script;
    if (!options.inputFile.empty()) {
        std::string error;
        if (!InputScript::load(options.inputFile, script, error)) {
            std::cerr << "tankbattle: " << error << "\n";
            return 1;
        }
    }

    // Must be declared before the scene renderer, which is handed plain pointers to the window and
    // renderer and has to go first.
    Frontend fe;
    if (!options.headless) {
        WindowDesc desc;
        desc.width = options.width;
        desc.height = options.height;
        desc.title = "Tank Battle";
        std::string error;
        fe.window = Window::create(desc, &error);
        if (!fe.window) {
            std::cerr << "tankbattle: cannot open a window: " << error << "\n";
            return 1;
        }
        RendererOptions renderOptions;
        // Keeping a copy of each frame only pays when a screenshot of the last one is wanted.
        renderOptions.keepLastFrame = !options.screenshotFile.empty();
        fe.renderer = std::make_unique<Renderer>(renderOptions);
        // Construction does not report failure by itself; ok() has to be asked before the renderer
        // is used.
        if (!fe.renderer->ok()) {
            std::cerr << "tankbattle: " << fe.renderer->error() << "\n";
            return 1;
        }
        if (quality.active) Log::info("graphics: quality level " + std::to_string(options.quality) + " for this run");
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        AudioEngine::main().openDevice(); // the game carries on silently without sound
        Log::setEcho(true);
    }
    // Headless runs repeat: a fixed seed unless one is given. A window plays a new game each time,
    // and logs its seed so that a run can be played again.
    if (options.seed) {
        Random::setSeed(*options.seed);
    } else if (options.headless) {
        Random::setSeed(Random::kDefaultSeed);
    } else {
        // Two draws fill the upper and lower halves of the 64-bit seed.
        Random::setSeed((std::uint64_t(std::random_device{}()) << 32u) ^ std::random_device{}());
        Log::info("seed:" + std::to_string(Random::seed()));
    }
    glm::vec2 screen{static_cast<float>(options.width), static_cast<float>(options.height)};
    // This requested size holds for a whole headless run; with a window, the loop replaces it by
    // the real size every frame.
    Screen::setSize(screen);

    Runtime runtime;
    runtime.setDrawn(!options.headless);
    runtime.setLookWritten(!options.dumpFile.empty());
    PhysicsSystem physics;
    // Systems are registered by address, so they must live in this scope for as long as frames
    // run.
    runtime.addSystem(&physics);
    PoseInterpolation poses(runtime); // after physics: it takes the poses each step leaves
    runtime.addSystem(&poses);
    NavigationSystem navigation;
    navigation.setShippedFolder(assetRoot() / "NavMeshes");
    navigation.setCacheFolder(DataDirectory::path() / "navcache");
    runtime.addSystem(&navigation);
    UiSystem ui;
    ui.setDrawing(!options.headless);
    runtime.addSystem(&ui);
    SceneRenderer sceneRenderer(fe.window.get(), fe.renderer.get());
    // The lambda refers to ui, which is declared earlier and therefore outlives the scene
    // renderer.
    sceneRenderer.setUiSource([&ui] { return &ui.drawList(); });
    runtime.addSystem(&sceneRenderer);
    registerPlatformComponents();
    if (hooks.registerComponents) hooks.registerComponents();
    Input::reset();

    bool started = false;
    std::string error;
    // The first choice that applies wins: the mission option, the scene option, the game's first
    // mission, then its first scene. With both a mission and a scene given, the scene is ignored.
    if (options.mission > 0) {
        started = hooks.startMission && hooks.startMission(options.mission, error);
        // A missing startMission hook gives false without a message, so one is supplied here.
        if (!started && error.empty()) error = "cannot start mission " + std::to_string(options.mission);
    } else if (!options.scene.empty()) {
        started = runtime.loadSceneNow(options.scene);
        if (!started) error = "cannot load " + options.scene;
    } else if (hooks.firstMission > 0 && hooks.startMission) {
        started = hooks.startMission(hooks.firstMission, error);
    } else {
        started = runtime.loadSceneNow(hooks.firstScene);
        if (!started) error = "cannot load " + hooks.firstScene;
    }
    if (!started) {
        std::cerr << "tankbattle: " << error << "\n";
        return 1;
    }
    if (hooks.sceneLoaded) {
        // Called directly for the first scene, since the handler for later changes is added only
        // after that scene has loaded. The handler holds references to options and hooks, which
        // must outlive the loop.
        hooks.sceneLoaded(options);
        runtime.activeSceneChanged.add([&](const SceneInfo&, const SceneInfo&) { hooks.sceneLoaded(options); });
    }

    using Clock = std::chrono::steady_clock;
    // Taken after loading, so the first step does not include the load time.
    auto last = Clock::now();
    for (;;) {
        const auto frameStart = Clock::now();
        // Limits are tested before a frame runs: a limit of 0 frames runs none, and a negative one
        // means no limit.
        if (options.frames >= 0 && runtime.time().frameCount >= options.frames) break;
        // The small slack absorbs rounding in the summed time: a 1 s run whose clock reads
        // 0.9999999995 ends here instead of running an extra frame.
        if (options.seconds >= 0 && runtime.time().unscaledTime >= options.seconds - 1e-9) break;
        if (runtime.quitRequested()) break;
        if (fe.window && !pumpEvents(fe, ui.events())) break;
        // Script events due by now follow the window's events and precede beginFrame, so both
        // kinds enter the same frame.
        for (const InputEvent& e : script.take(runtime.time().unscaledTime)) applyScriptEvent(e, runtime, ui.events());
        Input::beginFrame();
        float dt;
        if (options.headless) {
            // A fixed step, independent of how fast the machine runs, so that a headless run can
            // be repeated.
            dt = static_cast<float>(options.dt);
        } else {
            auto now = Clock::now();
            // Wall time since the previous pass, measured after the events are handled.
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            screen = glm::vec2(fe.window->size());
            Screen::setSize(screen);
        }
        // World canvases are aimed only for the picture (touches never land on them).
        if (runtime.lookSeen()) aimUiAtCamera(ui);
        runtime.frame(dt);
        // Without a device nothing pulls the mix: move audio time on so clips end and delays start.
        if (options.headless) AudioEngine::main().advance(dt);
        frameTimes.frameDone(frameStart, Clock::now());
    }

    // From here a failure sets the status but does not stop the remaining outputs from being
    // tried.
    int status = 0;
    if (!options.dumpFile.empty()) {
        std::ofstream out(options.dumpFile);
        std::string problem;
        try {
            ui.refresh(); // the elements' places as the last frame left them
            out << dumpSceneText(runtime) << "\n";
            // A file that could not be opened also leaves the stream failed, so it is caught here
            // too.
            if (!out) problem = "the file cannot be written";
        } catch (...) {
            problem = exceptionMessage(std::current_exception());
        }
        if (!problem.empty()) {
            std::cerr << "tankbattle: cannot write the dump " << options.dumpFile << ": " << problem << "\n";
            status = 1;
        }
    }
    // A headless run has no renderer, so a screenshot request is passed over without changing the
    // status.
    if (!options.screenshotFile.empty() && fe.renderer && !fe.renderer->saveScreenshot(options.screenshotFile)) {
        std::cerr << "tankbattle: cannot write the screenshot " << options.screenshotFile << "\n";
        status = 1;
    }
    // Closed by hand rather than left to the destructor, which could not report a failed write in
    // the exit status.
    if (!frameTimes.close()) {
        std::cerr << "tankbattle: cannot write the frame times " << options.frameTimesFile << "\n";
        status = 1;
    }
    AudioEngine::main().closeDevice();
    return status;
}

} // namespace tb
