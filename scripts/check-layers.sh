#!/usr/bin/env bash
# Checks the layering of README.md's "Architecture" list against the code: every library link
# (CMake's own link graph, `cmake --graphviz`) and every quoted #include of a file under app/
# must point to the same layer or one before it, and the two analysis windows the README names
# as never reaching each other must not link or include one another, not even through a third
# library, and a folder the README says "reaches no widget" must not link (directly or through
# another library) nor include Qt Widgets, QCustomPlot or the folders that sentence names after
# it, and a folder the README says "reaches no instrument" must not link nor include the serial
# port library or the folders that sentence names after it, and no file outside a folder the
# README calls "the only door" to the classes that sentence names may hold one of them that it
# can change (a member, a reference or a pointer, not to const), and no file outside the folders
# a "changed only in their homes" sentence names may hold a trace class it names that it can
# change, make one, take a locked view that may change its points or take the changeable trace a
# TraceRef carries, and no file under app/ but app/core/threadhandoff.h may start a pool task
# itself (QtConcurrent::run, QThreadPool::start or the global pool's start): every one goes
# through ThreadHandOff. The layer list is read from README.md itself, so the two cannot drift
# apart; a folder under app/ that the list does not name fails the check too.
# Run from the repository root without arguments. It configures (nothing is built) the folder
# build-layers/ (or $ZN_LAYERS_BUILD_DIR) without tests and benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZN_LAYERS_BUILD_DIR:-$root/build-layers}
mkdir -p "$build"
# One graph of the whole project, without the per-target files.
cat > "$build/CMakeGraphVizOptions.cmake" <<'EOF'
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
EOF
rm -f "$build/links.dot"
if ! cmake -S "$root" -B "$build" -DZN_BUILD_TESTS=OFF -DZN_BUILD_BENCH=OFF \
     --graphviz="$build/links.dot" > "$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "check-layers: configuring $build failed" >&2
  exit 2
fi

python3 - "$root" "$build" <<'PY'
import os
import re
import sys

root, build = sys.argv[1], sys.argv[2]
problems = []


def fail(text):
    problems.append(text)


# --- The layer list: the numbered items of README.md's "## Architecture" section. Each item
# names its folders in backticks (`app/...`); a folder's subfolders share its layer. A sentence
# after the list holding "never reach each other" names folders that must stay apart.
readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
section = re.search(r"^## Architecture\s*$(.*?)(?=^## |\Z)", readme, re.M | re.S)
if not section:
    sys.exit("check-layers: README.md has no \"## Architecture\" section")
layers = {}      # folder -> (number, layer name)
apart = []       # folders that never reach each other
widgetless = []  # (folder, [forbidden folders]) of each "reaches no widget" sentence
deviceless = []  # (folder, [forbidden folders]) of each "reaches no instrument" sentence
doors = []       # (folder, [class names]) of each "the only door" sentence
item = None
for line in section.group(1).splitlines():
    m = re.match(r"^(\d+)\.\s+(.*)$", line)
    if m:
        item = (int(m.group(1)), m.group(2).split(",")[0].strip())
        text = m.group(2)
    elif item and line.startswith("   "):
        text = line
    else:
        item = None
        text = line
    folders = re.findall(r"`(app/[^`]*?)/?`", text)
    if item:
        for folder in folders:
            if folder in layers and layers[folder][0] != item[0]:
                fail("README.md names %s in layers %d and %d" % (folder, layers[folder][0], item[0]))
            layers[folder] = item
for paragraph in re.split(r"\n\s*\n", section.group(1)):
    if re.search(r"never\s+reach\s+each\s+other", paragraph) and not re.match(r"\s*\d+\.", paragraph):
        apart.extend(re.findall(r"`(app/[^`]*?)/?`", paragraph))
for paragraph in re.split(r"\n\s*\n", section.group(1)):
    if re.search(r"reaches\s+no\s+widget", paragraph) and not re.match(r"\s*\d+\.", paragraph):
        named = re.findall(r"`(app/[^`]*?)/?`", paragraph)
        if named:
            widgetless.append((named[0], named[1:]))
    if re.search(r"reaches\s+no\s+instrument", paragraph) and not re.match(r"\s*\d+\.", paragraph):
        named = re.findall(r"`(app/[^`]*?)/?`", paragraph)
        if named:
            deviceless.append((named[0], named[1:]))
    if re.search(r"the\s+only\s+door", paragraph) and not re.match(r"\s*\d+\.", paragraph):
        named = re.findall(r"`(app/[^`]*?)/?`", paragraph)
        classes = re.findall(r"`([A-Z]\w*)`", paragraph)
        if named and classes:
            doors.append((named[0], classes))
if not layers:
    sys.exit("check-layers: README.md's Architecture section lists no layer folders")


def layer_of(path):
    """(number, name, folder) of the longest listed folder holding path, or None."""
    best = None
    for folder, (number, name) in layers.items():
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[2]):
                best = (number, name, folder)
    return best


def apart_of(path):
    for folder in apart:
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def where(path):
    number, name, _ = layer_of(path)
    return "layer %d, %s" % (number, name)


# --- Targets, their folders and their links.
folders = {}
for line in open(os.path.join(build, "zn-target-folders.txt"), encoding="utf-8"):
    parts = line.split()
    if len(parts) == 3:
        folders[parts[0]] = parts[1]
        if parts[2] == "plain":
            fail("target %s in %s is declared by hand: declare it with zn_library "
                 "(cmake/ZnLibrary.cmake), which gives it its layer folder" % (parts[0], parts[1]))
for target, folder in sorted(folders.items()):
    if layer_of(folder) is None:
        fail("target %s lives in %s, which README.md's layer list does not name" % (target, folder))

dot = open(os.path.join(build, "links.dot"), encoding="utf-8").read()
names = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', dot))
links = {}
for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', dot):
    a, b = names.get(a), names.get(b)
    if a in folders and b in folders:
        links.setdefault(a, set()).add(b)

for a in sorted(links):
    fa = folders[a]
    if layer_of(fa) is None:
        continue
    for b in sorted(links[a]):
        fb = folders[b]
        if layer_of(fb) is None:
            continue
        if layer_of(fb)[0] > layer_of(fa)[0]:
            fail("link %s -> %s goes upward: %s (%s) may use only the layers before it, "
                 "%s is in %s" % (a, b, a, where(fa), fb, where(fb)))


def reach(start):
    """Every target start links, directly or through others, with one path to each."""
    paths = {start: [start]}
    todo = [start]
    while todo:
        t = todo.pop()
        for u in sorted(links.get(t, ())):
            if u not in paths:
                paths[u] = paths[t] + [u]
                todo.append(u)
    return paths


for a in sorted(folders):
    side = apart_of(folders[a])
    if side is None:
        continue
    for b, path in sorted(reach(a).items()):
        other = apart_of(folders[b])
        if other is not None and other != side:
            fail("link %s reaches the other analysis window: %s (%s) must never reach %s"
                 % (" -> ".join(path), side, a, other))

# --- Folders kept from widgets or from the instrument: no link path from their targets to the
# kept-off libraries (Qt Widgets and QCustomPlot, resp. the serial port library) or to a target
# of a forbidden folder.
all_links = {}
for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', dot):
    all_links.setdefault(names.get(a), set()).add(names.get(b))


def widget_library(name):
    return name == "Qt5::Widgets" or "qcustomplot" in name.lower()


def serial_library(name):
    return "serial" in name.lower()


def in_folders(path, roots):
    return any(path == r or path.startswith(r + "/") for r in roots)


def kept_off_path(start, library, forbidden):
    """A link path from start to a library for which library(name) holds, or to a target of the
    forbidden folders."""
    paths = {start: [start]}
    todo = [start]
    while todo:
        t = todo.pop()
        for u in sorted(all_links.get(t, ())):
            if u in paths:
                continue
            paths[u] = paths[t] + [u]
            if library(u) or (u in folders and in_folders(folders[u], forbidden)):
                return paths[u]
            todo.append(u)
    return None


tainted = set()  # targets that reach widgets
for t in folders:
    if kept_off_path(t, widget_library, []) is not None:
        tainted.add(t)
for sentences, library, text in (
        (widgetless, widget_library, "reaches widgets: %s must reach no widget (Qt Widgets, QCustomPlot%s)"),
        (deviceless, serial_library, "reaches the instrument: %s must reach no instrument (the serial port%s)")):
    for folder, forbidden in sentences:
        for t in sorted(folders):
            if not in_folders(folders[t], [folder]):
                continue
            path = kept_off_path(t, library, forbidden)
            if path:
                fail("link %s " % " -> ".join(path) +
                     text % (folder, "".join(", " + f for f in forbidden)))

qt_widgets_headers = set()
for base in ("/usr/include/x86_64-linux-gnu/qt5/QtWidgets", "/usr/include/qt5/QtWidgets"):
    if os.path.isdir(base):
        qt_widgets_headers.update(os.listdir(base))


def widget_header(path):
    """True for a file under app/ that belongs to a forbidden folder or whose folder holds only
    libraries reaching widgets."""
    d = os.path.dirname(path)
    owners = [t for t, f in folders.items() if f == d]
    return bool(owners) and all(t in tainted for t in owners)


# --- Includes. A quoted include is looked for beside the including file, then among the files
# under app/ by its name (as the libraries' include folders would find it).
sources = []
for dirpath, dirnames, filenames in os.walk(os.path.join(root, "app")):
    for f in filenames:
        if f.endswith((".h", ".hpp", ".cpp")):
            sources.append(os.path.relpath(os.path.join(dirpath, f), root))
sources.sort()
by_name = {}
for s in sources:
    by_name.setdefault(os.path.basename(s), []).append(s)
    if layer_of(s) is None:
        fail("%s lies in a folder that README.md's layer list does not name" % s)

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
angled = re.compile(r'^\s*#\s*include\s*<([^>]+)>')
for s in sources:
    mine = layer_of(s)
    if mine is None:
        continue
    free = [(f, fb) for f, fb in widgetless if in_folders(s, [f])]
    apart_from_device = [(f, fb) for f, fb in deviceless if in_folders(s, [f])]
    with open(os.path.join(root, s), encoding="utf-8", errors="replace") as fh:
        for number, line in enumerate(fh, 1):
            a = angled.match(line)
            if a and apart_from_device and "serial" in a.group(1).split("/")[-1].lower():
                fail("%s:%d includes <%s>, a serial port header: %s must reach no instrument"
                     % (s, number, a.group(1), apart_from_device[0][0]))
                continue
            if a and free:
                name = a.group(1)
                base = name.split("/")[-1]
                if name.startswith("QtWidgets") or base in qt_widgets_headers or \
                        "qcustomplot" in name.lower():
                    fail("%s:%d includes <%s>, a widget header: %s must reach no widget"
                         % (s, number, name, free[0][0]))
                continue
            m = include.match(line)
            if not m:
                continue
            name = m.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(s), name))
            if os.path.isfile(os.path.join(root, beside)):
                found = [beside]
            else:
                found = [c for c in by_name.get(os.path.basename(name), [])
                         if c.endswith("/" + name)]
            found = [c for c in found if layer_of(c) is not None]
            if found and apart_from_device and all(in_folders(c, apart_from_device[0][1]) for c in found):
                fail("%s:%d includes \"%s\", which reaches the instrument (%s): %s must reach no "
                     "instrument" % (s, number, name, found[0], apart_from_device[0][0]))
                continue
            if not found:
                if free and name.startswith("ui_"):
                    fail("%s:%d includes \"%s\", a form: %s must reach no widget"
                         % (s, number, name, free[0][0]))
                continue   # a generated (ui_*.h, *.moc) or a library header
            if free and all(in_folders(c, free[0][1]) or
                            (widget_header(c) and not in_folders(c, [free[0][0]])) for c in found):
                fail("%s:%d includes \"%s\", which reaches widgets (%s): %s must reach no widget"
                     % (s, number, name, found[0], free[0][0]))
                continue
            allowed = [c for c in found
                       if layer_of(c)[0] <= mine[0]
                       and not (apart_of(s) and apart_of(c) and apart_of(s) != apart_of(c))]
            if allowed:
                continue
            c = found[0]
            if layer_of(c)[0] > mine[0]:
                fail("%s:%d includes \"%s\" upward: %s (%s) may use only the layers before it, "
                     "%s is in %s" % (s, number, name, s, where(s), c, where(c)))
            else:
                fail("%s:%d includes \"%s\" from the other analysis window: %s must never "
                     "reach %s" % (s, number, name, apart_of(s), apart_of(c)))

# --- Doors: outside its folder, a class named by an "only door" sentence is held only as a const
# view. Comments and literals are blanked (their lines kept), then each use of the name is judged
# by what surrounds it: `const C&`, `C const*` and `C::` pass; `C&`, `C*`, `C* const`, `C name;`
# and a template argument `<C>` hold one that may be changed.
def code_only(text):
    """text with comments, strings and characters blanked, newlines kept."""
    token = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return token.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


for folder, classes in doors:
    use = re.compile(r"(?<![\w:])(%s)\b(?!\s*::)" % "|".join(map(re.escape, classes)))
    for s in sources:
        if in_folders(s, [folder]):
            continue
        with open(os.path.join(root, s), encoding="utf-8", errors="replace") as fh:
            code = code_only(fh.read())
        for m in use.finditer(code):
            before = code[max(0, m.start() - 40):m.start()]
            after = code[m.end():m.end() + 80]
            if re.search(r"\b(const|class|struct|friend)\s+$", before) or re.match(r"\s*const\b", after):
                continue
            if not re.match(r"\s*(&|\*|>|\w+\s*[;{=(,)\[])", after):
                continue
            number = code.count("\n", 0, m.start()) + 1
            line = code.splitlines()[number - 1].strip()
            fail("%s:%d holds a %s it may change (%s): only %s may; ask it, or hold a const %s"
                 % (s, number, m.group(1), line, folder, m.group(1)))

# --- Trace homes: outside the folders a "changed only in their homes" sentence names, a trace
# class that sentence names is held only through const pointers and references, and neither a
# locked view that may change the points (TraceDataView, or getData()/getRawData() held as a
# plain `auto`: the reading view is ConstTraceDataView or `const auto`), the changeable trace of
# a TraceRef (its writable()) nor a trace's fields that hand out changeable traces or steps even
# from a const trace (a profile's links, its repeats, the chains' steps) are taken. A use of the class is judged as the doors' are, and a
# trace made with `new` fails too.
homes = []  # (home folders, trace class names) of each "changed only in their homes" sentence
for paragraph in re.split(r"\n\s*\n", section.group(1)):
    if re.search(r"changed\s+only\s+in\s+their\s+homes", paragraph) and not re.match(r"\s*\d+\.", paragraph):
        named = re.findall(r"`(app/[^`]*?)/?`", paragraph)
        classes = re.findall(r"`([A-Z]\w*Trace)`", paragraph)
        if named and classes:
            homes.append((named, classes))
changer = re.compile(r"(?<![\w:])TraceDataView\b|(?:\.|->)\s*writable\s*\(|"
                     r"(?:\.|->)\s*(?:parentTrace|additionalTraces|finishedRepeats|singlePointProcessors|"
                     r"postProcessors)\b|"
                     r"(?<!const )\bauto\s+\w+\s*=[^;{}]*?\bget(?:Raw)?Data\s*\(\s*\)\s*;")
for folders_, classes in homes:
    use = re.compile(r"(?<![\w:])(%s)\b(?!\s*::)" % "|".join(map(re.escape, classes)))
    for s in sources:
        if in_folders(s, folders_):
            continue
        with open(os.path.join(root, s), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        code = code_only(text)
        found = []
        for m in use.finditer(code):
            before = code[max(0, m.start() - 40):m.start()]
            after = code[m.end():m.end() + 80]
            made = re.search(r"\bnew\s+$", before)
            if not made:
                if re.search(r"\b(const|class|struct|friend)\s+$", before) or re.match(r"\s*const\b", after):
                    continue
                if not re.match(r"\s*(&|\*|>|\w+\s*[;{=(,)\[])", after):
                    continue
            article = "an" if m.group(1)[0] in "AEIOU" else "a"
            found.append((m.start(), "%s %s %s" % ("makes" if made else "holds", article, m.group(1)) +
                          ("" if made else " it may change")))
        for m in changer.finditer(code):
            link = re.search(r"parentTrace|additionalTraces|finishedRepeats|\w+Processors", m.group(0))
            what = ("TraceDataView" if "TraceDataView" in m.group(0) else
                    "TraceRef::writable" if "writable" in m.group(0) else
                    "%s, which hands out what a const trace may not change: read parent() or repeats()"
                    % link.group(0) if link else "a view held as auto, not const auto")
            found.append((m.start(), "takes a trace's points or the trace to change them (%s)" % what))
        for start, what in sorted(found):
            number = code.count("\n", 0, start) + 1
            line = text.splitlines()[number - 1].strip()
            fail("%s:%d %s (%s): traces are changed only in %s; read a const one and ask the session"
                 % (s, number, what, line, ", ".join(folders_)))

# --- One door for pool tasks: a task for a thread pool is started through app/core/threadhandoff.h
# alone (ThreadHandOff::run or ::start), never by QtConcurrent::run or a pool's own start (the
# global pool's, or one held under a name ending in "pool").
pool_door = "app/core/threadhandoff.h"
raw_start = re.compile(r"\bQtConcurrent\s*::\s*run\b|\bQThreadPool\s*::\s*(?:start|tryStart)\b|"
                       r"\bglobalInstance\s*\(\s*\)\s*->\s*(?:start|tryStart)\b|"
                       r"\b\w*[pP]ool\s*(?:\.|->)\s*(?:start|tryStart)\s*\(")
for s in sources:
    if s == pool_door:
        continue
    with open(os.path.join(root, s), encoding="utf-8", errors="replace") as fh:
        code = code_only(fh.read())
    for m in raw_start.finditer(code):
        number = code.count("\n", 0, m.start()) + 1
        fail("%s:%d starts a pool task by %s: every pool task starts through %s "
             "(ThreadHandOff::run or ThreadHandOff::start)"
             % (s, number, re.sub(r"\s+|\($", "", m.group(0)), pool_door))

if problems:
    for p in problems:
        print("check-layers: " + p, file=sys.stderr)
    print("check-layers: %d rule(s) of README.md's layer list broken" % len(problems),
          file=sys.stderr)
    sys.exit(1)
print("check-layers: %d targets, %d links and the includes of %d files keep README.md's %d layers"
      % (len(folders), sum(len(v) for v in links.values()), len(sources),
         len({n for n, _ in layers.values()})))
PY
