// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' own look at GNOME Shell's windows, apart from the extension under test: whether each
// was ever mapped (the window manager's map, which starts its animation, comes with the first
// frame shown) and whether it is minimised, read through org.gnome.Shell.Eval. Never shipped.
// Each form of the extension wraps it, with GLib in scope.
class Eyes {
    constructor() {
        this._mapped = new Map(); // window -> when it was mapped, in µs of the monotonic clock
        this._minimised = new Map(); // window -> when it was first minimised
        this._handlers = [];
    }

    enable() {
        global.context.unsafe_mode = true;
        const display = global.display;
        this._handlers.push([global.window_manager, global.window_manager.connect('map',
            (wm, actor) => this._mapped.set(actor.meta_window, GLib.get_monotonic_time()))]);
        this._handlers.push([display, display.connect('window-created', (d, window) => {
            // An extension that came first may have minimised it already.
            const minimised = () => {
                if (window.minimized && !this._minimised.has(window))
                    this._minimised.set(window, GLib.get_monotonic_time());
            };
            minimised();
            window.connect('notify::minimized', minimised);
        })]);
        globalThis.lunavelTestEyes = this;
        // The session's X display, for the programs that the tests start in it.
        print(`DISPLAY=${GLib.getenv('DISPLAY') ?? ''}`);
        print(`XAUTHORITY=${GLib.getenv('XAUTHORITY') ?? ''}`);
    }

    disable() {
        for (const [object, id] of this._handlers)
            object.disconnect(id);
        this._handlers = [];
        delete globalThis.lunavelTestEyes;
        global.context.unsafe_mode = false;
    }

    // For each normal window, "pid|minimised|mapped|title" (1 or 0, mapped ever), separated by
    // ";", which no test's title holds: nothing to escape in Eval's answer.
    windows() {
        return this._normalWindows().map(window => [window.get_pid(), window.minimized ? 1 : 0,
            this._mapped.has(window) ? 1 : 0, window.get_title() ?? ''].join('|')).join(';');
    }

    // For each normal window, "pid|mapped|minimised": when it was mapped and when minimised, in
    // µs of the monotonic clock (0 when it was not).
    times() {
        return this._normalWindows().map(window => [window.get_pid(),
            this._mapped.get(window) ?? 0, this._minimised.get(window) ?? 0].join('|')).join(';');
    }

    _normalWindows() {
        return global.display.list_all_windows()
            .filter(window => window.get_window_type() === 0 /* Meta.WindowType.NORMAL */);
    }
}
