/*
 * Checks that a write through AtomicFile replaces its target as a whole or leaves it as it was,
 * and that reads refuse what is not a regular file of bounded size. The tests work in a temporary
 * folder on real files, links, FIFOs and devices. Failures are compared by message text, which
 * messageOf turns from an exception into a string. Leftover temporary files are caught by counting
 * folder entries, so a test that creates another file must raise its expected count. Disk faults
 * come from FailingIo, which swaps the system calls of AtomicFile while it is in scope.
 */
#include <gtest/gtest.h>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/StorageError.h"
#include "tests/platform/storage/FaultInjection.h"
#include "tests/platform/storage/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>

namespace tb {
namespace {

using testing::TempDir;

// Counts direct children only, folders included, so a nested tree counts as one. Throws when the
// folder does not exist.
size_t entries(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// Only StorageError is turned into text; another exception type escapes and fails the test. The
// fixed text for success makes a missing error show up as a readable mismatch.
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
    // An empty write must truncate the file to nothing, not be skipped and leave the four bytes
    // from before.
    AtomicFile::write(file, std::string_view(""));
    EXPECT_TRUE(AtomicFile::read(file).empty());
    EXPECT_EQ(entries(dir.path()), 1u); // no temporary file left
}

TEST(AtomicFile, ReplacingIsARenameSoReadersKeepTheOldFile) {
    TempDir dir;
    auto file = dir / "data.bin";
    AtomicFile::write(file, std::string_view("old"));
    // Opened before the second write and read only after it. The open descriptor stays on the old
    // inode after a rename, while a rewrite in place would make getline return the new text.
    std::ifstream reader(file);
    AtomicFile::write(file, std::string_view("new content"));
    std::string seen;
    std::getline(reader, seen);
    EXPECT_EQ(seen, "old");
    EXPECT_EQ(AtomicFile::readText(file), "new content");
}

TEST(AtomicFile, NewFilesFollowTheUmask) {
    TempDir dir;
    // The umask belongs to the whole process. It is put back before the ASSERT below, which could
    // leave the test early. With 022 a new file gets 0666 & ~022 = 0644.
    mode_t old = ::umask(022);
    AtomicFile::write(dir / "f", std::string_view("x"));
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AtomicFile, FailuresNameTheFileAndLeaveTheTargetAlone) {
    TempDir dir;
    // The error names the folder, not the file: a write needs to open the parent, and a missing
    // parent is not created.
    EXPECT_NE(messageOf([&] {
                  AtomicFile::write(dir / "missing" / "f", std::string_view("x"));
              }).find("cannot open folder " + (dir / "missing").string() + ": No such file or directory"),
              std::string::npos);
    // A folder where the file should be: the rename fails, the temporary file is removed.
    std::filesystem::create_directories(dir / "taken" / "inside");
    std::string m = messageOf([&] { AtomicFile::write(dir / "taken", std::string_view("x")); });
    EXPECT_NE(m.find("cannot rename"), std::string::npos) << m;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
    // Only "taken" may be there: neither the failed rename nor the write into "missing" leaves an
    // entry in this folder.
    EXPECT_EQ(entries(dir.path()), 1u);
    // Root passes permission checks, so the read-only folder would not stop the write there.
    if (::geteuid() != 0) {
        auto ro = dir / "ro";
        std::filesystem::create_directories(ro);
        AtomicFile::write(ro / "f", std::string_view("kept"));
        // Read and search rights keep f readable, but without the write right no entry can be
        // created or renamed in the folder. The write has to fail although f itself is writable.
        std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        m = messageOf([&] { AtomicFile::write(ro / "f", std::string_view("lost")); });
        EXPECT_NE(m.find("Permission denied"), std::string::npos) << m;
        EXPECT_EQ(AtomicFile::readText(ro / "f"), "kept");
        // Entries of a folder without the write right cannot be unlinked, so the rights must be
        // back before cleanup.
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
    // Only the first two names are the target's name followed by ".tmp.". The other three must
    // survive: another target's temporary, a name that shares just the start, and the target
    // itself.
    for (const char* name : {"data.bin.tmp.1.0", "data.bin.tmp.77.3", "other.bin.tmp.1.0", "data.bin.bad", "data.bin"})
        std::ofstream(dir / name) << "x";
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(file), 2);
    EXPECT_EQ(entries(dir.path()), 3u);
    // A folder that does not exist counts as nothing to remove, not as an error.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir / "nowhere" / "x"), 0);
}

// A FIFO hangs a blocking open; devices and FIFOs never end or are not files at all; a huge file is
// refused before a byte is read.
TEST(AtomicFile, ReadsRegularFilesOnlyWithoutBlockingAndWithinItsBound) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The guarded call runs in a child process whose exceptions are swallowed, so it proves only
    // that the read returns. The same read is repeated below in this process to see its message.
    EXPECT_TRUE(testing::returnsWithin(std::chrono::seconds(5), [&] { AtomicFile::read(dir / "fifo"); }))
        << "reading a FIFO blocks";
    EXPECT_EQ(messageOf([&] { AtomicFile::read(dir / "fifo"); }), (dir / "fifo").string() + " is not a regular file");
    EXPECT_TRUE(testing::returnsWithin(std::chrono::seconds(5), [&] { AtomicFile::read("/dev/zero", 1024); }))
        << "reading /dev/zero does not end";
    EXPECT_EQ(messageOf([&] { AtomicFile::read("/dev/zero", 1024); }), "/dev/zero is not a regular file");
    // The check must look at what the link leads to, while the message keeps the path the caller
    // gave.
    std::filesystem::create_symlink("/dev/zero", dir / "zero-link");
    EXPECT_EQ(messageOf([&] { AtomicFile::read(dir / "zero-link", 1024); }),
              (dir / "zero-link").string() + " is not a regular file");

    std::ofstream(dir / "big") << "x";
    // The limit is inclusive: 1001 bytes are refused with a limit of 1000 and read with a limit of
    // 1001.
    std::filesystem::resize_file(dir / "big", 1001); // sparse: nothing to read in the way
    EXPECT_EQ(messageOf([&] { AtomicFile::read(dir / "big", 1000); }),
              (dir / "big").string() + " is too large (1001 bytes, at most 1000)");
    EXPECT_EQ(AtomicFile::read(dir / "big", 1001).size(), 1001u);
    // No limit is passed here, so this tests the default one. The size_t matters: 3 << 30 does not
    // fit in a 32-bit int.
    std::filesystem::resize_file(dir / "big", (size_t{3} << 30)); // 3 GB, sparse
    EXPECT_NE(messageOf([&] { AtomicFile::read(dir / "big"); }).find("is too large"), std::string::npos);
}

// data.bin may be a link into another folder (a synced folder, a second disk): saving replaces the
// file it points to and keeps the link.
TEST(AtomicFile, WritesThroughASymbolicLinkToItsTarget) {
    TempDir dir;
    std::filesystem::create_directories(dir / "real");
    std::filesystem::create_directories(dir / "game");
    AtomicFile::write(dir / "real" / "profile.bin", std::string_view("old"));
    // A relative target counts from the folder of the link, so this leads to
    // game/../real/profile.bin, whatever the working directory is.
    std::filesystem::create_symlink("../real/profile.bin", dir / "game" / "relative");
    std::filesystem::create_symlink(dir / "game" / "relative", dir / "game" / "chain");
    std::filesystem::create_symlink(dir / "real" / "absent.bin", dir / "game" / "dangling");
    for (const char* link : {"relative", "chain"}) {
        // The link's own name is the content, so the second round cannot pass on what the first
        // one wrote.
        AtomicFile::write(dir / "game" / link, std::string_view(link));
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "game" / link)) << link;
        EXPECT_EQ(AtomicFile::readText(dir / "real" / "profile.bin"), link);
    }
    AtomicFile::write(dir / "game" / "dangling", std::string_view("made"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "game" / "dangling"));
    EXPECT_EQ(AtomicFile::readText(dir / "real" / "absent.bin"), "made");
    // Paths compare by their elements, not by the file they lead to, so the expected value has to
    // keep the ".." that resolveLinks leaves in.
    EXPECT_EQ(AtomicFile::resolveLinks(dir / "game" / "chain"), dir / "game" / ".." / "real" / "profile.bin");
    EXPECT_EQ(entries(dir / "game"), 3u); // no temporary file left beside the links
    EXPECT_EQ(entries(dir / "real"), 2u);
}

// Temporary files of killed writers go at the next write, not only at the next game start.
TEST(AtomicFile, EveryWriteClearsTheStaleTemporariesOfItsTarget) {
    TempDir dir;
    for (int i = 0; i < 50; ++i) std::ofstream(dir / ("prefs.json.tmp.4242." + std::to_string(i))) << "half";
    std::ofstream(dir / "other.json.tmp.4242.0") << "someone else's";
    // Its name fits the pattern of a temporary, but it is a folder, so the cleanup has to leave
    // it.
    std::filesystem::create_directories(dir / "prefs.json.tmp.folder");
    AtomicFile::write(dir / "prefs.json", std::string_view("{}"));
    EXPECT_EQ(entries(dir.path()), 3u); // the file, the other target's temporary, the folder
    EXPECT_TRUE(std::filesystem::exists(dir / "other.json.tmp.4242.0"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "prefs.json.tmp.folder"));
}

// A full disk, a failing sync, a failing device: one clear error, the old file intact, no temporary
// file left behind.
TEST(AtomicFile, InjectedWriteSyncAndReadErrorsFailCleanly) {
    TempDir dir;
    AtomicFile::write(dir / "f", std::string_view("kept"));
    struct Case {
        int writeErrno, readErrno, fsyncErrno;
        const char* message;
    };
    const Case cases[] = {{ENOSPC, 0, 0, "cannot write"}, {EDQUOT, 0, 0, "cannot write"}, {0, 0, EIO, "cannot sync"}};
    for (const Case& c : cases) {
        // Lives for one round only: the destructor brings the real calls back before the next case
        // sets its own errno.
        testing::FailingIo faults(c.writeErrno, c.readErrno, c.fsyncErrno);
        std::string m = messageOf([&] { AtomicFile::write(dir / "f", std::string_view("lost")); });
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
        // Each case sets either the write or the fsync errno, and the message must carry the
        // system's text for that one.
        EXPECT_NE(m.find(std::strerror(c.writeErrno ? c.writeErrno : c.fsyncErrno)), std::string::npos) << m;
        EXPECT_EQ(entries(dir.path()), 1u) << m;
    }
    EXPECT_EQ(AtomicFile::readText(dir / "f"), "kept");
    {
        // The inner scope ends the fault before the last read, which shows that the failed read
        // did not harm the file.
        testing::FailingIo faults(0, EIO, 0);
        EXPECT_EQ(messageOf([&] { AtomicFile::read(dir / "f"); }),
                  "cannot read " + (dir / "f").string() + ": Input/output error");
    }
    EXPECT_EQ(AtomicFile::readText(dir / "f"), "kept");
}

} // namespace
} // namespace tb
