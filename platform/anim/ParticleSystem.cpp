#include "platform/anim/ParticleSystem.h"

#include <algorithm>

#include "platform/anim/ParticleEmitter.h"
#include "platform/core/GameObject.h"
#include "platform/core/LiveList.h"
#include "platform/core/GameTime.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/core/Runtime.h"

namespace tb {

struct ParticleSystem::Simulation {
    ParticleEmitter emitter;
};

namespace {
float g_countScale = 1.0f;
} // namespace

const std::vector<ParticleSystem*>& ParticleSystem::all() { return LiveList<ParticleSystem>::all(); }
void ParticleSystem::setCountScale(float scale) { g_countScale = scale; }

void ParticleSystem::describe(FieldVisitor& f) {
    f.field("duration", duration);
    f.field("loop", loop);
    f.field("playOnAwake", playOnAwake);
    f.field("emissionRate", emissionRate);
    f.field("burst", burst);
    f.field("startLifetime", startLifetime);
    f.field("startSpeed", startSpeed);
    f.field("startSize", startSize);
    f.field("endSize", endSize);
    f.field("startColor", startColor);
    f.field("endColor", endColor);
    f.field("gravity", gravity);
    f.field("spread", spread);
    f.field("shapeRadius", shapeRadius);
    f.field("damping", damping);
    f.field("additive", additive);
    f.field("seed", seed);
}

static ParticleEmitterDesc makeDesc(const ParticleSystem& p) {
    ParticleEmitterDesc d;
    d.duration = std::max(0.01f, p.duration);
    d.looping = p.loop;
    d.rateOverTime = p.emissionRate;
    if (p.burst > 0) d.bursts.push_back(ParticleBurst{0.0f, p.burst});
    d.startLifetime = FloatRange(p.startLifetime * 0.7f, p.startLifetime);
    d.startSpeed = FloatRange(p.startSpeed * 0.5f, p.startSpeed);
    d.startSize = FloatRange(p.startSize * 0.7f, p.startSize * 1.2f);
    d.startColor = p.startColor;
    d.startColor2 = p.startColor;
    d.gravity = glm::vec3(0.0f, -p.gravity, 0.0f);
    d.damping = p.damping;
    d.sizeOverLifeStart = 1.0f;
    d.sizeOverLifeEnd = p.startSize > 0 ? p.endSize / p.startSize : 1.0f;
    d.colorOverLifeStart = glm::vec4(1.0f);
    d.colorOverLifeEnd = p.startColor.r + p.startColor.g + p.startColor.b > 0
                             ? p.endColor / glm::max(p.startColor, glm::vec4(0.001f))
                             : glm::vec4(1.0f);
    d.shape = p.spread >= 0.99f ? EmitterShape::Sphere : EmitterShape::Cone;
    d.coneAngleDeg = std::clamp(p.spread * 180.0f, 1.0f, 89.0f);
    d.shapeRadius = p.shapeRadius;
    d.worldSpace = true;
    // The same effect looks the same at every play of a run; another run seed varies it.
    d.seed = static_cast<std::uint32_t>(Random::mixWithRun(static_cast<std::uint32_t>(p.seed)));
    return d;
}

void ParticleSystem::awake() {
    sim_.value = std::make_shared<Simulation>();
    sim_.value->emitter = ParticleEmitter(makeDesc(*this));
    sim_.value->emitter.setTransform(transform().localToWorldMatrix());
}

void ParticleSystem::onEnable() {
    LiveList<ParticleSystem>::add(this);
    // Every activation starts the effect afresh, as switching it off cleared it (a rocket's
    // vapour back on the pad after a retry, its exhaust at the launch).
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    LiveList<ParticleSystem>::remove(this);
    // An effect on an object that is switched off stops with it, like the object's other parts.
    if (sim_.value) sim_.value->emitter.stop(StopMode::Clear);
}

void ParticleSystem::play() {
    if (!sim_.value) return;
    sim_.value->emitter.mutableDesc() = makeDesc(*this);
    sim_.value->emitter.setCountScale(g_countScale);
    sim_.value->emitter.setTransform(transform().localToWorldMatrix());
    sim_.value->emitter.play();
    wake();
}

void ParticleSystem::stop() {
    if (sim_.value) sim_.value->emitter.stop(StopMode::StopEmitting);
}

bool ParticleSystem::isPlaying() const { return sim_.value && sim_.value->emitter.isAlive(); }

int ParticleSystem::particleCount() const { return sim_.value ? sim_.value->emitter.aliveCount() : 0; }

const ParticleEmitter* ParticleSystem::emitter() const { return sim_.value ? &sim_.value->emitter : nullptr; }

void ParticleSystem::update() {
    if (!sim_.value) return;
    ParticleEmitter& emitter = sim_.value->emitter;
    if (!emitter.isAlive() && !emitter.isPlaying()) { // over: nothing to move or time until played
        rest();
        return;
    }
    // Particles are only ever drawn: headless the effect keeps its clock and nothing else.
    emitter.setParticlesOn(Runtime::current().drawn());
    // ... and a loop without particles plays on until it is stopped, whatever its clock says.
    if (!emitter.particlesOn() && emitter.desc().looping && emitter.isEmitting() && emitter.aliveCount() == 0) {
        rest();
        return;
    }
    // Emitted where the object is drawn, so a trail behind a moving tank does not bunch up.
    if (emitter.particlesOn()) emitter.setTransform(PoseInterpolation::drawnMatrix(transform()));
    emitter.update(Time::deltaTime());
}

} // namespace tb
