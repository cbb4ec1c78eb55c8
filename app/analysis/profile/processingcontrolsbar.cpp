/*
 * Builds the processing controls from the settings store. The chain's controls go in this widget's
 * own row, and the histogram density sits in a separate child widget that addTo places on another
 * toolbar. Each control is wired to a handler that logs the change, stores the new value with
 * changeAndSaveSoon and emits a signal. The chain's controls emit chainChanged (the median emits
 * medianChanged first), while the density emits only histogramDensityChanged.
 */
#include "processingcontrolsbar.h"

#include "constants.h"
#include "logger.h"
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>

#include <utility>

ProcessingControlsBar::ProcessingControlsBar(QWidget* parent) : QWidget(parent)
{
    const Settings& s = Settings::instance();
    QWidget* box = this;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    profileMode = new QComboBox(box);
    profileMode->addItems({QStringLiteral("Первичный профиль"), QStringLiteral("Профиль шероховатости"),
                           QStringLiteral("Профиль волнистости")});
    // A stored mode outside 0…2 falls back to the primary profile; a stored 5, for instance, shows
    // index 0.
    profileMode->setCurrentIndex(
        s.profile_filter_mode >= 0 && s.profile_filter_mode < 3 ? s.profile_filter_mode : 0);

    threadAngle = new QCheckBox(QStringLiteral("Компенсация угла резьбы"), box);
    threadAngle->setChecked(s.thread_angle_compensation);
    threadAngleValue = new QDoubleSpinBox(box);
    threadAngleValue->setDecimals(2);
    threadAngleValue->setSingleStep(0.01);
    threadAngleValue->setSuffix(QStringLiteral(" °"));
    // Set within the box's default range first, then narrowed: a stored value above 70 shows 70.
    threadAngleValue->setValue(s.thread_angle_compensation_value);
    threadAngleValue->setRange(0, 70);
    // The enabled state follows the check box here and in onThreadAngleChecked afterwards.
    threadAngleValue->setEnabled(threadAngle->isChecked());

    median = new QCheckBox(QStringLiteral("Медианный фильтр"), box);
    median->setChecked(s.meadian_filter);
    medianWindow = new QSpinBox(box);
    // The range is set before the value, so a stored window is clamped to 3…50: 2 shows 3 and 80
    // shows 50.
    medianWindow->setRange(3, 50);
    medianWindow->setSuffix(QStringLiteral(" точек"));
    medianWindow->setValue(s.meadian_filter_value);
    medianWindow->setEnabled(median->isChecked());

    // Its own widget, a child of this one until addTo puts it on a toolbar.
    densityControls = new QWidget(box);
    auto* densityLayout = new QHBoxLayout(densityControls);
    densityLayout->setContentsMargins(0, 0, 0, 0);
    auto* densityLabel = new QLabel(QStringLiteral("Плотность гистограммы:"), densityControls);
    histogramDensity = new QSpinBox(densityControls);
    histogramDensity->setObjectName(QStringLiteral("histogramDensity"));
    // The stored density is likewise clamped to 1…50 because the range is set before the value.
    histogramDensity->setRange(1, 50);
    histogramDensity->setSuffix(QStringLiteral("%"));
    histogramDensity->setValue(s.histogramm_density_value);
    densityLayout->addWidget(densityLabel);
    densityLayout->addWidget(histogramDensity);

    // densityControls is not added to this layout; it stays a plain child until addTo moves it.
    for (QWidget* w :
         std::initializer_list<QWidget*>{profileMode, threadAngle, threadAngleValue, median, medianWindow})
        layout->addWidget(w);

    // The connections are made only after the initial values are set, so filling the controls from
    // the settings logs, saves and emits nothing.
    connect(threadAngle, &QCheckBox::stateChanged, this, &ProcessingControlsBar::onThreadAngleChecked);
    connect(threadAngleValue, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ProcessingControlsBar::onThreadAngleValue);
    connect(median, &QCheckBox::stateChanged, this, &ProcessingControlsBar::onMedianChecked);
    connect(medianWindow, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ProcessingControlsBar::onMedianValue);
    connect(profileMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProcessingControlsBar::onProfileMode);
    connect(histogramDensity, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ProcessingControlsBar::onHistogramDensity);
}

void ProcessingControlsBar::addTo(QToolBar* first, QToolBar* second)
{
    // A spacer before each, so the controls sit at the right end of their row.
    for (auto [bar, controls] : {std::pair<QToolBar*, QWidget*>{first, densityControls}, {second, this}}) {
        // QToolBar::addWidget reparents both the spacer and the controls to the bar.
        auto* spacer = new QWidget(bar);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
        bar->addWidget(controls);
    }
}

void ProcessingControlsBar::adaptToDeviceType(int type)
{
    // Only the two contour types hide the angle controls and disable the mode box. The box keeps
    // its index, and controls() still reports it.
    const bool contour = type == AT_CONTOUR || type == AT_CONTOUR_PROFILE;
    threadAngle->setVisible(contour);
    threadAngleValue->setVisible(contour);
    profileMode->setEnabled(!contour);
}

void ProcessingControlsBar::setChainControlsEnabled(bool enabled)
{
    // The density spin box is not in this set, so it stays usable while the chain's controls are
    // off.
    for (QWidget* w :
         std::initializer_list<QWidget*>{profileMode, threadAngle, threadAngleValue, median, medianWindow})
        w->setEnabled(enabled);
}

ProcessingControls ProcessingControlsBar::controls() const
{
    // Values are read straight from the widgets, including hidden or disabled ones.
    ProcessingControls c;
    c.median = median->isChecked();
    c.medianWindow = medianWindow->value();
    c.threadAngle = threadAngle->isChecked();
    c.threadAngleDeg = threadAngleValue->value();
    c.profileMode = profileMode->currentIndex();
    return c;
}

void ProcessingControlsBar::onThreadAngleChecked(int state)
{
    // Only Qt::Checked counts as on.
    const bool on = state == Qt::Checked;
    logInfo(on ? QStringLiteral("Thread compensation turn on")
               : QStringLiteral("Thread compensation turn off"));
    Settings::instance().changeAndSaveSoon([on](Settings& s) { s.thread_angle_compensation = on; });
    threadAngleValue->setEnabled(on);
    emit chainChanged();
}

void ProcessingControlsBar::onThreadAngleValue(double value)
{
    // Logged with six decimals, although the box shows two.
    logInfo(QStringLiteral("Thread compensation change value to ") + QString::number(value, 'f', 6));
    Settings::instance().changeAndSaveSoon(
        [value](Settings& s) { s.thread_angle_compensation_value = value; });
    emit chainChanged();
}

void ProcessingControlsBar::onMedianChecked(int state)
{
    const bool on = state == Qt::Checked;
    logInfo(on ? QStringLiteral("Median filter turn on") : QStringLiteral("Median filter turn off"));
    Settings::instance().changeAndSaveSoon([on](Settings& s) { s.meadian_filter = on; });
    medianWindow->setEnabled(on);
    // medianChanged goes out before chainChanged, so the trace list has the new median settings
    // before the chain is rebuilt.
    emit medianChanged(on, medianWindow->value());
    emit chainChanged();
}

void ProcessingControlsBar::onMedianValue(int value)
{
    logInfo(QStringLiteral("Median filter change value to ") + QString::number(value));
    Settings::instance().changeAndSaveSoon([value](Settings& s) { s.meadian_filter_value = value; });
    // The check box's current state is sent along, so changing the window while the filter is off
    // still emits with enabled false.
    emit medianChanged(median->isChecked(), value);
    emit chainChanged();
}

void ProcessingControlsBar::onProfileMode(int index)
{
    logInfo(QStringLiteral("Profile fiter mode change value"));
    // The index is stored as given; the constructor maps an out-of-range stored value back to 0.
    Settings::instance().changeAndSaveSoon([index](Settings& s) { s.profile_filter_mode = index; });
    emit chainChanged();
}

void ProcessingControlsBar::onHistogramDensity(int value)
{
    logInfo(QStringLiteral("Histogram densyty spinner change value to ") + QString::number(value));
    Settings::instance().changeAndSaveSoon([value](Settings& s) { s.histogramm_density_value = value; });
    // No chainChanged here, because the density is not part of the processing chain.
    emit histogramDensityChanged(value);
}
