#pragma once
// File systems of the kinds users save onto, mounted for a test in a folder
// of its own and unmounted at its end: FAT and exFAT (through FUSE, where
// the kernel has no driver for them), a FUSE file system without hard
// links that also fails some reads (nolinkfs.py), tmpfs and ext4. Mounting
// needs root, /dev/fuse and the Debian packages named in each kind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

namespace scrivette::test {

struct MountKind {
    const char* name;
    const char* tools;    // the commands it needs, for `command -v`
    const char* mount;    // a shell command; $D is the mount point, $W a work folder
    const char* unmount;  // the same
};

inline const MountKind kFat = {"fat", "mkfs.vfat fusefat fusermount",
                               "truncate -s 32M \"$W/fat.img\" && mkfs.vfat \"$W/fat.img\" && "
                               "fusefat -o rw+,hard_remove \"$W/fat.img\" \"$D\"",
                               "fusermount -u \"$D\""};
inline const MountKind kExfat = {
    "exfat", "mkfs.exfat mount.exfat-fuse losetup",
    "truncate -s 32M \"$W/exfat.img\" && mkfs.exfat \"$W/exfat.img\" && "
    "losetup -f --show \"$W/exfat.img\" >\"$W/loop\" && mount.exfat-fuse \"$(cat \"$W/loop\")\" "
    "\"$D\" || { [ -s \"$W/loop\" ] && losetup -d \"$(cat \"$W/loop\")\"; false; }",
    "umount \"$D\"; losetup -d \"$(cat \"$W/loop\")\""};
inline const MountKind kNoLinks = {"nolinks", "python3 fusermount", "", "fusermount -u \"$D\""};
inline const MountKind kTmpfs = {"tmpfs", "mount", "mount -t tmpfs -o size=32m tmpfs \"$D\"",
                                 "umount \"$D\""};
inline const MountKind kExt4 = {"ext4", "mkfs.ext4 mount",
                                "truncate -s 32M \"$W/ext4.img\" && mkfs.ext4 -q \"$W/ext4.img\" "
                                "&& mount -o loop \"$W/ext4.img\" \"$D\"",
                                "umount \"$D\""};

inline void PrintTo(const MountKind* kind, std::ostream* out) { *out << kind->name; }

inline int RunShell(const std::string& command, const std::filesystem::path& work,
                    const std::filesystem::path& mountPoint) {
    // The folders go in through the environment, the command in quotes.
    std::string quoted;
    for (const char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string run = "D='" + mountPoint.string() + "' W='" + work.string() + "' bash -c '" +
                            quoted + "' >/dev/null 2>&1";
    return std::system(run.c_str());
}

// A mounted file system; unmounted when it goes.
class TestMount {
public:
    // Mounts the kind at work/mnt; nullopt with the reason where this
    // machine cannot.
    static std::optional<TestMount> Make(const MountKind& kind, const std::filesystem::path& work,
                                         std::string& why) {
        if (::geteuid() != 0) {
            why = "mounting needs root";
            return std::nullopt;
        }
        if (std::string(kind.tools).find("fuse") != std::string::npos ||
            std::string(kind.name) == "nolinks") {
            if (!std::filesystem::exists("/dev/fuse")) {
                why = "no /dev/fuse";
                return std::nullopt;
            }
        }
        const std::string check =
            std::string("for t in ") + kind.tools + "; do command -v $t || exit 1; done";
        if (RunShell(check, work, work) != 0) {
            why = std::string("missing one of: ") + kind.tools;
            return std::nullopt;
        }
        const std::filesystem::path point = work / "mnt";
        std::filesystem::create_directories(point);
        TestMount mount(kind, work, point);
        if (std::string(kind.name) == "nolinks") {
            if (RunShell(
                    "/usr/bin/python3 -c \"import fusepy\" || /usr/bin/python3 -c \"import fuse\"",
                    work, point) != 0) {
                why = "no python3-fusepy";
                return std::nullopt;
            }
            mount.daemon_ = ::fork();
            if (mount.daemon_ == 0) {
                const std::string script =
                    (std::filesystem::path(__FILE__).parent_path() / "nolinkfs.py").string();
                ::execl("/usr/bin/python3", "python3", script.c_str(), point.c_str(), nullptr);
                ::_exit(127);
            }
        } else if (RunShell(kind.mount, work, point) != 0) {
            why = std::string("cannot mount ") + kind.name + " here";
            return std::nullopt;
        }
        for (int i = 0; i < 200 && RunShell("mountpoint -q \"$D\"", work, point) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (RunShell("mountpoint -q \"$D\"", work, point) != 0) {
            why = std::string("cannot mount ") + kind.name + " here";
            return std::nullopt;
        }
        mount.mounted_ = true;
        return mount;
    }

    TestMount(TestMount&& other) noexcept
        : kind_(other.kind_),
          work_(std::move(other.work_)),
          point_(std::move(other.point_)),
          daemon_(std::exchange(other.daemon_, -1)),
          mounted_(std::exchange(other.mounted_, false)) {}
    TestMount& operator=(TestMount&&) = delete;
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    ~TestMount() {
        if (mounted_) RunShell(kind_->unmount, work_, point_);
        if (daemon_ > 0 && !mounted_) ::kill(daemon_, SIGTERM);
        if (daemon_ > 0) ::waitpid(daemon_, nullptr, 0);
    }

    const std::filesystem::path& Path() const { return point_; }

private:
    TestMount(const MountKind& kind, std::filesystem::path work, std::filesystem::path point)
        : kind_(&kind), work_(std::move(work)), point_(std::move(point)) {}

    const MountKind* kind_;
    std::filesystem::path work_;
    std::filesystem::path point_;
    pid_t daemon_ = -1;
    bool mounted_ = false;
};

}  // namespace scrivette::test
