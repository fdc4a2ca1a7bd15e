#pragma once

#include "status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lunavel {

// Options of LaunchApplication.
inline constexpr std::uint32_t kLaunchPlain = 0;
inline constexpr std::uint32_t kLaunchAndHide = 0x100100;

struct LaunchError {
    enum class Kind {
        EmptyPath,       // the item names no file
        NotFound,        // nothing at the path
        Unreadable,      // the file is there but cannot be read
        NotApplication,  // neither an application entry nor an executable file
        NotExecutable,   // an executable item without the right to run it
        InvalidExec,     // the Exec line cannot be split or expanded
        ProgramNotFound, // the program of Exec or TryExec is not installed
        WorkingFolder,   // the Path folder does not exist or cannot be entered
        RelativePath,    // the item, or a path it names, is not absolute
        ExecFailed,      // the system refused to run the program
        IsLauncher,      // the item would start the launcher itself
    };

    Kind kind = Kind::NotFound;
    std::string path;   // the item
    std::string detail; // what the kind alone does not say: a program, a folder, a reason
    std::string reason; // with WorkingFolder: why the folder cannot be used; empty when missing
};

// What starting an item runs: never a shell line, always a program and its words.
struct LaunchPlan {
    std::filesystem::path program;        // the file executed
    std::vector<std::string> argv;        // argv[0] as the entry wrote it
    std::filesystem::path workingFolder;  // empty: the launcher's own
    std::vector<std::string> environment; // "NAME=value", set on top of the caller's own
};

struct PlannedLaunch {
    LaunchPlan plan;
    std::optional<LaunchError> error;
};

struct LaunchResult {
    pid_t pid = -1;
    std::optional<LaunchError> error;

    explicit operator bool() const { return !error; }
};

// Works out what launching the item at that (plain, unescaped) path runs, starting nothing.
PlannedLaunch PlanLaunch(const std::filesystem::path& item);

// Starts a planned item detached (its own session, stdin from /dev/null); returns once the
// program has been executed or refused. With kLaunchAndHide the program's windows are hidden
// where the session allows it.
LaunchResult StartPlannedLaunch(const LaunchPlan& plan, const std::string& item,
                                std::uint32_t options);

// The helper program that hides the windows of programs launched with kLaunchAndHide. Until it is
// set, such programs open as with kLaunchPlain.
void SetWindowHiderProgram(const std::filesystem::path& program);

// Waits for a program started here to end: its exit status, or -1 when a signal ended it or it
// cannot be waited for.
int WaitForExit(pid_t program);

// PlanLaunch then StartPlannedLaunch.
LaunchResult LaunchApplication(const std::filesystem::path& item, std::uint32_t options);

// A sentence a person can act on, naming the item and the reason.
std::string ErrorDescription(const LaunchError& error);

// Where the picture of an item comes from.
struct ItemIconSource {
    enum class Kind {
        Missing, // nothing at the item's path
        Generic, // an application without a picture of its own
        Folder,
        Named, // `name` is an icon of the desktop's icon theme
        File,  // `name` is the absolute path of an image file
    };
    Kind kind = Kind::Missing;
    std::string name;
};

// One look at the file system per item: a list shows many of them at start.
ItemIconSource ItemIcon(const std::filesystem::path& item);

// The desktop's icon theme as the GUI toolkit reports it: its name and the folders that hold
// icon themes.
struct IconThemeSettings {
    std::string theme;
    std::vector<std::filesystem::path> searchPaths;

    bool operator==(const IconThemeSettings&) const = default;
};

// Finds icon files by name as the desktop does: in the theme, the themes it inherits, hicolor,
// then among unthemed icons. Each theme's index is read once, and only ever as a regular file;
// what the finder learns of the folders it keeps for its life.
class IconFinder {
public:
    explicit IconFinder(IconThemeSettings settings);
    ~IconFinder();
    IconFinder(const IconFinder&) = delete;
    IconFinder& operator=(const IconFinder&) = delete;

    const IconThemeSettings& settings() const { return settings_; }

    // The regular file of the icon that suits `size` pixels best, for an Icon value such as
    // "firefox" (or "firefox.png", as older entries give it); nothing when none is found.
    std::optional<std::filesystem::path> Find(std::string_view iconName, int size);

private:
    class Store;

    IconThemeSettings settings_;
    std::unique_ptr<Store> store_;
};

// True for a desktop entry of an application that can run here, or an executable regular file.
bool IsApplication(const std::filesystem::path& item);

// The name a list shows for an application: a desktop entry's Name, else the file name without
// its extension.
std::string ApplicationDisplayName(const std::filesystem::path& item);

// The program that a bare name or a path stands for, looked up in PATH as execvp would.
std::optional<std::filesystem::path> FindProgram(const std::string& name);

// Told the process of a program just started, which its caller is to wait for.
using ProgramStarted = std::function<void(pid_t)>;

// The status of the last operation on a login-items list: 0 for success, else its cause.
enum LoginItemsStatus : int {
    kLoginItemsOk = 0,
    kLoginItemsNoUserFolder = 1,     // neither XDG_CONFIG_HOME nor HOME: no autostart folder
    kLoginItemsFolderUnreadable = 2, // an autostart folder is there but cannot be listed
    kLoginItemsEntryUnreadable = 3,  // the item's file is gone or cannot be read
    kLoginItemsProgramNotFound = 4,  // the item cannot run here: no program, or an invalid Exec
    kLoginItemsPathNotStorable = 5,  // the item's path holds a backslash, which the item file drops
    kLoginItemsNoDataFolder = 6,     // neither XDG_DATA_HOME nor HOME: nowhere to keep a copy
    kLoginItemsCopyFailed = 7,       // the copy that keeps a user's entry cannot be written
    kLoginItemsDeleteFailed = 8,     // the user's entry cannot be deleted
    kLoginItemsHideFailed = 9,       // the entry that turns an item off cannot be written
    kLoginItemsFileMissing = 10,     // the file to insert does not exist
    kLoginItemsNotApplication = 11,  // the file to insert is not an application that can run
    kLoginItemsWriteFailed = 12,     // the new item's entry cannot be written
    kLoginItemsPathCharacterNotStorable = 13, // the item's path holds a character that XML
                                              // cannot hold, such as a control character
};

// One login item of a snapshot.
struct LoginItem {
    std::string name;           // what tells it apart: the entry's file name
    std::filesystem::path file; // the file that defines it
};

// The current user's login items, read from the desktop's own places at each operation, and the
// outcome of the last operation on them.
class LoginItemsList {
public:
    struct Source; // where the backend reads the list from

    explicit LoginItemsList(std::shared_ptr<const Source> source) : source_(std::move(source)) {}

    const Source& source() const { return *source_; }
    LoginItemsStatus lastError() const { return lastError_; }
    // What the status alone does not say: the item and the reason, for a person to act on.
    const std::string& lastErrorDetail() const { return lastErrorDetail_; }
    void setOutcome(LoginItemsStatus status, std::string detail = {}) {
        lastError_ = status;
        lastErrorDetail_ = std::move(detail);
    }

private:
    std::shared_ptr<const Source> source_;
    LoginItemsStatus lastError_ = kLoginItemsOk;
    std::string lastErrorDetail_;
};

LoginItemsList OpenLoginItemsList();

// The items the desktop starts at login and a person manages as applications, in the desktop's
// order. Parts of the session itself and Lunavel's own launcher are never among them. Empty, with
// a status, when the list cannot be read whole.
std::vector<LoginItem> SnapshotLoginItems(LoginItemsList& list);

// A file that launches the item as the desktop did and that outlives the item's removal; nothing,
// with a status, when the item cannot run here or no such file can be had.
std::optional<std::filesystem::path> ResolveLoginItem(LoginItemsList& list, const LoginItem& item);

// Turns the item off for the desktop; what it ran stays available through ResolveLoginItem's file.
void RemoveLoginItem(LoginItemsList& list, const LoginItem& item);

// Registers the application at `file` as a login item under that display name.
void InsertLoginItem(LoginItemsList& list, const std::string& displayName,
                     const std::filesystem::path& file);

LoginItemsStatus LoginItemsLastError(const LoginItemsList& list);

// The launcher that the setup registers: the installed one, else the one beside the running main
// program in `programFolder` (a build tree). Whether it exists is for InsertLoginItem to say.
std::filesystem::path LauncherToRegister(const std::filesystem::path& programFolder);

// Opens the desktop's own startup-applications tool (GNOME, KDE, Xfce; the current desktop's
// first), else the user's autostart folder with xdg-open. Returns once one has started, or says
// why none could be opened.
Status OpenLoginItemsSettings(const ProgramStarted& started);

} // namespace lunavel
