#!/usr/bin/env python3
"""Runs a test program under ThreadSanitizer with Qt's own accesses judged too, and judges each
report by where its accesses were made.

Usage: tsan_judge.py PROGRAM [ARGUMENT...]       (run it, then judge its reports)
       tsan_judge.py --judge REPORT-FILE...       (judge reports written earlier)

A test whose threads' queued signals are handled while the sender still runs meets Qt's event
queue: the event and the argument copies that Qt allocates and fills on the sending thread are
read on the receiving thread, ordered by a QMutex TSan cannot see, in functions the
distribution's stripped Qt leaves unnamed. Such reports are Qt's own. Every report is read as
its two accesses (the one reported and the previous one); an access belongs to the frame that
made it, found by passing over TSan's interceptors (malloc, free, memcpy, ...) and the inline
code of system headers (Qt's and the standard library's templates):
  - a frame of app/ or tests/ (or of the code generated from them in the build folder): the
    access is the project's, and the report fails the
    test. This is a race of ours, a block that our code writes or reads while Qt frees it on
    another thread (a column freed by Qt), or one our code allocated and Qt reads elsewhere (an
    event of ours posted to another thread);
  - a frame of Qt or of another system library: the access is theirs.
An access made inside Qt (or the C library) for the project's code still counts as the
project's: the first frame of app/ or tests/ below Qt's frames on its stack is ours (two threads
of ours using one QString through Qt's out-of-line members race only inside Qt's realloc, memcpy
and free), unless the object is Qt's own, handed over through Qt's event queue: Qt's frames on
the way include the queue's functions (QUEUE below: posting, delivering a posted event or a
queued call), or the block was allocated there.
A report whose two accesses are both Qt's own passes, and so does a data race whose only access
of ours is an event filter or event handler of ours reading the type of an event that Qt
allocated and posted on another thread (two bytes at the type's place in a block Qt's queue
allocated) and delivers here, through the same queue. A frame of the program without line
information is a system header's template only when its function is one (Qt's or the standard
library's); an unnamed one is ours. A stack TSan failed to restore ("failed to restore the
stack") never passes, nor does a heap-use-after-free. A report of another kind (a thread leak,
a lock order) fails when the project's code is the first frame of its stack.
Each report is named with its accesses' file and line.

The program runs with TSAN_OPTIONS as given (suppressions and the like) less
ignore_noninstrumented_modules, halt_on_error and exitcode, with the longest history
(history_size=7, unless given, so that TSan rarely loses a stack), and with its reports written to
tsan-report.<pid> in the current directory, so those of programs it starts are judged too. The
exit status is the program's own when it failed, else 66 when a report fails, else 0.
"""
import glob
import os
import re
import subprocess
import sys

ROOTS = [os.path.realpath(p) for p in (os.environ.get("ZN_SOURCE_DIR", ""),
                                        os.environ.get("ZN_BINARY_DIR", "")) if p]
ACCESS = re.compile(r"^  (Read|Write|Atomic read|Atomic write|Previous read|Previous write|"
                    r"Previous atomic read|Previous atomic write) of size \d+ at \S+ by (.+?)"
                    r"(?: \(mutexes: .*\))?:$")
FRAME = re.compile(r"^\s+#\d+ (.*) \(([^()]*?)\+0x[0-9a-f]+\)$")


def frame_parts(line):
    """(function, file:line or '<null>', module) of a stack line, or None."""
    m = FRAME.match(line)
    if not m:
        return None
    head, module = m.group(1), m.group(2)
    function, _, where = head.rpartition(" ")
    return function, where, os.path.basename(module)


# Qt's functions of its event queue and queued calls, and of its thread pool's and futures' own
# records (kept under Qt's QMutex): an object whose accesses pass through one of them on the way
# from the project's code (or that one of them allocated) is Qt's own.
QUEUE = re.compile(r"QCoreApplication::postEvent|QCoreApplicationPrivate::sendPostedEvents|"
                   r"QObject::event\(|QMetaType::(create|destroy|construct|destruct)\(|"
                   r"QCoreApplication::sendPostedEvents|QCoreApplication::notify|"
                   r"QCoreApplicationPrivate::notify_helper|QApplication::notify|"
                   r"QApplicationPrivate::notify_helper|QMetaObject::activate|"
                   r"QMetaObject::invokeMethodImpl|QMetaCallEvent::|QAbstractEventDispatcher|"
                   r"QEventDispatcher|QEventLoop::|QThreadPipe|QPostEventList|"
                   r"QThreadPool|QFutureInterfaceBase")
# The templates of system headers that the program instantiates (a frame without line
# information of the program itself): Qt's and the standard library's.
HEADER_TEMPLATE = re.compile(r"^(QtPrivate::|QtConcurrent::|QtMetaTypePrivate::|std::|__gnu_cxx::|"
                             r"Q[A-Z][A-Za-z]*(<|::))")
LOST_STACK = "[failed to restore the stack]"
# Where an event keeps its type on x86-64: after the vtable pointer and QEvent's d pointer.
EVENT_TYPE_OFFSET = 16


def kind_of(function, where, module):
    path = where.rsplit(":", 2)[0] if where != "<null>" else ""
    if module.startswith("libtsan") or "/libsanitizer/" in path:
        return "interceptor"
    if path.startswith("/usr/include/"):
        return "header"
    real = os.path.realpath(path) if path else ""
    for root in ROOTS:
        if real.startswith(os.path.join(root, "app") + "/") or \
           real.startswith(os.path.join(root, "tests") + "/"):
            return "project"
    if len(ROOTS) > 1 and real.startswith(ROOTS[1] + "/"):
        return "project"  # moc's and uic's code of our classes
    if not module.startswith("lib") and not module.startswith("ld-"):
        # The program's own code: with a line, it is ours; without one, a template of a system
        # header instantiated there (Qt's slot objects, QtConcurrent's tasks) that the line
        # tables do not cover, and the frames below it tell, when its name is such a
        # template's; any other (a function of ours, or no name at all) is ours.
        if path:
            return "project"
        return "header" if HEADER_TEMPLATE.match(function) else "project"
    return "system"


def owner(frames):
    """(kind, where, queue) of the access a stack made: kind 'project' (made by our code),
    'for-us' (made inside Qt or the C library for a frame of ours below), 'system' (Qt's or the
    system's alone) or 'lost' (TSan failed to restore the stack); `queue` tells whether the Qt
    function that made it is one of its queue's (QUEUE, or one the stripped library leaves
    unnamed: its queue's static functions)."""
    if frames is None or frames == LOST_STACK:
        return "lost", "a stack TSan failed to restore", False
    for i, (function, where, module) in enumerate(frames):
        kind = kind_of(function, where, module)
        if kind in ("interceptor", "header"):
            continue
        place = where if where != "<null>" else "%s in %s" % (function, module)
        if kind == "system":
            queue = function == "<null>" or bool(QUEUE.search(function))
            below = frames[i + 1:]
            ours = next(((f, w, m) for f, w, m in below if kind_of(f, w, m) == "project"), None)
            if ours is not None:
                f, w, m = ours
                place += " (called from %s)" % (w if w != "<null>" else "%s in %s" % (f, m))
                return "for-us", place, queue
            return kind, place, queue
        return kind, place, False
    if frames:
        function, where, module = frames[0]
        return "system", where if where != "<null>" else module, False
    return "lost", "an empty stack", False


def qt_queue_block(allocated):
    """Whether a block was allocated by Qt's queue (an event, a queued call's arguments): the
    Qt function that allocated it is one of the queue's."""
    kind, _, queue = owner(allocated) if allocated else ("system", "", False)
    return kind in ("system", "for-us") and queue


def owning_function(frames):
    """The function of the frame that made a stack's access (past interceptors and headers)."""
    for function, where, module in frames:
        if kind_of(function, where, module) not in ("interceptor", "header"):
            return function
    return ""


POSTED_EVENT_READ = re.compile(r"^(Previous )?[Rr]ead of size 2 at (0x[0-9a-f]+) ")
EVENT_HANDLER = re.compile(r"::(eventFilter|event)\(")


def posted_event_type_read(title, accesses, location):
    """Whether a data race's only access of ours is a filter or handler reading the type of an
    event that Qt's queue allocated on another thread (the other access Qt's own)."""
    if not title.startswith("data race") or len(accesses) != 2 or not location:
        return False
    if not qt_queue_block(location["allocated"]):
        return False
    sides = [owner(frames)[0] for _, frames in accesses]
    if "lost" in sides or sides.count("project") != 1:
        return False
    line, frames = accesses[sides.index("project")]
    read = POSTED_EVENT_READ.match(line)
    if not read or frames == LOST_STACK:
        return False
    if int(read.group(2), 16) - location["block"] != EVENT_TYPE_OFFSET:
        return False
    return bool(EVENT_HANDLER.search(owning_function(frames)))


LOCATION = re.compile(r"^  Location is heap block of size \d+ at (0x[0-9a-f]+) allocated by ")


def reports(text):
    """(title, [(access line, [frames] or LOST_STACK)], [frames of the first stack] or
    LOST_STACK, location) of each report; the location is None or a heap block's
    {"block": address, "allocated": [frames] or LOST_STACK}."""
    for block in text.split("==================\n"):
        title = re.search(r"WARNING: ThreadSanitizer: (.*?) \(pid=\d+\)", block)
        if not title:
            continue
        accesses, stack, current, location, section = [], [], None, None, None
        for line in block.splitlines():
            if ACCESS.match(line):
                current = [line.strip().rstrip(":"), []]
                accesses.append(current)
                section = current
                continue
            heap = LOCATION.match(line)
            if heap:
                location = {"block": int(heap.group(1), 16), "allocated": []}
                section = None
                current = None
                continue
            if not line.startswith("    "):
                current = None  # another section: a thread, a mutex
                section = None
                continue
            if LOST_STACK in line:
                if current is not None:
                    current[1] = LOST_STACK
                elif location is not None and section is None and not location["allocated"]:
                    location["allocated"] = LOST_STACK
                elif not accesses and not stack:
                    stack = LOST_STACK
                continue
            parts = frame_parts(line)
            if parts is None:
                continue
            if current is not None:
                if current[1] != LOST_STACK:
                    current[1].append(parts)
            elif location is not None and location["allocated"] != LOST_STACK and \
                    line.startswith("    #"):
                location["allocated"].append(parts)
            elif not accesses and stack != LOST_STACK and len(stack) < 64:
                stack.append(parts)
        yield title.group(1), [tuple(a) for a in accesses], stack, location


def judge(paths):
    failed = 0
    count = 0
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for title, accesses, stack, location in reports(text):
            count += 1
            allocated = location["allocated"] if location else None
            if accesses:
                sides = [(line, owner(frames)) for line, frames in accesses]
                named = "; ".join("%s at %s" % (line, where) for line, (_, where, _) in sides)
                ours = [s for s in sides if s[1][0] in ("project", "lost")]
                # Made in Qt for our code on a side: ours, unless Qt's queue handed the object
                # over (a side or the block's allocation in the queue's functions).
                queued = any(q for _, (_, _, q) in sides) or qt_queue_block(allocated)
                if not queued:
                    ours += [s for s in sides if s[1][0] == "for-us"]
                if ours and all(k == "project" for _, (k, _, _) in ours) and \
                        posted_event_type_read(title, accesses, location):
                    print("tsan-judge: pass: %s, a posted event's type read where Qt delivers it: %s"
                          % (title, named))
                    continue
            else:
                kind, where, _ = owner(stack)
                ours = [where] if kind in ("project", "lost") else []
                named = "at " + where
            if title.startswith("heap-use-after-free"):
                failed += 1
                print("tsan-judge: FAIL: %s, a block used after it was freed: %s" % (title, named))
            elif ours:
                failed += 1
                print("tsan-judge: FAIL: %s, the project's code races (or TSan lost a stack): %s"
                      % (title, named))
            else:
                print("tsan-judge: pass: %s within Qt's (or the C library's) own code: %s"
                      % (title, named))
    print("tsan-judge: %d report(s), %d of the project's code" % (count, failed))
    return failed


def run(argv):
    options = [o for o in os.environ.get("TSAN_OPTIONS", "").split()
               if o.split("=")[0] not in ("ignore_noninstrumented_modules", "halt_on_error",
                                          "exitcode", "log_path")]
    prefix = os.path.join(os.getcwd(), "tsan-report")
    for old in glob.glob(prefix + ".*"):
        os.remove(old)
    env = dict(os.environ)
    # A lost stack fails the test: the longest history TSan keeps makes one rare.
    if not any(o.startswith("history_size=") for o in options):
        options.append("history_size=7")
    env["TSAN_OPTIONS"] = " ".join(options + ["halt_on_error=0", "exitcode=0",
                                              "log_path=" + prefix])
    status = subprocess.call(argv, env=env)
    paths = sorted(glob.glob(prefix + ".*"))
    for path in paths:  # the reports stay in the test's output
        with open(path, encoding="utf-8", errors="replace") as f:
            sys.stderr.write(f.read())
    failed = judge(paths)
    if status != 0:
        print("tsan-judge: the program failed (exit %d)" % status)
        return status if status > 0 else 1
    return 66 if failed else 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--judge":
        return 66 if judge(sys.argv[2:]) else 0
    return run(sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
