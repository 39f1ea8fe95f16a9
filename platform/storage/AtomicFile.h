#pragma once
// Crash-safe whole-file writes and whole-file reads.
//
// write(): the bytes go to a new temporary file in the target's folder ("<name>.tmp.<pid>.<n>"),
// which is flushed and fsync'ed, then renamed over the target, and the folder is fsync'ed. At every
// moment the target is either the old file or the new one, never a mix; a crash leaves at most a
// stray temporary file, which removeStaleTemporaries() clears. Throws StorageError naming the file
// and the reason; on failure the target is untouched and the temporary file is removed.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace tb {

class AtomicFile {
public:
    static void write(const std::filesystem::path& target, std::span<const uint8_t> bytes);
    static void write(const std::filesystem::path& target, std::string_view text);

    // The whole file, opened read-only. Throws StorageError ("cannot open X: No such file or
    // directory", "X is a directory", read errors).
    static std::vector<uint8_t> read(const std::filesystem::path& file);
    static std::string readText(const std::filesystem::path& file);

    // Deletes temporary files that an interrupted write() of this target left behind. Returns how
    // many were removed. Never throws.
    static int removeStaleTemporaries(const std::filesystem::path& target);
};

} // namespace tb
