// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_io.h"

#include "text_language.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <libintl.h>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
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

namespace {

// The GNU form returns the text, which may lie outside the buffer; the POSIX form fills the buffer.
[[maybe_unused]] const char* TextOf(const char* returned, const char*) {
    return returned;
}
[[maybe_unused]] const char* TextOf(int returned, const char* buffer) {
    return returned == 0 ? buffer : nullptr;
}

// The system's reasons come in the codeset of LC_CTYPE, which a program that sets only
// LC_MESSAGES leaves at ASCII; every text here is UTF-8.
bool SystemTextsInUtf8() {
    return ::bind_textdomain_codeset("libc", "UTF-8") != nullptr;
}

} // namespace

namespace {

// The launcher leaves its locale as C: loading the person's costs more than a launch. Its reasons
// come from a locale made from the environment then, on the failure path alone.
std::optional<std::string> ReasonInPersonsLocale(int error) {
    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    if (current == nullptr || std::strcmp(current, "C") != 0) {
        return std::nullopt;
    }
    const locale_t person = ::newlocale(LC_MESSAGES_MASK, "", nullptr);
    if (person == nullptr) {
        return std::nullopt;
    }
    std::string text = ::strerror_l(error, person);
    ::freelocale(person);
    return text;
}

} // namespace

std::string ErrnoText(int error) {
    [[maybe_unused]] static const bool utf8 = SystemTextsInUtf8();
    if (auto text = ReasonInPersonsLocale(error)) {
        return std::move(*text);
    }
    // strerror_r, unlike strerror, is safe on any thread; both follow LC_MESSAGES.
    char buffer[256] = {};
    const char* text = TextOf(::strerror_r(error, buffer, sizeof buffer), buffer);
    return text != nullptr ? text : "error " + std::to_string(error);
}

namespace {

Error<ReadFault> Failed(std::string error) {
    return {ReadFault::Failed, std::move(error)};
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

std::optional<unsigned> FileMode(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode & 0777;
}

Result<std::string, ReadFault> ReadWholeFile(const std::filesystem::path& path,
                                             std::size_t maxBytes) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        if (errno == ENOENT) {
            return Error<ReadFault>{ReadFault::Missing, {}};
        }
        return Failed(ErrnoText(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return Failed(ErrnoText(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return Failed(
            Localized({"it is a folder, not a file", "c'est un dossier, pas un fichier"}));
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed(Localized({"it is not a regular file", "ce n'est pas un fichier ordinaire"}));
    }
    const auto tooLarge = [maxBytes] {
        return Failed(Localized({"it is larger than %1 bytes", "il dépasse %1 octets"},
                                {std::to_string(maxBytes)}));
    };
    if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        return tooLarge();
    }
    // One byte more than fstat says, so that a file that grew meanwhile is read to its end too.
    // Files under /proc say 0: room for a page then, rather than doubling from one byte.
    const auto firstRead = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1
                                            : std::min<std::size_t>(maxBytes + 1, 4096);
    std::string text(firstRead, '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == text.size()) {
            if (filled > maxBytes) {
                return tooLarge();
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
    return text;
}

} // namespace lunavel
