// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_io.h"

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

class QSocketNotifier;

namespace lunavel {

// What tells one user's desktop session from another: who, where the session's private files go,
// and which display it shows on.
struct SessionPlace {
    uid_t uid = 0;
    std::string runtimeFolder;   // $XDG_RUNTIME_DIR
    std::string temporaryFolder; // $TMPDIR
    std::string waylandDisplay;
    std::string x11Display;

    // The process's own.
    static SessionPlace Current();
};

// The socket on which the session's one lunavel listens: `lunavel-<uid>/<display>` in the runtime
// folder, else in the temporary folder. Nothing when the path would be too long for a socket.
std::optional<std::filesystem::path> InstanceSocketPath(const SessionPlace& place);

// Where this start stands towards another lunavel of the same session.
struct InstanceClaim {
    enum class Kind {
        First,     // none runs: `listening` waits for the starts that come later
        Forwarded, // one runs, and was asked to come to the front
        Unguarded, // no private place for the socket; error says why
    };

    Kind kind = Kind::Unguarded;
    UniqueFd listening;
    std::filesystem::path socket;
    std::string error;
};

// Asks the lunavel listening at `socket` to come to the front, else listens there itself. A
// socket left by a lunavel that was killed is replaced. The socket's folder is the user's alone,
// and looking and listening happen under a lock on that folder, which the system drops when its
// holder dies, so two starts at the same moment never both listen.
InstanceClaim ClaimSession(const std::optional<std::filesystem::path>& socket);

// Listens on a claim's socket while it lives: each later start of the same user gets
// `comeForward` run and an answer. It stops listening when it dies, and removes the socket
// unless a newer start has already put its own in its place.
class InstanceServer : public QObject {
public:
    InstanceServer(InstanceClaim claim, std::function<void()> comeForward);
    ~InstanceServer() override;
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

private:
    void AnswerStarts();
    void RemoveSocketIfOurs();

    UniqueFd listening_;
    std::filesystem::path socket_;
    std::function<void()> comeForward_;
    QSocketNotifier* notifier_ = nullptr;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace lunavel
