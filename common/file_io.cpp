#include "file_io.h"

#include <algorithm>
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

} // namespace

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

} // namespace lunavel
