// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <cstddef>
#include <filesystem>
#include <optional>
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

// Why a file gave no contents.
enum class ReadFault {
    Missing, // nothing at the path
    Failed,  // something is there but cannot be read; the detail says why
};

// Reads a regular file whole. A folder, a device or a file over maxBytes is Failed, not Missing.
Result<std::string, ReadFault> ReadWholeFile(const std::filesystem::path& path,
                                             std::size_t maxBytes);

// Whether a replacement returns only once the new contents are on disk. Later leaves that to the
// system: for a file that can be made again until a caller replaces it with ToDisk and counts on
// it.
enum class Flush { ToDisk, Later };

// What a replacement does with a symbolic link at the path: Follow replaces the file it leads to
// and keeps the link; Replace puts the new file in the link's place and leaves what it led to
// alone, for a link to a file that others read too.
enum class Links { Follow, Replace };

// Replaces the file at `path` whole: the new contents go to a temporary file in the same folder,
// flushed to disk, then renamed over the old one, so that a reader or a crash at any moment sees
// the old contents or the new ones. The file keeps its mode (a new one is 0600); when `path` is a
// symbolic link, the file it leads to is replaced and the link stays. Missing folders are created
// 0700. The temporary file has no name until it is complete, where the file system allows it;
// otherwise the names left by writers that died are removed at the next replacement. With
// Flush::Later, readers still see the old contents or the new ones, but a crash may lose both.
Status ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents,
                             Flush flush = Flush::ToDisk, Links links = Links::Follow);

// The same, the new file with the permission bits of `mode` whatever the old one had, for a copy
// that keeps the mode of what it copies; without a mode, as above.
Status ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents,
                             std::optional<unsigned> mode, Flush flush = Flush::ToDisk,
                             Links links = Links::Follow);

// The permission bits of the file at `path`, links followed; nothing when it cannot be found.
std::optional<unsigned> FileMode(const std::filesystem::path& path);

// Removes from the folder the temporary files that replaces left when their writers died
// between writing and renaming (a crash, a kill); those of live writers stay.
void RemoveTemporariesOfDeadWriters(const std::filesystem::path& folder);

// Creates the folder and its missing parents, 0700 as the Base Directory standard asks; the error
// names the folder that could not be made.
Status CreatePrivateFolders(const std::filesystem::path& folder);

// Writes all of `data`, retrying after interruptions.
bool WriteAll(int fd, std::string_view data);

std::string ErrnoText(int error);

} // namespace lunavel
