#include "platform/app/LaunchOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tb {
namespace {

bool toLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool toDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

} // namespace

bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error) {
    out = LaunchOptions{};
    // `profile ...` may follow a --data-dir, which picks the save file it shows by default.
    size_t first = 0;
    if (args.size() >= 3 && args[0] == "--data-dir" && args[2] == "profile") {
        out.dataDir = args[1];
        first = 2;
    }
    if (first < args.size() && args[first] == "profile") {
        out.profileCommand = std::vector<std::string>(args.begin() + static_cast<long>(first) + 1, args.end());
        return true;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") out.headless = true;
        else if (a == "--autopilot") out.autopilot = true;
        else if (a == "--scene") {
            if (!value(out.scene)) return false;
            if (out.scene.rfind("Scenes/", 0) != 0 || out.scene.find("..") != std::string::npos) {
                error = "--scene takes Scenes/NAME";
                return false;
            }
        } else if (a == "--mission") {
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
            if (!toDouble(v, out.dt) || out.dt <= 0 || out.dt > 1) {
                error = "--dt takes a frame time in seconds, above 0 and at most 1";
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
        } else if (a == "--seed") {
            std::uint64_t n = 0;
            if (!value(v)) return false;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size()) {
                error = "--seed takes a whole number from 0";
                return false;
            }
            out.seed = n;
        } else {
            error = "unknown argument: " + a;
            return false;
        }
    }
    if (out.frames >= 0 && out.seconds >= 0) {
        error = "--frames and --seconds exclude each other";
        return false;
    }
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
