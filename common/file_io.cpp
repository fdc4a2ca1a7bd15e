#include "file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lunavel {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

std::string ErrnoText(int error) {
    return std::system_category().message(error);
}

namespace {

FileContents Failed(std::string error) {
    return {FileContents::Kind::Failed, {}, std::move(error)};
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A name no other writer uses at the same time, in the same folder so that rename is atomic.
std::filesystem::path TemporarySibling(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    auto name = path.filename().string();
    name += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return path.parent_path() / name;
}

Status SyncFolder(const std::filesystem::path& folder) {
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() || ::fsync(dir.get()) != 0) {
        return Status::Failure("cannot flush folder " + folder.string() + ": " + ErrnoText(errno));
    }
    return Status::Ok();
}

Status WriteTemporary(const std::filesystem::path& temporary, std::string_view contents) {
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        return Status::Failure("cannot create " + temporary.string() + ": " + ErrnoText(errno));
    }
    if (!WriteAll(fd.get(), contents) || ::fsync(fd.get()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Status::Failure("cannot write " + temporary.string() + ": " + ErrnoText(error));
    }
    if (::close(fd.release()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Status::Failure("cannot write " + temporary.string() + ": " + ErrnoText(error));
    }
    return Status::Ok();
}

} // namespace

FileContents ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        if (errno == ENOENT) {
            return {};
        }
        return Failed(ErrnoText(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return Failed(ErrnoText(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return Failed("it is a folder, not a file");
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed("it is not a regular file");
    }
    const auto tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        return Failed(tooLarge);
    }
    // One byte more than fstat says, so that a file that grew meanwhile is read to its end too.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == text.size()) {
            if (filled > maxBytes) {
                return Failed(tooLarge);
            }
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failed(ErrnoText(errno));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    return {FileContents::Kind::Ok, std::move(text), {}};
}

Status ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    const auto folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return Status::Failure("cannot create folder " + folder.string() + ": " + ec.message());
    }
    const auto temporary = TemporarySibling(path);
    if (auto written = WriteTemporary(temporary, contents); !written) {
        return written;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Status::Failure("cannot replace " + path.string() + ": " + ErrnoText(error));
    }
    return SyncFolder(folder);
}

} // namespace lunavel
