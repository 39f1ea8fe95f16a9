#pragma once
// Faults for the storage tests: system calls of AtomicFile that fail as a full disk or a failing
// device does, and a guard for calls that might hang.
#include "platform/storage/AtomicFile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tb::testing {

// While alive, AtomicFile's writes, reads or fsyncs fail with the given errno (0: that call works).
class FailingIo {
public:
    FailingIo(int writeErrno, int readErrno, int fsyncErrno) {
        writeErrno_ = writeErrno;
        readErrno_ = readErrno;
        fsyncErrno_ = fsyncErrno;
        AtomicFile::setIo({&FailingIo::write, &FailingIo::read, &FailingIo::fsync});
    }
    ~FailingIo() { AtomicFile::resetIo(); }
    FailingIo(const FailingIo&) = delete;
    FailingIo& operator=(const FailingIo&) = delete;

    static FailingIo fullDisk() { return FailingIo(ENOSPC, 0, 0); }

private:
    static ssize_t write(int fd, const void* data, size_t size) {
        if (writeErrno_) {
            errno = writeErrno_;
            return -1;
        }
        return ::write(fd, data, size);
    }
    static ssize_t read(int fd, void* data, size_t size) {
        if (readErrno_) {
            errno = readErrno_;
            return -1;
        }
        return ::read(fd, data, size);
    }
    static int fsync(int fd) {
        if (fsyncErrno_) {
            errno = fsyncErrno_;
            return -1;
        }
        return ::fsync(fd);
    }
    static inline int writeErrno_ = 0, readErrno_ = 0, fsyncErrno_ = 0;
};

// While alive, every fsync of AtomicFile waits until open() (or the end of the hold): a test keeps a
// writer thread inside its write, as a slow flash chip would, for as long as it needs. Open it before
// a writer that may be inside a write is destroyed.
class HeldFsync {
public:
    HeldFsync() {
        std::lock_guard lock(mutex_);
        open_ = false;
        entered_ = 0;
        AtomicFile::setIo({&HeldFsync::write, &HeldFsync::read, &HeldFsync::fsync});
    }
    ~HeldFsync() {
        open();
        AtomicFile::resetIo();
    }
    HeldFsync(const HeldFsync&) = delete;
    HeldFsync& operator=(const HeldFsync&) = delete;

    // Until that many fsyncs have begun (the first write of a file makes two: the file, its folder).
    void waitUntilEntered(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_ >= count; });
    }
    // How many fsyncs have begun while held.
    int entered() const {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    static ssize_t write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
    static ssize_t read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
    static int fsync(int fd) {
        {
            std::unique_lock lock(mutex_);
            ++entered_;
            changed_.notify_all();
            changed_.wait(lock, [] { return open_; });
        }
        return ::fsync(fd);
    }
    static inline std::mutex mutex_;
    static inline std::condition_variable changed_;
    static inline bool open_ = true;
    static inline int entered_ = 0;
};

// Runs f in a child process; true when it returned within the time (a hang is killed, not waited
// for, so a test of it fails instead of stalling the run).
inline bool returnsWithin(std::chrono::milliseconds limit, const std::function<void()>& f) {
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        try {
            f();
        } catch (...) {}
        ::_exit(0);
    }
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tb::testing
