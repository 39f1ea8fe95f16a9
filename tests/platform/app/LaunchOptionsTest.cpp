/*
 * Checks how command lines and input script text become plain data, and the exact messages given
 * when they are wrong. parseLaunchOptions fills a LaunchOptions or returns false with one line in
 * error. InputScript::parse turns text into events sorted by time, load starts from a path
 * instead, and take then hands the events out as time passes. Many messages are compared word for
 * word, so rewording one in the program means changing it here too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/InputScript.h"
#include "platform/app/LaunchOptions.h"

namespace tb {

TEST(LaunchOptions, GoodCommandLines) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(parseLaunchOptions({"--headless", "--mission", "2", "--frames", "600", "--dt", "0.02", "--size",
                                    "640x360", "--log", "l.txt", "--dump", "d.json", "--data-dir", "/tmp/x"},
                                   o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.mission, 2);
    EXPECT_EQ(o.frames, 600);
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    // Valid levels run from 1 to 5, which leaves 0 free to mean that no level was given.
    EXPECT_EQ(o.quality, 0) << "the stored level unless asked";
    ASSERT_TRUE(parseLaunchOptions({"--quality", "3", "--frame-times", "t.txt"}, o, error)) << error;
    EXPECT_EQ(o.quality, 3);
    EXPECT_EQ(o.frameTimesFile, "t.txt");
    // The seed is optional rather than defaulting to 0, since 0 is itself a seed the user may ask
    // for.
    EXPECT_FALSE(o.seed) << "no seed given";
    // This is 2^64 - 1, the largest unsigned 64-bit value. Reading it through a signed integer or
    // a double would change or refuse it.
    ASSERT_TRUE(parseLaunchOptions({"--headless", "--seed", "18446744073709551615"}, o, error)) << error;
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    // o still holds the result of the --headless line above, and --headless is refused together
    // with profile. The call must therefore judge only the arguments it is given.
    ASSERT_TRUE(parseLaunchOptions({"profile", "show", "f.bin"}, o, error));
    ASSERT_TRUE(o.profileCommand);
    // Holds the words after profile, without the word itself.
    EXPECT_EQ(*o.profileCommand, (std::vector<std::string>{"show", "f.bin"}));
    ASSERT_TRUE(parseLaunchOptions({"--data-dir", "/tmp/d", "profile", "show"}, o, error));
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(*o.profileCommand, (std::vector<std::string>{"show"}));
    // The lower limit is inclusive: 0.000001 passes, while 0.0000009 is refused further down.
    EXPECT_TRUE(parseLaunchOptions({"--dt", "0.000001"}, o, error)) << error;
}

TEST(LaunchOptions, OptionsStandOnEitherSideOfTheProfileSubcommand) {
    // One command with --data-dir in each possible place. The option and its value must be lifted
    // out wherever they stand, so that profileCommand holds only show and f.bin.
    const std::vector<std::vector<std::string>> lines = {
        {"--data-dir", "/tmp/d", "profile", "show", "f.bin"},
        {"profile", "--data-dir", "/tmp/d", "show", "f.bin"},
        {"profile", "show", "--data-dir", "/tmp/d", "f.bin"},
        {"profile", "show", "f.bin", "--data-dir", "/tmp/d"},
    };
    for (const auto& line : lines) {
        LaunchOptions o;
        std::string error;
        ASSERT_TRUE(parseLaunchOptions(line, o, error)) << error;
        EXPECT_EQ(o.dataDir, "/tmp/d");
        ASSERT_TRUE(o.profileCommand);
        EXPECT_EQ(*o.profileCommand, (std::vector<std::string>{"show", "f.bin"}));
    }
}

TEST(LaunchOptions, HelpWinsOverEverythingElse) {
    // Help also wins over an unknown argument and over the rule that profile takes no option but
    // --data-dir, so a user with a wrong line can still get the usage text.
    for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--mission", "2", "--help"}, {"profile", "show", "--help"}, {"--bogus", "--help"}}) {
        LaunchOptions o;
        std::string error;
        ASSERT_TRUE(parseLaunchOptions(line, o, error)) << error;
        EXPECT_TRUE(o.help);
    }
    const std::string usage = launchUsage();
    // Only the names listed here are looked for, so a new option is not covered until it is added.
    for (const char* option : {"--scene", "--mission", "--data-dir", "--headless", "--dt", "--input", "--dump",
                               "--quality", "--frame-times", "--seed",
                               "profile show", "profile import", "TANKBATTLE_ASSETS"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(LaunchOptions, BadArgumentsGiveOneLineMessages) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Several rows sit right at a limit: 18446744073709551616 is 2^64, one more than the largest
    // seed, and quality 0 and 6 are the neighbours of the range 1 to 5. A scene is exactly one
    // name below Scenes, so both parent steps and subfolders are refused. A long unknown argument
    // is echoed as its first 80 characters and three dots.
    Case cases[] = {
        {{"--bogus"}, "unknown argument: --bogus"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames takes a whole number"},
        {{"--seconds", "-1"}, "--seconds takes a number of seconds"},
        {{"--dt", "0"}, "--dt takes a frame time in seconds, from 0.000001 to 1"},
        // 1e-300 is 0 as a float: the game clock would never move and the run never end.
        {{"--dt", "1e-300"}, "--dt takes a frame time in seconds, from 0.000001 to 1"},
        {{"--dt", "0.0000009"}, "--dt takes a frame time in seconds, from 0.000001 to 1"},
        {{"--size", "100"}, "--size takes WxH, for example 1280x720"},
        {{"--mission", "0"}, "--mission takes a mission number from 1"},
        {{"--scene", "../etc/passwd"}, "--scene takes Scenes/NAME"},
        {{"--scene", "Scenes/../../x"}, "--scene takes Scenes/NAME"},
        {{"--scene", "Scenes/.."}, "--scene takes Scenes/NAME"},
        {{"--scene", "Scenes/Sub/Lobby"}, "--scene takes Scenes/NAME"},
        {{"--headless", "profile", "show"}, "--headless does not go with profile (only --data-dir does)"},
        {{"profile", "show", "--frames", "3"}, "--frames does not go with profile (only --data-dir does)"},
        {{std::string(5000, 'x')}, "unknown argument: " + std::string(80, 'x') + "..."},
        {{"--frames", "1", "--seconds", "1"}, "--frames and --seconds exclude each other"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot needs a window (drop --headless)"},
        {{"--quality", "0"}, "--quality takes a level from 1 to 5"},
        {{"--quality", "6"}, "--quality takes a level from 1 to 5"},
        {{"--quality", "high"}, "--quality takes a level from 1 to 5"},
        {{"--frame-times"}, "--frame-times needs a value"},
        {{"--seed", "-3"}, "--seed takes a whole number from 0"},
        {{"--seed", "18446744073709551616"}, "--seed takes a whole number from 0"},
        {{"--seed", "7x"}, "--seed takes a whole number from 0"},
    };
    for (auto& c : cases) {
        // Fresh for each row, so a message left from an earlier row cannot satisfy this one.
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(parseLaunchOptions(c.args, o, error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
}

TEST(InputScript, ParsesEveryEventKindInTimeOrder) {
    InputScript s;
    std::string error;
    // The lines are out of time order on purpose: the key event at 0.20 stands fifth but must come
    // out as events()[0]. Text after # is dropped, both on a line of its own and behind an event,
    // which leaves eight events.
    ASSERT_TRUE(InputScript::parse(R"(# a comment
1.00  down   0 300 200
0.50  click  Canvas/Dialog/StartBtn   # start the battle
1.05  drag   0 350 200
2.00  up     0
0.20  key    down Space
3.00  axis   Vertical1 1.0
4.00  focus  out
4.50  focus  in
)",
                                   "s.txt", s, error))
        << error;
    ASSERT_EQ(s.events().size(), 8u);
    EXPECT_EQ(s.events()[6].kind, InputEvent::Kind::FocusOut);
    EXPECT_EQ(s.events()[7].kind, InputEvent::Kind::FocusIn);
    EXPECT_EQ(s.events()[0].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(s.events()[1].name, "Canvas/Dialog/StartBtn");
    EXPECT_EQ(s.events()[2].kind, InputEvent::Kind::PointerDown);
    EXPECT_FLOAT_EQ(s.events()[2].x, 300);
    EXPECT_EQ(s.events()[5].kind, InputEvent::Kind::Axis);
    EXPECT_FLOAT_EQ(s.events()[5].value, 1.0f);
    // take is given a point in script time, not a step, and includes events at exactly that time:
    // 0.20 and 0.50. Asking again for 0.5 gives nothing, and 10 gives the other 8 - 2 = 6.
    EXPECT_EQ(s.take(0.5).size(), 2u);
    EXPECT_EQ(s.take(0.5).size(), 0u) << "each event is handed out once";
    EXPECT_EQ(s.take(10).size(), 6u);
    EXPECT_TRUE(s.finished());
}

TEST(InputScript, BadLinesNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    Case cases[] = {
        {"x click A", "s.txt:1: bad time \"x\""},
        {"\n1.0 jump", "s.txt:2: unknown event \"jump\""},
        {"1.0 down 0 300", "s.txt:1: down needs a pointer and x y"},
        {"1.0 key sideways Space", "s.txt:1: key needs down|up and a key name"},
        {"1.0 up 0 extra", "s.txt:1: unexpected \"extra\""},
        {"-1 up 0", "s.txt:1: bad time \"-1\""},
        {"1.0 focus lost", "s.txt:1: focus needs out|in"},
        {"1.0 focus", "s.txt:1: focus needs out|in"},
    };
    for (auto& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, "s.txt", s, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(InputScript, AHugeBadLineIsEchoedCutShort) {
    const std::string garbage(20'000'000, 'z');
    // The garbage stands in turn as the time, the event name and a surplus word, because each
    // leads to a different message. Each must cut the echo and still close the quote after the
    // dots.
    for (const std::string& line : {garbage + " click A", "1.0 " + garbage, "1.0 up 0 " + garbage}) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(InputScript::parse(line, "s.txt", s, error));
        EXPECT_LT(error.size(), 120u);
        EXPECT_NE(error.find("zzz...\""), std::string::npos) << error;
    }
}

TEST(InputScript, AScriptMustBeAFile) {
    // The process id keeps test runs at the same time from sharing, and deleting, one folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tb-input-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    InputScript s;
    std::string error;
    // A directory and a missing file need different messages, so load has to tell the two apart
    // rather than report a general failure.
    EXPECT_FALSE(InputScript::load(folder.string(), s, error));
    EXPECT_EQ(error, "cannot read input script " + folder.string() + ": is a directory, not a file");
    EXPECT_FALSE(InputScript::load((folder / "missing.txt").string(), s, error));
    EXPECT_EQ(error, "cannot read input script " + (folder / "missing.txt").string() + ": file not found");
    // The checks above use EXPECT, not ASSERT, so a failed one still reaches this clean-up.
    std::filesystem::remove_all(folder);
}

} // namespace tb
