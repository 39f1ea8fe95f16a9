/*
 * Replaces a file's content by way of a temporary file in the same folder: write, fsync, close,
 * rename over the target, then fsync the folder. write() first follows symbolic links to the real
 * file, locks its folder and clears temporaries left by earlier writes; removeStaleTemporaries()
 * does that clearing alone. Reads go through readRegularFile(), whose failures become
 * StorageError. The write, read and fsync calls share one table, io, which setIo() replaces for
 * the whole process.
 */
#include "platform/storage/AtomicFile.h"

#include "platform/core/FileRead.h"
#include "platform/storage/StorageError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace tb {
namespace {

ssize_t systemWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
ssize_t systemRead(int fd, void* data, size_t size) { return ::read(fd, data, size); }
int systemFsync(int fd) { return ::fsync(fd); }

constexpr AtomicFile::Io kSystemIo{systemWrite, systemRead, systemFsync};
// A plain global without a lock, so it may be swapped only while no other thread reads or writes
// files through it.
AtomicFile::Io io = kSystemIo;

// Another game holds the folder only for the few milliseconds of its own write.
constexpr auto kLockPatience = std::chrono::seconds(5);

std::string reason(int err) { return std::strerror(err); }

// The error number comes in by value, so nothing done while building the message can change it.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file, int err) {
    throw StorageError(what + " " + file.string() + ": " + reason(err));
}

// Owns one descriptor and closes it once; -1 means it holds none, as after a move or close().
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error of close().
    int close() {
        int rc = ::close(fd_);
        // The number is given up even if close() failed: the system may already have reused it,
        // and the destructor must not close another file.
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// For save.dat this gives "save.dat.tmp."; write() appends the process id and a counter, as in
// save.dat.tmp.4321.0.
std::string temporaryPrefix(const std::filesystem::path& target) { return target.filename().string() + ".tmp."; }

void writeAll(int fd, const uint8_t* data, size_t size, const std::filesystem::path& file) {
    while (size > 0) {
        ssize_t n = io.write(fd, data, size);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            fail("cannot write", file, errno);
        }
        // A write may take fewer bytes than asked: if 6 of 10 are taken, the next round starts at
        // byte 6 with 4 left.
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// The folder, opened and locked for one write; the lock ends when the descriptor closes.
Fd lockFolder(const std::filesystem::path& dir) {
    // The lock belongs to this open folder, so two threads of one process exclude each other too.
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and holding the
    // lock longer.
    Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) fail("cannot open folder", dir, errno);
    const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
    // A blocking flock() has no time limit, so the lock is polled every 5 ms until the deadline
    // passes.
    while (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR) continue;
        // File systems without locks: write as before, unserialised.
        if (err != EWOULDBLOCK) break;
        if (std::chrono::steady_clock::now() >= giveUp)
            throw StorageError("cannot lock folder " + dir.string() + ": another program keeps writing there");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return folder;
}

// Deletes the temporary files of that target; the caller holds the folder lock, so none of them
// belongs to a running write.
int removeTemporariesOf(const std::filesystem::path& target) {
    std::filesystem::path dir = target.parent_path();
    // A bare file name has an empty parent path, which cannot be opened; it means the current
    // folder.
    if (dir.empty()) dir = ".";
    const std::string prefix = temporaryPrefix(target);
    int removed = 0;
    std::error_code ec;
    // The error_code forms keep the scan from throwing on file system errors: a folder that cannot
    // be listed ends the loop, and what was removed so far is returned.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The name must go on after the prefix, so the target itself and a file named exactly like
        // the prefix are left alone.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code removeError;
            // Only files: a folder of that name is no temporary of ours.
            if (!it->is_regular_file(removeError) && !it->is_symlink(removeError)) continue;
            if (std::filesystem::remove(it->path(), removeError)) ++removed;
        }
    }
    return removed;
}

// A rename is an entry in the folder, so the folder needs its own fsync before the new name is
// sure to survive a crash.
void syncDirectory(int folder, const std::filesystem::path& dir) {
    // Some file systems refuse fsync on a directory (EINVAL); the rename has happened either way.
    if (io.fsync(folder) != 0 && errno != EINVAL && errno != EROFS) fail("cannot sync folder", dir, errno);
}

} // namespace

void AtomicFile::setIo(const Io& replacement) { io = replacement; }
void AtomicFile::resetIo() { io = kSystemIo; }

// Renaming over a symbolic link would replace the link and leave the file it points to unchanged,
// so the link is followed first.
std::filesystem::path AtomicFile::resolveLinks(const std::filesystem::path& target) {
    std::filesystem::path file = target;
    // As many hops as the system follows itself; a longer chain is written as it stands (and fails).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        // lstat() looks at the link itself. A path that does not exist ends the walk as well, so a
        // new file can be written.
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(file, ec);
        if (ec) return file;
        // A relative link counts from the folder it lies in: /data/save pointing to real/save
        // gives /data/real/save.
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;
}

void AtomicFile::write(const std::filesystem::path& link, std::span<const uint8_t> bytes) {
    // Shared by all writes of the process, so threads get different names; the process id in the
    // name separates processes.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target = resolveLinks(link);
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // Kept until the function returns: the descriptor holds the lock across the rename and is
    // needed for syncDirectory().
    Fd folder = lockFolder(dir);
    removeTemporariesOf(target);

    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / (temporaryPrefix(target) + std::to_string(::getpid()) + "." + std::to_string(counter++));
        // O_EXCL refuses a name that already exists, so no other file is overwritten; the loop
        // then tries the next counter value.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) fail("cannot create", temp, errno);
    }
    if (fd < 0) fail("cannot create", temp, EEXIST);
    Fd file(fd);
    try {
        writeAll(fd, bytes.data(), bytes.size(), temp);
        // Must come before the rename; otherwise a crash could leave the target's name on content
        // that never reached the disk.
        if (io.fsync(fd) != 0) fail("cannot sync", temp, errno);
        // Closed by hand because some file systems report a write error only here, and the
        // destructor would drop it.
        if (int err = file.close(); err != 0) fail("cannot close", temp, err);
        // Both names are in one folder, hence on one file system, where rename() swaps the file in
        // a single step: a reader sees the old content or the new.
        if (::rename(temp.c_str(), target.c_str()) != 0)
            throw StorageError("cannot rename " + temp.string() + " to " + target.string() + ": " + reason(errno));
    } catch (...) {
        ::unlink(temp.c_str());
        // The rename is the last step of the try block, so the target still has its old content
        // here.
        throw;
    }
    // Outside the try block, as the temporary has become the target by now. If this throws, the
    // new content is already in place.
    syncDirectory(folder.get(), dir);
}

void AtomicFile::write(const std::filesystem::path& target, std::string_view text) {
    write(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> AtomicFile::read(const std::filesystem::path& file, size_t maxBytes) {
    std::string text = readText(file, maxBytes);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string AtomicFile::readText(const std::filesystem::path& file, size_t maxBytes) {
    std::string bytes;
    FileReadError why;
    // io.read is passed along so that a table set with setIo() applies to reads too.
    if (readRegularFile(file, bytes, why, maxBytes, io.read)) return bytes;
    using Kind = FileReadError::Kind;
    // fail() does not return, so these cases never run into the next; the kinds that break share
    // the message after the switch.
    switch (why.kind) {
    case Kind::notFound:
    case Kind::cannotOpen: fail("cannot open", file, why.err);
    case Kind::cannotStat: fail("cannot stat", file, why.err);
    case Kind::cannotRead: fail("cannot read", file, why.err);
    case Kind::directory: throw StorageError(file.string() + " is a directory");
    case Kind::tooLarge: throw StorageError(file.string() + " " + why.describe());
    case Kind::pipe:
    case Kind::socket:
    case Kind::notRegular: break;
    }
    throw StorageError(file.string() + " is not a regular file");
}

int AtomicFile::removeStaleTemporaries(const std::filesystem::path& link) {
    const std::filesystem::path target = resolveLinks(link);
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    try {
        // Takes the same lock as write(), so the temporary of a running write is not deleted; this
        // may wait as long as kLockPatience.
        Fd folder = lockFolder(dir);
        return removeTemporariesOf(target);
    } catch (const StorageError&) {
        return 0; // no folder, or busy: the next write clears them
    }
}

} // namespace tb
