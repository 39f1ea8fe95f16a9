#pragma once
// A folder that the game cannot write into. As a normal user its permissions are taken away; root
// ignores permissions, so for root a small file system is mounted there and made read-only. Where
// neither works (root without the right to mount), made() is false and says why.
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace tb::testing {

class ReadOnlyFolder {
public:
    // fill runs while the folder is still writable.
    ReadOnlyFolder(std::filesystem::path folder, const std::function<void()>& fill) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        if (::geteuid() != 0) {
            fill();
            std::filesystem::permissions(folder_,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            made_ = true;
            return;
        }
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m") != 0) {
            why_ = "running as root, where permissions do not bite, without the right to mount a read-only folder";
            return;
        }
        mounted_ = true;
        fill();
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") != 0) {
            why_ = "cannot remount the test folder read-only";
            return;
        }
        made_ = true;
    }
    ~ReadOnlyFolder() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        else
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool made() const { return made_; }
    const std::string& why() const { return why_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    bool made_ = false;
    std::string why_;
};

} // namespace tb::testing
