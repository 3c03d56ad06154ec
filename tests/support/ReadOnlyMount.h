#pragma once
// A read-only view of a folder for tests that must also run as root, whom
// permission bits do not stop: the folder is bound read-only over itself in
// a private mount namespace of a child process.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace scrivette {

// Runs the check in the child where the folder is read-only; whether it
// passed, or nullopt where the system allows no such namespace.
inline std::optional<bool> InReadOnlyMount(const std::filesystem::path& folder,
                                           const std::function<bool()>& check) {
    constexpr int kNotAllowed = 77;
    const pid_t child = ::fork();
    if (child == 0) {
        const char* path = folder.c_str();
        const bool ready =
            (::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount(path, path, nullptr, MS_BIND, nullptr) == 0 &&
            ::mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        ::_exit(!ready ? kNotAllowed : check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    if (WEXITSTATUS(status) == kNotAllowed) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

}  // namespace scrivette
