/*
 * Checks who hears a log line and in what form. A LogCapture collects lines of both levels while
 * it lives, and the echo sends errors alone to stderr. Both settings are shared by the whole
 * process, so a test must leave no sink or echo behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"

namespace tb {

TEST(Log, ErrorsCarryThePrefixAndInfoDoesNot) {
    LogCapture capture;
    Log::info("spawn enemy tank:3");
    Log::error("missing language file");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "spawn enemy tank:3");
    EXPECT_EQ(capture.lines()[1], "ERROR: missing language file");
}

TEST(Log, ListeningFollowsTheSinksAndTheErrorEcho) {
    // Holds only if nothing has left a sink or the echo on before this test.
    EXPECT_FALSE(Log::listening(LogLevel::Info));
    EXPECT_FALSE(Log::listening(LogLevel::Error));
    Log::info("before anyone listens");

    // Echo alone: errors still reach stderr with their prefix, info lines reach nobody.
    Log::setEcho(true);
    EXPECT_TRUE(Log::listening(LogLevel::Error));
    EXPECT_FALSE(Log::listening(LogLevel::Info));
    testing::internal::CaptureStderr();
    Log::error("echoed without a sink");
    Log::info("unheard");
    std::string echoed = testing::internal::GetCapturedStderr();
    // Switched off again before the capture below, so that from there on the sink alone decides
    // who is listening.
    Log::setEcho(false);
    EXPECT_EQ(echoed, "ERROR: echoed without a sink\n");

    {
        LogCapture capture;
        EXPECT_TRUE(Log::listening(LogLevel::Info));
        EXPECT_TRUE(Log::listening(LogLevel::Error));
        Log::info("heard");
        ASSERT_EQ(capture.lines().size(), 1u); // nothing from before the sink came
        EXPECT_EQ(capture.lines()[0], "heard");
    }
    EXPECT_FALSE(Log::listening(LogLevel::Info));
}

} // namespace tb
