// SPDX-License-Identifier: GPL-3.0-or-later
/* Time from exec to the first painted window: runs a program on the current X display and prints
 * the milliseconds from its exec to the first DAMAGE event on a top-level window that it made
 * (by _NET_WM_PID), then ends it. The events are waited for, never polled. The first damage
 * counts whoever draws it: a window whose background the server fills when it is mapped counts
 * from then, as a person sees it appear, so a program that paints its background first is not
 * put behind one that paints its contents at once. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kTimeoutMs = 60000 };

static double Milliseconds(const struct timespec* time) {
    return (double)time->tv_sec * 1e3 + (double)time->tv_nsec / 1e6;
}

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Milliseconds(&now);
}

/* Windows vanish and input-only windows take no damage: such errors are expected. */
static int IgnoreError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static long WindowPid(Display* display, Window window) {
    static Atom pidAtom = None;
    if (pidAtom == None) {
        pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != NULL && format == 32 && count == 1) {
        pid = *(long*)data;
    }
    if (data != NULL) {
        XFree(data);
    }
    return pid;
}

/* Starts the program in a process group of its own; *execTime gets the moment of its exec. The
 * pipe, closed by a successful exec, tells a failed one. */
static pid_t Start(char** argv, volatile double* execTime) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        *execTime = Now();
        execvp(argv[0], argv);
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    const ssize_t got = pid > 0 ? read(report[0], &error, sizeof error) : -1;
    close(report[0]);
    if (got != 0) {
        fprintf(stderr, "first_paint: cannot run %s: %s\n", argv[0], strerror(error));
        return -1;
    }
    return pid;
}

static void Stop(pid_t pid) {
    kill(-pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            kill(-pid, SIGKILL);
            return;
        }
        usleep(10000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

/* The next event, or False once the deadline has passed. */
static Bool NextEvent(Display* display, double deadline, XEvent* event) {
    while (XPending(display) == 0) {
        const double left = deadline - Now();
        if (left <= 0) {
            return False;
        }
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, (int)left + 1);
    }
    XNextEvent(display, event);
    return True;
}

/* The milliseconds from exec to the first damage of a window of pid, or -1. */
static double WaitForFirstPaint(Display* display, int damageBase, pid_t pid, double execTime) {
    const double deadline = Now() + kTimeoutMs;
    XEvent event;
    while (NextEvent(display, deadline, &event)) {
        if (event.type == CreateNotify) {
            /* Before the program can draw into it: its map goes through the window manager. */
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == damageBase + XDamageNotify) {
            const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
            if (WindowPid(display, damage->drawable) == pid) {
                return Now() - execTime;
            }
        }
    }
    return -1;
}

/* Usage: bench_first_paint PROGRAM [ARGUMENT]... */
int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bench_first_paint PROGRAM [ARGUMENT]...\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "first_paint: cannot open the display\n");
        return 1;
    }
    int damageBase = 0, damageErrorBase = 0;
    if (!XDamageQueryExtension(display, &damageBase, &damageErrorBase)) {
        fprintf(stderr, "first_paint: the display has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    volatile double* execTime =
        mmap(NULL, sizeof *execTime, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (execTime == MAP_FAILED) {
        return 1;
    }
    const pid_t pid = Start(argv + 1, execTime);
    if (pid < 0) {
        return 1;
    }
    const double elapsed = WaitForFirstPaint(display, damageBase, pid, *execTime);
    Stop(pid);
    XCloseDisplay(display);
    if (elapsed < 0) {
        fprintf(stderr, "first_paint: %s painted no window in %d s\n", argv[1], kTimeoutMs / 1000);
        return 1;
    }
    printf("%.2f\n", elapsed);
    return 0;
}
