#pragma once
// Faults for the storage tests: system calls of AtomicFile that fail as a full disk or a failing
// device does, and a guard for calls that might hang.
#include "platform/storage/AtomicFile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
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
