// Text in one language from a cold start: a fresh font library finds and bakes every distinct
// character of the language file's texts at the pixel sizes the lobby, briefing and battle labels
// take on one screen size (854 x 480 or 1280 x 720) -- every glyph a whole session could draw there.
// Chinese reads the CJK collection at its first character and bakes its ideographs on demand; the
// counters give the glyphs baked and the atlas they need.
#include <filesystem>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "core/I18n.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/TextResources.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/RichText.h"

namespace {

using namespace tb;

const char* const kLanguages[] = {"en", "de", "ru", "zh"};

// The labels' font sizes in layout units (a 1280 x 720 reference screen).
const int kLabelSizes[] = {24, 26, 28, 30, 36, 38, 44};

std::set<char32_t> charactersOf(const std::string& code) {
    std::set<char32_t> chars;
    auto text = loadTextResource("I18n/" + code);
    if (!text) return chars;
    for (const auto& [key, value] : I18n::parseLanguageFile(*text).entries)
        for (const RichChar& c : parseRichText(value))
            if (c.codepoint != U'\n') chars.insert(c.codepoint);
    return chars;
}

void BM_FirstDrawOfALanguage(benchmark::State& state) {
    const std::string code = kLanguages[state.range(0)];
    const int screenHeight = static_cast<int>(state.range(1));
    const std::set<char32_t> chars = charactersOf(code);
    if (chars.empty()) {
        state.SkipWithError(("no texts in I18n/" + code).c_str());
        return;
    }
    size_t baked = 0;
    int atlasSide = 0, fallbacks = 0;
    for (auto _ : state) {
        FontLibrary fonts(FontLibrary::defaultFaces());
        for (int size : kLabelSizes)
            for (char32_t c : chars)
                benchmark::DoNotOptimize(fonts.bake(fonts.find(c, false), size * screenHeight / 720));
        baked = fonts.bakedCount();
        atlasSide = fonts.atlas().width;
        fallbacks = fonts.fallbacksLoaded();
    }
    state.SetLabel(code + " at " + std::to_string(screenHeight) + "p");
    state.counters["characters"] = static_cast<double>(chars.size());
    state.counters["glyphs_baked"] = static_cast<double>(baked);
    state.counters["atlas_side"] = atlasSide;
    state.counters["atlas_MiB"] = static_cast<double>(atlasSide) * atlasSide * 4 / (1024.0 * 1024.0);
    state.counters["fallbacks_read"] = fallbacks;
}
BENCHMARK(BM_FirstDrawOfALanguage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 3, 1), {480, 720}})
    ->Unit(benchmark::kMillisecond);

// Reading the CJK collection alone: the one-time cost of the first Chinese character.
void BM_ReadTheCjkCollection(benchmark::State& state) {
    const FontFace face = FontLibrary::defaultFaces().fallbacks.at(0);
    for (auto _ : state) {
        Font font;
        if (!font.load(face.path, face.faceIndex)) {
            state.SkipWithError(("cannot read " + face.path).c_str());
            return;
        }
        benchmark::DoNotOptimize(font.glyphIndex(U'中'));
    }
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(face.path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadTheCjkCollection)->Unit(benchmark::kMillisecond);

} // namespace
