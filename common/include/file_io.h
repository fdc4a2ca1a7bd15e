#pragma once

#include "status.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lunavel {

// Owns a file descriptor; closes it on every path.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

struct FileContents {
    enum class Kind { Ok, Missing, Failed };
    Kind kind = Kind::Missing;
    std::string text;
    std::string error; // with Failed: why, in words
};

// Reads a regular file whole. A folder, a device or a file over maxBytes is Failed, not Missing.
FileContents ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`, creating
// the folder when missing. A reader at any moment sees the old contents or the new ones.
Status ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents);

std::string ErrnoText(int error);

} // namespace lunavel
