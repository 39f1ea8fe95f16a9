#pragma once
// Reading a whole file that must be a plain file: a directory, a FIFO or a device in its place is
// an error with a clear message (never an exception, never a read that blocks).
#include <cstddef>
#include <filesystem>
#include <string>

namespace tb {

// The file's bytes; false with `error` ("is a directory, not a file", "file not found", ...) when it cannot be read
// or holds more than `maxBytes`.
bool readRegularFile(const std::filesystem::path& file, std::string& bytes, std::string& error,
                     std::size_t maxBytes = std::size_t(1) << 30);

} // namespace tb
