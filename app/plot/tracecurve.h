#pragma once

#include <qcustomplot.h>

// The curve of a trace on the profile plot. It behaves as the library's curve, but with many
// points it draws its line reduced to the visible pixel columns and hit-tests without
// building the whole line first, so a trace of a million points stays responsive.
class TraceCurve : public QCPCurve
{
    Q_OBJECT
public:
    // Below this many points the library's own drawing is used.
    static constexpr int kDecimationThreshold = 20000;

    TraceCurve(QCPAxis* keyAxis, QCPAxis* valueAxis);

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;

protected:
    void draw(QCPPainter* painter) override;

private:
    bool manyPoints() const;
    void drawReducedLine(QCPPainter* painter);
    void drawReducedScatters(QCPPainter* painter);
};
