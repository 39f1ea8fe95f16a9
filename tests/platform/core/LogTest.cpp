#include <gtest/gtest.h>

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

} // namespace tb
