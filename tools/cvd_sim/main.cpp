// Simulates full deuteranopia and protanopia on a picture, so that a screen can be checked for
// colours that only a red-green difference tells apart. The simulation is the usual linear one:
// each pixel's linear RGB goes through one 3 x 3 matrix per deficiency (the full-severity matrices
// of Machado, Oliveira and Fernandes, 2009), then back to sRGB. Alpha is kept.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace {

using Matrix = float[3][3];

const Matrix kDeuteranopia = {
    {0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}};
const Matrix kProtanopia = {
    {0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}};

float toLinear(std::uint8_t c) {
    const float s = static_cast<float>(c) / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t toSrgb(float l) {
    l = std::clamp(l, 0.0f, 1.0f);
    const float s = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(s * 255.0f));
}

bool simulate(const std::uint8_t* in, int width, int height, const Matrix& m, const std::string& file) {
    std::vector<std::uint8_t> out(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        const float rgb[3] = {toLinear(in[i]), toLinear(in[i + 1]), toLinear(in[i + 2])};
        for (int r = 0; r < 3; ++r) out[i + r] = toSrgb(m[r][0] * rgb[0] + m[r][1] * rgb[1] + m[r][2] * rgb[2]);
        out[i + 3] = in[i + 3];
    }
    return stbi_write_png(file.c_str(), width, height, 4, out.data(), width * 4) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cvd_sim IN.png OUT_PREFIX\n");
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    std::uint8_t* pixels = stbi_load(argv[1], &width, &height, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "cvd_sim: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string prefix = argv[2];
    const bool ok = simulate(pixels, width, height, kDeuteranopia, prefix + "-deuteranopia.png") &&
                    simulate(pixels, width, height, kProtanopia, prefix + "-protanopia.png");
    stbi_image_free(pixels);
    if (!ok) {
        std::fprintf(stderr, "cvd_sim: cannot write %s-*.png\n", prefix.c_str());
        return 1;
    }
    std::printf("%s-deuteranopia.png\n%s-protanopia.png\n", prefix.c_str(), prefix.c_str());
    return 0;
}
