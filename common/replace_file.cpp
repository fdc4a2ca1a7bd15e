// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file whole, atomically, keeping what the person set up: its mode, a symbolic link
// that leads to it (a dotfiles folder), and a folder clean of half-written copies.
#include "file_io.h"
#include "text_language.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lunavel {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

constexpr mode_t kNewFileMode = 0600;
constexpr mode_t kNewFolderMode = 0700;

constexpr std::string_view kTemporaryMark = ".tmp-";

constexpr LocalizedText kCannotCreate{"cannot create %1: %2", "impossible de créer %1 : %2"};
constexpr LocalizedText kCannotWrite{"cannot write %1: %2", "impossible d'écrire %1 : %2"};
constexpr LocalizedText kCannotCreateFolder{"cannot create folder %1: %2",
                                            "impossible de créer le dossier %1 : %2"};

// `what` names the path as %1 and the system's reason as %2.
Status Failure(const LocalizedText& what, const std::filesystem::path& path, int error) {
    return lunavel::Failure(Localized(what, {path.string(), ErrnoText(error)}));
}

struct Resolved {
    std::filesystem::path file;
    Status status = Status{};
};

// The file that `path` leads to through symbolic links; it may not exist yet.
Resolved FollowLinks(std::filesystem::path path) {
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return {path};
        }
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return {path,
                    Failure({"cannot read the link %1: %2", "impossible de lire le lien %1 : %2"},
                            path, errno)};
        }
        target.resize(static_cast<std::size_t>(length));
        path = path.parent_path() / target;
    }
    return {path, Failure({"cannot follow the link %1: %2", "impossible de suivre le lien %1 : %2"},
                          path, ELOOP)};
}

// The mode the file has now; a new file is readable by its owner only.
mode_t ModeToKeep(const std::filesystem::path& file) {
    return FileMode(file).value_or(kNewFileMode);
}

// A leading dot keeps the file out of sight while it is being written: the autostart readers
// take every other file of their folders for an entry, whatever its name ends with.
std::filesystem::path TemporaryName(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    auto name = "." + file.filename().string();
    name += kTemporaryMark;
    name += std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return file.parent_path() / name;
}

// What a temporary name tells: the name of the file it replaces, and its writer.
struct TemporaryOf {
    std::string_view file;
    pid_t writer = 0;
};

// Nothing when the name is not a temporary one. Earlier versions wrote it without the dot.
std::optional<TemporaryOf> ParseTemporaryName(std::string_view name) {
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    auto file = name.substr(0, mark);
    if (file.starts_with('.')) {
        file.remove_prefix(1);
    }
    auto rest = name.substr(mark + kTemporaryMark.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (file.empty() || error != std::errc{} || end == rest.data() + rest.size() || *end != '-' ||
        pid <= 0) {
        return std::nullopt;
    }
    return TemporaryOf{file, pid};
}

// Removes the temporary files in the folder whose writers died before renaming them: those of
// `file` only, or of any file.
void RemoveTemporariesOfDeadWriters(const std::filesystem::path& folder,
                                    std::optional<std::string_view> file) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) {
        return;
    }
    while (const dirent* entry = ::readdir(entries.get())) {
        const auto temporary = ParseTemporaryName(entry->d_name);
        if (temporary && (!file || temporary->file == *file) && ::kill(temporary->writer, 0) != 0 &&
            errno == ESRCH) {
            ::unlinkat(::dirfd(entries.get()), entry->d_name, 0);
        }
    }
}

// The file being written: without a name until it is complete where the file system allows it
// (a crash then leaves nothing), else under a temporary name that is removed on every failure.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& file) : file_(file) {}
    ~TemporaryFile() {
        if (named_) {
            ::unlink(name_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    Status create(mode_t mode);
    Status write(std::string_view contents, Flush flush);
    Status replaceFile();

private:
    Status giveName();

    std::filesystem::path file_;
    std::filesystem::path name_;
    UniqueFd fd_;
    bool named_ = false;
};

Status TemporaryFile::create(mode_t mode) {
    const auto folder = file_.parent_path();
    fd_.reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
    if (!fd_.valid()) {
        // Some file systems have no unnamed files.
        name_ = TemporaryName(file_);
        fd_.reset(::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
        if (!fd_.valid()) {
            return Failure(kCannotCreate, name_, errno);
        }
        named_ = true;
    }
    // Not subject to the umask, so that the file keeps exactly the mode it had.
    if (::fchmod(fd_.get(), mode) != 0) {
        return Failure(
            {"cannot set the mode of %1: %2", "impossible de changer le mode de %1 : %2"}, file_,
            errno);
    }
    return {};
}

Status TemporaryFile::write(std::string_view contents, Flush flush) {
    if (!WriteAll(fd_.get(), contents) || (flush == Flush::ToDisk && ::fsync(fd_.get()) != 0)) {
        return Failure(kCannotWrite, file_, errno);
    }
    return {};
}

Status TemporaryFile::giveName() {
    if (named_) {
        return {};
    }
    name_ = TemporaryName(file_);
    const auto self = "/proc/self/fd/" + std::to_string(fd_.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return Failure(kCannotCreate, name_, errno);
    }
    named_ = true;
    return {};
}

Status TemporaryFile::replaceFile() {
    if (auto named = giveName(); !named) {
        return named;
    }
    if (::close(fd_.release()) != 0) {
        return Failure(kCannotWrite, file_, errno);
    }
    if (::rename(name_.c_str(), file_.c_str()) != 0) {
        return Failure({"cannot replace %1: %2", "impossible de remplacer %1 : %2"}, file_, errno);
    }
    named_ = false;
    return {};
}

Status SyncFolder(const std::filesystem::path& folder) {
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() || ::fsync(dir.get()) != 0) {
        return Failure(
            {"cannot flush folder %1: %2", "impossible d'écrire sur le disque le dossier %1 : %2"},
            folder, errno);
    }
    return {};
}

} // namespace

void RemoveTemporariesOfDeadWriters(const std::filesystem::path& folder) {
    RemoveTemporariesOfDeadWriters(folder, std::nullopt);
}

Status CreatePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return {};
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? Status{} : Failure(kCannotCreateFolder, folder, ENOTDIR);
    }
    if (errno != ENOENT) {
        return Failure(kCannotCreateFolder, folder, errno);
    }
    if (folder.has_relative_path() && folder.parent_path() != folder) {
        if (auto parent = CreatePrivateFolders(folder.parent_path()); !parent) {
            return parent;
        }
    }
    if (::mkdir(folder.c_str(), kNewFolderMode) != 0 && errno != EEXIST) {
        return Failure(kCannotCreateFolder, folder, errno);
    }
    return {};
}

Status ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents,
                             Flush flush, Links links) {
    return ReplaceFileAtomically(path, contents, std::nullopt, flush, links);
}

Status ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents,
                             std::optional<unsigned> mode, Flush flush, Links links) {
    const auto resolved = links == Links::Follow ? FollowLinks(path) : Resolved{path};
    if (!resolved.status) {
        return resolved.status;
    }
    const auto& file = resolved.file;
    if (auto created = CreatePrivateFolders(file.parent_path()); !created) {
        return created;
    }
    RemoveTemporariesOfDeadWriters(file.parent_path(), file.filename().string());
    TemporaryFile temporary(file);
    const auto newMode = mode ? static_cast<mode_t>(*mode & 0777) : ModeToKeep(file);
    if (auto created = temporary.create(newMode); !created) {
        return created;
    }
    if (auto written = temporary.write(contents, flush); !written) {
        return written;
    }
    if (auto replaced = temporary.replaceFile(); !replaced) {
        return replaced;
    }
    return flush == Flush::ToDisk ? SyncFolder(file.parent_path()) : Status{};
}

} // namespace lunavel
