#include <gtest/gtest.h>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/StorageError.h"
#include "tests/platform/storage/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tb {
namespace {

using testing::TempDir;

size_t entries(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const StorageError& e) {
        return e.what();
    }
    return "no error";
}

TEST(AtomicFile, WritesReplacesAndReads) {
    TempDir dir;
    auto file = dir / "data.bin";
    AtomicFile::write(file, std::string_view("first"));
    EXPECT_EQ(AtomicFile::readText(file), "first");
    const std::vector<uint8_t> bytes = {0, 1, 2, 255};
    AtomicFile::write(file, bytes);
    EXPECT_EQ(AtomicFile::read(file), bytes);
    AtomicFile::write(file, std::string_view(""));
    EXPECT_TRUE(AtomicFile::read(file).empty());
    EXPECT_EQ(entries(dir.path()), 1u); // no temporary file left
}

TEST(AtomicFile, ReplacingIsARenameSoReadersKeepTheOldFile) {
    TempDir dir;
    auto file = dir / "data.bin";
    AtomicFile::write(file, std::string_view("old"));
    std::ifstream reader(file);
    AtomicFile::write(file, std::string_view("new content"));
    std::string seen;
    std::getline(reader, seen);
    EXPECT_EQ(seen, "old");
    EXPECT_EQ(AtomicFile::readText(file), "new content");
}

TEST(AtomicFile, NewFilesFollowTheUmask) {
    TempDir dir;
    mode_t old = ::umask(022);
    AtomicFile::write(dir / "f", std::string_view("x"));
    ::umask(old);
    struct stat st{};
    ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AtomicFile, FailuresNameTheFileAndLeaveTheTargetAlone) {
    TempDir dir;
    EXPECT_NE(messageOf([&] { AtomicFile::write(dir / "missing" / "f", std::string_view("x")); })
                  .find("cannot open folder " + (dir / "missing").string() + ": No such file or directory"),
              std::string::npos);
    // A folder where the file should be: the rename fails, the temporary file is removed.
    std::filesystem::create_directories(dir / "taken" / "inside");
    std::string m = messageOf([&] { AtomicFile::write(dir / "taken", std::string_view("x")); });
    EXPECT_NE(m.find("cannot rename"), std::string::npos) << m;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
    EXPECT_EQ(entries(dir.path()), 1u);
    if (::geteuid() != 0) {
        auto ro = dir / "ro";
        std::filesystem::create_directories(ro);
        AtomicFile::write(ro / "f", std::string_view("kept"));
        std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        m = messageOf([&] { AtomicFile::write(ro / "f", std::string_view("lost")); });
        EXPECT_NE(m.find("Permission denied"), std::string::npos) << m;
        EXPECT_EQ(AtomicFile::readText(ro / "f"), "kept");
        std::filesystem::permissions(ro, std::filesystem::perms::owner_all);
    }
}

TEST(AtomicFile, ReadErrorsAreClear) {
    TempDir dir;
    EXPECT_EQ(messageOf([&] { AtomicFile::read(dir / "nope"); }),
              "cannot open " + (dir / "nope").string() + ": No such file or directory");
    EXPECT_EQ(messageOf([&] { AtomicFile::read(dir.path()); }), dir.path().string() + " is a directory");
}

TEST(AtomicFile, RemovesStaleTemporariesOfItsTargetOnly) {
    TempDir dir;
    auto file = dir / "data.bin";
    for (const char* name : {"data.bin.tmp.1.0", "data.bin.tmp.77.3", "other.bin.tmp.1.0", "data.bin.bad", "data.bin"})
        std::ofstream(dir / name) << "x";
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(file), 2);
    EXPECT_EQ(entries(dir.path()), 3u);
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir / "nowhere" / "x"), 0);
}

} // namespace
} // namespace tb
