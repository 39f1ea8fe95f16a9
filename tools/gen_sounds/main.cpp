// gen_sounds: synthesises every clip the game needs into 16-bit PCM WAV files.
//
//   gen_sounds [--out DIR] [--compare DIR]
//
// --out DIR      where to write (default: the source tree's assets/Audio)
// --compare DIR  also compare each written file with the one of the same name in DIR, byte for
//                byte, and exit 1 if any differs or is missing (the committed clips must be what
//                this program makes)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/AudioClip.h"
#include "tools/gen_sounds/Sounds.h"

namespace {

struct Clip {
    const char* name;
    int rate;
    gen::Buffer (*make)(int rate);
};

constexpr int kFx = 22050; // effects and music
constexpr int kUi = 32000; // short bright interface cues

const Clip kClips[] = {
    {"engine_idle", kFx, gen::engineIdle},
    {"engine_driving", kFx, gen::engineDriving},
    {"shot_charging", kFx, gen::shotCharging},
    {"shot_firing", kFx, gen::shotFiring},
    {"shell_explosion", kFx, gen::shellExplosion},
    {"tank_explosion", kFx, gen::tankExplosion},
    {"button_click", kUi, gen::buttonClick},
    {"coin", kUi, gen::coin},
    {"victory", kFx, gen::victory},
    {"failure", kFx, gen::failure},
    {"helicopter", kFx, gen::helicopter},
    {"plane", kFx, gen::plane},
    {"rocket_countdown", kFx, gen::rocketCountdown},
    {"can_not_afford", kFx, gen::canNotAfford},
    {"unlock_success", kUi, gen::unlockSuccess},
    {"menu_music", kFx, gen::menuMusic},
    {"mission_music_1", kFx, gen::missionMusic1},
    {"mission_music_2", kFx, gen::missionMusic2},
    {"mission_music_3", kFx, gen::missionMusic3},
};

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = std::filesystem::path(TB_SOURCE_ASSET_DIR) / "Audio";
    std::filesystem::path compare;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--compare") && i + 1 < argc) compare = argv[++i];
        else {
            std::fprintf(stderr, "usage: gen_sounds [--out DIR] [--compare DIR]\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int differences = 0;
    uintmax_t total = 0;
    for (const Clip& c : kClips) {
        const gen::Buffer samples = c.make(c.rate);
        const std::filesystem::path file = out / (std::string(c.name) + ".wav");
        try {
            tb::AudioClip(c.name, c.rate, 1, samples).saveWav(file);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "gen_sounds: %s\n", e.what());
            return 1;
        }
        const uintmax_t bytes = std::filesystem::file_size(file);
        total += bytes;
        std::printf("%-18s %6.2f s  %5d Hz  peak %5.2f dBFS  %7ju bytes\n", c.name, double(samples.size()) / c.rate,
                    c.rate, 20.0 * std::log10(std::max(gen::peak(samples), 1e-9)), bytes);
        if (!compare.empty()) {
            const std::filesystem::path other = compare / (std::string(c.name) + ".wav");
            if (readAll(file) != readAll(other)) {
                std::fprintf(stderr, "gen_sounds: %s differs from %s\n", file.string().c_str(), other.string().c_str());
                ++differences;
            }
        }
    }
    std::printf("%zu clips, %.2f MB\n", std::size(kClips), double(total) / 1e6);
    return differences ? 1 : 0;
}
