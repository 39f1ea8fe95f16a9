// Draws the interface sprites from signed distances: each shape is a function giving, for a point,
// its distance to the shape's edge (negative inside); layers are painted with 4 x 4 supersampling.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <stb/stb_image_write.h>

namespace {

using Shape = std::function<float(glm::vec2)>; // coordinates in -1..1, y down

// A square canvas of size x size pixels, stored row by row from the top and fully transparent at
// first. Each paint call blends over what is already there, so a sprite is built back to front and
// the order of its calls decides what stays visible.
struct Picture {
    int size;
    std::vector<glm::vec4> pixels; // straight alpha
    explicit Picture(int s) : size(s), pixels(static_cast<size_t>(s) * s, glm::vec4(0.0f)) {}

    // Paints a shape with a colour that may vary over the picture.
    void paint(const Shape& shape, const std::function<glm::vec4(glm::vec2)>& colour) {
        // Sixteen samples a pixel, so coverage moves in steps of 1/16.
        constexpr int kSub = 4;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                float covered = 0.0f;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        // The centre of one sub-cell, mapped from pixels to -1..1. At size 128 the
                        // first sample lies at 0.125 / 128 * 2 - 1 = -0.998 and the last at 0.998,
                        // so a drawing keeps its proportions at whatever size it is painted.
                        glm::vec2 p((x + (sx + 0.5f) / kSub) / size * 2.0f - 1.0f,
                                    (y + (sy + 0.5f) / kSub) / size * 2.0f - 1.0f);
                        // Only the sign is read, which lets polygons that return plain -1 or 1 mix
                        // with true distances. A point exactly on the edge counts as covered.
                        if (shape(p) <= 0.0f) covered += 1.0f;
                    }
                covered /= kSub * kSub;
                if (covered <= 0.0f) continue;
                // The colour is taken once, at the pixel's centre; only the shape is supersampled.
                glm::vec2 centre((x + 0.5f) / size * 2.0f - 1.0f, (y + 0.5f) / size * 2.0f - 1.0f);
                glm::vec4 src = colour(centre);
                src.a *= covered;
                glm::vec4& dst = pixels[static_cast<size_t>(y) * size + x];
                // Source-over blending for straight alpha: colours are weighted by their alphas,
                // then divided by the resulting alpha. Half-covered white over opaque black gives
                // a = 0.5 + 1 * 0.5 = 1 and rgb = 0.5. The test on a avoids dividing by zero when
                // both layers are clear.
                float a = src.a + dst.a * (1.0f - src.a);
                glm::vec3 rgb =
                    a > 0.0f ? (glm::vec3(src) * src.a + glm::vec3(dst) * dst.a * (1.0f - src.a)) / a : glm::vec3(0.0f);
                dst = glm::vec4(rgb, a);
            }
        }
    }
    void paint(const Shape& shape, glm::vec4 colour) {
        paint(shape, [colour](glm::vec2) { return colour; });
    }

    // Clamps before rounding so that a value outside 0..1 cannot wrap in a byte; 0.5 becomes 128.
    // Rows are packed without padding, hence the stride of size * 4. Returns false when the PNG
    // could not be written.
    bool save(const std::filesystem::path& file) const {
        std::vector<std::uint8_t> bytes(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            for (int c = 0; c < 4; ++c)
                bytes[i * 4 + c] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(pixels[i][c], 0.0f, 1.0f) * 255.0f));
        return stbi_write_png(file.string().c_str(), size, size, 4, bytes.data(), size * 4) != 0;
    }
};

// ---- shapes ----
Shape disc(glm::vec2 c, float r) {
    // Captured by value, here and in the other shapes, because the returned function outlives the
    // arguments.
    return [=](glm::vec2 p) { return glm::length(p - c) - r; };
}
Shape ring(glm::vec2 c, float r, float width) {
    // The band lies half its width to each side of r: r = 0.93 with width 0.07 covers 0.895 to
    // 0.965.
    return [=](glm::vec2 p) { return std::fabs(glm::length(p - c) - r) - width * 0.5f; };
}
Shape roundedBox(glm::vec2 c, glm::vec2 half, float radius) {
    return [=](glm::vec2 p) {
        // `half` already includes the rounding: the box is shrunk by the radius and the distance
        // to that smaller box is reduced by it again. With half 0.98 and radius 0.35, the point
        // (0.98, 0) gives q = (0.35, -0.63) and a distance of 0.35 + 0 - 0.35 = 0, the edge.
        glm::vec2 q = glm::abs(p - c) - half + glm::vec2(radius);
        return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}
Shape segment(glm::vec2 a, glm::vec2 b, float width) {
    return [=](glm::vec2 p) {
        glm::vec2 pa = p - a, ba = b - a;
        // The nearest point along a-b, held between the ends, which gives round caps reaching half
        // the width beyond a and b. The two points must differ, as the squared length is the
        // divisor.
        float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - width * 0.5f;
    };
}
Shape unite(Shape a, Shape b) {
    return [=](glm::vec2 p) { return std::min(a(p), b(p)); };
}
// A convex or concave polygon (point test by crossings, distance sign only).
Shape polygon(std::vector<glm::vec2> poly) {
    return [poly](glm::vec2 p) {
        bool inside = false;
        // j trails i by one and starts at the last corner, so the outline closes itself without
        // repeating the first point.
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            // An edge counts only if its ends lie on different sides of p's row. That skips
            // horizontal edges, so the division never meets a zero height, and counts a corner
            // shared by two edges consistently.
            if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
                p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                inside = !inside;
        }
        // Not a real distance, so the result can go through unite, subtract and turned, but cannot
        // be thickened or offset like the other shapes.
        return inside ? -1.0f : 1.0f;
    };
}
Shape subtract(Shape a, Shape b) {
    // Inside only where a is inside and b is outside. At the gear's centre, max(-0.62, 0.28) =
    // 0.28, so the hole stays clear.
    return [=](glm::vec2 p) { return std::max(a(p), -b(p)); };
}

// The shape turned by quarter turns clockwise (an "up" shape pointing right, down, left).
Shape turned(Shape shape, int quarters) {
    return [=](glm::vec2 p) {
        // The sample point is turned the opposite way instead of the shape. For one quarter, (1,
        // 0) becomes (0, -1), so an upward tip is found on the right.
        for (int i = 0; i < quarters; ++i) p = glm::vec2(p.y, -p.x);
        return shape(p);
    };
}
// A five-pointed star as a polygon (point test by winding, distance sign only).
Shape star(glm::vec2 c, float outer, float inner) {
    std::vector<glm::vec2> poly;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternating between the two radii. With y down, -90
        // degrees is the top, so the first outer point lands at (0, -outer) from the centre.
        float angle = -3.14159265f / 2.0f + i * 3.14159265f / 5.0f;
        float r = (i % 2 == 0) ? outer : inner;
        poly.push_back(c + r * glm::vec2(std::cos(angle), std::sin(angle)));
    }
    return polygon(std::move(poly));
}

// Threat arrows, drawn pointing up, white inside a dark rim so any tint reads on any ground.
void threatArrow(Picture& p, int quarters, bool keyTarget) {
    const glm::vec4 rim(0.05f, 0.06f, 0.08f, 0.9f);
    if (!keyTarget) {
        p.paint(turned(polygon({{0, -0.98f}, {0.86f, 0.62f}, {0, 0.3f}, {-0.86f, 0.62f}}), quarters), rim);
        // A smaller copy painted over the first, leaving the dark colour only as a border.
        p.paint(turned(polygon({{0, -0.76f}, {0.64f, 0.48f}, {0, 0.16f}, {-0.64f, 0.48f}}), quarters), glm::vec4(1.0f));
    } else {
        // A diamond behind a short arrow head: a vehicle that loses the mission.
        p.paint(turned(unite(polygon({{0, -0.98f}, {0.62f, -0.2f}, {-0.62f, -0.2f}}),
                             polygon({{0, -0.3f}, {0.62f, 0.32f}, {0, 0.94f}, {-0.62f, 0.32f}})),
                       quarters),
                rim);
        // The white head ends at -0.3 and the white diamond starts at -0.1, while their dark
        // versions overlap between -0.3 and -0.2. The rim is thus one piece, and a dark gap parts
        // the two white marks.
        p.paint(turned(unite(polygon({{0, -0.78f}, {0.44f, -0.3f}, {-0.44f, -0.3f}}),
                             polygon({{0, -0.1f}, {0.44f, 0.32f}, {0, 0.74f}, {-0.44f, 0.32f}})),
                       quarters),
                glm::vec4(1.0f));
    }
}

// A chevron pointing right.
Shape chevron() {
    // United before painting, so pixels on the edge of both strokes are blended once and the round
    // ends merge into one tip.
    return unite(segment({-0.3f, -0.62f}, {0.32f, 0}, 0.26f), segment({0.32f, 0}, {-0.3f, 0.62f}, 0.26f));
}

glm::vec4 rgb(unsigned hex, float a = 1.0f) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, a};
}
// A vertical blend from `top` to `bottom`.
std::function<glm::vec4(glm::vec2)> gradient(glm::vec4 top, glm::vec4 bottom) {
    // The blend spans the whole picture, not the painted shape, so a smaller disc shows only the
    // middle part of the range.
    return [=](glm::vec2 p) { return glm::mix(top, bottom, std::clamp(p.y * 0.5f + 0.5f, 0.0f, 1.0f)); };
}

// The stick's ring: a faint fill, the ring and four direction marks.
void joystickRing(Picture& p, bool fill) {
    if (fill) p.paint(disc({0, 0}, 0.97f), glm::vec4(1, 1, 1, 0.18f));
    p.paint(ring({0, 0}, 0.93f, 0.07f), glm::vec4(1, 1, 1, 0.85f));
    for (int i = 0; i < 4; ++i) { // direction marks
        float a = i * 3.14159265f / 2.0f;
        glm::vec2 d(std::cos(a), std::sin(a));
        // With its round caps a mark runs from 0.59 to 0.81, clear of the ring's inner edge at
        // 0.895.
        p.paint(segment(d * 0.62f, d * 0.78f, 0.06f), glm::vec4(1, 1, 1, 0.6f));
    }
}

// One output file: `name` becomes the PNG's file name, `size` its side in pixels, and `draw`
// receives a blank Picture of that size.
struct Entry {
    const char* name;
    int size;
    std::function<void(Picture&)> draw;
};

const Entry kSprites[] = {
    {"Circle", 128,
     [](Picture& p) {
         // The 0.02 left around the disc is about 1.3 pixels at this size, room for the smoothed
         // edge before the picture ends.
         p.paint(disc({0, 0}, 0.98f), glm::vec4(1.0f));
     }},
    {"Panel", 128,
     [](Picture& p) {
         p.paint(roundedBox({0, 0}, {0.98f, 0.98f}, 0.35f), glm::vec4(1.0f));
     }},
    {"JoystickRing", 256, [](Picture& p) { joystickRing(p, true); }},
    // The leanest quality level's: the ring and its marks without the faint fill, whose clear
    // middle is left out of the drawing.
    {"JoystickRingLean", 256, [](Picture& p) { joystickRing(p, false); }},
    {"JoystickKnob", 128,
     [](Picture& p) {
         p.paint(disc({0, 0}, 0.96f), gradient(rgb(0xf4f4f4), rgb(0xb8bcc4)));
         p.paint(ring({0, 0}, 0.88f, 0.08f), rgb(0xffffff, 0.7f));
     }},
    {"Coin", 128,
     [](Picture& p) {
         p.paint(disc({0, 0}, 0.97f), rgb(0xb07d12));
         // Set slightly above the darker disc's centre, so the rim is thicker below (0.14) than
         // above (0.08).
         p.paint(disc({0, -0.03f}, 0.86f), gradient(rgb(0xffe066), rgb(0xe0a312)));
         p.paint(ring({0, -0.03f}, 0.68f, 0.06f), rgb(0xb8860b, 0.8f));
         p.paint(star({0, 0.0f}, 0.45f, 0.19f), rgb(0xfff4c2));
     }},
    {"Medal", 128,
     [](Picture& p) {
         // The ribbon goes first: its lower ends, at y = -0.2, are then hidden by the disc, whose
         // top is at -0.32.
         p.paint(
             unite(segment({-0.35f, -0.95f}, {-0.05f, -0.2f}, 0.28f), segment({0.35f, -0.95f}, {0.05f, -0.2f}, 0.28f)),
             rgb(0xc0392b));
         p.paint(disc({0, 0.3f}, 0.62f), rgb(0xa8740c));
         p.paint(disc({0, 0.3f}, 0.53f), gradient(rgb(0xffe27a), rgb(0xe3a51b)));
         p.paint(star({0, 0.33f}, 0.36f, 0.15f), rgb(0xfff6d0));
     }},
    {"Star", 128,
     [](Picture& p) {
         // Lowered by 0.06 because a star's bottom points reach less far than its top one: it now
         // spans about -0.92 to 0.85.
         p.paint(star({0, 0.06f}, 0.98f, 0.42f), glm::vec4(1.0f));
     }},
    {"Check", 128,
     [](Picture& p) {
         p.paint(
             unite(segment({-0.62f, 0.02f}, {-0.18f, 0.5f}, 0.26f), segment({-0.18f, 0.5f}, {0.68f, -0.52f}, 0.26f)),
             glm::vec4(1.0f));
     }},
    {"Crosshair", 128,
     [](Picture& p) {
         p.paint(ring({0, 0}, 0.6f, 0.12f), glm::vec4(1.0f));
         p.paint(unite(segment({0, -0.95f}, {0, -0.35f}, 0.12f), segment({0, 0.35f}, {0, 0.95f}, 0.12f)),
                 glm::vec4(1.0f));
         p.paint(unite(segment({-0.95f, 0}, {-0.35f, 0}, 0.12f), segment({0.35f, 0}, {0.95f, 0}, 0.12f)),
                 glm::vec4(1.0f));
         p.paint(disc({0, 0}, 0.1f), glm::vec4(1.0f));
     }},
    {"Lock", 128,
     [](Picture& p) {
         p.paint(ring({0, -0.25f}, 0.38f, 0.16f), glm::vec4(1.0f));
         // The body starts at -0.13 and covers the lower part of the ring, leaving an arch as the
         // shackle.
         p.paint(roundedBox({0, 0.35f}, {0.62f, 0.48f}, 0.12f), glm::vec4(1.0f));
         // Painted grey, not cut out, so the keyhole stays opaque.
         p.paint(disc({0, 0.28f}, 0.12f), glm::vec4(0.25f, 0.25f, 0.25f, 1.0f));
     }},
    // Garage ratings: a lightning bolt for speed, a shell for firepower, a heart for armour.
    {"Bolt", 128,
     [](Picture& p) {
         p.paint(polygon({{0.22f, -0.95f},
                          {-0.62f, 0.12f},
                          {-0.04f, 0.12f},
                          {-0.24f, 0.95f},
                          {0.62f, -0.16f},
                          {0.04f, -0.16f}}),
                 glm::vec4(1.0f));
     }},
    {"Shell", 128,
     [](Picture& p) {
         p.paint(unite(roundedBox({0, 0.3f}, {0.3f, 0.55f}, 0.06f), disc({0, -0.25f}, 0.3f)), glm::vec4(1.0f));
         p.paint(polygon({{-0.3f, -0.25f}, {0.3f, -0.25f}, {0.0f, -0.92f}}), glm::vec4(1.0f));
         // A band 0.06 wider than the body on each side, painted last to lie across it.
         p.paint(roundedBox({0, 0.62f}, {0.36f, 0.08f}, 0.03f), glm::vec4(0.55f, 0.55f, 0.55f, 1.0f));
     }},
    {"Heart", 128,
     [](Picture& p) {
         p.paint(unite(unite(disc({-0.42f, -0.3f}, 0.46f), disc({0.42f, -0.3f}, 0.46f)),
                       polygon({{-0.86f, -0.16f}, {0.86f, -0.16f}, {0.0f, 0.9f}})),
                 glm::vec4(1.0f));
     }},
    // Browsing arrows (next, previous) and the dialog's close cross.
    {"Arrow", 128, [](Picture& p) { p.paint(chevron(), glm::vec4(1.0f)); }},
    {"ArrowLeft", 128, [](Picture& p) { p.paint(turned(chevron(), 2), glm::vec4(1.0f)); }},
    {"Cross", 128,
     [](Picture& p) {
         p.paint(
             unite(segment({-0.55f, -0.55f}, {0.55f, 0.55f}, 0.24f), segment({-0.55f, 0.55f}, {0.55f, -0.55f}, 0.24f)),
             glm::vec4(1.0f));
     }},
    {"Gear", 128,
     [](Picture& p) {
         Shape teeth = disc({0, 0}, 0.62f);
         for (int i = 0; i < 8; ++i) {
             float a = i * 3.14159265f / 4.0f;
             glm::vec2 d(std::cos(a), std::sin(a));
             // Each tooth starts at 0.5, inside the 0.62 disc, so no gap opens at its root. unite
             // holds copies of both shapes, which is why `teeth` can be rebuilt from itself.
             teeth = unite(teeth, segment(d * 0.5f, d * 0.86f, 0.3f));
         }
         // The hole must be subtracted from the shape, since paint can add layers but never clear
         // a pixel.
         p.paint(subtract(teeth, disc({0, 0}, 0.28f)), glm::vec4(1.0f));
     }},
    // The watch-video button: a play mark in a screen.
    {"Video", 128,
     [](Picture& p) {
         // The outer box less one 0.14 smaller on every side leaves an even frame.
         p.paint(subtract(roundedBox({0, 0}, {0.92f, 0.66f}, 0.2f), roundedBox({0, 0}, {0.78f, 0.52f}, 0.1f)),
                 glm::vec4(1.0f));
         p.paint(polygon({{-0.22f, -0.32f}, {-0.22f, 0.32f}, {0.34f, 0.0f}}), glm::vec4(1.0f));
     }},
    {"ThreatTankUp", 96, [](Picture& p) { threatArrow(p, 0, false); }},
    {"ThreatTankRight", 96, [](Picture& p) { threatArrow(p, 1, false); }},
    {"ThreatTankDown", 96, [](Picture& p) { threatArrow(p, 2, false); }},
    {"ThreatTankLeft", 96, [](Picture& p) { threatArrow(p, 3, false); }},
    {"ThreatKeyUp", 96, [](Picture& p) { threatArrow(p, 0, true); }},
    {"ThreatKeyRight", 96, [](Picture& p) { threatArrow(p, 1, true); }},
    {"ThreatKeyDown", 96, [](Picture& p) { threatArrow(p, 2, true); }},
    {"ThreatKeyLeft", 96, [](Picture& p) { threatArrow(p, 3, true); }},
};

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path out =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(TB_SOURCE_ASSET_DIR) / "Sprites";
    // Existing directories are fine; a failure to create one throws.
    std::filesystem::create_directories(out);
    for (const Entry& e : kSprites) {
        Picture picture(e.size);
        e.draw(picture);
        std::filesystem::path file = out / (std::string(e.name) + ".png");
        // The first failed write ends the run with status 1; the sprites saved before it remain on
        // disk.
        if (!picture.save(file)) {
            std::fprintf(stderr, "gen_sprites: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}
