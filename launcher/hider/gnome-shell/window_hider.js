// SPDX-License-Identifier: GPL-3.0-or-later
// Lunavel's window hider inside GNOME Shell: minimises the first windows of the programs that
// Lunavel's launcher opens hidden, before they are ever drawn. The one method takes a program
// that was just started; the windows that the program makes are minimised as mutter creates
// them, or before their first frame. It does nothing else: no listing, no restoring, closing or
// moving.
//
// CMake wraps this file into each form's extension.js, which brings Gio, GLib and Meta in scope.

const BUS_NAME = 'org.example.Lunavel.WindowHider';
const OBJECT_PATH = '/org/example/Lunavel/WindowHider';
const ERROR_PREFIX = 'org.example.Lunavel.WindowHider.Error.';
const INTERFACE_XML = `<node>
  <interface name="org.example.Lunavel.WindowHider">
    <method name="HideNewWindows">
      <arg type="u" name="pid" direction="in"/>
      <arg type="as" name="appIds" direction="in"/>
    </method>
  </interface>
</node>`;

// Only Lunavel's own programs may name windows by app id, or a program that has already gone:
// either reaches beyond the caller's own processes.
const TRUSTED_CALLERS = ['@LUNAVEL_TRUSTED_LAUNCHER@', '@LUNAVEL_TRUSTED_HIDER@'];

// The longest a rule waits for its program's windows, as long as the hider watches.
const RULE_LIFETIME_US = 60 * 1000 * 1000;
// After a program's first window, how long its other first windows (a splash screen's main
// window) are still hidden; a window the person opens later is left alone.
const FIRST_WINDOWS_GRACE_US = 2 * 1000 * 1000;
// So that one caller cannot fill the table, and the table stays small.
const MAX_RULES = 512;
const MAX_RULES_PER_CALLER = 128;
const MAX_APP_IDS = 8;
const MAX_APP_ID_LENGTH = 255;
// The bus daemon answers within a millisecond; the shell must not wait long for one that hangs.
const BUS_ANSWER_MS = 500;
// A window not drawn this long after it came is not waited for any more: its program drew
// nothing, or minimised it itself.
const FRESH_US = 10 * 1000 * 1000;
// Enough for any real process tree; stops a corrupted chain from looping.
const MAX_ANCESTORS = 256;

const textDecoder = new TextDecoder();

function readProcFile(path) {
    try {
        const [, contents] = GLib.file_get_contents(path);
        return textDecoder.decode(contents);
    } catch (e) {
        return null;
    }
}

// The fields of /proc/PID/stat from the third (the state) on; null once the process has ended.
function processStat(pid) {
    const line = readProcFile(`/proc/${pid}/stat`);
    // The command name sits in parentheses and may hold spaces and parentheses of its own.
    const close = line === null ? -1 : line.lastIndexOf(')');
    if (close < 0)
        return null;
    const fields = line.slice(close + 2).split(' ');
    return fields[0] === 'Z' || fields[0] === 'X' ? null : fields;
}

// The parent and session of a running process; null once it has ended.
function processLinks(pid) {
    const fields = processStat(pid);
    return fields === null ? null : {parent: Number(fields[1]), session: Number(fields[3])};
}

// When a running process started, in clock ticks since boot, and its pid, which orders the
// processes that started within one tick; null once it has ended.
function processStart(pid) {
    const fields = processStat(pid);
    return fields === null ? null : {ticks: Number(fields[19]), pid};
}

// Now, as a process that starts now would be told by processStart. The kernel counts in ticks of
// 1/100 s (USER_HZ) whatever its own clock.
function startingNow() {
    const uptime = readProcFile('/proc/uptime');
    return {ticks: Math.floor(Number(uptime?.split(' ')[0] ?? 0) * 100), pid: Infinity};
}

function startedAfter(a, b) {
    return a.ticks > b.ticks || (a.ticks === b.ticks && a.pid > b.pid);
}

// The process and its ancestors, each with its session.
function processChain(pid) {
    const chain = [];
    for (let current = pid; current > 1 && chain.length < MAX_ANCESTORS;) {
        const links = processLinks(current);
        if (links === null)
            break;
        chain.push({pid: current, session: links.session});
        current = links.parent;
    }
    return chain;
}

function executableOf(pid) {
    try {
        return GLib.file_read_link(`/proc/${pid}/exe`);
    } catch (e) {
        return null;
    }
}

function nowUs() {
    return GLib.get_monotonic_time();
}

// A program to hide the new windows of, until its rule ends.
class HideRule {
    constructor(caller, pid, appIds) {
        this.caller = caller;
        this.pid = pid;
        this.appIds = appIds.map(id => id.toLowerCase());
        this.started = processStart(pid) ?? startingNow();
        this.endsAt = nowUs() + RULE_LIFETIME_US;
    }

    // A window of the program itself, of a process below it, or of its session: a program that
    // forked and quit leaves its child in the session that the launcher started it in.
    matchesProcess(chain) {
        return chain.some(link => link.pid === this.pid || link.session === this.pid);
    }

    // By its name, only a window of a process that ran before the program: the running instance
    // that the program handed its window to. A process started after it is another program of
    // the same kind, which the person may want to see.
    matchesName(names, windowStarted) {
        return (windowStarted === null || !startedAfter(windowStarted, this.started)) &&
            this.appIds.some(id => names.includes(id));
    }

    windowHidden() {
        this.endsAt = Math.min(this.endsAt, nowUs() + FIRST_WINDOWS_GRACE_US);
    }
}

class HideRules {
    constructor() {
        this._rules = [];
    }

    prune() {
        const now = nowUs();
        this._rules = this._rules.filter(rule => rule.endsAt > now);
    }

    get empty() {
        return this._rules.length === 0;
    }

    hasRoomFor(caller) {
        this.prune();
        return this._rules.length < MAX_RULES &&
            this._rules.filter(rule => rule.caller === caller).length < MAX_RULES_PER_CALLER;
    }

    add(rule) {
        this._rules.push(rule);
    }

    // The rules that the window falls under.
    matching(window) {
        const pid = window.get_pid();
        const chain = pid > 0 ? processChain(pid) : [];
        const started = pid > 0 ? processStart(pid) : null;
        const names = [window.get_gtk_application_id(), window.get_wm_class(),
            window.get_wm_class_instance()]
            .filter(name => name)
            .map(name => name.toLowerCase());
        return this._rules.filter(rule => rule.matchesProcess(chain) ||
            rule.matchesName(names, started));
    }

    clear() {
        this._rules = [];
    }
}

function isNewApplicationWindow(window) {
    return window.get_window_type() === Meta.WindowType.NORMAL &&
        window.get_transient_for() === null;
}

// Why a call is refused, as a D-Bus error; null when it is taken.
function refusal(caller, trusted, pid, appIds) {
    if (pid <= 1 || appIds.length > MAX_APP_IDS ||
        appIds.some(id => id.length === 0 || id.length > MAX_APP_ID_LENGTH))
        return ['InvalidArguments', 'a program above pid 1 and a few app ids are expected'];
    if (appIds.length > 0 && !trusted)
        return ['AppIdsRefused', 'only Lunavel\'s launcher may hide windows by app id'];
    const chain = processChain(pid);
    if (chain.length === 0 && !trusted)
        return ['ProcessGone', `process ${pid} does not run`];
    // Lunavel's hider names the programs that its launcher started beside it, and which have
    // left the launcher once it quit: only the programs of others' own are checked.
    if (chain.length > 0 && !trusted && !chain.some(link => link.pid === caller))
        return ['NotYourProcess', `process ${pid} is neither the caller nor one it started`];
    return null;
}

class WindowHiderService {
    constructor() {
        this._rules = new HideRules();
        this._cancellable = new Gio.Cancellable();
        this._connection = null;
        this._exported = null;
        this._nameId = 0;
        this._createdId = 0;
        this._fresh = new Map(); // window not drawn yet -> when it came, and its signal handlers
        this._soon = new Map(); // window -> the idle source that minimises it, and its handler
        this._hidden = new Map(); // window hidden here -> until when, and its signal handlers
    }

    start() {
        this._createdId = global.display.connect('window-created',
            (display, window) => this._windowCreated(window));
        // A connection of its own: on the shell's connection the object would answer through
        // every name that the shell owns.
        const address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, this._cancellable);
        Gio.DBusConnection.new_for_address(address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            null, this._cancellable, (source, result) => this._connected(result));
    }

    stop() {
        this._cancellable.cancel();
        if (this._nameId !== 0)
            Gio.bus_unown_name(this._nameId);
        this._exported?.unexport();
        this._connection?.close(null, null);
        global.display.disconnect(this._createdId);
        for (const window of [...this._fresh.keys()])
            this._forget(window);
        for (const window of [...this._soon.keys()])
            this._cancelSoon(window);
        for (const window of [...this._hidden.keys()])
            this._release(window);
        this._rules.clear();
    }

    _connected(result) {
        try {
            this._connection = Gio.DBusConnection.new_for_address_finish(result);
        } catch (e) {
            if (!e.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                logError(e, 'Lunavel window hider: no session bus');
            return;
        }
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._exported.export(this._connection, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(this._connection, BUS_NAME,
            Gio.BusNameOwnerFlags.DO_NOT_QUEUE, null, null);
    }

    HideNewWindowsAsync([pid, appIds], invocation) {
        // Asked at once, not in turn with the main loop's other work: the program's first window
        // may be about to be drawn.
        let caller;
        try {
            [caller] = this._connection.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
                'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
                new GLib.Variant('(s)', [invocation.get_sender()]), new GLib.VariantType('(u)'),
                Gio.DBusCallFlags.NONE, BUS_ANSWER_MS, null).deepUnpack();
        } catch (e) {
            invocation.return_dbus_error(`${ERROR_PREFIX}UnknownCaller`,
                'the bus does not tell the caller\'s process');
            return;
        }
        this._answer(invocation, caller, pid, appIds);
    }

    _answer(invocation, caller, pid, appIds) {
        const trusted = TRUSTED_CALLERS.includes(executableOf(caller));
        let refused = refusal(caller, trusted, pid, appIds);
        if (refused === null && !this._rules.hasRoomFor(caller))
            refused = ['TooManyRules', 'too many programs are being hidden at once'];
        if (refused !== null) {
            invocation.return_dbus_error(ERROR_PREFIX + refused[0], refused[1]);
            return;
        }
        this._rules.add(new HideRule(caller, pid, appIds));
        this._hideFreshWindows();
        invocation.return_value(null);
    }

    _windowCreated(window) {
        if (!isNewApplicationWindow(window))
            return;
        this._rules.prune();
        if (!this._hideIfRuled(window))
            this._keepFresh(window);
    }

    // A window that is not drawn yet may still be hidden unseen: by a rule that comes a moment
    // after its program made it, or once a Wayland program names it, which often comes a moment
    // after it made the window, still before it draws.
    _keepFresh(window) {
        const now = nowUs();
        for (const [old, {since}] of this._fresh) {
            if (since < now - FRESH_US)
                this._forget(old);
        }
        const check = () => {
            this._rules.prune();
            if (this._hideIfRuled(window))
                this._forget(window);
        };
        this._fresh.set(window, {since: now, ids: [
            window.connect('notify::wm-class', check),
            window.connect('notify::gtk-application-id', check),
            // Shown, it is too late to hide it unseen.
            window.connect('shown', () => this._forget(window)),
            window.connect('unmanaged', () => this._forget(window)),
        ]});
    }

    _hideFreshWindows() {
        for (const window of [...this._fresh.keys()]) {
            if (this._hideIfRuled(window))
                this._forget(window);
        }
    }

    _hideIfRuled(window) {
        if (this._rules.empty)
            return false;
        const rules = this._rules.matching(window);
        if (rules.length === 0)
            return false;
        rules.forEach(rule => rule.windowHidden());
        this._keepHidden(window, Math.max(...rules.map(rule => rule.endsAt)));
        if (window.get_client_type() === Meta.WindowClientType.WAYLAND)
            window.minimize();
        else
            this._minimiseSoon(window);
        return true;
    }

    // A toolkit that presents its window after showing it may have it shown again: while its
    // program's first windows are hidden, it is hidden again.
    _keepHidden(window, until) {
        const kept = this._hidden.get(window);
        if (kept) {
            kept.until = Math.max(kept.until, until);
            return;
        }
        const entry = {until, ids: []};
        entry.ids = [
            window.connect('notify::minimized', () => {
                if (window.minimized)
                    return;
                if (nowUs() < entry.until)
                    this._minimiseSoon(window);
                else
                    this._release(window);
            }),
            window.connect('unmanaged', () => this._release(window)),
        ];
        this._hidden.set(window, entry);
    }

    _release(window) {
        for (const id of this._hidden.get(window)?.ids ?? [])
            window.disconnect(id);
        this._hidden.delete(window);
    }

    // mutter shows a new X11 window once the signal that made it has returned, undoing a
    // minimise made in it; a high-priority idle runs before the sources that show it.
    _minimiseSoon(window) {
        if (this._soon.has(window))
            return;
        const source = GLib.idle_add(GLib.PRIORITY_HIGH, () => {
            window.disconnect(this._soon.get(window).unmanagedId);
            this._soon.delete(window);
            window.minimize();
            return GLib.SOURCE_REMOVE;
        });
        const unmanagedId = window.connect('unmanaged', () => this._cancelSoon(window));
        this._soon.set(window, {source, unmanagedId});
    }

    _cancelSoon(window) {
        const {source, unmanagedId} = this._soon.get(window);
        GLib.Source.remove(source);
        window.disconnect(unmanagedId);
        this._soon.delete(window);
    }

    _forget(window) {
        for (const id of this._fresh.get(window)?.ids ?? [])
            window.disconnect(id);
        this._fresh.delete(window);
    }
}
