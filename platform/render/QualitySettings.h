#pragma once
// The graphic quality level (1..5, the preference "QualityLevel", default 5) as a table, pure (no GL).
// The renderer reads QualitySettings::current() at the start of every frame and follows it
// (shadow technique, map size and filter, shading, MSAA, render scale). The particle count scale is applied by whoever
// owns the emitters (the ParticleSystem component: ParticleEmitter::setCountScale).
//
//  level  shadows                        MSAA  render scale  particles  shading
//    1      off                             0      1.0          0.25      per vertex
//    2      planar, what moves only         0      1.0          0.5       per vertex
//    3      planar, scenery too             0      1.0          0.75      per vertex
// (levels 1-3 paint a ground that covers the view by the colour clear: groundAsClear; level 1
// draws the screen's sprites from their lighter form where one exists, the stick's ring without
// its faint fill: leanSprites)
//    4      map 1024, 1 tap                 0      1.0          1.0       per vertex
//    5      map 2048, 4 taps                0      1.0          1.0       per pixel (highlight, rim)
// Each level is a measured step up in frame time on a software rasteriser (bench/README.md), where
// the cost is the pixels shaded: planar shadows cost only the pixels they darken (the scenery's
// are most of them), a shadow map's read on every pixel costs about as much as the rest of the
// frame, and shading per pixel about as much again. Lighting per vertex is exact on the flat faces
// of the low-poly meshes; only the highlight and the rim need it per pixel. A render scale below 1
// (still supported, upscaled bilinearly) costs more than it saves there: the upscale is itself a
// full-screen pass. A PCF tap is one hardware-filtered 2x2 depth comparison; 4 taps spread over a
// grid. The UI is always drawn at full resolution. No level multisamples: Mesa's software
// rasteriser offers only 4 samples, whose targets (29.5 MB at 720p) alone would take the top level
// past its memory budget of 150 MB. The renderer still draws multisampled when a level asks for it.
namespace tb {

struct QualityLevel {
    int level = 5;
    int shadowMapSize = 2048; // 0: no shadows
    int pcfTaps = 9;          // 1, 4 or 9
    int msaaSamples = 4;      // 0 = off
    float renderScale = 1.0f; // 3D scene resolution relative to the window's drawable size
    float particleScale = 1.0f;
    bool simpleShading = false; // lighting per vertex, no highlight or rim (see Shaders.cpp)
    // Without a shadow map: casters flattened onto the ground plane along the light, darkening it
    // once per pixel (no shadows on other objects, no texture read on every pixel).
    bool planarShadows = false;
    // Whether the scenery (what no body moves: buildings, trees, rocks) casts shadows too, or only
    // what moves (tanks, shells), whose shadows tell where they are on the ground.
    bool sceneryShadows = true;
    // A ground that covers the whole view is one flat colour when lit per vertex without a shadow
    // map or fog: the colour clear paints it and none of its pixels is shaded (about a third of a
    // lean frame), and what it would hide (a rock's foot, a blast's lower half) is cut at its
    // plane as the scene is drawn. Planar shadows still darken it. Desktop GL only (clip planes).
    bool groundAsClear = false;
    // The next frame is recorded while the rasteriser finishes the last one (the wait for its
    // fence comes after the recording). The driver then holds two frames' worth of binned work,
    // 2-3 MB more at the top level; the levels with a shadow map, near their memory budget, wait
    // first.
    bool overlapFrames = true;
    // Screen sprites with a lighter form (UiTexture::lean: the stick's ring without its faint
    // fill) are drawn from it, with fewer pixels to shade.
    bool leanSprites = false;
};

class QualitySettings {
public:
    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 5;
    static constexpr int kDefaultLevel = 5;

    static const QualityLevel& current();
    static int level() { return current().level; }
    static void set(int level); // clamped to 1..5
    // A level for this run only (the command line's --quality): it wins over set() until the
    // player picks a level (clearOverride), so the stored preference neither changes nor applies.
    static void setOverride(int level); // clamped to 1..5
    static void clearOverride();
    static const QualityLevel& forLevel(int level); // clamped to 1..5
};

} // namespace tb
