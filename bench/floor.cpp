// The least any launcher can do: start the same program N times, each in its own session, and
// wait for none. The launcher's figures are measured against this one.
#include <cstdlib>
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

namespace {

class SessionAttributes {
public:
    SessionAttributes() {
        ::posix_spawnattr_init(&attributes_);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID);
    }
    ~SessionAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SessionAttributes(const SessionAttributes&) = delete;
    SessionAttributes& operator=(const SessionAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

} // namespace

// Usage: bench_floor COUNT PROGRAM
int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    char* childArgv[] = {argv[2], nullptr};
    const SessionAttributes attributes;
    for (long i = 0; i < count; ++i) {
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[2], nullptr, attributes.get(), childArgv, environ) != 0) {
            return 1;
        }
    }
    return 0;
}
