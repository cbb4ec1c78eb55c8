#!/usr/bin/env bash
# Guards against the layer check letting an upward link or include, a window reaching the other
# window, a widget or the instrument reaching the session, a file outside the session holding one
# of its parts it may change, a trace changed outside its homes, a pool task started outside
# ThreadHandOff, a library declared by hand or a folder missing from README.md's list pass unseen.
# Runs scripts/check-layers.sh on a copy of the sources (in the current directory), first as it is,
# then with one fault put in at a time; each fault must fail the check with a message naming it.
set -uo pipefail
src=${ZN_SOURCE_DIR:?ZN_SOURCE_DIR is the source root}
copy=$PWD/tree
mkdir -p "$copy/scripts"
cp -r "$src/CMakeLists.txt" "$src/README.md" "$src/cmake" "$src/app" "$copy/"
cp "$src/scripts/check-layers.sh" "$copy/scripts/"
failures=0

check() {  # check <case> <expected rc> <text the output must hold>
  local out rc
  out=$(cd "$copy" && bash scripts/check-layers.sh 2>&1)
  rc=$?
  if [ "$rc" -ne "$2" ] || ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL: $1: exit $rc (expected $2), output without \"$3\":"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "PASS: $1"
  fi
}

# with <file> <line> <case> <expected text>: appends the line, checks, puts the file back.
with() {
  cp "$copy/$1" "$copy/$1.orig"
  printf '%s\n' "$2" >> "$copy/$1"
  check "$3" 1 "$4"
  mv "$copy/$1.orig" "$copy/$1"
}

check "the tree as it is" 0 "keep README.md's 14 layers"
with app/device/devicecommands.cpp '#include "plotwidget.h"' "upward include" \
  'app/device/devicecommands.cpp:'
with app/device/devicecommands.cpp '#include "../plot/plotwidget.h"' "upward relative include" \
  'includes "../plot/plotwidget.h" upward'
with app/device/CMakeLists.txt 'target_link_libraries(zn_device PRIVATE zn_plot)' "upward link" \
  'link zn_device -> zn_plot goes upward'
with app/analysis/profile/tracegraphs.cpp '#include "contourview.h"' "window includes the other" \
  'must never reach app/analysis/contour'
with app/analysis/base/CMakeLists.txt 'target_link_libraries(zn_analysis_base PUBLIC zn_measurement_tree)' \
  "window reaches the other through a shared library" \
  'zn_tracelist -> zn_analysis_base -> zn_measurement_tree reaches the other analysis window'

# The session reaches no widget, though the plot layer and the measurements lie below it.
with app/analysis/session/tracejoin.cpp '#include <QWidget>' "widget header in the session" \
  'app/analysis/session/tracejoin.cpp:'
with app/analysis/session/tracejoin.cpp '#include <QtWidgets/QDialog>' "widget header with its module" \
  'includes <QtWidgets/QDialog>, a widget header: app/analysis/session must reach no widget'
with app/analysis/session/profilesession.cpp '#include <qcustomplot.h>' "QCustomPlot in the session" \
  'includes <qcustomplot.h>, a widget header'
with app/analysis/session/profilesession.h '#include "plotwidget.h"' "plot layer in the session" \
  'includes "plotwidget.h", which reaches widgets (app/plot/plotwidget.h)'
with app/analysis/session/tracestore.cpp '#include "measurement.h"' "a widget library's header in the session" \
  'includes "measurement.h", which reaches widgets'
with app/analysis/session/CMakeLists.txt 'target_link_libraries(zn_analysis_session PUBLIC zn_measurements)' \
  "session links widgets through a library below it" \
  'link zn_analysis_session -> zn_measurements -> '

# The session reaches no instrument, though the instrument link and the trace sources lie below it.
with app/analysis/session/CMakeLists.txt 'target_link_libraries(zn_analysis_session PUBLIC zn_dataproviders)' \
  "session links the instrument through the trace sources" \
  'link zn_analysis_session -> zn_dataproviders reaches the instrument'
with app/analysis/session/CMakeLists.txt 'target_link_libraries(zn_analysis_session PRIVATE PkgConfig::CXXSERIAL)' \
  "session links the serial port library" \
  'link zn_analysis_session -> PkgConfig::CXXSERIAL reaches the instrument'
with app/analysis/session/tracefiles.cpp '#include "device.h"' "instrument link header in the session" \
  'includes "device.h", which reaches the instrument (app/device/device.h)'
with app/analysis/session/profilesession.h '#include "filedataprovider.h"' "trace source header in the session" \
  'includes "filedataprovider.h", which reaches the instrument'
with app/analysis/session/tracefiles.cpp '#include <serial.h>' "serial port header in the session" \
  'includes <serial.h>, a serial port header: app/analysis/session must reach no instrument'

# The session is the only door to its parts: outside it they are held as const views alone.
with app/analysis/profile/tracegraphs.h 'struct Planted { TraceStore& store; };' "a member reference to the store" \
  'app/analysis/profile/tracegraphs.h:'
with app/analysis/profile/tracelist.h 'struct Planted { TraceFileGate* gate = nullptr; };' "a pointer to the gate" \
  'holds a TraceFileGate it may change (struct Planted { TraceFileGate* gate = nullptr; };)'
with app/analysis/profile/tracelist.cpp 'static ParamJobs* const jobs = nullptr;' "a const pointer to changeable jobs" \
  'holds a ParamJobs it may change'
with app/analysis/profile/profileanalisiswidget.h 'ChainRerun& planted();' "an accessor handing out the reruns" \
  'holds a ChainRerun it may change'
with app/analysis/contour/contourview.h 'struct Planted { TraceStore store; };' "a store held by value" \
  'app/analysis/contour/contourview.h:'
with app/ui/mainwindow.cpp 'static std::unique_ptr<TraceFileGate> planted;' "a gate as a template argument" \
  'app/ui/mainwindow.cpp:'
# Const views, names in comments and strings, and the session's own files pass.
cp "$copy/app/analysis/profile/tracegraphs.h" "$copy/tracegraphs.h.orig"
printf '%s\n' 'struct Views { const TraceStore& a; TraceFileGate const* b; const ParamJobs* c; };' \
  '// holds a TraceStore& in a comment' 'static const char* planted = "ChainRerun& text";' \
  'static bool heldAs = TraceStore::isHeld(nullptr);' >> "$copy/app/analysis/profile/tracegraphs.h"
printf '%s\n' 'struct Planted { TraceStore& store; };' >> "$copy/app/analysis/session/tracejoin.h"
check "const views of the session's parts" 0 "keep README.md's 14 layers"
mv "$copy/tracegraphs.h.orig" "$copy/app/analysis/profile/tracegraphs.h"
cp "$src/app/analysis/session/tracejoin.h" "$copy/app/analysis/session/tracejoin.h"
# The classes are README.md's own: a class the sentence no longer names may be held.
cp "$copy/README.md" "$copy/README.md.orig"
cp "$copy/app/analysis/profile/tracelist.h" "$copy/tracelist.h.orig"
printf '%s\n' 'struct Planted { ChainRerun& rerun; };' >> "$copy/app/analysis/profile/tracelist.h"
check "door classes read from README.md" 1 'holds a ChainRerun it may change'
sed -i 's/`ParamJobs` or `ChainRerun`/or `ParamJobs`/' "$copy/README.md"
check "a class README.md does not name" 0 "keep README.md's 14 layers"
mv "$copy/README.md.orig" "$copy/README.md"
mv "$copy/tracelist.h.orig" "$copy/app/analysis/profile/tracelist.h"

# Traces are changed only in their homes: elsewhere they are held through const pointers and
# references, read through const views, and neither made nor taken out of a TraceRef to change.
with app/analysis/profile/tracelist.cpp 'static void planted(AbstractTrace* t) { t->setName("x"); }' \
  "a pointer to a changeable trace" \
  'holds an AbstractTrace it may change (static void planted(AbstractTrace* t) { t->setName("x"); })'
with app/plot/tracegraphsholder.h 'void planted(ProfileTrace& trace);' "a reference to a changeable profile trace" \
  'app/plot/tracegraphsholder.h:'
with app/ui/mainwindow.cpp 'static AbstractTrace* const planted = nullptr;' "a const pointer to a changeable trace" \
  'app/ui/mainwindow.cpp:'
with app/analysis/contour/contourcurves.cpp \
  'static auto* planted(const AbstractTrace* t) { return dynamic_cast<ContourTrace*>(const_cast<AbstractTrace*>(t)); }' \
  "a cast to a changeable trace" 'holds a ContourTrace it may change'
with app/analysis/base/analisyswidget.h 'struct Planted { QVector<AbstractTrace*> traces; };' \
  "a changeable trace as a template argument" 'app/analysis/base/analisyswidget.h:'
with app/measurements/clickpoint.cpp 'static void* planted() { return new ContourTrace(); }' \
  "a trace made outside its homes" 'makes a ContourTrace'
with app/plot/tracegraphsholder.cpp \
  'static void planted(const AbstractTrace* t) { TraceDataView v = const_cast<AbstractTrace*>(t)->getData(); }' \
  "a changing view of the points" "takes a trace's points or the trace to change them (TraceDataView)"
with app/analysis/contour/contourcurves.cpp 'static void planted(TraceRef r) { auto v = r.get()->getData(); }' \
  "a view held as plain auto" \
  "takes a trace's points or the trace to change them (a view held as auto, not const auto)"
with app/ui/settingsdialog.cpp 'static void planted(TraceRef r) { r.writable()->setName("x"); }' \
  "the trace a TraceRef carries" "takes a trace's points or the trace to change them (TraceRef::writable)"
with app/analysis/profile/profilereport.cpp \
  'static void planted(const ProfileTrace* p) { if (p->parentTrace) p->parentTrace->setName("x"); }' \
  "a const trace's link to a changeable parent" \
  'takes a trace'"'"'s points or the trace to change them (parentTrace, which hands out what a const trace may not change'
with app/ui/mainwindow.cpp 'static int planted(const ProfileTrace& p) { return p.additionalTraces.size(); }' \
  "a const trace's changeable repeats" 'app/ui/mainwindow.cpp:'
# Const pointers, references and views, names in comments and strings, and the homes' own files
# pass.
for f in app/analysis/profile/tracelist.cpp app/analysis/session/tracejoin.cpp app/dataproviders/dataprovider.cpp; do
  cp "$copy/$f" "$copy/$f.orig"
done
printf '%s\n' \
  'struct Reads { const AbstractTrace* a; AbstractTrace const* b; const ProfileTrace& c; QVector<const ContourTrace*> d; };' \
  'static int planted(const AbstractTrace* t) { ConstTraceDataView v = t->getData(); const auto w = t->getRawData(); return v->size() + w->size() + ProfileTrace::Roughness; }' \
  'static bool linked(const ProfileTrace* p) { return p->parent() && p->repeats().contains(p->parent()); }' \
  '// an AbstractTrace* and a TraceDataView in a comment, r.writable() too' \
  'static const char* text = "ContourTrace& text";' >> "$copy/app/analysis/profile/tracelist.cpp"
printf '%s\n' 'static void planted(AbstractTrace* t) { TraceDataView v = t->getData(); }' \
  >> "$copy/app/analysis/session/tracejoin.cpp"
printf '%s\n' 'static AbstractTrace* planted(TraceRef r) { return r.writable(); }' \
  >> "$copy/app/dataproviders/dataprovider.cpp"
check "const traces and the traces' homes" 0 "keep README.md's 14 layers"
for f in app/analysis/profile/tracelist.cpp app/analysis/session/tracejoin.cpp app/dataproviders/dataprovider.cpp; do
  mv "$copy/$f.orig" "$copy/$f"
done
# The homes and the classes are README.md's own: a folder no longer named a home fails where it
# changes a trace; a class no longer named may be held.
cp "$copy/README.md" "$copy/README.md.orig"
sed -i 's/^`app\/tracefiles\/texttraceheader.h` and `app\/tracefiles\/texttraceheader.cpp`, and/and/' "$copy/README.md"
check "trace homes read from README.md" 1 'app/tracefiles/texttraceheader.cpp:'
cp "$copy/README.md.orig" "$copy/README.md"
cp "$copy/app/ui/mainwindow.cpp" "$copy/mainwindow.cpp.orig"
printf '%s\n' 'static ContourTrace* planted = nullptr;' >> "$copy/app/ui/mainwindow.cpp"
check "trace classes read from README.md" 1 'holds a ContourTrace it may change'
sed -i 's/^or `ContourTrace` it may change/it may change/' "$copy/README.md"
check "a trace class README.md does not name" 0 "keep README.md's 14 layers"
mv "$copy/README.md.orig" "$copy/README.md"
mv "$copy/mainwindow.cpp.orig" "$copy/app/ui/mainwindow.cpp"

# Every pool task starts through ThreadHandOff: QtConcurrent::run and a pool's own start fail
# anywhere else, named with file and line; a mention in a comment passes.
with app/analysis/contour/contourview.cpp 'static auto planted = QtConcurrent::run([] {});' \
  "QtConcurrent::run outside the pool door" \
  'app/analysis/contour/contourview.cpp:'
with app/device/devicecommands.cpp 'static void planted(QRunnable* r) { QThreadPool::globalInstance()->start(r); }' \
  "the global pool's own start" \
  'starts a pool task by globalInstance()->start: every pool task starts through app/core/threadhandoff.h'
with app/analysis/session/tracejoin.cpp 'static void planted(QThreadPool& p, QRunnable* r) { p.QThreadPool::start(r); }' \
  "QThreadPool::start" 'starts a pool task by QThreadPool::start'
with app/analysis/session/tracefilegate.cpp 'static void planted(TraceFileGate& g, QRunnable* r) { g.m_pool.start(r); }' \
  "a pool member's own start" 'starts a pool task by m_pool.start'
cp "$copy/app/device/devicecommands.cpp" "$copy/devicecommands.cpp.orig"
printf '%s\n' '// not QtConcurrent::run: ThreadHandOff::run' >> "$copy/app/device/devicecommands.cpp"
check "a pool start named in a comment" 0 "keep README.md's 14 layers"
mv "$copy/devicecommands.cpp.orig" "$copy/app/device/devicecommands.cpp"

with app/device/CMakeLists.txt 'add_library(zn_by_hand STATIC devicecommands.cpp)' "library declared by hand" \
  'target zn_by_hand in app/device is declared by hand'

# A folder the list does not name.
mkdir -p "$copy/app/extra" && echo '#pragma once' > "$copy/app/extra/extra.h"
check "folder not in the list" 1 "app/extra/extra.h lies in a folder that README.md's layer list"
rm -r "$copy/app/extra"

# The list is README.md's own: the panels moved below the instrument link turn its links upward.
cp "$copy/README.md" "$copy/README.md.orig"
sed -i 's|^5\. Instrument link, `app/device`|5. Instrument link, `app/panels`|; s|^7\. Instrument panels, `app/panels`|7. Instrument panels, `app/device`|' "$copy/README.md"
check "layer list read from README.md" 1 'link zn_panels -> zn_device goes upward'
mv "$copy/README.md.orig" "$copy/README.md"

exit $((failures > 0))
