/*
 * Queues whole-file snapshots and writes them one at a time, normally on a single thread that the
 * first submit() starts. A snapshot goes from submit() into queue_, through writeQueue() and
 * write() to record(), and its outcome leaves by takeOutcomes(). mutex_ guards the queue, counts,
 * outcomes and flags, and is released during the disk write. workReady_ wakes the writer thread,
 * workDone_ wakes waitIdle().
 */
#include "platform/storage/AsyncFileWriter.h"

#include "platform/storage/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <utility>

namespace tb {
namespace {

// Atomic because these process-wide settings are read without any writer's mutex.
std::atomic<bool> g_settle{false};
std::atomic<AsyncFileWriter::Threading> g_defaultThreading{AsyncFileWriter::Threading::background};

} // namespace

void AsyncFileWriter::setSettleBeforeOutcomes(bool settle) { g_settle = settle; }
bool AsyncFileWriter::settlesBeforeOutcomes() { return g_settle; }
AsyncFileWriter::Threading AsyncFileWriter::defaultThreading() { return g_defaultThreading; }
void AsyncFileWriter::setDefaultThreading(Threading threading) { g_defaultThreading = threading; }

AsyncFileWriter::AsyncFileWriter(Threading threading) : threading_(threading) {}

AsyncFileWriter::~AsyncFileWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the change cannot fall between the writer's test of the flag and
        // its going to sleep, which would lose the wake-up.
        stopping_ = true;
    }
    workReady_.notify_all();
    // The thread leaves only once the queue is empty: every snapshot handed over is on disk.
    if (thread_.joinable()) thread_.join();
}

uint64_t AsyncFileWriter::submit(const std::filesystem::path& target, std::vector<uint8_t> bytes) {
    std::unique_lock lock(mutex_);
    const uint64_t ticket = nextTicket_++;
    ++counts_.submitted;
    // Finds only waiting snapshots; one being written has left the queue, so newer content queues
    // up behind it. With tickets 1 for a, 2 for b and 3 for a all waiting, the queue holds 3, then
    // 2, so outcomes need not come in ticket order.
    auto waiting = std::find_if(queue_.begin(), queue_.end(), [&](const Pending& p) { return p.target == target; });
    if (waiting != queue_.end()) {
        // Not started yet: the newer content takes its place in the queue.
        waiting->ticket = ticket;
        waiting->bytes = std::move(bytes);
        ++counts_.superseded;
    } else {
        queue_.push_back({ticket, target, std::move(bytes)});
    }
    // startThread() may switch threading_ to callerThread, so the next test has to come after it.
    if (threading_ == Threading::background && !thread_.joinable()) startThread();
    if (threading_ == Threading::callerThread) {
        writeQueue(lock);
        return ticket;
    }
    lock.unlock();
    workReady_.notify_one();
    return ticket;
}

void AsyncFileWriter::startThread() {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        threading_ = Threading::callerThread;
    }
}

void AsyncFileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping, and nothing left to write
        writeQueue(lock);
    }
}

void AsyncFileWriter::writeQueue(std::unique_lock<std::mutex>& lock) {
    while (!queue_.empty()) {
        // Moved out before unlocking, because submit() may change the queue during the write.
        Pending job = std::move(queue_.front());
        queue_.pop_front();
        // Marks the job that is no longer in the queue; without it waitIdle() and idle() would
        // take an empty queue for finished work.
        writing_ = true;
        lock.unlock(); // the disk is waited on without the lock, so submit() never waits
        Outcome outcome = write(job);
        lock.lock();
        writing_ = false;
        record(std::move(outcome));
    }
}

// Runs without the lock and uses only its job. Exceptions become text, since one that escaped the
// writer thread would end the program.
AsyncFileWriter::Outcome AsyncFileWriter::write(const Pending& job) {
    Outcome outcome{job.ticket, job.target, {}};
    try {
        AtomicFile::write(job.target, job.bytes);
    } catch (const std::exception& e) {
        outcome.error = e.what();
        // An empty error means success to ok(), so a failure without a message needs some text.
        if (outcome.error.empty()) outcome.error = "unknown error";
    } catch (...) {
        outcome.error = "unknown error";
    }
    return outcome;
}

void AsyncFileWriter::record(Outcome outcome) {
    ++(outcome.ok() ? counts_.written : counts_.failed);
    outcomes_.push_back(std::move(outcome));
    workDone_.notify_all();
}

std::vector<AsyncFileWriter::Outcome> AsyncFileWriter::takeOutcomes() {
    // Comes before the lock below, because waitIdle() takes the same non-recursive mutex.
    if (settlesBeforeOutcomes()) waitIdle();
    std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
}

void AsyncFileWriter::waitIdle() {
    std::unique_lock lock(mutex_);
    workDone_.wait(lock, [&] { return queue_.empty() && !writing_; });
}

bool AsyncFileWriter::idle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && !writing_;
}

AsyncFileWriter::Counts AsyncFileWriter::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

} // namespace tb
