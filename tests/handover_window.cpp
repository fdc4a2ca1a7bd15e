// SPDX-License-Identifier: GPL-3.0-or-later
// A GTK 4 application of one instance, as GNOME's own applications are, for the hiding tests:
// started again, it hands the start to the running instance over the session bus and ends, and
// the running instance opens another window, "handover N". GTK is loaded at run time, so that
// the tests need no GTK headers; without it, the program exits with status 77.
//
//   handover_window APPLICATION-ID
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

using Callback = void (*)();
using Activate = void (*)(void* application, void* data);

struct Gtk {
    void* (*applicationNew)(const char*, int) = nullptr;
    unsigned long (*signalConnect)(void*, const char*, Callback, void*, void*, int) = nullptr;
    void* (*applicationWindowNew)(void*) = nullptr;
    void (*setTitle)(void*, const char*) = nullptr;
    void (*present)(void*) = nullptr;
    int (*run)(void*, int, char**) = nullptr;
};

template <typename Function> bool Bind(void* library, const char* name, Function& function) {
    void* symbol = ::dlsym(library, name);
    std::memcpy(&function, &symbol, sizeof function);
    return function != nullptr;
}

Gtk gtk;
int windows = 0;

void OnActivate(void* application, void* /*data*/) {
    void* window = gtk.applicationWindowNew(application);
    gtk.setTitle(window, ("handover " + std::to_string(++windows)).c_str());
    gtk.present(window);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: handover_window APPLICATION-ID\n");
        return 2;
    }
    void* library = ::dlopen("libgtk-4.so.1", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr || !Bind(library, "gtk_application_new", gtk.applicationNew) ||
        !Bind(library, "g_signal_connect_data", gtk.signalConnect) ||
        !Bind(library, "gtk_application_window_new", gtk.applicationWindowNew) ||
        !Bind(library, "gtk_window_set_title", gtk.setTitle) ||
        !Bind(library, "gtk_window_present", gtk.present) ||
        !Bind(library, "g_application_run", gtk.run)) {
        std::fprintf(stderr, "handover_window: GTK 4 (libgtk-4.so.1) cannot be loaded\n");
        return 77;
    }
    void* application = gtk.applicationNew(argv[1], 0);
    const Activate activate = OnActivate;
    Callback callback = nullptr;
    std::memcpy(&callback, &activate, sizeof callback);
    gtk.signalConnect(application, "activate", callback, nullptr, nullptr, 0);
    // The application id is the program's own argument, not GTK's.
    char* arguments[] = {argv[0], nullptr};
    return gtk.run(application, 1, arguments);
}
