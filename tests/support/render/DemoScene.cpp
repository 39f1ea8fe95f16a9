/*
 * Fills a RenderFrame with hand-placed content for render tests: either one box on a plane, or a
 * whole battlefield with tanks, props, explosions and UI. Each builder resets the scene it is
 * given, appends mesh instances through the same small helpers, and finishes the particles by
 * copying the emitters' state into the frame. After that, only the particles move, through update,
 * which steps the emitters and copies them again. The frame holds pointers to the cached meshes
 * and to the scene's own UI list, so the mesh cache and the scene must both outlive its use.
 */
#include "tests/support/render/DemoScene.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace tb {

// The product applies right to left: roll about Z first, then pitch about X, then yaw about Y. A
// view of {40, 30, 0} therefore tips by 40 degrees before it turns by 30, which keeps its horizon
// level. Another order gives a different view from the same angles.
glm::quat eulerDegreesZXY(const glm::vec3& d) {
    glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {

// Scales first, then rotates, then moves, so the scale runs along the object's own axes and the
// position is not affected by either.
glm::mat4 trs(const glm::vec3& p, const glm::quat& r, const glm::vec3& s) {
    return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(r) * glm::scale(glm::mat4(1.0f), s);
}

// Keeps the address of the mesh, not a copy, so the mesh must stay where it is while the frame is
// in use. The instance goes at the end of the list, which lets a caller find what it added by
// noting the size beforehand.
void add(RenderFrame& f, const Mesh& mesh, const glm::mat4& model, const glm::vec4& color, bool casts = true) {
    MeshInstance inst;
    inst.mesh = &mesh;
    inst.model = model;
    inst.color = color;
    inst.castShadows = casts;
    f.instances.push_back(inst);
}

glm::vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Appends six instances. The root carries no scale, so the part offsets are plain units in the
// tank's own space, with forward along +Z. The turret hangs off the root and its yaw is relative
// to the hull: a hull at 90 degrees with a turret at 20 aims at 110.
void addTank(MeshCache& m, RenderFrame& f, const glm::vec3& pos, float yawDeg, float turretYawDeg,
             const glm::vec4& color) {
    glm::mat4 root = trs(pos, eulerDegreesZXY({0, yawDeg, 0}), glm::vec3(1.0f));
    const glm::vec4 track = rgb(0.22f, 0.21f, 0.20f);
    // Hull, tracks.
    add(f, m.get(PrimitiveKind::Box), root * trs({0, 0.55f, 0}, {1, 0, 0, 0}, {1.5f, 0.55f, 2.1f}), color);
    add(f, m.get(PrimitiveKind::Box), root * trs({-0.85f, 0.35f, 0}, {1, 0, 0, 0}, {0.4f, 0.6f, 2.4f}), track);
    add(f, m.get(PrimitiveKind::Box), root * trs({0.85f, 0.35f, 0}, {1, 0, 0, 0}, {0.4f, 0.6f, 2.4f}), track);
    // Turret, barrel (a cylinder lies along Y: turn it to point forward), hatch.
    glm::mat4 turret = root * trs({0, 1.0f, -0.1f}, eulerDegreesZXY({0, turretYawDeg, 0}), glm::vec3(1.0f));
    // Only the colour is darkened. Multiplying the whole vector would lower alpha to 0.85 too.
    glm::vec4 turretColor = glm::vec4(glm::vec3(color) * 0.85f, 1.0f);
    add(f, m.get(PrimitiveKind::Box), turret * trs({0, 0, 0}, {1, 0, 0, 0}, {1.0f, 0.45f, 1.1f}), turretColor);
    // The parts below build on the turret matrix, not on the root, so the barrel and the hatch
    // swing with it. Pitching by 90 degrees about X takes the cylinder's +Y axis to +Z.
    add(f, m.get(PrimitiveKind::Cylinder),
        turret * trs({0, 0.02f, 1.05f}, eulerDegreesZXY({90, 0, 0}), {0.16f, 0.55f, 0.16f}), rgb(0.30f, 0.30f, 0.32f));
    add(f, m.get(PrimitiveKind::Cylinder), turret * trs({0.2f, 0.26f, -0.2f}, {1, 0, 0, 0}, {0.32f, 0.05f, 0.32f}),
        turretColor);
}

// A small generator whose sequence follows from its seed alone, with no global random state
// involved.
struct Lcg {
    unsigned s;
    float next() {
        // Unsigned arithmetic wraps, which is the modulus here. The low bits of such a sequence
        // repeat quickly, so the upper 24 of the 32 bits are used; they fit a float exactly and
        // give a value from 0 up to but not including 1. Seed 0 steps to 1013904223, and shifted
        // that is 3960563, or about 0.236.
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

} // namespace

// Batch i always belongs to emitter i. Call it after any change to the emitters, or the frame
// still shows their earlier state.
void DemoScene::refreshParticles() {
    frame.particles.resize(emitters.size());
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        ParticleBatch& b = frame.particles[i];
        // The batches are reused from frame to frame and the emitter appends to them, so without
        // this clear the old particles would pile up.
        b.particles.clear();
        // An emitter with no entry in the additive list gets 0.
        b.additive = i < emitterAdditive.size() ? emitterAdditive[i] : 0.0f;
        b.softness = 1.0f;
        emitters[i].appendDrawParticles(b.particles);
    }
}

void DemoScene::update(float dt) {
    for (ParticleEmitter& e : emitters) e.update(dt);
    refreshParticles();
}

void buildTestScene(MeshCache& meshes, DemoScene& scene) {
    RenderFrame& f = scene.frame;
    f = RenderFrame{};
    f.camera.projection = Projection::Orthographic;
    f.camera.orthoSize = 4.0f;
    f.camera.rotation = eulerDegreesZXY({40.0f, 30.0f, 0.0f});
    // Backing away along the view direction keeps the box's centre, at height 0.5, in the middle
    // of the picture. With an orthographic camera the 30 units do not change its size; they only
    // place it between the near and far planes.
    f.camera.position = glm::vec3(0.0f, 0.5f, 0.0f) - f.camera.forward() * 30.0f;
    f.camera.nearPlane = 0.3f;
    f.camera.farPlane = 100.0f;
    f.camera.clearColor = {0.20f, 0.30f, 0.45f, 1.0f};
    // Turning +Z by these angles gives about (-0.32, -0.77, 0.56), so the light falls downwards.
    f.light.direction = eulerDegreesZXY({50.0f, -30.0f, 0.0f}) * glm::vec3(0, 0, 1);
    f.fog.enabled = false;
    add(f, meshes.get(PrimitiveKind::Plane), glm::mat4(1.0f), rgb(0.5f, 0.5f, 0.5f), false);
    add(f, meshes.get(PrimitiveKind::Box), trs({0, 0.5f, 0}, {1, 0, 0, 0}, glm::vec3(1.0f)), rgb(1.0f, 0.0f, 0.0f));
    scene.ui.clear();
    scene.emitters.clear();
    scene.emitterAdditive.clear();
    // With the emitters gone, this empties the frame's particle batches as well.
    scene.refreshParticles();
}

// Set the scene's screen size before calling, because the touch controls and the frame take it
// from there. Props and tank headings draw from one random stream, so adding or removing a draw
// changes everything placed after it; the tank positions use no random numbers.
void buildMissionScene(MeshCache& m, DemoScene& scene, const DemoSceneOptions& o) {
    RenderFrame& f = scene.frame;
    f = RenderFrame{};
    Lcg rng{o.seed};
    f.camera.projection = Projection::Orthographic;
    f.camera.orthoSize = 22.0f;
    f.camera.rotation = eulerDegreesZXY({40.0f, 60.0f, 0.0f});
    f.camera.position = glm::vec3(0.0f, 0.0f, 0.0f) - f.camera.forward() * 65.0f;
    f.camera.nearPlane = 0.3f;
    f.camera.farPlane = 200.0f;
    f.camera.clearColor = {0.56f, 0.70f, 0.84f, 1.0f};
    f.light.direction = eulerDegreesZXY({50.0f, -30.0f, 0.0f}) * glm::vec3(0, 0, 1);
    // The fog has the same colour as the cleared background, so distant objects fade towards it,
    // by at most 0.55. The camera stands 65 units from the centre, short of the fog's start at 70.
    f.fog.color = {0.56f, 0.70f, 0.84f};
    f.fog.start = 70.0f;
    f.fog.end = 140.0f;
    f.fog.maxAmount = 0.55f;

    // Ground and a low rim wall.
    add(f, m.get(PrimitiveKind::Plane), trs({0, 0, 0}, {1, 0, 0, 0}, {10, 1, 10}), rgb(0.78f, 0.66f, 0.47f), false);

    // Tank places: a golden-angle spiral around the centre.
    std::vector<glm::vec3> tankPositions;
    for (int i = 0; i < o.tanks; ++i) {
        // The angle is about 137.5 degrees per tank, and the square root keeps the spacing even as
        // the spiral grows. Tank 0 stands at radius 3, tank 1 at 7.2 and tank 4 at 11.4.
        float a = static_cast<float>(i) * 2.399963f;
        float r = 3.0f + 4.2f * std::sqrt(static_cast<float>(i));
        tankPositions.emplace_back(r * std::cos(a), 0.0f, r * std::sin(a));
    }

    // Props: houses, trees, rocks, crates, kept off the central battle area.
    int made = 0;
    // The prop count is in mesh instances, not objects: a house or tree counts as 2, so the total
    // can pass the request by one (4 made of 5, then a house, gives 6). The attempt limit ends the
    // loop when the tanks leave too little free ground.
    for (int attempt = 0; made < o.props && attempt < 100000; ++attempt) {
        glm::vec3 p(rng.range(-48.0f, 48.0f), 0.0f, rng.range(-48.0f, 48.0f));
        if (glm::length(glm::vec2(p.x, p.z)) < 9.0f) continue;
        bool nearTank = false;
        // The central circle does not cover the outer tanks, so each one also keeps 4.5 units
        // clear around it.
        for (const glm::vec3& t : tankPositions) nearTank = nearTank || glm::length(t - p) < 4.5f;
        if (nearTank) continue;
        // One draw picks the kind: 22% houses, 40% trees, 23% rocks and the rest crates. A draw of
        // 0.5 gives a tree.
        float kind = rng.next();
        float yaw = rng.range(0.0f, 360.0f);
        if (kind < 0.22f) { // house: walls + roof
            glm::vec3 s(rng.range(2.5f, 5.0f), rng.range(2.0f, 4.0f), rng.range(2.5f, 5.0f));
            glm::vec4 wall = rgb(rng.range(0.80f, 0.95f), rng.range(0.74f, 0.86f), rng.range(0.62f, 0.74f));
            glm::quat r = eulerDegreesZXY({0, yaw, 0});
            add(f, m.get(PrimitiveKind::Box), trs(p + glm::vec3(0, s.y * 0.5f, 0), r, s), wall);
            // The roof slab is 0.3 thick and centred 0.15 above the walls, so it rests on them:
            // walls 3 high carry a roof from 3 to 3.3. It sticks out 0.15 on each side.
            add(f, m.get(PrimitiveKind::Box), trs(p + glm::vec3(0, s.y + 0.15f, 0), r, {s.x + 0.3f, 0.3f, s.z + 0.3f}),
                rgb(0.62f, 0.30f, 0.22f));
            made += 2;
        } else if (kind < 0.62f) { // tree: trunk + crown
            float h = rng.range(1.6f, 2.6f);
            add(f, m.get(PrimitiveKind::Cylinder),
                trs(p + glm::vec3(0, h * 0.5f, 0), {1, 0, 0, 0}, {0.3f, h * 0.5f, 0.3f}), rgb(0.45f, 0.32f, 0.22f));
            float c = rng.range(1.6f, 2.6f);
            bool pine = rng.next() < 0.5f;
            // The crown's centre is raised by less than half its height, so it overlaps the top of
            // the trunk and leaves no gap.
            add(f, m.get(pine ? PrimitiveKind::Cone : PrimitiveKind::Sphere),
                trs(p + glm::vec3(0, h + c * (pine ? 0.5f : 0.35f), 0), {1, 0, 0, 0},
                    glm::vec3(c, c * (pine ? 1.6f : 1.0f), c)),
                rgb(rng.range(0.25f, 0.40f), rng.range(0.50f, 0.62f), rng.range(0.22f, 0.30f)));
            made += 2;
        } else if (kind < 0.85f) { // rock
            glm::vec3 s(rng.range(0.8f, 2.2f), rng.range(0.5f, 1.2f), rng.range(0.8f, 2.2f));
            float g = rng.range(0.52f, 0.66f);
            // The centre sits at 0.3 of the height instead of half, which sinks the rock partly
            // into the ground.
            add(f, m.get(PrimitiveKind::Sphere), trs(p + glm::vec3(0, s.y * 0.3f, 0), eulerDegreesZXY({0, yaw, 0}), s),
                rgb(g, g * 0.98f, g * 0.95f));
            made += 1;
        } else { // crate
            float s = rng.range(0.8f, 1.3f);
            add(f, m.get(PrimitiveKind::Box),
                trs(p + glm::vec3(0, s * 0.5f, 0), eulerDegreesZXY({0, yaw, 0}), glm::vec3(s)),
                rgb(0.70f, 0.52f, 0.30f));
            made += 1;
        }
    }

    // Tanks: the player's blue, the enemies in their slot colours.
    const glm::vec4 colors[] = {rgb(0.23f, 0.42f, 0.80f), rgb(0.85f, 0.22f, 0.18f), rgb(0.90f, 0.70f, 0.20f),
                                rgb(0.30f, 0.62f, 0.30f), rgb(0.60f, 0.35f, 0.70f)};
    // Tank 0 is the player. The others cycle through entries 1 to 4, starting at 2: tanks 1, 2, 3
    // and 4 take entries 2, 3, 4 and 1.
    for (std::size_t i = 0; i < tankPositions.size(); ++i) {
        // Noted before the tank is added, so that the loop below marks just this tank's parts as
        // moving.
        const std::size_t first = f.instances.size();
        addTank(m, f, tankPositions[i], rng.range(0.0f, 360.0f), rng.range(-40.0f, 40.0f),
                colors[i == 0 ? 0 : 1 + i % 4]);
        for (std::size_t k = first; k < f.instances.size(); ++k) f.instances[k].moving = true; // on their bodies
    }

    // Explosions: a hot additive core and grey smoke.
    scene.emitters.clear();
    scene.emitterAdditive.clear();
    // There is at most one explosion fewer than there are tanks, which also means the modulo below
    // never divides by zero. With 10 tanks the first two go to tanks 3 and 8, and the third
    // returns to 3.
    for (int i = 0; i < o.explosions && i + 1 < static_cast<int>(tankPositions.size()); ++i) {
        glm::vec3 at =
            tankPositions[static_cast<std::size_t>(i * 5 + 3) % tankPositions.size()] + glm::vec3(0, 1.2f, 0);
        ParticleEmitterDesc fire;
        fire.duration = 1.0f;
        fire.looping = true;
        fire.rateOverTime = 40.0f;
        fire.bursts = {{0.0f, 20}};
        fire.startLifetime = {0.4f, 0.9f};
        fire.startSpeed = {1.5f, 4.0f};
        fire.startSize = {0.8f, 1.6f};
        fire.startColor = {1.0f, 0.85f, 0.4f, 0.9f};
        fire.startColor2 = {1.0f, 0.45f, 0.1f, 0.9f};
        fire.colorOverLifeEnd = {0.8f, 0.3f, 0.1f, 0.0f};
        fire.sizeOverLifeEnd = 1.8f;
        fire.damping = 2.5f;
        fire.shape = EmitterShape::Sphere;
        fire.shapeRadius = 0.5f;
        fire.seed = 11u + static_cast<unsigned>(i);
        // Copied once the fire is fully described, so the smoke shares its duration, looping,
        // damping and shape radius; a later change to those in the fire must come before this
        // line.
        ParticleEmitterDesc smoke = fire;
        smoke.rateOverTime = 25.0f;
        smoke.bursts = {{0.0f, 10}};
        smoke.startLifetime = {1.2f, 2.2f};
        smoke.startSpeed = {0.6f, 1.6f};
        smoke.startSize = {1.2f, 2.2f};
        smoke.startColor = {0.35f, 0.33f, 0.32f, 0.55f};
        smoke.startColor2 = {0.55f, 0.53f, 0.50f, 0.45f};
        smoke.colorOverLifeEnd = {1.0f, 1.0f, 1.0f, 0.0f};
        smoke.sizeOverLifeEnd = 2.5f;
        smoke.gravity = {0.0f, 1.5f, 0.0f};
        smoke.shape = EmitterShape::Hemisphere;
        smoke.seed = 101u + static_cast<unsigned>(i);
        for (auto* d : {&smoke, &fire}) {
            ParticleEmitter e(*d);
            e.setTransform(glm::translate(glm::mat4(1.0f), at));
            e.play();
            // Runs the emitter ahead so that the first picture already shows a developed cloud.
            // Explosion 0 gets 60 steps, or one second, and explosion 1 gets 83, about 1.38
            // seconds, so they are caught at different ages.
            for (int k = 0; k < 60 + 23 * i; ++k) e.update(1.0f / 60.0f);
            scene.emitters.push_back(std::move(e));
            // Pushed together with the emitter, since the two lists are matched by index. Smoke
            // comes before fire in both.
            scene.emitterAdditive.push_back(d == &fire ? 0.85f : 0.0f);
        }
    }
    scene.refreshParticles();

    // UI: health bars over the tanks (world batches) and the touch controls (screen batch).
    scene.ui.clear();
    f.ui = nullptr;
    if (o.ui) {
        // Giving the bars the camera's own rotation turns them flat to the view. In the model
        // below, the canvas is first shifted by half its size, then shrunk and flipped to y up,
        // then turned and lifted over the tank: corner (100, 0) becomes (50, -7), then (0.9,
        // 0.126), the upper right.
        const glm::mat4 face = glm::mat4_cast(f.camera.rotation);
        for (std::size_t i = 0; i < tankPositions.size(); ++i) {
            UiBatch b;
            b.worldSpace = true;
            // 100 x 14 canvas units, 0.018 world units each, centred over the tank, y down on the canvas.
            b.model = glm::translate(glm::mat4(1.0f), tankPositions[i] + glm::vec3(0, 2.6f, 0)) * face *
                      glm::scale(glm::mat4(1.0f), glm::vec3(0.018f, -0.018f, 0.018f)) *
                      glm::translate(glm::mat4(1.0f), glm::vec3(-50.0f, -7.0f, 0.0f));
            UiQuad bg;
            bg.min = {0, 0};
            bg.max = {100, 14};
            bg.color = {0.08f, 0.08f, 0.10f, 0.75f};
            bg.cornerRadius = 7.0f;
            UiQuad fill = bg;
            fill.min = {2, 2};
            fill.max = {98, 12};
            // Spreads made-up health between 0.35 and just under 1 without touching the random
            // stream. Tank 0 gets 0.35 and shows orange, tank 1 gets about 0.59 and shows green,
            // tank 3 gets about 0.42 and is orange again.
            float hp = 0.35f + 0.65f * static_cast<float>((i * 37) % 100) / 100.0f;
            fill.color = hp > 0.5f ? glm::vec4(0.35f, 0.85f, 0.35f, 1.0f) : glm::vec4(0.95f, 0.55f, 0.15f, 1.0f);
            fill.cornerRadius = 5.0f;
            fill.fill = UiFill::Horizontal;
            fill.fillAmount = hp;
            b.quads = {bg, fill};
            scene.ui.batches.push_back(std::move(b));
        }
        UiBatch s;
        // The controls keep fixed sizes and are anchored to the screen's edges or its middle, so a
        // new screen size needs a rebuild.
        const glm::vec2 sz = scene.screenSize;
        UiQuad bar;
        bar.min = {sz.x * 0.5f - 180.0f, 16.0f};
        bar.max = {sz.x * 0.5f + 180.0f, 64.0f};
        bar.color = {0.10f, 0.12f, 0.16f, 0.70f};
        bar.cornerRadius = 24.0f;
        UiQuad timer = bar;
        timer.min = {sz.x * 0.5f - 168.0f, 28.0f};
        timer.max = {sz.x * 0.5f + 168.0f, 52.0f};
        timer.color = {1.0f, 0.80f, 0.25f, 0.95f};
        timer.cornerRadius = 12.0f;
        timer.fill = UiFill::Horizontal;
        timer.fillAmount = 0.62f;
        UiQuad stickBase;
        stickBase.min = {60.0f, sz.y - 260.0f};
        stickBase.max = {260.0f, sz.y - 60.0f};
        stickBase.color = {1.0f, 1.0f, 1.0f, 0.22f};
        stickBase.cornerRadius = 100.0f;
        // The knob shares its base's centre, 160 units from the left and bottom edges, so it is at
        // rest. A corner radius of half the side makes both squares round.
        UiQuad stick = stickBase;
        stick.min = {125.0f, sz.y - 195.0f};
        stick.max = {195.0f, sz.y - 125.0f};
        stick.color = {1.0f, 1.0f, 1.0f, 0.75f};
        stick.cornerRadius = 35.0f;
        UiQuad fireBase;
        fireBase.min = {sz.x - 230.0f, sz.y - 230.0f};
        fireBase.max = {sz.x - 70.0f, sz.y - 70.0f};
        fireBase.color = {0.85f, 0.20f, 0.15f, 0.85f};
        fireBase.cornerRadius = 80.0f;
        UiQuad charge = fireBase;
        charge.min -= glm::vec2(10.0f);
        charge.max += glm::vec2(10.0f);
        charge.color = {1.0f, 0.85f, 0.3f, 0.8f};
        charge.fill = UiFill::Radial;
        charge.fillAmount = 0.4f;
        // The charge quad is 10 units larger on every side and listed before the fire button, so
        // in list order the button covers its middle and leaves a ring.
        s.quads = {bar, timer, stickBase, stick, charge, fireBase};
        scene.ui.batches.push_back(std::move(s));
        // Points into the scene itself, so a scene that is copied or moved afterwards leaves its
        // frame pointing at the old list.
        f.ui = &scene.ui;
    }
    f.screenSize = scene.screenSize;
}

} // namespace tb
