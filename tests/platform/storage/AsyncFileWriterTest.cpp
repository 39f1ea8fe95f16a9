#include <gtest/gtest.h>

#include "platform/storage/AsyncFileWriter.h"
#include "platform/storage/AtomicFile.h"
#include "tests/platform/storage/FaultInjection.h"
#include "tests/platform/storage/TempDir.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tb {
namespace {

using testing::FailingIo;
using testing::HeldFsync;
using testing::TempDir;

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Snapshots handed over while the writer is inside a slow write: only the newest of them is
// written next, the file ends with the last one, and every write reports back.
TEST(AsyncFileWriter, SnapshotsWaitingBehindASlowWriteCoalesceToTheNewest) {
    TempDir dir;
    const auto file = dir / "data.bin";
    HeldFsync slowFlash;
    AsyncFileWriter writer;
    const uint64_t first = writer.submit(file, bytesOf("snapshot 0"));
    slowFlash.waitUntilEntered(1); // the writer is flushing snapshot 0
    uint64_t last = first;
    for (int i = 1; i <= 50; ++i) last = writer.submit(file, bytesOf("snapshot " + std::to_string(i)));
    EXPECT_FALSE(writer.idle());
    slowFlash.open();
    writer.waitIdle();

    EXPECT_EQ(AtomicFile::readText(file), "snapshot 50");
    const AsyncFileWriter::Counts counts = writer.counts();
    EXPECT_EQ(counts.submitted, 51u);
    EXPECT_EQ(counts.written, 2u) << "the first, then the newest of those that waited";
    EXPECT_EQ(counts.superseded, 49u);
    EXPECT_EQ(counts.failed, 0u);
    std::vector<AsyncFileWriter::Outcome> outcomes = writer.takeOutcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].ticket, first);
    EXPECT_EQ(outcomes[1].ticket, last);
    for (const auto& outcome : outcomes) {
        EXPECT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_EQ(outcome.target, file);
    }
    EXPECT_TRUE(writer.takeOutcomes().empty()) << "each outcome is taken once";
}

// What the writes put on disk, in order, by file (the recording write hook sees every byte).
struct WriteLog {
    static inline std::mutex mutex;
    static inline std::vector<std::string> contents;
    static ssize_t write(int fd, const void* data, size_t size) {
        {
            std::lock_guard lock(mutex);
            contents.emplace_back(static_cast<const char*>(data), size);
        }
        return ::write(fd, data, size);
    }
    static ssize_t read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
    static int fsync(int fd) { return ::fsync(fd); }
};

// Two files, snapshots of each handed over as fast as possible: per file, the writes go to disk in
// the order they were handed over (some dropped, none written after a newer one), and each file
// ends with its newest snapshot.
TEST(AsyncFileWriter, WritesOfEachFileKeepTheOrderTheyWereHandedOver) {
    TempDir dir;
    WriteLog::contents.clear();
    AtomicFile::setIo({&WriteLog::write, &WriteLog::read, &WriteLog::fsync});
    constexpr int kRounds = 300;
    {
        AsyncFileWriter writer;
        for (int i = 0; i < kRounds; ++i) {
            writer.submit(dir / "profile", bytesOf("profile " + std::to_string(i)));
            writer.submit(dir / "prefs", bytesOf("prefs " + std::to_string(i)));
        }
        writer.waitIdle();
        const AsyncFileWriter::Counts counts = writer.counts();
        EXPECT_EQ(counts.submitted, 2u * kRounds);
        EXPECT_EQ(counts.written + counts.superseded, counts.submitted);
        std::map<std::filesystem::path, uint64_t> lastTicket;
        for (const auto& outcome : writer.takeOutcomes()) {
            EXPECT_GT(outcome.ticket, lastTicket[outcome.target]) << "a file's outcomes come in the order handed over";
            lastTicket[outcome.target] = outcome.ticket;
        }
    }
    AtomicFile::resetIo();
    std::map<std::string, int> newest;
    for (const std::string& content : WriteLog::contents) {
        const size_t space = content.find(' ');
        ASSERT_NE(space, std::string::npos) << content;
        const std::string name = content.substr(0, space);
        const int version = std::stoi(content.substr(space + 1));
        auto [it, fresh] = newest.emplace(name, version);
        if (!fresh) {
            EXPECT_GT(version, it->second) << name << " written after a newer snapshot";
            it->second = version;
        }
    }
    EXPECT_EQ(AtomicFile::readText(dir / "profile"), "profile " + std::to_string(kRounds - 1));
    EXPECT_EQ(AtomicFile::readText(dir / "prefs"), "prefs " + std::to_string(kRounds - 1));
}

// A full disk: the write's outcome names the file and the reason, the file keeps its content, and
// the next snapshot after the disk has room is written.
TEST(AsyncFileWriter, AFailedWriteIsReportedBackAndTheNextGoodOneWrites) {
    TempDir dir;
    const auto file = dir / "data.bin";
    AtomicFile::write(file, std::string_view("old"));
    AsyncFileWriter writer;
    {
        auto full = FailingIo::fullDisk();
        writer.submit(file, bytesOf("new"));
        writer.waitIdle();
    }
    std::vector<AsyncFileWriter::Outcome> outcomes = writer.takeOutcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].ok());
    EXPECT_NE(outcomes[0].error.find("No space left on device"), std::string::npos) << outcomes[0].error;
    EXPECT_NE(outcomes[0].error.find(dir.path().string()), std::string::npos) << outcomes[0].error;
    EXPECT_EQ(AtomicFile::readText(file), "old");
    EXPECT_EQ(writer.counts().failed, 1u);

    writer.submit(file, bytesOf("newer"));
    writer.waitIdle();
    outcomes = writer.takeOutcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].ok()) << outcomes[0].error;
    EXPECT_EQ(AtomicFile::readText(file), "newer");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "data.bin") << "a temporary file was left behind";
}

// Ending the writer (a quitting game) waits for the write in flight and for the newest snapshot
// waiting behind it.
TEST(AsyncFileWriter, TheEndWaitsForTheLastSnapshot) {
    TempDir dir;
    const auto file = dir / "data.bin";
    HeldFsync slowFlash;
    std::thread releaser;
    {
        AsyncFileWriter writer;
        writer.submit(file, bytesOf("first"));
        slowFlash.waitUntilEntered(1);
        writer.submit(file, bytesOf("second"));
        writer.submit(file, bytesOf("last"));
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            slowFlash.open();
        });
    } // the destructor waits here until the flush is let go and both writes are done
    releaser.join();
    EXPECT_EQ(AtomicFile::readText(file), "last");
}

// Settle mode: the outcomes of every write handed over are there when the caller asks, with no wait
// of its own, as headless runs need to repeat.
TEST(AsyncFileWriter, SettleModeTakesTheOutcomesOfEveryWriteHandedOver) {
    TempDir dir;
    AsyncFileWriter::setSettleBeforeOutcomes(true);
    AsyncFileWriter writer;
    for (int i = 0; i < 20; ++i) {
        writer.submit(dir / "data.bin", bytesOf(std::to_string(i)));
        std::vector<AsyncFileWriter::Outcome> outcomes = writer.takeOutcomes();
        ASSERT_EQ(outcomes.size(), 1u) << "round " << i;
        EXPECT_EQ(AtomicFile::readText(dir / "data.bin"), std::to_string(i));
    }
    AsyncFileWriter::setSettleBeforeOutcomes(false);
}

// The caller's thread writes before submit() returns (what the measurements compare against).
TEST(AsyncFileWriter, OnTheCallersThreadTheFileIsWrittenBeforeSubmitReturns) {
    TempDir dir;
    AsyncFileWriter writer(AsyncFileWriter::Threading::callerThread);
    writer.submit(dir / "data.bin", bytesOf("now"));
    EXPECT_TRUE(writer.idle());
    EXPECT_EQ(AtomicFile::readText(dir / "data.bin"), "now");
    std::vector<AsyncFileWriter::Outcome> outcomes = writer.takeOutcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].ok());
}

} // namespace
} // namespace tb
