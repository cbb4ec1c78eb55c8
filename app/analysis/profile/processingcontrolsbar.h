#pragma once

#include "wholetracechain.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QToolBar;

// The profile window's processing controls on its toolbar: the profile shown (primary,
// roughness, waviness), the thread-angle compensation (contour instruments only), the median
// filter and the histogram density, set from the settings. Each change is saved to the settings
// and logged, then announced; the window rebuilds what follows from it.
// This widget holds the processing chain's controls; the histogram density has a small widget of
// its own, so that the two fit a 1024 px screen on two toolbar rows (addTo).
class ProcessingControlsBar : public QWidget
{
    Q_OBJECT
public:
    explicit ProcessingControlsBar(QWidget* parent = nullptr);

    // Puts the controls at the right end of the window's toolbar rows: the histogram density on
    // `first` (after the actions), the chain's controls (this widget) on `second`.
    void addTo(QToolBar* first, QToolBar* second);

    // The state of the controls a trace's processing chain is made of.
    ProcessingControls controls() const;
    // A contour instrument shows the thread-angle controls and has no profile mode.
    void adaptToDeviceType(int type);
    // The chain's controls on or off (off while the instrument is busy).
    void setChainControlsEnabled(bool enabled);

    QComboBox* profileMode = nullptr;
    QCheckBox* threadAngle = nullptr;
    QDoubleSpinBox* threadAngleValue = nullptr;
    QCheckBox* median = nullptr;
    QSpinBox* medianWindow = nullptr;
    QSpinBox* histogramDensity = nullptr;
    // The label "Плотность гистограммы:" with the density's spin box.
    QWidget* densityControls = nullptr;

signals:
    // A control the processing chain is made of changed (after medianChanged for the median).
    void chainChanged();
    void medianChanged(bool enabled, int window);
    void histogramDensityChanged(int percent);

private:
    void onThreadAngleChecked(int state);
    void onThreadAngleValue(double value);
    void onMedianChecked(int state);
    void onMedianValue(int value);
    void onProfileMode(int index);
    void onHistogramDensity(int value);
};
