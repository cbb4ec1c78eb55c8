#pragma once

class QObject;
class QWidget;

// What the per-trace plot objects may need of the profile window that owns them: they ask no
// question and change no trace or setting themselves. The window implements it; tests use a
// small stand-in.
class IProfileWindow
{
public:
    virtual ~IProfileWindow() = default;

    // The window itself, as a parent of what the plot objects show.
    virtual QWidget* dialogParent() = 0;
    // The keyboard filter of the instrument panel (may be null); the window blocks its signals
    // while one of its questions is open.
    virtual QObject* keyReceiver() = 0;
};
