#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QEvent;
class QWidget;

// Holds the mouse input of a widget while what it shows is being changed (the contour plot
// during a unit change: its curves, axes and measurements not yet in one unit), and hands it on
// in its order once the change is shown, so a click is mapped through the axes and onto the
// curves of one and the same unit.
class HeldInput : public QObject
{
public:
    explicit HeldInput(QWidget* target);
    ~HeldInput() override;

    void hold() { holding = true; }
    // Stops holding and delivers what was held (nothing when the target went meanwhile).
    void release();
    // Stops holding and drops what was held (what it was aimed at is no longer shown).
    void discard();
    bool isHolding() const { return holding; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target;
    bool holding = false;
    std::vector<std::unique_ptr<QEvent>> held;
};
