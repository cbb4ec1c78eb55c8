#pragma once

class AbstractTrace;
class QObject;
class QWidget;

// What the per-trace plot objects need of the profile window that owns them. The window
// implements it; tests use a small stand-in.
class IProfileWindow
{
public:
    virtual ~IProfileWindow() = default;

    // Parent widget of the questions the plot objects ask (the window itself).
    virtual QWidget* dialogParent() = 0;
    // The keyboard filter of the instrument panel; its signals are blocked while a question
    // is open, so that instrument keys do nothing meanwhile. May be null.
    virtual QObject* keyReceiver() = 0;
    // Selects cut-off `index` of the cut-off table on the instrument panel: stores the index
    // setting, sends the cut-off to the instrument, saves the settings and sets the selector.
    virtual void setFilterIndex(int index) = 0;
    // The cut-off (µm) the automatic choice chose for `trace`: the window sets it, as it sets
    // every change of a trace's cut-off, in one place.
    virtual void setTraceCutoff(AbstractTrace* trace, double cutoffUm) = 0;
};
