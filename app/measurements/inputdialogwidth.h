#pragma once

class QInputDialog;

// A short question ("Текст:") makes a narrow input window, whose title and label the window
// manager and the layout then cut ("Введи… текст"). Call after the title, the label and the
// input mode are set: the input field is widened so that the window holds its whole title in
// a bold title-bar font beside the title bar's buttons, and its whole label.
void widenInputDialogForTitle(QInputDialog* dialog);
