/* The yardstick of a durable batch save: the files of a folder written
 * again into another, as a plain C loop, the same durable way the batch
 * saves them: each file written without a name (O_TMPFILE), one syncfs for
 * each group of 256, the files named with linkat, then the folder synced.
 *
 *   durable_loop FROM TO
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kGroup = 256 };

static int fail(const char* what) {
    perror(what);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: durable_loop FROM TO\n");
        return 2;
    }
    DIR* from = opendir(argv[1]);
    int to = open(argv[2], O_RDONLY | O_DIRECTORY);
    if (!from || to < 0) return fail("open");
    static char buffer[1 << 20];
    int fds[kGroup];
    char names[kGroup][256];
    int count = 0;
    for (struct dirent* entry; (entry = readdir(from)) != NULL || count > 0;) {
        if (entry && entry->d_name[0] != '.') {
            char path[4096];
            snprintf(path, sizeof path, "%s/%s", argv[1], entry->d_name);
            int in = open(path, O_RDONLY);
            ssize_t size = in < 0 ? -1 : read(in, buffer, sizeof buffer);
            if (in < 0 || size < 0) return fail(path);
            close(in);
            int fd = openat(to, ".", O_TMPFILE | O_WRONLY, 0644);
            if (fd < 0 || write(fd, buffer, (size_t)size) != size) return fail("write");
            fds[count] = fd;
            snprintf(names[count], sizeof names[count], "%s", entry->d_name);
            ++count;
        }
        if (count == kGroup || (!entry && count > 0)) {
            if (syncfs(fds[0]) < 0) return fail("syncfs");
            for (int i = 0; i < count; ++i) {
                char proc[64];
                snprintf(proc, sizeof proc, "/proc/self/fd/%d", fds[i]);
                if (linkat(AT_FDCWD, proc, to, names[i], AT_SYMLINK_FOLLOW) < 0)
                    return fail("linkat");
                close(fds[i]);
            }
            if (fsync(to) < 0) return fail("fsync");
            count = 0;
        }
        if (!entry) break;
    }
    closedir(from);
    close(to);
    return 0;
}
