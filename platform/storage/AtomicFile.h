#pragma once
// Crash-safe whole-file writes and bounded whole-file reads.
//
// write(): the bytes go to a new temporary file in the target's folder ("<name>.tmp.<pid>.<n>"),
// which is flushed and fsync'ed, then renamed over the target, and the folder is fsync'ed. At every
// moment the target is either the old file or the new one, never a mix. The folder is locked (flock)
// for the whole write, so that two running games writing into one folder take turns; under the lock
// the writer first deletes the temporary files of its target that killed writers left behind (no
// live writer can own one then). A target that is a symbolic link is written through: the file the
// link points to is replaced and the link stays. Throws StorageError naming the file and the reason;
// on failure the target is untouched and the temporary file is removed.
//
// read(): the bounded reader of platform/core/FileRead.h (opens without blocking, so a FIFO never
// hangs; regular files only, no devices, FIFOs or folders; files larger than the caller's bound are
// refused before they are read), its failures thrown as StorageError naming the file.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace tb {

class AtomicFile {
public:
    // The bound of read() when the caller gives none.
    static constexpr size_t kDefaultMaxBytes = size_t{64} << 20;

    static void write(const std::filesystem::path& target, std::span<const uint8_t> bytes);
    static void write(const std::filesystem::path& target, std::string_view text);

    // The whole file, opened read-only. Throws StorageError ("cannot open X: No such file or
    // directory", "X is a directory", "X is not a regular file", "X is too large (N bytes, at most
    // M)", read errors).
    static std::vector<uint8_t> read(const std::filesystem::path& file, size_t maxBytes = kDefaultMaxBytes);
    static std::string readText(const std::filesystem::path& file, size_t maxBytes = kDefaultMaxBytes);

    // Deletes temporary files that an interrupted write() of this target left behind, under the
    // folder lock (write() does the same before it writes). Returns how many were removed. Never
    // throws.
    static int removeStaleTemporaries(const std::filesystem::path& target);

    // The file a write of `target` replaces: `target` with every symbolic link on its last part
    // followed (relative links are taken from the link's folder). `target` itself when it is no link.
    static std::filesystem::path resolveLinks(const std::filesystem::path& target);

    // The system calls write() and read() move bytes with; tests put in failing ones (a full disk,
    // an I/O error) and restore the defaults with resetIo().
    struct Io {
        ssize_t (*write)(int fd, const void* data, size_t size);
        ssize_t (*read)(int fd, void* data, size_t size);
        int (*fsync)(int fd);
    };
    static void setIo(const Io& io);
    static void resetIo();
};

} // namespace tb
