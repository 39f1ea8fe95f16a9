/*
 * Reads the command line into LaunchOptions in one pass over the words, then checks the
 * combinations that cannot go together. Number options go through strict converters that accept a
 * word only as a whole. The first problem found fills error and ends the parse with false, leaving
 * out partly filled. Help is looked for before anything else, and the words of the profile
 * subcommand are gathered apart from the options.
 */
#include "platform/app/LaunchOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"

namespace tb {
namespace {

// The smallest value --dt accepts; the usage text and the error message spell out the same number
// and have to change with it.
constexpr double kMinimumFrameTime = 1e-6;

// The end pointer has to reach the end of the word, so "12x" fails, as do an empty word, a leading
// space or plus sign and a value too big for long. On a parse error out is left untouched, so
// callers test the result before they look at the number.
bool toLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// strtod reports success on an empty string too, since its end pointer equals the start, hence the
// separate test. The finite test refuses "inf", "nan" and overflow such as "1e999". Unlike
// toLong(), this writes out even when it returns false.
bool toDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

} // namespace

const char* launchUsage() {
    return "usage: tankbattle [options]                  play in a window\n"
           "       tankbattle profile show [FILE]         the save file (default: the data directory's) as JSON\n"
           "       tankbattle profile import JSON [FILE]  write a save file from that JSON\n"
           "options:\n"
           "  --scene Scenes/NAME     start in that scene\n"
           "  --mission N             quick play of mission N\n"
           "  --data-dir DIR          save file and preferences here (default: $XDG_DATA_HOME/tankbattle)\n"
           "  --size WxH              window or virtual screen size in pixels (default 1280x720)\n"
           "  --headless              no window, GL or audio device; frames of fixed length\n"
           "  --frames N              stop after N frames\n"
           "  --seconds S             stop after S seconds of simulated time\n"
           "  --dt SECONDS            frame time in headless mode (default 1/60, at least 0.000001)\n"
           "  --input FILE            scripted input, one event a line\n"
           "  --log FILE              every debug-log line; errors prefixed \"ERROR: \"\n"
           "  --dump FILE             the scene as JSON after the last frame\n"
           "  --screenshot FILE       (windowed) a PNG of the last frame\n"
           "  --autopilot             a simple bot drives and fires the player's tank\n"
           "  --quality N             graphic quality level 1..5 for this run (the stored setting stays)\n"
           "  --frame-times FILE      milliseconds to the first frame, then each frame's wall time, one a line\n"
           "  --seed N                seed of every random choice (headless default: 1)\n"
           "  --help                  this text\n"
           "TANKBATTLE_ASSETS=DIR reads the game's assets from DIR instead of the installed or source-tree copy.\n"
           "Exit status: 0 normal end, 1 error, 2 bad arguments.\n";
}

bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error) {
    out = LaunchOptions{};
    // A separate pass first, so that help is given even when other arguments are wrong, wherever
    // it stands. The remaining options then keep their defaults.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            out.help = true;
            return true;
        }
    std::string gameOption; // the first option that only a game run takes
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the next word, so the loop does not see the value as an argument of its
        // own. The word is taken whatever it looks like, even with leading dashes. The reference a
        // was bound before the step and still names the option in messages.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        // `profile` starts the subcommand; the words after it that are not options are its own.
        if (a == "profile" && !out.profileCommand) {
            // An empty list, as opposed to no list, records a bare "profile". A second "profile"
            // falls through to the next test and becomes an ordinary word of the subcommand.
            out.profileCommand.emplace();
            continue;
        }
        // In "profile show --data-dir d save" the list becomes "show", "save": --data-dir is
        // handled as an option below and takes "d" with it.
        if (out.profileCommand && a.rfind("--", 0) != 0) {
            out.profileCommand->push_back(a);
            continue;
        }
        // Subcommand words have already left the loop turn by now, so what is noted here is an
        // option, and only the first one, for the message after the loop.
        if (a != "--data-dir" && gameOption.empty()) gameOption = a;
        if (a == "--headless") out.headless = true;
        else if (a == "--autopilot") out.autopilot = true;
        else if (a == "--scene") {
            if (!value(out.scene)) return false;
            if (!isScenePath(out.scene)) {
                error = "--scene takes Scenes/NAME";
                return false;
            }
        } else if (a == "--mission") {
            // Left unset on purpose: the chain of "||" below looks at n only once toLong() has
            // filled it. Reading into a long and checking the range first makes the later cast to
            // int lossless.
            long n;
            if (!value(v)) return false;
            if (!toLong(v, n) || n < 1 || n > 1000) {
                error = "--mission takes a mission number from 1";
                return false;
            }
            out.mission = static_cast<int>(n);
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            // "1280x720" splits at index 4 into "1280" and "720". The missing "x" is tested first,
            // because npos + 1 would wrap to 0. "1280x720x2" fails since "720x2" is not a whole
            // number.
            auto x = v.find('x');
            long w, h;
            if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 16384 || h > 16384) {
                error = "--size takes WxH, for example 1280x720";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // Zero is accepted, while negative numbers are refused: -1 is the default that means
            // no limit was given, and the check after the loop relies on that.
            if (!toLong(v, out.frames) || out.frames < 0) {
                error = "--frames takes a whole number";
                return false;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            if (!toDouble(v, out.seconds) || out.seconds < 0) {
                error = "--seconds takes a number of seconds";
                return false;
            }
        } else if (a == "--dt") {
            if (!value(v)) return false;
            // Below a microsecond the game clock (a float) would stop advancing and the run never end.
            if (!toDouble(v, out.dt) || out.dt < kMinimumFrameTime || out.dt > 1) {
                error = "--dt takes a frame time in seconds, from 0.000001 to 1";
                return false;
            }
        } else if (a == "--input") {
            if (!value(out.inputFile)) return false;
        } else if (a == "--log") {
            if (!value(out.logFile)) return false;
        } else if (a == "--dump") {
            if (!value(out.dumpFile)) return false;
        } else if (a == "--screenshot") {
            if (!value(out.screenshotFile)) return false;
        } else if (a == "--frame-times") {
            if (!value(out.frameTimesFile)) return false;
        } else if (a == "--quality") {
            long n;
            if (!value(v)) return false;
            // The limits come from QualitySettings, but the message here and the usage text state
            // 1 to 5 in words, so a change of the constants has to reach them too.
            if (!toLong(v, n) || n < QualitySettings::kMinLevel || n > QualitySettings::kMaxLevel) {
                error = "--quality takes a level from 1 to 5";
                return false;
            }
            out.quality = static_cast<int>(n);
        } else if (a == "--seed") {
            // Parsed as unsigned 64-bit, for which from_chars takes no minus sign, so "-1" is an
            // error and does not wrap to a huge seed. The result is an optional because 0 is a
            // valid seed and cannot stand for "not given".
            std::uint64_t n = 0;
            if (!value(v)) return false;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size()) {
                error = "--seed takes a whole number from 0";
                return false;
            }
            out.seed = n;
        } else {
            error = "unknown argument: " + shortened(a);
            return false;
        }
    }
    // These checks wait until the loop is over so that the order of arguments does not matter:
    // "--headless profile show" and "profile show --headless" give the same error.
    if (out.profileCommand && !gameOption.empty()) {
        error = shortened(gameOption) + " does not go with profile (only --data-dir does)";
        return false;
    }
    if (out.frames >= 0 && out.seconds >= 0) {
        error = "--frames and --seconds exclude each other";
        return false;
    }
    // Mission 0 can only be the default, since the option itself starts at 1.
    if (!out.scene.empty() && out.mission) {
        error = "--scene and --mission exclude each other";
        return false;
    }
    if (out.headless && !out.screenshotFile.empty()) {
        error = "--screenshot needs a window (drop --headless)";
        return false;
    }
    return true;
}

} // namespace tb
