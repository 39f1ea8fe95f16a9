#pragma once
// The program's command line (see the README): what to run, how, and what to write at the end.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Screen.h"

namespace tb {

struct LaunchOptions {
    std::string scene;                                                      // --scene Scenes/NAME
    int mission = 0;                                                        // --mission N (1-based); 0: none
    std::string dataDir;                                                    // --data-dir DIR
    int width = Screen::kReferenceWidth, height = Screen::kReferenceHeight; // --size WxH
    bool headless = false;
    long frames = -1;       // --frames N
    double seconds = -1.0;  // --seconds S (simulated time)
    double dt = 1.0 / 60.0; // --dt
    std::string inputFile;
    bool autopilot = false;
    std::string logFile;
    std::string dumpFile;
    std::string screenshotFile;
    std::string frameTimesFile;        // --frame-times FILE: time to the first frame, then each frame's, in ms
    int quality = 0;                   // --quality N: this run's graphic level, not stored; 0: the stored one
    std::optional<std::uint64_t> seed; // --seed N; without it fixed headless, random in a window
    bool help = false;                 // --help (or -h): print the usage and stop
    // `tankbattle profile ...`: the words after "profile".
    std::optional<std::vector<std::string>> profileCommand;
};

// Parses argv (without the program name). On a bad argument returns false with a one-line message.
// Options may stand before or after the `profile` subcommand; with it only --data-dir applies.
bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error);

// The command line's usage text (for --help).
const char* launchUsage();

} // namespace tb
