#pragma once

#include <QPixmap>

class AbstractTrace;
class ProfileAnalisisWidget;
class QWidget;

// The profile report of every visible trace group of `window`: one save question and one
// report per group (an additional trace whose parent is visible is covered by the parent's
// report), with the picture of the profile plot showing only that group. A trace still being
// read or recorded is skipped with a note. Cancelling a save question ends the whole run.
// Plugged into the window with ProfileAnalisisWidget::setReportWriter.
void writeProfileReports(ProfileAnalisisWidget* window, QWidget* parent);

// The profile plot showing only `trace` (and, for a profile trace, its additional traces as they
// were shown), at its current size; every trace's visibility is restored afterwards.
QPixmap profileReportImage(ProfileAnalisisWidget* window, const AbstractTrace* trace);
