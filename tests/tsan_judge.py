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
A report whose two accesses are both Qt's (or the system's) passes, and so does one whose only
access of ours is an event filter or event handler of ours reading an event's type (two bytes)
that Qt wrote on another thread: an event Qt posted there (a queued signal's call) and delivers
here, through the same queue. A report of another kind
(a thread leak, a lock order) fails when the project's code is the first frame of its stack.
Each report is named with its accesses' file and line.

The program runs with TSAN_OPTIONS as given (suppressions and the like) less
ignore_noninstrumented_modules, halt_on_error and exitcode, and with its reports written to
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
        # The program's own code: named, it is ours; unnamed, it is a template of a system
        # header instantiated there (Qt's slot objects, QtConcurrent's tasks) that the line
        # tables do not cover, and the frames below it tell.
        return "project" if path else "header"
    return "system"


def owner(frames):
    """('project' or 'system', where) of the access a stack made; a system access is named
    with the project's frame that called into it, if any."""
    for i, (function, where, module) in enumerate(frames):
        kind = kind_of(function, where, module)
        if kind in ("interceptor", "header"):
            continue
        place = where if where != "<null>" else "%s in %s" % (function, module)
        if kind == "system":
            caller = [w for f, w, m in frames[i + 1:] if kind_of(f, w, m) == "project" and w != "<null>"]
            if caller:
                place += " (called from %s)" % caller[0]
        return kind, place
    if frames:
        function, where, module = frames[0]
        return "system", where if where != "<null>" else module
    return "system", "a stack TSan no longer had"


def owning_function(frames):
    """The function of the frame that made a stack's access (past interceptors and headers)."""
    for function, where, module in frames:
        if kind_of(function, where, module) not in ("interceptor", "header"):
            return function
    return ""


POSTED_EVENT_READ = re.compile(r"^(Previous )?[Rr]ead of size 2 ")
EVENT_HANDLER = re.compile(r"::(eventFilter|event)\(")


def posted_event_type_read(accesses):
    """Whether a report's only access of ours is a filter or handler reading the type of an
    event Qt posted from another thread (the other access Qt's own)."""
    if len(accesses) != 2:
        return False
    ours = [(line, frames) for line, frames in accesses if owner(frames)[0] == "project"]
    if len(ours) != 1:
        return False
    line, frames = ours[0]
    return bool(POSTED_EVENT_READ.match(line)) and bool(EVENT_HANDLER.search(owning_function(frames)))


def reports(text):
    """(title, [(access line, [frames])], [frames of the first stack]) of each report."""
    for block in text.split("==================\n"):
        title = re.search(r"WARNING: ThreadSanitizer: (.*?) \(pid=\d+\)", block)
        if not title:
            continue
        accesses, stack, current = [], [], None
        for line in block.splitlines():
            if ACCESS.match(line):
                current = (line.strip().rstrip(":"), [])
                accesses.append(current)
                continue
            if not line.startswith("    "):
                current = None  # another section: the block's place, a thread, a mutex
                continue
            parts = frame_parts(line)
            if parts is None:
                continue
            if current is not None:
                current[1].append(parts)
            elif not accesses and len(stack) < 64:
                stack.append(parts)
        yield title.group(1), accesses, stack


def judge(paths):
    failed = 0
    count = 0
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for title, accesses, stack in reports(text):
            count += 1
            if accesses:
                sides = [(line, owner(frames)) for line, frames in accesses]
                ours = [s for s in sides if s[1][0] == "project"]
                named = "; ".join("%s at %s" % (line, where) for line, (_, where) in sides)
                if ours and posted_event_type_read(accesses):
                    print("tsan-judge: pass: %s, a posted event's type read where Qt delivers it: %s"
                          % (title, named))
                    continue
            else:
                kind, where = owner(stack)
                ours = [where] if kind == "project" else []
                named = "at " + where
            if ours:
                failed += 1
                print("tsan-judge: FAIL: %s, the project's code races: %s" % (title, named))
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
