#pragma once
// Reading a whole file that must be a plain file: a directory, a FIFO or a device in its place is
// an error with a clear message (never an exception, never a read that blocks), and so is a file
// larger than the caller's bound, found before a byte is read or while the file grows.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tb {

// Why a file could not be read, for callers that word their own messages.
struct FileReadError {
    enum class Kind { notFound, cannotOpen, cannotStat, directory, pipe, socket, notRegular, tooLarge, cannotRead };
    Kind kind = Kind::cannotRead;
    int err = 0;            // errno of the failing call (open, fstat, read)
    std::uint64_t size = 0; // tooLarge: the bytes found
    std::size_t maxBytes = 0;

    // Without the file's name: "file not found", "is a directory, not a file", "is too large (N bytes,
    // at most M)", "cannot read: <reason>" ...
    std::string describe() const;
};

// The read call the reader moves bytes with (the system's read() when none is given); tests and
// AtomicFile's own seam put in failing ones.
using ReadCall = ssize_t (*)(int fd, void* data, std::size_t size);

// The file's bytes; false with `error` when it cannot be read or holds more than `maxBytes`.
bool readRegularFile(const std::filesystem::path& file, std::string& bytes, FileReadError& error, std::size_t maxBytes,
                     ReadCall readCall = nullptr);

// The same with the error described ("is a directory, not a file", "file not found", ...).
bool readRegularFile(const std::filesystem::path& file, std::string& bytes, std::string& error,
                     std::size_t maxBytes = std::size_t(1) << 30);

} // namespace tb
