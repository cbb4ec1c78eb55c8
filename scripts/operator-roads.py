#!/usr/bin/env python3
"""The operator's roads through the real program, judged from its screen.

Starts the built program as the README's run command does (a scratch folder as its current
directory with a copy of reports/, its own XDG_CONFIG_HOME, --ports=none) on a virtual X display
with a window manager (Xvfb and openbox), drives it by synthetic mouse and keyboard input
(xdotool) through its menus and file dialog, and judges the pixels of the screen:

  new-tab     "В ИЗМЕРЕНИЯ" with a 10^5-point trace: the new tab's plot shows the curve without
              any input;
  measure     measurements by mouse (a few, or 27 for a crowded tab);
  far-point   one more measurement far from the others: every label keeps its pixels;
  tab-switch  "ПРОФИЛЬ" and back: the tab shows the same view and the same labels;
  unit        mm -> µm: the axes, the labels and the tree change; µm -> mm: the same view again;
  labels      no label's rectangle holds a pixel of another stroke (coarse: the curve's colour,
              or a line of ink crossing the text);
  wheel       wheel steps in and as many out with the pointer left in place (also just inside
              the left axis): the same view;
  range drag  (timing only) a 10^6-point trace sent to a new tab, "Отклонение от прямой" dragged
              over 80 % of it in 40 moves: its band is drawn once released.

Usage: operator-roads.py [--build DIR] [--out DIR] [--size WxH ...] [--lean] [--timing] [--points N]
  --lean    one size (1024x768), a few measurements: the part the test command runs;
  --points  the trace's points (10^5 by default; 1000000 for the long trace's timing);
  --timing  also times each road by _NET_WM_PING replies and the window thread's schedstat and
            prints a table (the longest gap, the window thread's run and run-queue wait in it);
            for the range drag also each move's run (the window thread's processor time from
            the move to the next, what it queued included: the mean and the longest) and the
            release's run until the band is drawn and the window rests.
The pictures of every step are written to --out/<size>/ for a human to look at. Exit status 0
when every case holds, 1 when one fails, 77 when a tool is missing (outside CI).
Standard library only; libX11 is read through ctypes.
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The points of the trace the roads go over (--points).
TRACE_POINTS = 100000

# The trace: 40 mm long, micrometres; a flat 0-10 mm, a ramp to 1 mm at 15 mm, a half circle of
# 5 mm radius centred at 20 mm, then a wave of 0.2 mm.
def write_trace(path, n):
    import math
    rows = []
    length = 40000.0
    for i in range(n):
        x = i * length / n
        if x < 10000:
            y = 0.0
        elif x < 15000:
            y = 1000 * (x - 10000) / 5000
        elif x < 25000:
            y = 1000 + math.sqrt(max(0.0, 5000 ** 2 - (x - 20000) ** 2))
        else:
            y = 1000 + 200 * math.sin(x / 300.0)
        rows.append("%.3f\t%.3f\t0.000\t" % (x, y))
    with open(path, "w") as f:
        f.write("trace_type:CONTOUR\npoint_count:%d\n" % n + "\n".join(rows) + "\n")


# --- children that end with this script, whatever ends it -------------------------------------

_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
PR_SET_PDEATHSIG = 1


def _die_with_parent():
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start_child(args, **kw):
    return subprocess.Popen(args, preexec_fn=_die_with_parent, **kw)


# --- the screen ----------------------------------------------------------------------------------

class Shot:
    """One picture of the screen, read from Xvfb's framebuffer file (XWD, 32 bits per pixel)."""

    def __init__(self, path):
        data = open(path, "rb").read()
        hdr = struct.unpack(">25I", data[:100])
        header_size, width, height, byte_order = hdr[0], hdr[4], hdr[5], hdr[7]
        self.bpl, ncolors = hdr[12], hdr[19]
        masks = (hdr[14], hdr[15], hdr[16])
        if hdr[11] != 32 or masks != (0xFF0000, 0xFF00, 0xFF) or byte_order != 0:
            raise RuntimeError("framebuffer: only 32-bit LSB-first RGB is read")
        self.w, self.h = width, height
        self.off = header_size + ncolors * 12
        self.data = data

    def px(self, x, y):
        i = self.off + y * self.bpl + x * 4
        d = self.data
        return d[i + 2], d[i + 1], d[i]

    def row(self, y, x0, x1):
        """The bytes of pixels x0..x1-1 of row y (4 bytes each: b, g, r, x)."""
        i = self.off + y * self.bpl
        return self.data[i + x0 * 4: i + x1 * 4]

    def region(self, r):
        x0, y0, x1, y1 = r
        return b"".join(self.row(y, x0, x1) for y in range(y0, y1))

    def save_png(self, dst):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
        raw = bytearray()
        for y in range(self.h):
            line = self.row(y, 0, self.w)
            rgb = bytearray(self.w * 3)
            rgb[0::3] = line[2::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[0::4]
            raw += b"\0" + rgb
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b"")
        with open(dst, "wb") as f:
            f.write(png)


def is_curve(p):
    # The trace's colour (the default graph colour, 0 72 186) and its dark antialiased edge.
    r, g, b = p
    return r < 60 and 40 <= g <= 120 and b >= 150


def is_ink(p):
    r, g, b = p
    return r < 90 and g < 90 and b < 90


def differs(a, b, r):
    return a.region(r) != b.region(r)


def changed_pixels(a, b, r):
    """The pixels of rectangle r that differ between two shots, as (x, y)."""
    x0, y0, x1, y1 = r
    out = []
    for y in range(y0, y1):
        ra, rb = a.row(y, x0, x1), b.row(y, x0, x1)
        if ra == rb:
            continue
        for i in range(0, len(ra), 4):
            if ra[i:i + 3] != rb[i:i + 3]:
                out.append((x0 + i // 4, y))
    return out


# --- the plot as seen --------------------------------------------------------------------------

def find_axes(shot, area):
    """The plot's axis rectangle (left, top, right, bottom) from its two axis lines, the longest
    vertical and horizontal runs of ink in `area`; None when there are none of some length."""
    x0, y0, x1, y1 = area
    best_v = (0, 0, 0, 0)  # length, x, top, bottom
    for x in range(x0, min(x1, x0 + (x1 - x0) // 2)):
        run = 0
        for y in range(y0, y1):
            if is_ink(shot.px(x, y)):
                run += 1
                if run > best_v[0]:
                    best_v = (run, x, y - run + 1, y)
            else:
                run = 0
    best_h = (0, 0, 0, 0)  # length, y, left, right
    for y in range(y0 + (y1 - y0) // 3, y1):
        row = shot.row(y, x0, x1)
        run = 0
        for i in range(0, len(row), 4):
            if row[i] < 90 and row[i + 1] < 90 and row[i + 2] < 90:
                run += 1
                if run > best_h[0]:
                    best_h = (run, y, x0 + i // 4 - run + 1, x0 + i // 4)
            else:
                run = 0
    if best_v[0] < 150 or best_h[0] < 150:
        return None
    return (best_v[1], best_v[2], best_h[3], best_h[1])


def curve_pixels(shot, rect):
    x0, y0, x1, y1 = rect
    n = 0
    cols = {}
    for y in range(y0, y1):
        row = shot.row(y, x0, x1)
        for i in range(0, len(row), 4):
            b, g, r = row[i], row[i + 1], row[i + 2]
            if r < 60 and 40 <= g <= 120 and b >= 150:
                n += 1
                cols.setdefault(x0 + i // 4, []).append(y)
    return n, cols


def label_boxes(shot, rect):
    """Text on the plot: clusters of small ink components (glyphs) side by side; each cluster's
    box with whether another stroke touches it (a pixel of the curve's colour, or a long ink
    component, inside the box grown by one pixel)."""
    x0, y0, x1, y1 = rect
    ink = set()
    for y in range(y0, y1):
        row = shot.row(y, x0, x1)
        for i in range(0, len(row), 4):
            if row[i] < 90 and row[i + 1] < 90 and row[i + 2] < 90:
                ink.add((x0 + i // 4, y))
    comps = []
    seen = set()
    for p in ink:
        if p in seen:
            continue
        stack = [p]
        seen.add(p)
        pts = []
        while stack:
            q = stack.pop()
            pts.append(q)
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (q[0] + dx, q[1] + dy)
                    if n in ink and n not in seen:
                        seen.add(n)
                        stack.append(n)
        xs = [q[0] for q in pts]
        ys = [q[1] for q in pts]
        comps.append((min(xs), min(ys), max(xs), max(ys), pts))
    glyphs = [c for c in comps if c[2] - c[0] <= 12 and 3 <= c[3] - c[1] <= 13]
    long_ink = set()
    for c in comps:
        if c[2] - c[0] > 12 or c[3] - c[1] > 13:
            long_ink.update(c[4])
    # Glyphs a few pixels apart in any direction are one label (a label may stand upright or
    # slanted along its dimension line).
    parent = list(range(len(glyphs)))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for i, a in enumerate(glyphs):
        for j in range(i + 1, len(glyphs)):
            b = glyphs[j]
            if a[0] - 3 <= b[2] and b[0] - 3 <= a[2] and a[1] - 3 <= b[3] and b[1] - 3 <= a[3]:
                parent[find(i)] = find(j)
    groups = {}
    for i, g in enumerate(glyphs):
        groups.setdefault(find(i), []).append(g)
    boxes = []
    for members in groups.values():
        if len(members) < 4:
            continue  # a stray mark, a point's cross, an arrow head
        # Glyphs are strokes bent on themselves; the pieces an antialiased slanted line breaks
        # into are a pixel wide (about as many pixels as they are long).
        if sum(len(g[4]) for g in members) < 1.6 * sum(max(g[2] - g[0], g[3] - g[1]) + 1 for g in members):
            continue
        bx0 = min(g[0] for g in members)
        by0 = min(g[1] for g in members)
        bx1 = max(g[2] for g in members)
        by1 = max(g[3] for g in members)
        # Level or upright text: its whole box; slanted text: the pixels next to its glyphs.
        if by1 - by0 <= 16 or bx1 - bx0 <= 16:
            probe = [(x, y) for y in range(by0 - 1, by1 + 2) for x in range(bx0 - 1, bx1 + 2)]
        else:
            probe = {(x + dx, y + dy) for g in members for (x, y) in g[4] for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
        crossed = next((q for q in probe if q in long_ink or is_curve(shot.px(*q))), None)
        boxes.append(((bx0, by0, bx1 + 1, by1 + 1), crossed))
    return boxes


# --- X: window geometry and _NET_WM_PING ------------------------------------------------------

class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


class Pinger(threading.Thread):
    """Pings the program's window (one ping outstanding at a time) and keeps, for each ping, when
    it went, when its reply came and the window thread's run and run-queue wait in between."""

    def __init__(self, display, window, pid):
        super().__init__(daemon=True)
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.POINTER(XEvent)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("pinger: cannot open display " + display)
        self.window = window
        self.stat = "/proc/%d/task/%d/schedstat" % (pid, pid)
        self.protocols = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping = self.x.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        self.root = self.x.XDefaultRootWindow(self.dpy)
        # Qt sends its reply to the root window for StructureNotify and SubstructureRedirect
        # (the latter is the window manager's); a reply for SubstructureNotify is seen as well.
        self.x.XSelectInput(self.dpy, self.root, (1 << 17) | (1 << 19))
        self.records = []  # (sent, replied, run ns, wait ns)
        self.lock = threading.Lock()
        self.stop = False

    def schedstat(self):
        try:
            with open(self.stat) as f:
                run, wait = f.read().split()[:2]
            return int(run), int(wait)
        except (OSError, ValueError):
            return 0, 0

    def run(self):
        import select
        fd = self.x.XConnectionNumber(self.dpy)
        counter = 1000
        ev = XEvent()
        while not self.stop:
            counter += 1
            out = XEvent()
            out.xclient.type = 33  # ClientMessage
            out.xclient.window = self.window
            out.xclient.message_type = self.protocols
            out.xclient.format = 32
            out.xclient.data[0] = self.ping
            out.xclient.data[1] = counter
            out.xclient.data[2] = self.window
            run0, wait0 = self.schedstat()
            sent = time.monotonic()
            self.x.XSendEvent(self.dpy, self.window, 0, 0, ctypes.byref(out))
            self.x.XFlush(self.dpy)
            replied = None
            while replied is None and not self.stop:
                while self.x.XPending(self.dpy):
                    self.x.XNextEvent(self.dpy, ctypes.byref(ev))
                    if (ev.type == 33 and ev.xclient.message_type == self.protocols and
                            ev.xclient.data[0] == self.ping and ev.xclient.data[1] == counter):
                        replied = time.monotonic()
                if replied is None:
                    select.select([fd], [], [], 0.05)
                    if time.monotonic() - sent > 60:
                        replied = time.monotonic()  # given up: counted as a 60 s gap
            run1, wait1 = self.schedstat()
            with self.lock:
                self.records.append((sent, replied or time.monotonic(), run1 - run0, wait1 - wait0))
            time.sleep(0.005)

    def worst(self, t0, t1):
        """The longest ping gap that overlaps [t0, t1]: (gap ms, run ms, wait ms), and the
        window thread's run over all of it."""
        with self.lock:
            recs = [r for r in self.records if r[1] >= t0 and r[0] <= t1]
        if not recs:
            return None
        w = max(recs, key=lambda r: r[1] - r[0])
        return ((w[1] - w[0]) * 1000, w[2] / 1e6, w[3] / 1e6, sum(r[2] for r in recs) / 1e6)


# --- the session: display, window manager, program -----------------------------------------------

class Fail(Exception):
    pass


class Session:
    def __init__(self, app, size, work, out, log):
        self.app, self.size, self.work, self.out, self.log = app, size, work, out, log
        self.w, self.h = (int(v) for v in size.split("x"))
        self.procs = []
        self.shots = 0
        self.pinger = None

    # The program's environment: the README's run command's (its folder as current directory,
    # a UTF-8 locale, the xcb platform, no serial port searched), settings in the scratch folder.
    def start(self):
        fb = os.path.join(self.work, "fb")
        self.run_dir = os.path.join(self.work, "run")
        os.makedirs(fb)
        os.makedirs(self.run_dir)
        shutil.copytree(os.path.join(ROOT, "reports"), os.path.join(self.run_dir, "reports"))
        # An inspector is stored, so a protocol asks for none.
        with open(os.path.join(self.run_dir, "settings.ini"), "w") as f:
            f.write("[controllers]\ncount=1\nc_0=Ivanov\ncurrent_controller_name=Ivanov\n")
        # The protocol written is "opened" by a stand-in that does nothing.
        bindir = os.path.join(self.work, "bin")
        os.makedirs(bindir)
        with open(os.path.join(bindir, "xdg-open"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
        self.trace = os.path.join(self.run_dir, "trace.txt")
        write_trace(self.trace, TRACE_POINTS)

        rfd, wfd = os.pipe()
        self.procs.append(start_child(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", self.size + "x24", "-fbdir", fb,
             "-nolisten", "tcp"], pass_fds=(wfd,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.work, "xvfb.log"), "w")))
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(rfd, 16)
            if not chunk:
                break
            number += chunk
        os.close(rfd)
        if not number.strip():
            raise Fail("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.fb = os.path.join(fb, "Xvfb_screen0")
        self.env = dict(os.environ, DISPLAY=self.display, LC_ALL="C.UTF-8",
                        XDG_CONFIG_HOME=os.path.join(self.work, "cfg"), QT_QPA_PLATFORM="xcb",
                        ZONDARIS_PORTS="none", PATH=bindir + ":" + os.environ.get("PATH", ""))
        self.env.pop("QT_SCALE_FACTOR", None)
        self.procs.append(start_child(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                      stderr=open(os.path.join(self.work, "openbox.log"), "w")))
        time.sleep(1.0)
        self.program = start_child([self.app, "--ports=none"], cwd=self.run_dir, env=self.env,
                                   stdout=open(os.path.join(self.work, "app.log"), "w"),
                                   stderr=subprocess.STDOUT)
        self.procs.append(self.program)
        self.window = None
        self.wait_for(lambda: self.main_window(), 90, "the main window to show")
        time.sleep(1.5)

    def stop(self):
        if self.pinger:
            self.pinger.stop = True
        # The program first, while its display is there; it ends normally on TERM.
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(30)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(10)

    def alive(self):
        return self.program.poll() is None

    def xdo(self, *args):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None

    def windows(self):
        ids = self.xdo("search", "--onlyvisible", "--pid", self.program.pid) or ""
        out = []
        for wid in ids.split():
            out.append((int(wid), (self.xdo("getwindowname", wid) or "").strip()))
        return out

    def main_window(self):
        for wid, name in self.windows():
            if name.startswith("Зондарис"):
                self.window = wid
                return wid
        return None

    def wait_for(self, cond, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            v = cond()
            if v:
                return v
            if not self.alive():
                raise Fail("the program ended while waiting for " + what)
            if time.monotonic() > deadline:
                raise Fail("no %s within %d s" % (what, timeout))
            time.sleep(0.25)

    def log_text(self):
        d = os.path.join(self.run_dir, "logs")
        try:
            names = sorted(n for n in os.listdir(d) if n.endswith(".txt"))
        except OSError:
            return ""
        return open(os.path.join(d, names[0]), encoding="utf-8", errors="replace").read() if names else ""

    def click(self, x, y, pause=0.6):
        self.xdo("mousemove", x, y, "click", 1)
        time.sleep(pause)

    def plot_click(self, x, y):
        # The pointer arrives, moves a pixel so the marker snaps to the trace, then clicks.
        self.xdo("mousemove", x, y)
        time.sleep(0.25)
        self.xdo("mousemove", x + 1, y)
        time.sleep(0.25)
        self.xdo("click", 1)
        time.sleep(0.5)

    def shot(self, name=None):
        s = Shot(self.fb)
        if name:
            self.shots += 1
            s.save_png(os.path.join(self.out, "%02d-%s.png" % (self.shots, name)))
        return s

    def quiet(self, seconds=1.0):
        """Waits until two shots `seconds` apart are alike (the program has drawn what it will),
        at most 20 s; the last shot."""
        prev = self.shot()
        deadline = time.monotonic() + 20
        while True:
            time.sleep(seconds)
            cur = self.shot()
            if cur.data == prev.data or time.monotonic() > deadline:
                return cur
            prev = cur


# --- the roads -----------------------------------------------------------------------------------

class Roads:
    # Places at 1024x768 and 1600x1000 alike: the window is maximised, its menu bar, tab bar and
    # tool column stand at the top left.
    MENU_FILE, MENU_OPEN = (28, 29), (80, 53)
    MENU_SETTINGS, MENU_PARAMETERS = (96, 29), (120, 53)
    TO_MEASUREMENT = (405, 95)
    TAB_PROFILE, TAB_FIRST = (48, 60), (160, 60)
    TOOL_DISTANCE = (29, 191)
    LENGTH, HEIGHT, DISTANCE = (145, 182), (145, 224), (145, 266)
    TOOL_DEVIATION, LINE_DEVIATION = (29, 314), (180, 302)

    def __init__(self, s, lean, timing):
        self.s, self.lean, self.timing = s, lean, timing
        self.results = []  # (case, ok, text)
        self.times = []  # (road, gap ms, run ms, wait ms, total run ms)
        self.drag_moves = None  # the range drag's mean and longest move run, its release's run (ms)
        self.label_places = []

    def case(self, name, ok, text=""):
        self.results.append((name, bool(ok), text))
        print("%s %s%s" % ("PASS" if ok else "FAIL", name, (": " + text) if text else ""), flush=True)
        return ok

    def road(self, name, action, settle=1.0):
        """Runs one road and, timing, records the worst ping gap from its input to its rest."""
        t0 = time.monotonic()
        action()
        shot = self.s.quiet(settle)
        t1 = time.monotonic()
        if self.s.pinger:
            time.sleep(0.3)
            w = self.s.pinger.worst(t0, t1)
            if w:
                self.times.append((name,) + w)
        return shot

    def tab_area(self):
        # The contour tab below its tab bar, left of the measurement tree (a third of the width).
        return (56, 80, self.s.w - 340, self.s.h - 50)

    def axes(self, shot):
        return find_axes(shot, self.tab_area())

    def inner(self, shot):
        a = self.axes(shot)
        if not a:
            return None
        return (a[0] + 2, a[1] + 2, a[2] - 1, a[3] - 1)

    def tree_rect(self):
        return (self.s.w - 330, 150, self.s.w - 10, self.s.h - 70)

    def axis_band(self, shot):
        a = self.axes(shot)
        left, top, right, bottom = a
        return [(56, top - 10, left - 1, bottom + 8), (left - 30, bottom + 2, right + 30, bottom + 24)]

    # Файл → Открыть трассу, the path typed, Return.
    def open_trace(self, path=None):
        s = self.s
        path = path or s.trace
        read = s.log_text().count("End of adding new trace")
        for _ in range(3):
            s.click(*self.MENU_FILE, pause=0.8)
            s.click(*self.MENU_OPEN, pause=0.3)
            try:
                s.wait_for(lambda: any(n == "Открыть трассу" for _, n in s.windows()), 15, "the file dialog")
                break
            except Fail:
                s.xdo("key", "Escape")
        time.sleep(1.0)
        s.xdo("type", "--delay", 10, path)
        time.sleep(0.4)
        s.xdo("key", "Return")
        time.sleep(1.0)
        if any(n == "Открыть трассу" for _, n in s.windows()):
            s.xdo("key", "Return")  # the first Return only took the completer's choice
        s.wait_for(lambda: s.log_text().count("End of adding new trace") > read, 60, "the trace read")
        time.sleep(1.0)

    def new_tab(self):
        s = self.s
        n = s.log_text().count("Create measurment #")
        shot = self.road("new tab", lambda: (s.click(*self.TO_MEASUREMENT, pause=0.2),
                                             s.wait_for(lambda: s.log_text().count("Create measurment #") > n,
                                                        30, "a new tab")), settle=1.5)
        # No input at all: the curve must come by itself.
        deadline = time.monotonic() + 20
        while True:
            rect = self.inner(shot)
            count = curve_pixels(shot, rect)[0] if rect else 0
            if count > 300 or time.monotonic() > deadline:
                break
            time.sleep(1)
            shot = s.shot()
        shot = s.shot("new-tab")
        self.case("new-tab: the curve is drawn without input", rect and count > 300,
                  "axes %s, %d curve pixels" % (self.axes(shot), count))
        return bool(rect and count > 300)

    # The curve's y at a column x of the plot (the middle of its first run of curve pixels).
    def curve_at(self, shot, x):
        rect = self.inner(shot)
        ys = [y for y in range(rect[1], rect[3]) if is_curve(shot.px(x, y))]
        if not ys:
            return None
        run = [ys[0]]
        for y in ys[1:]:
            if y - run[-1] > 1:
                break
            run.append(y)
        return run[len(run) // 2]

    def curve_span(self, shot):
        rect = self.inner(shot)
        _, cols = curve_pixels(shot, rect)
        xs = sorted(cols)
        return xs[0], xs[-1]

    def measure(self, shot, kind, f1, f2, label):
        """One measurement: its tool, two points of the curve at fractions f1, f2 of the curve's
        width, a click for its label at `label` (fractions of the plot's inner rectangle)."""
        s = self.s
        x0, x1 = self.curve_span(shot)
        pts = []
        for f in (f1, f2):
            x = int(x0 + f * (x1 - x0))
            y = self.curve_at(shot, x)
            if y is None:
                for dx in range(1, 6):
                    y = self.curve_at(shot, x + dx)
                    if y is not None:
                        x += dx
                        break
            if y is None:
                raise Fail("no curve at x %d" % x)
            pts.append((x, y))
        rect = self.inner(shot)
        lx = int(rect[0] + label[0] * (rect[2] - rect[0]))
        ly = int(rect[1] + label[1] * (rect[3] - rect[1]))
        before = s.log_text().count("Result - ")
        s.click(*self.TOOL_DISTANCE, pause=0.7)
        s.click(*{"length": self.LENGTH, "height": self.HEIGHT, "distance": self.DISTANCE}[kind], pause=0.6)
        for p in pts:
            s.plot_click(*p)
        s.plot_click(lx, ly)
        s.wait_for(lambda: s.log_text().count("Result - ") > before, 20, "the measurement's result")
        return pts + [(lx, ly)]

    def plan(self):
        """The measurements: fractions of the curve's width and the label's place."""
        few = [("length", 0.03, 0.20, (0.15, 0.80)), ("height", 0.10, 0.50, (0.40, 0.12)),
               ("distance", 0.30, 0.62, (0.70, 0.85))]
        if self.lean:
            return few
        more = []
        kinds = ["length", "height", "distance"]
        for i in range(24):
            a = 0.02 + (i * 0.023) % 0.55
            b = a + 0.06 + (i % 5) * 0.05
            lab = (0.05 + (i * 0.137) % 0.6, 0.05 + (i * 0.29) % 0.9)
            more.append((kinds[i % 3], a, min(b, 0.78), lab))
        return few + more

    def unit_to(self, direction):
        """Настройки → Параметры, "Оси в" one step down (or up), OK by Return."""
        s = self.s
        s.click(*self.MENU_SETTINGS, pause=0.8)
        s.click(*self.MENU_PARAMETERS, pause=0.3)
        dlg = s.wait_for(lambda: [w for w, n in s.windows() if n == "Параметры"], 20, "the settings dialog")[0]
        time.sleep(1.0)
        geo = subprocess.run(["xwininfo", "-id", str(dlg)], env=s.env, stdout=subprocess.PIPE).stdout.decode()
        vals = {}
        for line in geo.splitlines():
            if ":" in line:
                k, v = line.strip().split(":", 1)
                vals[k] = v.strip()
        x, y = int(vals["Absolute upper-left X"]), int(vals["Absolute upper-left Y"])
        w = int(vals["Width"])
        # "Оси в": 77 px left of the dialog's right edge, 212 px below its top.
        s.click(x + w - 77, y + 212, pause=0.6)
        s.xdo("key", direction)
        time.sleep(0.3)
        s.xdo("key", "Return")
        time.sleep(0.3)
        s.xdo("key", "Return")

    def run(self):
        s = self.s
        self.open_trace()
        s.shot("profile")
        if not self.new_tab():
            # As the operator had to: a wheel step in and out over the plot draws it; the other
            # roads are judged then.
            s.xdo("mousemove", (56 + s.w - 340) // 2, s.h // 2)
            s.xdo("click", 4)
            time.sleep(1)
            s.xdo("click", 5)
            time.sleep(2)
            if not self.inner(s.quiet()):
                return
        shot = s.quiet()
        s.xdo("mousemove", s.w - 200, s.h - 20)  # out of the plot: no marker on the pictures

        # Measurements; each placed label's picture kept to judge it later.
        for i, (kind, a, b, lab) in enumerate(self.plan()):
            if i == len(self.plan()) - 1:
                self.road("measurement", lambda: self.measure(shot, kind, a, b, lab))
            else:
                self.measure(shot, kind, a, b, lab)
        s.xdo("mousemove", s.w - 200, s.h - 20)
        base = s.quiet()
        s.shot("measured")
        rect = self.inner(base)
        boxes = label_boxes(base, rect)
        crossed = [b for b in boxes if b[1]]
        self.case("labels: no label crossed by another stroke", not crossed,
                  "%d labels, crossed: %s" % (len(boxes), [b for b in crossed][:4]))

        # A tab switch: the same view and the same labels when the tab shows again.
        self.road("tab switch", lambda: (s.click(*self.TAB_PROFILE, pause=1.0), s.click(*self.TAB_FIRST, pause=0.3)))
        s.xdo("mousemove", s.w - 200, s.h - 20)
        after = s.quiet()
        s.shot("tab-switch")
        plot = (56, 80, s.w - 340, s.h - 50)
        moved = changed_pixels(base, after, plot)
        self.case("tab-switch: the same view and labels", not moved,
                  "%d pixels changed%s" % (len(moved), (", first at %s" % (moved[0],)) if moved else ""))

        # One more measurement far from the others: every label keeps its pixels.
        pts = self.measure(after, "length", 0.90, 0.99, (0.93, 0.97))
        s.xdo("mousemove", s.w - 200, s.h - 20)
        far = s.quiet()
        s.shot("far-measurement")
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        near = (min(xs) - 90, min(ys) - 40, max(xs) + 90, max(ys) + 40)
        kept = [b for b in boxes if not (b[0][2] > near[0] and b[0][0] < near[2] and b[0][3] > near[1] and b[0][1] < near[3])]
        lost = [b[0] for b in kept if base.region(b[0]) != far.region(b[0])]
        self.case("far-point: labels keep their pixels", not lost,
                  "%d of %d labels changed: %s" % (len(lost), len(kept), lost[:4]))

        # mm -> µm: the axes, the labels and the tree change with it.
        before = far
        self.road("unit mm->um", lambda: (self.unit_to("Down"),
                                          s.wait_for(lambda: differs(before, s.shot(), self.tree_rect()), 30,
                                                     "the tree in µm")), settle=1.0)
        time.sleep(2)
        um = s.quiet()
        s.shot("unit-um")
        ax_before, ax_after = self.axis_band(before), None
        try:
            ax_after = self.axis_band(um)
        except TypeError:
            pass
        axes_changed = ax_after is not None and any(
            before.region(r) != um.region(r2) for r, r2 in zip(ax_before, ax_after))
        rin = self.inner(um)
        labels_changed = bool(rin) and before.region(rin) != um.region(self.inner(before))
        self.case("unit: the tree, the axes and the labels in µm",
                  differs(before, um, self.tree_rect()) and axes_changed and labels_changed,
                  "tree %s, axes %s, plot %s" % (differs(before, um, self.tree_rect()), axes_changed, labels_changed))
        # µm -> mm: the same stretch of the trace in view as before the change.
        self.road("unit um->mm", lambda: (self.unit_to("Up"),
                                          s.wait_for(lambda: differs(um, s.shot(), self.tree_rect()), 30,
                                                     "the tree in mm")), settle=1.0)
        time.sleep(2)
        back = s.quiet()
        s.shot("unit-mm")
        same = self.axes(back) == self.axes(before) and all(
            before.region(r) == back.region(r) for r in self.axis_band(before))
        self.case("unit: mm -> µm -> mm keeps the view", same,
                  "axes %s then %s" % (self.axes(before), self.axes(back)))

        # Wheel steps in and as many out with the pointer left where it was, beside the trace, on
        # open ground and just inside the left axis (where a step in widens the tick labels past
        # the pointer, and the library zoomed that axis alone at the steps out): the same view.
        x0, x1 = self.curve_span(back)
        places = []
        for f in (0.3, 0.7):
            x = int(x0 + f * (x1 - x0))
            y = self.curve_at(back, x)
            if y is not None:
                places.append((x, y - 3, 1))
        rin = self.inner(back)
        places.append(((rin[0] + rin[2]) // 2, rin[1] + 20, 1))
        for dx in (5, 9):
            places.append((rin[0] + dx, (rin[1] + rin[3]) // 2, 2))
        moved = []
        for x, y, steps in places:
            start = s.quiet()
            s.xdo("mousemove", x, y)
            time.sleep(0.4)
            for button in [4] * steps + [5] * steps:
                s.xdo("click", button)
                time.sleep(1.0)
            s.xdo("mousemove", s.w - 200, s.h - 20)
            end = s.quiet()
            if not all(start.region(r) == end.region(r) for r in self.axis_band(start)):
                moved.append((x, y, steps))
                s.shot("wheel-moved")
        self.case("wheel: a step in and out gives the view back", not moved,
                  "%d of %d places moved the view%s" % (len(moved), len(places), (": %s" % moved) if moved else ""))
        # On the left axis's tick marks a step in zooms both axes, as anywhere over the plot (the
        # library zoomed the y axis alone there, so the contour lost its equal scale).
        start = s.quiet()
        s.xdo("mousemove", rin[0] + 1, (rin[1] + rin[3]) // 2)
        time.sleep(0.4)
        s.xdo("click", 4)
        time.sleep(1.0)
        s.xdo("mousemove", s.w - 200, s.h - 20)
        zoomed = s.quiet()
        changed = [start.region(r) != zoomed.region(r) for r in self.axis_band(start)]
        s.xdo("mousemove", rin[0] + 1, (rin[1] + rin[3]) // 2)
        time.sleep(0.4)
        s.xdo("click", 5)
        time.sleep(1.0)
        s.xdo("mousemove", s.w - 200, s.h - 20)
        self.case("wheel: on the axis both axes zoom", all(changed),
                  "y axis %s, x axis %s" % ("zoomed" if changed[0] else "kept", "zoomed" if changed[1] else "kept"))

        if self.timing:
            self.timed_roads(back)

    def timed_roads(self, shot):
        s = self.s
        rect = self.inner(shot)
        cx, cy = (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2
        s.xdo("mousemove", cx, cy)
        time.sleep(0.5)
        self.road("wheel step in", lambda: s.xdo("click", 4))
        self.road("wheel step out", lambda: s.xdo("click", 5))
        self.road("tab switch (away)", lambda: s.click(*self.TAB_PROFILE, pause=0.2))
        self.road("tab switch (back)", lambda: s.click(*self.TAB_FIRST, pause=0.2))
        # A delete: the first row of the tree, Delete.
        tree = self.tree_rect()
        self.road("delete", lambda: (s.click(tree[0] + 60, 200, pause=0.4), s.xdo("key", "Delete")))
        # A protocol: Ctrl+P over the window, the file named, Return.
        def protocol():
            s.xdo("mousemove", cx, cy)
            s.xdo("key", "ctrl+p")
            s.wait_for(lambda: any(n == "Сохранить отчет" for _, n in s.windows()), 30, "the protocol's dialog")
            time.sleep(1.0)
            s.xdo("type", "--delay", 10, os.path.join(s.run_dir, "protocol"))
            time.sleep(0.3)
            s.xdo("key", "Return")
            s.wait_for(lambda: os.path.exists(os.path.join(s.run_dir, "protocol.html")), 60, "the protocol")
        self.road("protocol", protocol, settle=1.5)
        # The program's word that the protocol is saved, a box of its own: OK, as the operator does
        # (it would hold every click after it).
        s.wait_for(lambda: any(n == "Отчет сохранен" for _, n in s.windows()), 30, "the protocol's saved box")
        s.xdo("key", "Return")
        s.wait_for(lambda: not any(n == "Отчет сохранен" for _, n in s.windows()), 10, "the saved box closed")
        time.sleep(0.5)
        # Another new tab from the profile window.
        s.click(*self.TAB_PROFILE, pause=1.0)
        self.road("new tab (second)", lambda: s.click(*self.TO_MEASUREMENT, pause=0.2), settle=1.5)
        self.range_drag()

    def range_drag(self):
        """A 10^6-point trace in a new tab, "Отклонение от прямой" dragged over 80 % of it (from
        10 % to 90 % of the curve's width, a rectangle from above the curve to below it) in 40
        moves 80 ms apart, then released: the band is drawn. Each move's run is the window
        thread's processor time from the move to the next (what the move queued, the band made
        on a worker and shown, included); the release's, from the release until the window
        rests."""
        s = self.s
        path = os.path.join(s.run_dir, "c1e6.txt")
        write_trace(path, 1000000)
        s.click(*self.TAB_PROFILE, pause=1.0)
        self.open_trace(path)
        # The new tab is to hold the long trace alone: the row above it in the trace list (the
        # trace read first) is unticked. The new trace's row is the highlighted one; the tick boxes
        # stand 31 pixels right of where the highlight begins.
        shot = s.quiet(1.0)
        blue = lambda p: p[0] < 90 and 110 <= p[1] <= 180 and p[2] >= 170
        rows = [y for y in range(s.h // 2, s.h - 30) if sum(1 for x in range(20, s.w // 4) if blue(shot.px(x, y))) > 40]
        if not rows:
            raise Fail("range drag: no highlighted row in the trace list")
        top, bottom = rows[0], rows[0]
        while bottom + 1 in rows:
            bottom += 1
        mid = (top + bottom) // 2
        begin = next(x for x in range(5, s.w // 4) if blue(shot.px(x, mid)))
        s.click(begin + 31, top - (bottom - top + 1) // 2 - 1, pause=1.0)
        s.shot("trace-list")
        n = s.log_text().count("Create measurment #")
        s.click(*self.TO_MEASUREMENT, pause=0.2)
        s.wait_for(lambda: s.log_text().count("Create measurment #") > n, 60, "the 10^6-point tab")
        shot = s.quiet(1.5)
        rect = self.inner(shot)
        if not rect:
            raise Fail("range drag: no plot in the new tab")
        _, cols = curve_pixels(shot, rect)
        xs = sorted(cols)
        ys = [y for x in xs for y in range(rect[1], rect[3]) if is_curve(shot.px(x, y))]
        if not xs or not ys:
            raise Fail("range drag: no curve in the new tab")
        xa, xb = int(xs[0] + 0.1 * (xs[-1] - xs[0])), int(xs[0] + 0.9 * (xs[-1] - xs[0]))
        ya, yb = max(rect[1] + 2, min(ys) - 15), min(rect[3] - 2, max(ys) + 15)
        s.click(*self.TOOL_DEVIATION, pause=0.7)
        s.click(*self.LINE_DEVIATION, pause=0.6)
        s.xdo("mousemove", xa, ya)
        time.sleep(0.25)
        s.xdo("mousemove", xa + 1, ya)
        time.sleep(0.25)
        s.xdo("mousedown", 1)
        time.sleep(0.3)
        moves = 40
        runs = []
        t0 = time.monotonic()
        for i in range(1, moves + 1):
            run0 = s.pinger.schedstat()[0]
            s.xdo("mousemove", xa + (xb - xa) * i // moves, ya + (yb - ya) * i // moves)
            time.sleep(0.08)
            runs.append((s.pinger.schedstat()[0] - run0) / 1e6)
        t1 = time.monotonic()
        run0 = s.pinger.schedstat()[0]
        s.xdo("mouseup", 1)
        released = s.quiet(1.0)
        t2 = time.monotonic()
        release_run = (s.pinger.schedstat()[0] - run0) / 1e6
        time.sleep(0.3)
        w = s.pinger.worst(t0, t1)
        if w:
            self.times.append(("drag moves", w[0], max(runs), w[2], sum(runs)))
        w = s.pinger.worst(t1, t2)
        if w:
            self.times.append(("drag release", w[0], w[1], w[2], release_run))
        self.drag_moves = (sum(runs) / len(runs), max(runs), release_run)
        print("range drag: each move's run (ms): %s" % " ".join("%.1f" % r for r in runs), flush=True)
        # The band under the stretch: columns between the drag's ends with dark pixels (the
        # band's) below the curve's lowest row.
        below = sum(1 for x in range(xa, xb)
                    if any(sum(released.px(x, y)) < 450 for y in range(max(ys) + 3, min(rect[3], max(ys) + 120))))
        s.shot("range-drag")
        self.case("range drag: the band is drawn once released", below > (xb - xa) // 2,
                  "%d of %d columns with the band under the stretch" % (below, xb - xa))
        # The value placed below the band.
        s.click((xa + xb) // 2, min(rect[3] - 5, max(ys) + 140), pause=1.0)


def run_size(args, size, app, lean, timing):
    out = os.path.join(args.out, size)
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="zn-roads-")
    s = Session(app, size, work, out, None)
    roads = None
    try:
        s.start()
        if timing:
            s.pinger = Pinger(s.display, s.window, s.program.pid)
            s.pinger.start()
        roads = Roads(s, lean, timing)
        roads.run()
    except Fail as e:
        if roads is None:
            roads = Roads(s, lean, timing)
        roads.case("road", False, str(e))
        try:
            s.shot("failed")
        except Exception:
            pass
    finally:
        s.stop()
        for name in ("app.log",):
            p = os.path.join(work, name)
            if os.path.exists(p):
                shutil.copy(p, out)
        logs = os.path.join(work, "run", "logs")
        if os.path.isdir(logs):
            for n in os.listdir(logs):
                shutil.copy(os.path.join(logs, n), os.path.join(out, "program-" + n))
        shutil.rmtree(work, ignore_errors=True)
    return roads


def load1():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--out", default=os.path.join(ROOT, "operator-roads"))
    ap.add_argument("--size", action="append")
    ap.add_argument("--lean", action="store_true")
    ap.add_argument("--timing", action="store_true")
    ap.add_argument("--points", type=int, default=100000, help="points of the trace (10^5)")
    ap.add_argument("--deadline", type=int, default=0,
                    help="seconds after which the run ends as failed, its program and display closed")
    ap.add_argument("--keep-failed", help="where the pictures of a failed run are copied")
    args = ap.parse_args()
    global TRACE_POINTS
    TRACE_POINTS = max(1000, args.points)
    sizes = args.size or (["1024x768"] if args.lean else ["1024x768", "1600x1000"])
    missing = [t for t in ("Xvfb", "openbox", "xdotool", "xwininfo") if not shutil.which(t)]
    if missing:
        print("SKIP operator roads: %s missing (scripts/install-deps.sh)" % ", ".join(missing))
        return 1 if os.environ.get("CI") == "true" else 77
    path_file = os.path.join(args.build, "zondaris.path")
    if not os.path.exists(path_file):
        print("operator roads: %s missing: build first" % path_file)
        return 1
    app = open(path_file).readline().strip()
    args.out = os.path.abspath(args.out)
    # Whatever ends the script, its children go with it (prctl), and a TERM (also the one its
    # parent's end sends, as a test's time-out ends the test's shell) or the deadline ends it
    # through the finally clauses that close the program first.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    def too_late(*_):
        raise Fail("the run took more than %d s" % args.deadline)

    if args.deadline > 0:
        signal.signal(signal.SIGALRM, too_late)
        signal.alarm(args.deadline)
    failed = False
    for size in sizes:
        roads = run_size(args, size, app, args.lean, args.timing)
        failed |= any(not ok for _, ok, _ in roads.results)
        if args.timing and roads.times:
            print("\n%s, 1-minute load %s" % (size, load1()))
            print("%-20s %10s %10s %10s %12s" % ("road", "gap ms", "run ms", "wait ms", "run in all"))
            for name, gap, run, wait, total in roads.times:
                print("%-20s %10.0f %10.1f %10.1f %12.1f" % (name, gap, run, wait, total))
            if roads.drag_moves:
                print("range drag on 10^6 points: %.1f ms run per move (mean), %.1f ms the longest; "
                      "the release %.1f ms in all" % roads.drag_moves)
        print("pictures: %s" % os.path.join(args.out, size), flush=True)
    if failed and args.keep_failed:
        shutil.rmtree(args.keep_failed, ignore_errors=True)
        shutil.copytree(args.out, args.keep_failed)
        print("pictures of the failed run kept in %s" % args.keep_failed, flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
