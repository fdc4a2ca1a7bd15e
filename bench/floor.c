// SPDX-License-Identifier: GPL-3.0-or-later
/* The least any launcher can do: start the same program N times, each in its own session, and
 * wait for none. The launcher's figures are measured against this one. Written in C so that it
 * loads no library but libc, as the physical limit should. */
/* POSIX_SPAWN_SETSID */
#define _GNU_SOURCE
#include <spawn.h>
#include <stdlib.h>
#include <sys/types.h>

extern char** environ;

/* Usage: bench_floor COUNT PROGRAM */
int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const long count = strtol(argv[1], NULL, 10);
    char* childArgv[] = {argv[2], NULL};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    int status = 0;
    for (long i = 0; i < count && status == 0; ++i) {
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[2], NULL, &attributes, childArgv, environ) != 0) {
            status = 1;
        }
    }
    posix_spawnattr_destroy(&attributes);
    return status;
}
