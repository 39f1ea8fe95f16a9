/*
 * Reads a whole regular file into a string, refusing anything else and anything past the caller's
 * bound. The path is opened first and fstat then asks about that same descriptor, so the checks
 * and the reads concern one file even if the path is replaced meanwhile. A loop grows the buffer
 * until a read returns 0. Failures are recorded as a kind, with errno where a call failed, and the
 * string overload words that record through describe().
 */
#include "platform/core/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tb {
namespace {

ssize_t systemRead(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }

// Owns the descriptor, so each return after a successful open closes it. A failure's errno is
// copied into the error before this destructor runs, so close() cannot change it.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

private:
    int fd_;
};

} // namespace

std::string FileReadError::describe() const {
    switch (kind) {
    case Kind::notFound: return "file not found";
    case Kind::cannotOpen: return std::string("cannot open: ") + std::strerror(err);
    case Kind::cannotStat:
    case Kind::cannotRead: return std::string("cannot read: ") + std::strerror(err);
    case Kind::directory: return "is a directory, not a file";
    case Kind::pipe: return "is a pipe, not a file";
    case Kind::socket: return "is a socket, not a file";
    case Kind::notRegular: return "is not a regular file";
    case Kind::tooLarge:
        return "is too large (" + std::to_string(size) + " bytes, at most " + std::to_string(maxBytes) + ")";
    }
    return "cannot read";
}

bool readRegularFile(const std::filesystem::path& file, std::string& bytes, FileReadError& error, std::size_t maxBytes,
                     ReadCall readCall) {
    const ReadCall readSome = readCall ? readCall : systemRead;
    bytes.clear();
    // Clears the bytes too, so a failure midway never hands back part of a file.
    auto failed = [&](FileReadError::Kind kind, int err = 0, std::uint64_t size = 0) {
        error = FileReadError{kind, err, size, maxBytes};
        bytes.clear();
        return false;
    };
    // Non-blocking, so a FIFO in the file's place is refused instead of waiting for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(errno == ENOENT ? FileReadError::Kind::notFound : FileReadError::Kind::cannotOpen, errno);
    Fd guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failed(FileReadError::Kind::cannotStat, errno);
    if (S_ISDIR(st.st_mode)) return failed(FileReadError::Kind::directory);
    if (S_ISFIFO(st.st_mode)) return failed(FileReadError::Kind::pipe);
    if (S_ISSOCK(st.st_mode)) return failed(FileReadError::Kind::socket);
    if (!S_ISREG(st.st_mode)) return failed(FileReadError::Kind::notRegular);
    const auto statSize = static_cast<std::uint64_t>(st.st_size);
    if (statSize > maxBytes) return failed(FileReadError::Kind::tooLarge, 0, statSize);
    // Room for one byte past the bound, so that a file grown beyond it since fstat is found, not cut short.
    const std::size_t room = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    // The size from fstat is only a first guess: a file that reports 0 yet has content is still
    // read, since the loop below enlarges the buffer.
    bytes.resize(static_cast<std::size_t>(statSize));
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            // With maxBytes 10 and a 10-byte file, the buffer grows to 11 and the next read
            // returns 0, which is success. If that read yields a byte instead, 11 exceeds 10 and
            // the file is refused.
            if (bytes.size() > maxBytes) return failed(FileReadError::Kind::tooLarge, 0, bytes.size());
            bytes.resize(std::min(room, bytes.size() + 65536));
        }
        const ssize_t n = readSome(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(FileReadError::Kind::cannotRead, errno);
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return true;
}

bool readRegularFile(const std::filesystem::path& file, std::string& bytes, std::string& error, std::size_t maxBytes) {
    FileReadError why;
    if (readRegularFile(file, bytes, why, maxBytes)) return true;
    error = why.describe();
    return false;
}

} // namespace tb
