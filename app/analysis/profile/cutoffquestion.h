#pragma once

#include "cutoffchoice.h"

class QObject;
class QWidget;

// The automatic cut-off choice's question "Изменение фильтра": whether to change to `cutoffUm`,
// with the tick "Автоматически менять фильтр" (the answer kept for the next choices). The
// instrument panel's key filter `keys` (may be null) is blocked while the box is open and left
// as it was found afterwards. A box whose parent goes while it is open answers "no".
CutoffChoice::Answer askCutoffChangeBox(QWidget* parent, QObject* keys, int cutoffUm);
