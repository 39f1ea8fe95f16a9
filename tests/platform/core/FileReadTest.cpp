// Reading authored files: whatever stands in a file's place (a folder, a pipe, nothing, bad JSON) is
// an error that names the file, never an exception or a read that blocks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/AssetPaths.h"
#include "platform/core/FieldJson.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tb-file-read-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, so that
        // "missing.json" really is missing.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& text) {
        // Binary mode and a stream that closes within the statement: the returned path names a
        // finished file holding exactly the given bytes.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

TEST_F(FileReadTest, OnlyRegularFilesWithinTheBoundAreRead) {
    fs::create_directories(dir / "folder.json");
    // Nothing opens the other end of this pipe, so an ordinary blocking open for reading would
    // hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    write("big.bin", std::string(100, 'x'));
    struct Case {
        fs::path file;
        std::string error;
    };
    const Case cases[] = {
        {dir / "folder.json", "is a directory, not a file"},
        {dir / "pipe.json", "is a pipe, not a file"}, // refused at once, no writer awaited
        {dir / "missing.json", "file not found"},
        {dir / "big.bin", "is too large (100 bytes, at most 64)"},
    };
    for (const Case& c : cases) {
        // Starts with old content to show that a refused read empties the buffer and does not
        // leave stale bytes for the caller.
        std::string bytes = "stale", error;
        EXPECT_FALSE(readRegularFile(c.file, bytes, error, 64)) << c.file;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(bytes.empty());
    }
    std::string bytes, error;
    // The length 3 is needed because a string built from the bare literal would stop at the zero
    // byte; the reader must carry that byte through.
    ASSERT_TRUE(readRegularFile(write("ok.txt", std::string("a\0b", 3)), bytes, error)) << error;
    EXPECT_EQ(bytes, std::string("a\0b", 3));
}

// A file that grows past the bound while it is read is refused, not cut short at the bound; a
// failing read is named with its reason.
TEST_F(FileReadTest, AFileGrowingPastTheBoundOrFailingToReadIsRefused) {
    // Ten bytes against a bound of 10: the size on disk is acceptable, so only the reading itself
    // can discover the growth.
    const fs::path file = write("growing.bin", std::string(10, 'x'));
    // Stands in for the system's read call. It fills every request and never reports the end of
    // the file.
    auto endless = [](int, void* data, std::size_t size) -> ssize_t {
        std::memset(data, 'y', size); // a writer keeps appending
        return static_cast<ssize_t>(size);
    };
    std::string bytes;
    FileReadError why;
    EXPECT_FALSE(readRegularFile(file, bytes, why, 10, endless));
    EXPECT_EQ(why.kind, FileReadError::Kind::tooLarge);
    // The 11 is the bound plus one, enough to prove the file too large; an endless source has no
    // true size to report.
    EXPECT_EQ(why.describe(), "is too large (11 bytes, at most 10)");
    EXPECT_TRUE(bytes.empty());

    auto broken = [](int, void*, std::size_t) -> ssize_t {
        // Fails the way read does, with -1 and the reason in errno; the message expected below is
        // the system's text for EIO.
        errno = EIO;
        return -1;
    };
    EXPECT_FALSE(readRegularFile(file, bytes, why, 10, broken));
    EXPECT_EQ(why.describe(), "cannot read: Input/output error");

    // The same file with the ordinary reader: a size equal to the bound is allowed.
    ASSERT_TRUE(readRegularFile(file, bytes, why, 10)) << why.describe();
    EXPECT_EQ(bytes, std::string(10, 'x'));
}

TEST_F(FileReadTest, BadJsonNamesTheFileAndTheKeyItCameAfter) {
    nlohmann::json doc;
    std::string error;
    // 1e999 is too big for a double, so the parser rejects it although its syntax is fine. The
    // error names the nearest key before it, "position", and not the enclosing "objects".
    EXPECT_FALSE(readJsonFile(write("huge.json", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})"),
                              "Scenes/Huge.json", doc, error));
    // rfind with position 0 tests for a prefix, which leaves the parser's own wording in the
    // brackets open. The name is the one passed in, not the path on disk.
    EXPECT_EQ(error.rfind("Scenes/Huge.json: not valid JSON after the key \"position\" (", 0), 0u) << error;
    EXPECT_NE(error.find("1e999"), std::string::npos) << error;

    EXPECT_FALSE(readJsonFile(write("cut.json", R"({"a": {"b": )"), "Data/Cut.json", doc, error));
    EXPECT_EQ(error.rfind("Data/Cut.json: not valid JSON after the key \"b\" (", 0), 0u) << error;

    fs::create_directories(dir / "folder.json");
    // The file cannot be read at all, so the error has the reader's reason and no key.
    EXPECT_FALSE(readJsonFile(dir / "folder.json", "Data/MapList.json", doc, error));
    EXPECT_EQ(error, "Data/MapList.json: is a directory, not a file");

    ASSERT_TRUE(readJsonFile(write("fine.json", R"({"x": 1.5})"), "fine.json", doc, error)) << error;
    EXPECT_EQ(doc["x"], 1.5);
}

TEST(PlainNames, SceneNamesStayInsideTheSceneFolder) {
    // Dots are refused only when they make up the whole name as "." or "..": "..x" and "x.."
    // cannot climb out of a folder.
    for (const char* name : {"Lobby", "Mission 1", "Level_2-b", "..x", "x.."}) EXPECT_TRUE(isPlainName(name)) << name;
    for (const char* name : {"", ".", "..", "../Prefabs/EnemyTank", "a/b", "a\\b", "tab\there"})
        EXPECT_FALSE(isPlainName(name)) << name;
    EXPECT_TRUE(isScenePath("Scenes/Lobby"));
    // What follows "Scenes/" must itself be a plain name, so the slash in it rules this out, and
    // the empty rest does the same for the last case.
    EXPECT_FALSE(isScenePath("Scenes/../Prefabs/EnemyTank"));
    EXPECT_FALSE(isScenePath("Prefabs/EnemyTank"));
    EXPECT_FALSE(isScenePath("Scenes/"));
}

TEST(Utf8, WellFormedTextOnly) {
    // Covers characters of one, two, three and four bytes, and text without any.
    for (const char* good :
         {"", "plain", "Atr\xc3\xa1s", "\xe2\x82\xac", "\xf0\x9f\x9a\x80", "\xe4\xb8\xad\xe6\x96\x87"})
        EXPECT_TRUE(isValidUtf8(good)) << good;
    // The cases without a note are bytes that never occur in UTF-8, a continuation byte with no
    // lead (\x80) and characters that stop early (\xc3, \xe2\x82).
    for (const char* bad : {"\xff", "Cont\xff\xfeinue", "\x80", "\xc3", "\xe2\x82", "\xc0\xaf" /* overlong */,
                            "\xed\xa0\x80" /* surrogate */, "\xf4\x90\x80\x80" /* above U+10FFFF */})
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
}

TEST(Shortened, CutsAtACharacterBoundaryAndKeepsOneLine) {
    EXPECT_EQ(shortened("short"), "short");
    EXPECT_EQ(shortened("two\nlines"), "two lines");
    // The limit counts the kept text only, so the dots come on top: 10 bytes kept, 13 returned.
    EXPECT_EQ(shortened(std::string(100, 'a'), 10), std::string(10, 'a') + "...");
    // "é" is two bytes; a cut inside it backs off to before it.
    EXPECT_EQ(shortened("abc\xc3\xa9z", 4), "abc...");
}

} // namespace
} // namespace tb
