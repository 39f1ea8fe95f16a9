/*
 * Works out where the app keeps its data and creates that folder on request. A folder given to
 * set() wins over the environment. The default is worked out again on each use and not stored, so
 * a changed variable takes effect at the next call.
 */
#include "platform/storage/DataDirectory.h"

#include "platform/storage/StorageError.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

namespace tb {
namespace {

std::optional<std::filesystem::path>& overridePath() {
    static std::optional<std::filesystem::path> path;
    return path;
}

std::filesystem::path homeDirectory() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() gives -1 when there is no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry also returns 0, but with a null result. pw_dir points into buffer,
    // so it must become a path before this function ends.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return std::filesystem::current_path();
}

} // namespace

std::filesystem::path DataDirectory::defaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "tankbattle";
    }
    return homeDirectory() / ".local" / "share" / "tankbattle";
}

std::filesystem::path DataDirectory::path() { return overridePath() ? *overridePath() : defaultPath(); }

std::filesystem::path DataDirectory::ensure() {
    std::filesystem::path dir = path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw StorageError("cannot create data directory " + dir.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(dir, ec))
        throw StorageError("data directory " + dir.string() + " is not a directory");
    return dir;
}

void DataDirectory::set(const std::filesystem::path& directory) { overridePath() = directory; }
void DataDirectory::reset() { overridePath().reset(); }

} // namespace tb
