/*
 * The GLSL bodies live here as strings without a version line; header() supplies that line, and
 * the switches SIMPLE_SHADING, SHADOW_TAPS, FOG and UI_KIND have to be defined between it and the
 * body when a program is built. A vertex and a fragment stage built as one program need the same
 * SIMPLE_SHADING and SHADOW_TAPS, since these decide which varyings exist. The scene pair lights
 * in linear space and takes a square root at the end, so fog, particles and UI are mixed in
 * display space. Scene, particle and UI colours leave premultiplied by alpha, and the blend state
 * has to match.
 */
#include "platform/render/Shaders.h"

namespace tb::shaders {

// Builds the text that has to stand first in a shader: GLSL accepts nothing but white space and
// comments before #version. Every line in it ends with a newline, so a #define or a body can be
// appended directly. The desktop fragment stage gets the version line alone, as desktop GLSL needs
// no precision defaults and GROUND_CLIP is tested only in vertex stages.
std::string header(bool gles, Stage stage) {
    // GROUND_CLIP: the vertex stages cut what lies under a ground painted by the colour clear
    // (gl_ClipDistance, which GLES 3.0 lacks; there the ground is always drawn).
    if (!gles) return stage == Stage::Vertex ? "#version 330 core\n#define GROUND_CLIP 1\n" : "#version 330 core\n";
    // GLSL ES gives fragment shaders no default precision for float, so without this line their
    // float declarations would not compile. Setting highp in both stages also keeps a uniform that
    // both declare, such as uCameraPos or uFogParams, at one precision; a mismatch there fails at
    // link time.
    std::string h = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    // Defined as 0 rather than left out, because GLSL ES treats an undefined name in an #if as an
    // error, where one might expect it to count as 0.
    if (stage == Stage::Vertex) h += "#define GROUND_CLIP 0\n";
    // sampler2DShadow has no default precision in GLSL ES and must be given one, while sampler2D
    // would otherwise fall back to lowp. Only the fragment stage needs this, as the vertex stages
    // sample no textures.
    if (stage == Stage::Fragment) h += "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
    return h;
}

// ---- lit meshes ----
// Per vertex: position, normal. Per instance: model matrix, normal matrix, colour, emissive + flag.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmissive; // rgb: emissive (sRGB), a: 1 = receives shadows

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset; // world units
uniform vec3 uToLight;
uniform vec4 uGroundClip; // world plane, what lies under it is cut (only while GL_CLIP_DISTANCE0 is on)

out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmissive;
out vec3 vShadowCoord;

#if SIMPLE_SHADING
// Lighting per vertex (exact on the flat faces of low-poly meshes): the colour in full light (and,
// with a shadow map, in full shadow), tone-mapped, with the fog's depth in w; the fragment only
// blends them by its shadow factor and adds the fog. Depth along the view (not the distance to
// the eye) so that it interpolates exactly: every varying costs a software rasteriser per pixel.
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uExposure;
uniform float uShadowStrength;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
#if SHADOW_TAPS > 0
out vec3 vShadowed;
#endif
out vec4 vLitFog;
flat out float vAlpha;
vec3 tonemap(vec3 x) {
    x *= uExposure;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
#endif

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vWorldPos = world.xyz;
    vNormal = n;
    // sRGB to linear with gamma 2 (the picture goes back with sqrt: cheap on a software rasteriser
    // and exact for unlit colours).
    vec3 c = max(iColor.rgb, vec3(0.0));
    vec3 e = max(iEmissive.rgb, vec3(0.0));
    vColor = vec4(c * c, iColor.a);
    vEmissive = vec4(e * e, iEmissive.a);
    float grazing = 1.0 - clamp(dot(n, uToLight), 0.0, 1.0);
    vec3 offsetPos = world.xyz + n * (uShadowNormalOffset * (0.35 + 0.65 * grazing));
    vShadowCoord = (uShadowMatrix * vec4(offsetPos, 1.0)).xyz;
#if SIMPLE_SHADING
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 direct = uLightColor * max(dot(n, uToLight), 0.0);
    vec3 base = vColor.rgb * ambient + vEmissive.rgb;
    vLitFog = vec4(sqrt(tonemap(base + vColor.rgb * direct)), dot(world.xyz - uCameraPos, uCameraForward));
#if SHADOW_TAPS > 0
    vShadowed = sqrt(tonemap(base + vColor.rgb * direct * (1.0 - uShadowStrength * vEmissive.a)));
#endif
    vAlpha = iColor.a;
#endif
    gl_Position = uViewProj * world;
#if GROUND_CLIP
    gl_ClipDistance[0] = dot(world, uGroundClip);
#endif
}
)";

// Outside the shadow map a point counts as lit. The nine tap weights add up to 4 + 4 * 2 + 4 * 1 =
// 16, hence the division. With SIMPLE_SHADING the shadow strength is already inside vShadowed, so
// the raw factor blends the two colours; the full path applies it here, so factor 0 at strength
// 0.6 leaves 0.4 of the direct light. Fog is a smooth step: start 20 and end 60 give (40 - 20) /
// 40 = 0.5 at distance 40, which stays 0.5 after smoothing and is then scaled by the maximum. It
// is mixed after the square root because uFogColor is sRGB.
const char* const kSceneFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmissive;
in vec3 vShadowCoord;

uniform vec3 uToLight;
uniform vec3 uLightColor;   // linear, times intensity
uniform vec3 uSkyColor;     // linear, times intensity
uniform vec3 uGroundColor;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform float uOrtho;
uniform vec3 uFogColor;     // sRGB
uniform vec3 uFogParams;    // start, 1 / (end - start), max amount (0: no fog)
uniform highp sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;  // tap spacing in shadow-map uv
uniform float uShadowBias;  // in shadow depth units
uniform float uShadowStrength;
uniform float uExposure;

layout(location = 0) out vec4 fragColor;

float shadowTap(vec2 uv, float z) { return texture(uShadowMap, vec3(uv, z)); }

// SHADOW_TAPS (0, 1, 4 or 9) and FOG (0 or 1) are defined when the program is built: a software
// rasteriser runs both sides of a branch on a uniform, so each filter size is its own program, and
// so is the fog, which costs the lean levels' ground nearly as much as the rest of its shading
// (FogReach.h says when an instance needs it).
float shadowFactor(vec3 c) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float z = c.z - uShadowBias;
#if SHADOW_TAPS == 1
    return shadowTap(c.xy, z);
#elif SHADOW_TAPS == 4
    vec2 t = uShadowTexel;
    return 0.25 * (shadowTap(c.xy + vec2(-0.5, -0.5) * t, z) + shadowTap(c.xy + vec2(0.5, -0.5) * t, z)
                 + shadowTap(c.xy + vec2(-0.5, 0.5) * t, z) + shadowTap(c.xy + vec2(0.5, 0.5) * t, z));
#else
    vec2 t = uShadowTexel;
    float s = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            float w = (x == 0 ? 2.0 : 1.0) * (y == 0 ? 2.0 : 1.0); // tent weights 1-2-1
            s += w * shadowTap(c.xy + vec2(float(x), float(y)) * t, z);
        }
    }
    return s / 16.0;
#endif
#endif
}

vec3 tonemap(vec3 x) {
    // A filmic curve (Narkowicz's fit of ACES), gentle on the low-poly colours.
    x *= uExposure;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

float fogAt(float dist) {
    float fog = clamp((dist - uFogParams.x) * uFogParams.y, 0.0, 1.0);
    return fog * fog * (3.0 - 2.0 * fog) * uFogParams.z;
}

#if SIMPLE_SHADING
#if SHADOW_TAPS > 0
in vec3 vShadowed;
#endif
in vec4 vLitFog;
flat in float vAlpha;

void main() {
#if SHADOW_TAPS > 0
    vec3 color = mix(vShadowed, vLitFog.rgb, shadowFactor(vShadowCoord));
#else
    vec3 color = vLitFog.rgb;
#endif
#if FOG
    color = mix(color, uFogColor, fogAt(vLitFog.w));
#endif
    fragColor = vec4(color * vAlpha, vAlpha);
}
#else
float fogAmount() {
    return fogAt(uOrtho > 0.5 ? dot(vWorldPos - uCameraPos, uCameraForward) : length(vWorldPos - uCameraPos));
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, uToLight), 0.0);
    float shadow = mix(1.0, shadowFactor(vShadowCoord), uShadowStrength * vEmissive.a);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 toEye = uOrtho > 0.5 ? -uCameraForward : normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(uToLight + toEye);
    float nh = max(dot(n, h), 0.0);
    float nh4 = nh * nh;
    nh4 *= nh4;
    float nh32 = nh4 * nh4;
    nh32 *= nh32;
    nh32 *= nh32;                                  // nh^32: a soft highlight without pow()
    float spec = nh32 * 0.18 * ndl * shadow;
    float r = 1.0 - max(dot(n, toEye), 0.0);
    float rim = r * r * r * 0.06;
    vec3 lit = vColor.rgb * (ambient + uLightColor * (ndl * shadow)) + uLightColor * spec
             + uSkyColor * rim + vEmissive.rgb;
    vec3 color = sqrt(tonemap(lit));
#if FOG
    color = mix(color, uFogColor, fogAmount());
#endif
    fragColor = vec4(color * vColor.a, vColor.a);
}
#endif
)";

// ---- shadow depth ----
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Empty on purpose: the depth pass needs only the depth that the rasteriser writes by itself, so
// no colour output is declared. The position comes from kShadowVertex, whose inputs at locations 0
// and 2 to 5 match those of kSceneVertex, so the same vertex and instance layout can feed both
// passes. Changing a location in one means changing it in the other.
const char* const kShadowFragment = R"(
void main() {}
)";

// ---- planar shadows: casters flattened onto the ground plane (uLightViewProj = view-projection
// times the flattening), darkening what is drawn there by a factor ----
const char* const kPlanarShadowFragment = R"(
uniform vec3 uShadowTint; // what the lit colour is multiplied by in shadow
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(uShadowTint, 1.0); }
)";

// ---- particles: camera-facing soft discs, premultiplied alpha (additive when alpha goes to 0) ----
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;      // -1..1
layout(location = 1) in vec4 iPositionSize; // world position, diameter
layout(location = 2) in vec4 iColor;        // sRGB
layout(location = 3) in vec2 iParams;       // additive, softness
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform float uOrtho;
uniform vec3 uFogParams;
uniform vec4 uGroundClip; // as the scene's
// Only the corner varies across a particle: the rest is flat (a software rasteriser interpolates
// every other varying per pixel), the fog taken at the disc's centre.
out vec2 vCorner;
flat out vec4 vColor;
flat out vec2 vParams;
flat out float vFog;
void main() {
    // The disc stands in for a ball: pulled towards the eye by its radius, it sinks into the
    // ground less (same place on screen for orthographic cameras).
    float radius = 0.5 * iPositionSize.w;
    vec3 toEye = uOrtho > 0.5 ? -uCameraForward : normalize(uCameraPos - iPositionSize.xyz);
    vec3 p = iPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * radius + toEye * radius;
    vCorner = aCorner;
    vColor = iColor;
    vParams = iParams;
    vec3 c = iPositionSize.xyz + toEye * radius;
    float dist = uOrtho > 0.5 ? dot(c - uCameraPos, uCameraForward) : length(c - uCameraPos);
    float fog = clamp((dist - uFogParams.x) * uFogParams.y, 0.0, 1.0);
    vFog = fog * fog * (3.0 - 2.0 * fog) * uFogParams.z;
    gl_Position = uViewProj * vec4(p, 1.0);
#if GROUND_CLIP
    gl_ClipDistance[0] = dot(vec4(p, 1.0), uGroundClip);
#endif
}
)";

const char* const kParticleFragment = R"(
in vec2 vCorner;
flat in vec4 vColor;
flat in vec2 vParams;
flat in float vFog;
uniform vec3 uFogColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    float hard = 1.0 - smoothstep(0.8, 1.0, r2);
    float soft = (1.0 - r2) * (1.0 - r2);
    float a = vColor.a * mix(hard, soft, vParams.y);
    float additive = vParams.x;
    vec3 rgb = mix(vColor.rgb, uFogColor, vFog * (1.0 - additive)) * (1.0 - vFog * additive);
    fragColor = vec4(rgb * a, a * (1.0 - additive));
}
)";

// ---- UI quads: rounded corners, horizontal and radial fill; premultiplied alpha ----
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal; // position relative to the quad's centre
layout(location = 4) in vec4 aRect;  // half width, half height, corner radius, fill amount
layout(location = 5) in float aMode; // 0 none, 1 horizontal fill, 2 radial fill
uniform mat4 uTransform;
// A quad's colour, rectangle and mode are the same at its corners: flat, not interpolated.
out vec2 vUv;
flat out vec4 vColor;
out vec2 vLocal;
flat out vec4 vRect;
flat out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vRect = aRect;
    vMode = aMode;
    gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
}
)";

// d is the signed distance to the rounded outline, negative inside. With half size 50 by 20 and
// radius 8, the point (50, 0) gives q = (8, -12) and d = 8 + 0 - 8 = 0, so alpha is halved on the
// edge; dividing by w makes the fade about one pixel wide at any scale. The radius is capped at
// the shorter half side. A horizontal fill of 0.25 keeps x = -30 (20 / 100 = 0.2) and drops x = 0
// (0.5). The radial fill runs clockwise from the top with y pointing down, and needs its own test
// for 0 because f is exactly 0 along the start line.
const char* const kUiFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
in vec2 vLocal;
flat in vec4 vRect;
flat in float vMode;
uniform sampler2D uTexture;
uniform float uUseTexture;
layout(location = 0) out vec4 fragColor;
// UI_KIND: 0 plain colour, 1 colour times texture (glyphs, square sprites), 2 rounded corners,
// 3 rounded corners and a horizontal or radial fill.
void main() {
#if UI_KIND == 0
    fragColor = vec4(vColor.rgb * vColor.a, vColor.a);
#elif UI_KIND == 1
    vec4 c = vColor * texture(uTexture, vUv);
    // Nothing to add (premultiplied): a software rasteriser skips the blend of a block whose
    // pixels all go (the clear surround of glyphs, the hollow of the stick's ring).
    if (c.a <= 0.0) discard;
    fragColor = vec4(c.rgb * c.a, c.a);
#else
    // Corner distance first: derivatives are taken before any fragment is discarded.
    float radius = min(vRect.z, min(vRect.x, vRect.y));
    vec2 q = abs(vLocal) - (vRect.xy - vec2(max(radius, 0.0)));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - max(radius, 0.0);
    float w = max(fwidth(d), 1e-4);
    vec4 c = vColor;
    if (uUseTexture > 0.5) c *= texture(uTexture, vUv);
    if (radius > 0.0) c.a *= clamp(0.5 - d / w, 0.0, 1.0);
#if UI_KIND == 3
    int mode = int(vMode + 0.5);
    if (mode == 1) {
        float f = (vLocal.x + vRect.x) / max(2.0 * vRect.x, 1e-6);
        if (f > vRect.w) discard;
    } else if (mode == 2) {
        float f = fract(atan(vLocal.x, -vLocal.y) / 6.28318530718 + 1.0);
        if (f > vRect.w || vRect.w <= 0.0) discard;
    }
#endif
    if (c.a <= 0.0) discard;
    fragColor = vec4(c.rgb * c.a, c.a);
#endif
}
)";

} // namespace tb::shaders
