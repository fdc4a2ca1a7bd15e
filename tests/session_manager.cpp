// SPDX-License-Identifier: GPL-3.0-or-later
// A small X session manager (XSMP) for the tests: it listens on a local ICE socket, takes one
// client, ends the session for it when sent SIGUSR1, and prints each step of the exchange on a
// line of its own, so that a test reads what the client answered. With --no-interaction it lets
// the client ask nothing, as a forced logout does.
//
// Lines: "listening <network id>", "registered", "save-yourself", "interact-request normal|error",
// "interact", "interact-done cancel=0|1", "shutdown-cancelled", "save-yourself-done success=0|1",
// "die", "closed", "connection-lost". It exits once its client is gone, or on SIGTERM.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace {

struct Session {
    int interactStyle = SmInteractStyleAny;
    SmsConn client = nullptr;
    bool shutdownCancelled = false;
    bool clientGone = false;
};

Session session;

void Report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Only clients on this machine's local socket are let in; nothing else is checked.
Bool LocalOnly(char* hostName) {
    return hostName != nullptr && std::string_view(hostName).starts_with("local/") ? True : False;
}

Status RegisterClient(SmsConn client, SmPointer, char* previousId) {
    std::free(previousId);
    char* id = SmsGenerateClientID(client);
    if (id == nullptr) {
        return 0;
    }
    const Status registered = SmsRegisterClientReply(client, id);
    std::free(id);
    Report("registered");
    return registered;
}

void InteractRequest(SmsConn client, SmPointer, int dialogType) {
    Report(dialogType == SmDialogError ? "interact-request error" : "interact-request normal");
    SmsInteract(client);
    Report("interact");
}

void InteractDone(SmsConn client, SmPointer, Bool cancelShutdown) {
    Report(std::string("interact-done cancel=") + (cancelShutdown ? "1" : "0"));
    if (cancelShutdown && !session.shutdownCancelled) {
        session.shutdownCancelled = true;
        SmsShutdownCancelled(client);
        Report("shutdown-cancelled");
    }
}

void SaveYourselfDone(SmsConn client, SmPointer, Bool success) {
    Report(std::string("save-yourself-done success=") + (success ? "1" : "0"));
    if (!session.shutdownCancelled) {
        SmsDie(client);
        Report("die");
    }
}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void SaveYourselfPhase2Request(SmsConn client, SmPointer) {
    SmsSaveYourselfPhase2(client);
}

void CloseConnection(SmsConn client, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    IceConn connection = SmsGetIceConnection(client);
    SmsCleanUp(client);
    IceSetShutdownNegotiation(connection, False);
    IceCloseConnection(connection);
    session.client = nullptr;
    session.clientGone = true;
    Report("closed");
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) {
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
    }
    std::free(names);
}

void GetProperties(SmsConn client, SmPointer) {
    SmsReturnProperties(client, 0, nullptr);
}

Status NewClient(SmsConn client, SmPointer, unsigned long* mask, SmsCallbacks* callbacks,
                 char** failureReason) {
    if (session.client != nullptr || session.clientGone) {
        *failureReason = strdup("this session manager takes one client");
        return 0;
    }
    session.client = client;
    *callbacks = {};
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

// The default handler would end the program when a client goes away without a word.
void IgnoreIoError(IceConn) {}

// What a session manager sends when the person logs out: save everything, may ask, then quit.
void EndSession() {
    if (session.client == nullptr) {
        Report("no-client");
        return;
    }
    session.shutdownCancelled = false;
    SmsSaveYourself(session.client, SmSaveBoth, True, session.interactStyle, False);
    Report("save-yourself");
}

// ICE listens on every transport it knows; only the local sockets are ever accepted from.
class Listeners {
public:
    Listeners() {
        char error[256] = {};
        if (IceListenForConnections(&count_, &objects_, sizeof error, error) == 0) {
            std::fprintf(stderr, "session manager: cannot listen: %s\n", error);
            std::exit(1);
        }
        for (int i = 0; i < count_; ++i) {
            char* id = IceGetListenConnectionString(objects_[i]);
            const std::string text = id != nullptr ? id : "";
            std::free(id);
            if (text.starts_with("local/")) {
                IceSetHostBasedAuthProc(objects_[i], LocalOnly);
                local_.push_back(objects_[i]);
                localId_ = text;
            }
        }
    }
    ~Listeners() { IceFreeListenObjs(count_, objects_); }
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    const std::vector<IceListenObj>& local() const { return local_; }
    // A local socket's network id: the value of SESSION_MANAGER.
    const std::string& localId() const { return localId_; }

private:
    int count_ = 0;
    IceListenObj* objects_ = nullptr;
    std::vector<IceListenObj> local_;
    std::string localId_;
};

int SignalDescriptor() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

// False once the program should end.
bool HandleSignal(int descriptor) {
    signalfd_siginfo info{};
    if (read(descriptor, &info, sizeof info) != sizeof info) {
        return true;
    }
    if (info.ssi_signo == SIGUSR1) {
        EndSession();
        return true;
    }
    return false;
}

void Accept(IceListenObj listener, std::vector<IceConn>& connections) {
    IceAcceptStatus status = IceAcceptSuccess;
    if (IceConn connection = IceAcceptConnection(listener, &status); connection != nullptr) {
        connections.push_back(connection);
    }
}

// Reads what the connection sent; false once it is closed.
bool Process(IceConn connection) {
    switch (IceProcessMessages(connection, nullptr, nullptr)) {
    case IceProcessMessagesSuccess:
        return true;
    case IceProcessMessagesIOError:
        if (session.client != nullptr && SmsGetIceConnection(session.client) == connection) {
            SmsCleanUp(session.client);
            session.client = nullptr;
            session.clientGone = true;
            Report("connection-lost");
        }
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
        return false;
    case IceProcessMessagesConnectionClosed:
        return false;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--no-interaction") {
        session.interactStyle = SmInteractStyleNone;
    }
    char error[256] = {};
    if (SmsInitialize("Lunavel tests", "1.0", NewClient, nullptr, LocalOnly, sizeof error, error) ==
        0) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return 1;
    }
    IceSetIOErrorHandler(IgnoreIoError);
    const int signals = SignalDescriptor();
    const Listeners listeners;
    const std::string& id = listeners.localId();
    if (signals < 0 || id.empty()) {
        std::fprintf(stderr, "session manager: no local socket\n");
        return 1;
    }
    Report("listening " + id);

    std::vector<IceConn> connections;
    const auto& local = listeners.local();
    while (!session.clientGone) {
        std::vector<pollfd> watched{{signals, POLLIN, 0}};
        for (IceListenObj listener : local) {
            watched.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        }
        for (IceConn connection : connections) {
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            continue;
        }
        if (watched[0].revents != 0 && !HandleSignal(signals)) {
            break;
        }
        const std::size_t first = 1 + local.size();
        std::vector<IceConn> open;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (watched[first + i].revents == 0 || Process(connections[i])) {
                open.push_back(connections[i]);
            }
        }
        for (std::size_t i = 0; i < local.size(); ++i) {
            if (watched[1 + i].revents != 0) {
                Accept(local[i], open);
            }
        }
        connections = std::move(open);
    }
    return 0;
}
