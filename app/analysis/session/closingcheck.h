#pragma once

#include <QList>
#include <QString>

class TraceFileGate;
class TraceStore;

// The traces of `store` whose work exists only in the window (TraceFileGate::onlyInWindow): each
// main trace (with its repeats) and each repeat listed on its own, in ascending id. A trace
// being read or recorded is left out.
QList<int> windowOnlyTraces(const TraceStore& store, const TraceFileGate& gate);

// The sentence naming the traces of `store` that exist only in the window as the trace list names
// them ("Трассы «a», «a (2)» есть только в окне программы: …", "Трасса «a» есть …" for one),
// without the closing question; empty when there are none.
QString windowOnlyText(const TraceStore& store, const TraceFileGate& gate);

// Before the window closes: when some trace exists only in the window, asks once through the
// gate's prompts, naming the traces as the trace list names them. True when the window may close
// (nothing would be lost, or the operator agreed); false keeps it open with everything as it is.
bool confirmClosing(const TraceStore& store, const TraceFileGate& gate);
