#pragma once
// The project's physics settings (assets/ProjectSettings/Physics.json): gravity, the names of the
// 32 layers and which layer pairs collide. Every pair collides unless listed in "ignoreCollisions":
//
//   {"gravity": [0, -9.81, 0],
//    "layers": ["Default", "TransparentFX", ...],   (32 names, "" for an unused layer)
//    "ignoreCollisions": [["Debris", "Debris"]]}
#include <array>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace tb {

class PhysicsSettings {
public:
    static constexpr int kLayerCount = 32;

    // The engine's defaults: its built-in layers named, every other layer unnamed, every pair colliding.
    PhysicsSettings();

    // Loaded once from the asset root; the engine's defaults (with the error logged) if the file is
    // missing or bad.
    static const PhysicsSettings& project();
    // Reads a settings document; false with `error` set when it is malformed.
    static bool fromJson(const nlohmann::json& document, PhysicsSettings& out, std::string& error);

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    const std::string& layerName(int layer) const;
    int layerFromName(const std::string& name) const; // -1 when unknown or empty
    // Bit b of the mask is set when `layer` collides with layer b.
    uint32_t collisionMask(int layer) const;
    bool layersCollide(int a, int b) const;
    void setLayersCollide(int a, int b, bool collide);
    void setLayerName(int layer, std::string name);

private:
    std::array<std::string, kLayerCount> names_;
    std::array<uint32_t, kLayerCount> masks_;
};

} // namespace tb
