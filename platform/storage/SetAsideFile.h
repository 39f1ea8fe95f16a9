#pragma once
// Moves a file whose content could not be decoded out of the way, keeping it for the player or a
// later build: "<file>.bad.<n>" beside it, n one more than the highest copy there. Of the numbered
// copies only the newest few regular files are kept; older ones are deleted. A folder, or anything
// else that is not a regular file, is never deleted, and an existing name is never replaced.
#include <filesystem>

namespace tb {

class SetAsideFile {
public:
    static constexpr int kKeptCopies = 5;

    // The path of the moved copy. Throws StorageError when the file cannot be moved.
    static std::filesystem::path move(const std::filesystem::path& file);

    // "<file>.bad.<n>"
    static std::filesystem::path copyPath(const std::filesystem::path& file, long n);
};

} // namespace tb
