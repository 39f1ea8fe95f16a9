#pragma once
// Crash-safe whole-file writes on a background thread, so that no frame waits on a flush.
//
// The caller hands over a snapshot: the whole new content of a file. A writer thread puts it in
// place with AtomicFile::write (temporary file, fsync, rename, under the folder lock), so the file
// is at every moment the old snapshot or the new one. Snapshots of one file that are still waiting
// when a newer one comes are dropped: the newest wins, and an older snapshot is never written after
// a newer one. Each write's result is kept for the caller's thread to take (takeOutcomes()); the
// writer thread touches nothing but the file system and its own queue.
//
// The destructor waits for every snapshot handed over to be written. A thread that cannot be
// started writes on the caller's thread instead, as does a writer made with Threading::callerThread.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tb {

class AsyncFileWriter {
public:
    enum class Threading { background, callerThread };

    // The result of one write. A snapshot dropped for a newer one has no outcome.
    struct Outcome {
        uint64_t ticket = 0;
        std::filesystem::path target;
        std::string error; // empty: written
        bool ok() const { return error.empty(); }
    };

    struct Counts {
        uint64_t submitted = 0;  // snapshots handed over
        uint64_t written = 0;    // written in place
        uint64_t failed = 0;     // writes that failed
        uint64_t superseded = 0; // dropped unwritten for a newer snapshot of the same file
    };

    explicit AsyncFileWriter(Threading threading = defaultThreading());
    ~AsyncFileWriter();
    AsyncFileWriter(const AsyncFileWriter&) = delete;
    AsyncFileWriter& operator=(const AsyncFileWriter&) = delete;

    // Hands over the new content of `target`; returns the snapshot's ticket (increasing from 1).
    // Never blocks on the disk (with Threading::callerThread it writes before returning).
    uint64_t submit(const std::filesystem::path& target, std::vector<uint8_t> bytes);

    // The outcomes of the writes finished since the last call, in the order they finished. With
    // settle mode on, first waits for every snapshot handed over (waitIdle()).
    std::vector<Outcome> takeOutcomes();

    // Blocks until every snapshot handed over has been written or has failed.
    void waitIdle();
    bool idle() const;
    Counts counts() const;

    // Settle mode: takeOutcomes() waits for the writes in flight, so that their results reach the
    // caller at the same point of a run every time (headless runs repeat frame by frame). The writes
    // still run on the writer thread. Process-wide; off by default.
    static void setSettleBeforeOutcomes(bool settle);
    static bool settlesBeforeOutcomes();

    // The threading of writers made with the default argument: background unless a measurement of
    // the old, synchronous behaviour asks for callerThread.
    static Threading defaultThreading();
    static void setDefaultThreading(Threading threading);

private:
    struct Pending {
        uint64_t ticket;
        std::filesystem::path target;
        std::vector<uint8_t> bytes;
    };

    void run();
    // Writes until the queue is empty; the lock is let go during each write.
    void writeQueue(std::unique_lock<std::mutex>& lock);
    // The callers of these two hold mutex_.
    void startThread();
    void record(Outcome outcome);
    Outcome write(const Pending& job);

    Threading threading_;
    mutable std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable workDone_;
    std::deque<Pending> queue_;
    std::vector<Outcome> outcomes_;
    Counts counts_;
    uint64_t nextTicket_ = 1;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tb
