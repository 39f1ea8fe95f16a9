#include "platform/storage/AtomicFile.h"

#include "platform/storage/StorageError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace tb {
namespace {

std::string reason(int err) { return std::strerror(err); }

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file, int err) {
    throw StorageError(what + " " + file.string() + ": " + reason(err));
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error of close().
    int close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::string temporaryPrefix(const std::filesystem::path& target) {
    return target.filename().string() + ".tmp.";
}

void writeAll(int fd, const uint8_t* data, size_t size, const std::filesystem::path& file) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", file, errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void syncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("cannot open folder", dir, errno);
    Fd guard(fd);
    // Some file systems refuse fsync on a directory (EINVAL); the rename has happened either way.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) fail("cannot sync folder", dir, errno);
}

} // namespace

void AtomicFile::write(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / (temporaryPrefix(target) + std::to_string(::getpid()) + "." + std::to_string(counter++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) fail("cannot create", temp, errno);
    }
    if (fd < 0) fail("cannot create", temp, EEXIST);
    Fd file(fd);
    try {
        writeAll(fd, bytes.data(), bytes.size(), temp);
        if (::fsync(fd) != 0) fail("cannot sync", temp, errno);
        if (int err = file.close(); err != 0) fail("cannot close", temp, err);
        if (::rename(temp.c_str(), target.c_str()) != 0)
            throw StorageError("cannot rename " + temp.string() + " to " + target.string() + ": " + reason(errno));
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    syncDirectory(dir);
}

void AtomicFile::write(const std::filesystem::path& target, std::string_view text) {
    write(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> AtomicFile::read(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("cannot open", file, errno);
    Fd guard(fd);
    struct stat st{};
    if (::fstat(fd, &st) != 0) fail("cannot stat", file, errno);
    if (S_ISDIR(st.st_mode)) throw StorageError(file.string() + " is a directory");
    std::vector<uint8_t> bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read", file, errno);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::string AtomicFile::readText(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes = read(file);
    return std::string(bytes.begin(), bytes.end());
}

int AtomicFile::removeStaleTemporaries(const std::filesystem::path& target) {
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string prefix = temporaryPrefix(target);
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code removeError;
            if (std::filesystem::remove(it->path(), removeError)) ++removed;
        }
    }
    return removed;
}

} // namespace tb
