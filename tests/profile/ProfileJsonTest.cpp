/*
 * Pins the JSON form of a player profile from both directions: the exact text written, equality
 * after writing and reading back, and the error message for each kind of malformed text. The
 * helper typical() feeds all three tests. The rejection test makes its bad inputs by editing the
 * good text, so its cases depend on the very spelling that the first test fixes.
 */
#include <gtest/gtest.h>

#include "profile/ProfileJson.h"
#include "tests/profile/Fixtures.h"

namespace tb {
namespace {

// Keys go in unsorted on purpose: 0, 10, -4 outside and 2 before 0 inside. A writer or reader that
// sorted them would fail the text and round-trip checks. The nullopt entry covers a map that is
// present but null.
PlayerInfo typical() {
    PlayerInfo p;
    p.init();
    p.coin = 1620;
    p.tankIndex = 1;
    p.currentMissionIndex = 3;
    p.unlockedTankList->push_back(1);
    *p.unlockedMapList = {1, 2, 3};
    (*p.mapMedalCountMap)[0] = MedalMap{{0, true}, {1, true}, {2, false}};
    (*p.mapMedalCountMap)[10] = MedalMap{{2, true}, {0, false}};
    (*p.mapMedalCountMap)[-4] = std::nullopt;
    return p;
}

TEST(ProfileJson, WritesThePartsMembersInOrder) {
    EXPECT_EQ(profileToJsonText(typical()),
              R"({"coin":1620,"medal":0,"tankIndex":1,"currentMissionIndex":3,"unlockedTankList":[1],)"
              R"("unlockedMapList":[1,2,3],"mapMedalCountMap":{"0":{"0":true,"1":true,"2":false},)"
              R"("10":{"2":true,"0":false},"-4":null}})");
    // Without init() the lists and the map stay absent, and must come out as null, not as [] or
    // {}.
    PlayerInfo absent;
    absent.medal = -9;
    EXPECT_EQ(profileToJsonText(absent),
              R"({"coin":0,"medal":-9,"tankIndex":0,"currentMissionIndex":0,"unlockedTankList":null,)"
              R"("unlockedMapList":null,"mapMedalCountMap":null})");
}

TEST(ProfileJson, RoundTripsKeepingOrder) {
    for (const PlayerInfo& p : {typical(), PlayerInfo{}, testing::fixtureProfile("random2")}) {
        EXPECT_EQ(profileFromJsonText(profileToJsonText(p)), p);
        EXPECT_EQ(profileFromJsonText(profileToJsonText(p, 2)), p);
    }
}

TEST(ProfileJson, RejectsWhatIsNotAProfile) {
    const std::string good = profileToJsonText(typical());
    // Changes the first match only. If the searched text is absent, find gives npos and
    // std::string::replace throws, so a case that no longer fits the good text cannot pass
    // unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"", "not JSON"},
        {"[1]", "the profile is not a JSON object"},
        {replaced(R"("coin":1620,)", ""), "missing member \"coin\""},
        {replaced(R"("coin":1620)", R"("coin":1620,"coins":1)"), "unknown member \"coins\""},
        {replaced("1620", "1.5"), "coin is not an integer"},
        {replaced("1620", "2147483648"), "coin is out of the 32-bit range"},
        {replaced("1620", "-2147483649"), "coin is out of the 32-bit range"},
        {replaced("1620", "\"1620\""), "coin is not an integer"},
        {replaced("[1,2,3]", "[1,true]"), "unlockedMapList[1] is not an integer"},
        {replaced("[1,2,3]", "{}"), "unlockedMapList is neither an array nor null"},
        {replaced(R"("10":)", R"("010":)"), "mapMedalCountMap has the key \"010\""},
        {replaced(R"("10":)", R"("x":)"), "mapMedalCountMap has the key \"x\""},
        {replaced(R"("10":)", R"("0":)"), "the key \"0\" appears twice"},
        {replaced(R"("2":true)", R"("2":1)"), "mapMedalCountMap[\"10\"][\"2\"] is not true or false"},
        {replaced(R"("2":true,"0":false)", R"("2":true,"2":false)"), "the key \"2\" appears twice"},
        {replaced(R"("-4":null)", R"("-4":[])"), "mapMedalCountMap[\"-4\"] is neither an object nor null"},
        {replaced(R"("coin":1620)", R"("coin":1620,"coin":1)"), "the key \"coin\" appears twice"},
    };
    for (const Case& c : cases) {
        try {
            profileFromJsonText(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ProfileJsonError& e) {
            // Only a part of the message is compared, so the reader may put more text around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\n  for " << c.text;
        }
    }
    // The range includes its lower end: INT32_MIN is accepted, while the case above that is one
    // lower is refused.
    EXPECT_EQ(profileFromJsonText(replaced("1620", "-2147483648")).coin, INT32_MIN);
}

} // namespace
} // namespace tb
