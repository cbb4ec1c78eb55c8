#pragma once

#include "readdisplay.h"

class ProfileAnalisisWidget;

// The profile window's side of a read's display: its plot objects, curves, locks and the
// focus after a read, the trace list's values at a read's end. GUI thread only.
class ProfileReadHost : public ReadDisplay::Host
{
public:
    explicit ProfileReadHost(ProfileAnalisisWidget& window) : w(window) {}

    TraceGraphsHolder* makeHolder(const AbstractTrace* trace) override;
    void draw(TraceGraphsHolder* holder) override;
    void drawAway(const QVector<int>& ids, std::function<void()> shown) override;
    void setLocked(bool locked) override;
    void refreshAfterRead() override;
    void resetView() override;
    ProcessingControls controls() const override;
    void discard(int id) override;
    void warning(const QString& title, const QString& text) override;

private:
    // The keys go to the trace list, where the trace read is selected.
    void focusAfterRead();

    ProfileAnalisisWidget& w;
};
