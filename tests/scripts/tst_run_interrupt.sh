#!/usr/bin/env bash
# Ctrl+C on the terminal of `xvfb-run -a bash scripts/run.sh --no-build` must end the program
# before the virtual display: an X server closes at once on the INT, and a program whose display
# goes first exits 1 without its log's last line. A TERM sent to the script's process on a
# terminal must end the program the same way, and the script with its status. Runs scripts/run.sh
# --no-build on a pseudo-terminal beside a stand-in X server that records an INT (as Xvfb, it
# handles the signal itself); the stand-in program takes a second to end on INT or TERM and
# records whether the display was still there. Ctrl+C is typed into the terminal; the TERM goes
# to the script's process, the stand-in program's parent.
set -uo pipefail
src=${ZN_SOURCE_DIR:?ZN_SOURCE_DIR is the source root}
tree=$PWD/tree
mkdir -p "$tree/scripts" "$tree/reports" "$tree/build"
cp "$src/scripts/run.sh" "$src/scripts/copy-reports.sh" "$src/scripts/foreground.py" "$tree/scripts/"
cat >"$tree/build/program" <<'PY'
#!/usr/bin/env python3
import os, signal, sys, time
log = open(os.environ["ZN_FAKE_LOG"], "a", buffering=1)
log.write("started by %d\n" % os.getppid())
def end(sig, frame):
    time.sleep(1.0)
    gone = os.path.exists(os.environ["ZN_FAKE_LOG"] + ".display-int")
    log.write("display gone first\n" if gone else "ended before the display\n")
    log.write("signal %d\n" % sig)
    sys.exit(0)
signal.signal(signal.SIGINT, end)
signal.signal(signal.SIGTERM, end)
while True:
    time.sleep(0.05)
PY
chmod +x "$tree/build/program"
echo "$tree/build/program" >"$tree/build/zondaris.path"
cat >"$PWD/display.py" <<'PY'
import os, signal, sys, time
def gone(sig, frame):
    open(os.environ["ZN_FAKE_LOG"] + ".display-int", "w").write("INT\n")
    sys.exit(0)
signal.signal(signal.SIGINT, gone)
time.sleep(60)
PY
python3 - "$tree" "$PWD" <<'PY'
import os, pty, re, signal, sys, time
tree, work = sys.argv[1], sys.argv[2]
failures = 0
for how in ("ctrl-c", "term"):
    log = os.path.join(work, "log-" + how)
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["ZN_FAKE_LOG"] = log
        os.environ["DISPLAY"] = ":99"
        os.chdir(tree)
        os.execvp("sh", ["sh", "-c", "python3 ../display.py & display=$!; bash scripts/run.sh --no-build; "
                         "echo \"status $?\" >>" + log + "; kill $display 2>/dev/null"])
    deadline = time.time() + 30
    while time.time() < deadline and not (os.path.exists(log) and "started" in open(log).read()):
        time.sleep(0.1)
    time.sleep(0.5)
    if how == "ctrl-c":
        os.write(fd, b"\x03")
    else:
        script = re.search(r"started by (\d+)", open(log).read())
        os.kill(int(script.group(1)), signal.SIGTERM)
    while True:
        try:
            if not os.read(fd, 1024):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    text = open(log).read() if os.path.exists(log) else ""
    wanted = ["ended before the display", "status 0"]
    wanted.append("signal %d" % (signal.SIGINT if how == "ctrl-c" else signal.SIGTERM))
    for want in wanted:
        if want in text:
            print("PASS: %s: %s" % (how, want))
        else:
            print("FAIL: %s: expected \"%s\", the run recorded:\n%s" % (how, want, text))
            failures += 1
sys.exit(1 if failures else 0)
PY
