// The command line as a user types it, through the real program: help, bounds and files that are
// not what they claim end with the documented status and one clear line.
#include <fstream>
#include <string>

#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

class CommandLineTest : public ProgramTest {};

TEST_F(CommandLineTest, HelpPrintsTheUsageOnStdoutAndSucceeds) {
    for (const char* arguments : {"--help", "-h", "--mission 1 --help", "profile --help"}) {
        ProgramRun help = runProgram("", arguments, "2>/dev/null");
        EXPECT_EQ(help.status, 0) << arguments;
        EXPECT_EQ(help.output.rfind("usage: tankbattle", 0), 0u) << help.output;
        EXPECT_NE(help.output.find("--headless"), std::string::npos);
        EXPECT_NE(help.output.find("profile show"), std::string::npos);
    }
}

TEST_F(CommandLineTest, AFrameTimeBelowAMicrosecondIsRefusedInsteadOfRunningForEver) {
    // 1e-300 is 0 as a float: the clock would never reach --seconds.
    ProgramRun run = runProgram("", "--headless --seconds 1 --dt 1e-300 --data-dir " + dir.string());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, "tankbattle: --dt takes a frame time in seconds, from 0.000001 to 1\n");
}

TEST_F(CommandLineTest, AnInputScriptMustBeAFileAndABadLineIsEchoedShort) {
    ProgramRun folder = runProgram("", "--headless --frames 5 --input " + dir.string() + " --data-dir " + dir.string());
    EXPECT_EQ(folder.status, 1) << folder.output;
    EXPECT_EQ(folder.output, "tankbattle: cannot read input script " + dir.string() + ": is a directory, not a file\n");

    const fs::path script = dir / "huge.txt";
    std::ofstream(script) << "0.5 click A\n" << std::string(20'000'000, 'q') << " click B\n";
    ProgramRun bad = runProgram("", "--headless --frames 5 --input " + script.string() + " --data-dir " + dir.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_LT(bad.output.size(), 300u) << "the 20 MB line was echoed";
    EXPECT_NE(bad.output.find(script.string() + ":2: bad time \"qqq"), std::string::npos) << bad.output;
}

TEST_F(CommandLineTest, ProfileTakesTheDataDirectoryOnEitherSide) {
    // The first run writes a fresh profile into the data directory.
    ASSERT_EQ(runProgram("", "--headless --mission 1 --frames 2 --data-dir " + dir.string()).status, 0);
    ProgramRun before = runProgram("", "--data-dir " + dir.string() + " profile show", "2>&1");
    ProgramRun after = runProgram("", "profile show --data-dir " + dir.string(), "2>&1");
    EXPECT_EQ(before.status, 0) << before.output;
    EXPECT_EQ(after.status, 0) << after.output;
    EXPECT_NE(after.output.find("\"coin\": 0"), std::string::npos) << after.output;
    EXPECT_EQ(after.output, before.output);
    ProgramRun mixed = runProgram("", "profile show --headless", "2>&1");
    EXPECT_EQ(mixed.status, 2);
    EXPECT_EQ(mixed.output, "tankbattle: --headless does not go with profile (only --data-dir does)\n");
}

} // namespace
} // namespace tb::gametest
