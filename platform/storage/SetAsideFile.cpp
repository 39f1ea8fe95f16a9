/*
 * Renames a file to a free numbered name beside it, then prunes the older copies. move() scans the
 * folder twice: first to find the highest number in use, then after the rename, so that the new
 * copy counts towards the limit.
 */
#include "platform/storage/SetAsideFile.h"

#include "platform/storage/StorageError.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tb {
namespace {

// copyPath() spells the same suffix; the two must change together or earlier copies are no longer
// found.
std::string prefixOf(const std::filesystem::path& file) { return file.filename().string() + ".bad."; }

// The numbered copies beside the file, lowest number first.
std::vector<std::pair<long, std::filesystem::path>> copiesOf(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    const std::string prefix = prefixOf(file);
    std::vector<std::pair<long, std::filesystem::path>> copies;
    std::error_code ec;
    // A folder that cannot be listed ends the loop without an exception, so an empty result does
    // not prove that there are no copies.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        long n = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        auto [end2, err] = std::from_chars(first, last, n);
        // The whole rest of the name must be a positive number: ".bad.12" gives 12, while
        // ".bad.12x" and ".bad.0" are skipped.
        if (err == std::errc() && end2 == last && n > 0) copies.emplace_back(n, it->path());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

bool isRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool pathExists(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::filesystem::path SetAsideFile::copyPath(const std::filesystem::path& file, long n) {
    std::filesystem::path copy = file;
    copy += ".bad." + std::to_string(n);
    return copy;
}

std::filesystem::path SetAsideFile::move(const std::filesystem::path& file) {
    auto copies = copiesOf(file);
    // With copies 2 and 7 the next is 8: gaps are not refilled, so a lower number means an older
    // copy.
    long n = copies.empty() ? 1 : copies.back().first + 1;
    std::filesystem::path copy = copyPath(file, n);
    while (pathExists(copy)) copy = copyPath(file, ++n);
    // rename() replaces an existing file silently, which is why the loop above looks for a free
    // name first.
    if (::rename(file.c_str(), copy.c_str()) != 0)
        throw StorageError("cannot move " + file.string() + " to " + copy.string() + ": " + std::strerror(errno));

    // Keep the newest copies; only regular files count and only they are ever deleted.
    copies = copiesOf(file);
    std::vector<std::filesystem::path> files;
    for (const auto& [number, path] : copies)
        if (isRegularFile(path)) files.push_back(path);
    // With 7 regular files and 5 kept, indexes 0 and 1 are deleted. Adding on the left avoids an
    // unsigned wrap when there are fewer than 5.
    for (size_t i = 0; i + kKeptCopies < files.size(); ++i) {
        std::error_code ec;
        // A failed delete is ignored because the move itself has succeeded; the next move tries
        // again.
        std::filesystem::remove(files[i], ec);
    }
    return copy;
}

} // namespace tb
