/*
 * Gives storage tests folders and environment variables that are put back when the object goes out
 * of scope.
 */
#pragma once
// A fresh folder under the system's temporary directory, removed with its content at the end.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace tb::testing {

class TempDir {
public:
    TempDir() {
        // The process id keeps parallel test processes apart and the counter keeps folders within
        // one process apart. A folder left by an earlier process with the same id is cleared
        // first.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tb-storage-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken away write permission, which would block removal. The error code
        // overloads keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the scope (nullptr: unset).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv can invalidate the pointer; had_ tells an unset
        // variable from an empty one.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

} // namespace tb::testing
