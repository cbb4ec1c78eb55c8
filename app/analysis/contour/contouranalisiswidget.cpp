#include "contouranalisiswidget.h"
#include "ui_contouranalisiswidget.h"

#include "abstracttrace.h"
#include "appicons.h"
#include "constants.h"
#include "contourcalibration.h"
#include "contourquestions.h"
#include "contourview.h"
#include "dottocommafilter.h"
#include "drawingstore.h"
#include "inputdialogwidth.h"
#include "layflatgeometry.h"
#include "logger.h"
#include "measurement.h"
#include "measurementrows.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "settings.h"
#include "suffixaxisticker.h"
#include "toolpanels.h"
#include "tracecurve.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <numeric>

namespace
{

void logInfo(const QString& text)
{
    logger.log(LogLevel::INFO, text.toStdString());
}

bool askCountWithDialog(QWidget* parent, int* count)
{
    QInputDialog dialog(parent);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(QStringLiteral("Введите число выделений"));
    dialog.setLabelText(QStringLiteral("Ввод значений"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(2, 100);
    dialog.setIntStep(1);
    dialog.setIntValue(2);
    widenInputDialogForTitle(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *count = dialog.intValue();
    return true;
}

bool askRadiusWithDialog(QWidget* parent, const QString& unitSuffix, double* radius)
{
    QInputDialog dialog(parent);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(QStringLiteral("Введите радиус вписанной окружности"));
    dialog.setLabelText(QStringLiteral("Радиус в") + unitSuffix);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleDecimals(3);
    dialog.setDoubleRange(0.001, 1e12);
    dialog.setDoubleStep(0.001);
    dialog.setDoubleValue(Settings::instance().inscribed_circle_radius_measurement);
    for (QDoubleSpinBox* box : dialog.findChildren<QDoubleSpinBox*>())
        box->installEventFilter(new DotToCommaFilter(box));
    widenInputDialogForTitle(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *radius = dialog.doubleValue();
    return true;
}

QPen curvePen(const QString& colour)
{
    QPen pen(QBrush(QColor(colour)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// The pen of the i-th trace curve: the configured colour for the first, another for each next.
QPen traceCurvePen(const QString& colour, int index)
{
    QPen pen = curvePen(colour);
    pen.setColor(traceCurveColour(QColor(colour), index, QColor(Settings::instance().selected_graph_color)));
    return pen;
}

} // namespace

ContourAnalisisWidget::CountQuestion ContourAnalisisWidget::askSelectionCount = askCountWithDialog;
ContourAnalisisWidget::RadiusQuestion ContourAnalisisWidget::askInscribedRadius = askRadiusWithDialog;

ContourAnalisisWidget::ContourAnalisisWidget(QWidget* parent, bool calibrationMode)
    : AnalisysWidget(QStringLiteral("КОНТУР")), calibrationMode(calibrationMode)
{
    Q_UNUSED(parent)
    initAppIcons();
    ui = new Ui::ContourAnalisisWidget;
    ui->setupUi(this);
    ui->plot->installEventFilter(this);
    for (QFrame* panel : toolPanels()) {
        panelTops.insert(panel, panel->y());
        arrangeToolPanel(panel);
    }
    hideToolPanels();

    Settings& s = Settings::instance();
    if (calibrationMode) {
        savedAnglesInDeg = s.angles_in_deg;
        s.changeUnsaved([](Settings& changed) { changed.angles_in_deg = true; });
    }
    createPlot();
    // The plot shows the session's drawings; the measurements reach them through its store.
    DrawingStore::forPlot(ui->plot).attach(&session.drawings());
    manager = new MeasurementsManager(ui->plot, this);
    rows = new MeasurementRows(ui->measurementTree, manager, this);

    connect(manager, &MeasurementsManager::enableButton, ui->pushButtonErrorPlane, &QWidget::setEnabled);
    connect(manager, &MeasurementsManager::measurementChanged, this,
            &ContourAnalisisWidget::updateMeasurementItem);
    connect(manager, &MeasurementsManager::deleteMeasurement, this,
            [this](Measurement* m) { deleteMeasurement(m->id()); });
    connect(ui->measurementTree, &QTreeWidget::itemSelectionChanged, this,
            [this]() { delButtonPress(ui->measurementTree); });
    connect(manager, &MeasurementsManager::statusText, this,
            [this](const QString& text) { ui->statusbar->showMessage(text); });
    // The turn the levelling made goes into the session: the curves and the fitted drawings
    // are drawn from it (so both follow it alike) before the measurements are measured again.
    connect(manager, &MeasurementsManager::setNewAngleAndCenterRot, this,
            [this](double angle, QPointF centre) {
                session.level(angle, centre);
                reloadCurves();
            });

    ui->pushButtonErrorPlane->setEnabled(false);
    connect(ui->detailNameEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { session.setPartName(text); });
    ui->detailNameEdit->setText(s.default_trace_file_name);

    connect(ui->measurementTree, &MeasurementTreeWidget::deleteMeasurement, this,
            &ContourAnalisisWidget::deleteMeasurement);
    connect(ui->measurementTree, &MeasurementTreeWidget::equidistant, this,
            &ContourAnalisisWidget::addMeasurement);
    connect(ui->measurementTree, &QTreeWidget::itemSelectionChanged, this,
            &ContourAnalisisWidget::processMeasurementSelection);

    const QList<QPair<QAction*, QFrame*>> panels = {
        {ui->actionScale, ui->frameScale},
        {ui->actionLayFlat, ui->frameLayFlat},
        {ui->actionDistance, ui->frameDistance},
        {ui->actionAngle, ui->frameAngle},
        {ui->actionRadius, ui->frameRadius},
        {ui->actionErrors, ui->frameErrors},
        {ui->actionR, ui->frameR},
        {ui->actionCircumferenceAdditionalGeometry, ui->frameAddGeomCircumference},
        {ui->actionLineAdditionalGeometry, ui->frameAddGeomLine},
        {ui->actionDXF, ui->frameDXF},
    };
    for (const auto& p : panels) {
        QAction* action = p.first;
        QFrame* frame = p.second;
        connect(action, &QAction::toggled, this,
                [this, action, frame](bool checked) { onPanelToggled(action, frame, checked); });
    }

    applyAxisUnit();

    if (!calibrationMode) {
        ui->groupBox->hide();
        ui->discardChangesPushButton->hide();
        ui->savePushButton->hide();
        return;
    }
    ui->detailNameEdit->hide();
    ui->detailNameLabel->hide();
    ui->CommentLabel->hide();
    ui->commentTextEdit->hide();
    ui->measurementTree->setCalibrationLayout(true);
    calibration = new ContourCalibration(this, ui);
    calibration->setUpForm(s.is_developer_mode);
    // The reprocessed traces are drawn again, the levelling in force applied, and every view
    // of the measurements reads their new values.
    connect(calibration, &ContourCalibration::tracesReprocessed, this, [this]() {
        reloadCurves();
        manager->refreshAll(true);
    });
    connect(ui->discardChangesPushButton, &QPushButton::clicked, this,
            &ContourAnalisisWidget::discardCalibration);
    connect(ui->savePushButton, &QPushButton::clicked, this, &ContourAnalisisWidget::saveCalibration);
    connect(ui->saveAsPushButton, &QPushButton::clicked, this, &ContourAnalisisWidget::saveCalibrationAs);
}

ContourAnalisisWidget::~ContourAnalisisWidget()
{
    logInfo(QStringLiteral("Delete measurment #"));
    // The tree's rows go with the form after the manager: their signals reach nothing here.
    ui->measurementTree->disconnect(this);
    // The manager and its measurements go before the plot they draw on.
    delete manager;
    manager = nullptr;
    delete ui;
    ui = nullptr;
    if (calibrationMode) {
        Settings& s = Settings::instance();
        QMutexLocker lock(&s.mutex);
        s.angles_in_deg = savedAnglesInDeg;
        s.save();
    }
}

bool ContourAnalisisWidget::isCalibrationSaved() const
{
    return !calibration || calibration->isSaved();
}

PlotWidget* ContourAnalisisWidget::plot() const
{
    return ui->plot;
}

MeasurementTreeWidget* ContourAnalisisWidget::tree() const
{
    return ui->measurementTree;
}

QString ContourAnalisisWidget::partName() const
{
    return session.partName();
}

QString ContourAnalisisWidget::comment() const
{
    return ui->commentTextEdit->toPlainText();
}

void ContourAnalisisWidget::createPlot()
{
    ui->plot->setInteractions(QCP::iRangeZoom);
    connect(ui->pushButtonPAN, &QPushButton::clicked, this, [this](bool checked) {
        if (!checked) {
            endViewMode(&panWheel);
            return;
        }
        startViewMode(ui->pushButtonPAN, "PushButtonPAN was clicked", QCP::iRangeDrag | QCP::iRangeZoom,
                      Qt::OpenHandCursor, &panWheel, [](int delta) {
                          logInfo(delta > 0 ? QStringLiteral("Zoom in scale")
                                            : QStringLiteral("Zoom out scale"));
                      });
        ui->plot->setSelectionRectMode(QCP::srmNone);
    });
    connect(ui->pushButtonResetScale, &QPushButton::clicked, this, [this]() {
        logInfo(QStringLiteral("PushButtonResetScale was clicked"));
        resetScale();
        ui->actionScale->toggle();
    });
    connect(ui->pushButtonScaleX, &QPushButton::clicked, this, [this](bool checked) {
        if (!checked) {
            endViewMode(&xWheel);
            return;
        }
        startViewMode(ui->pushButtonScaleX, "PushButtonScaleX was clicked", QCP::iRangeDrag,
                      Qt::SizeHorCursor, &xWheel, [this](int delta) { scaleAxesByWheel(true, delta); });
    });
    connect(ui->pushButtonScaleY, &QPushButton::clicked, this, [this](bool checked) {
        if (!checked) {
            endViewMode(&yWheel);
            return;
        }
        startViewMode(ui->pushButtonScaleY, "PushButtonScaleY was clicked", QCP::iRangeDrag,
                      Qt::SizeVerCursor, &yWheel, [this](int delta) { scaleAxesByWheel(false, delta); });
    });
    connect(ui->pushButtonRST, &QPushButton::clicked, this, [this]() {
        logInfo(QStringLiteral("PushButtonRST was clicked"));
        resetLevelling();
        ui->pushButtonlayFlat->setCheckable(true);
        ui->actionLayFlat->toggle();
    });

    connect(ui->actionAvgDiameter, &QAction::toggled, this,
            [this](bool checked) { onToolActionToggled(M_AVG_DIAMETER, checked); });

    bindings = {
        {ui->actionLayFlat, ui->pushButtonlayFlat, M_LAY_FLAT},
        {ui->actionLayFlat, ui->pushButtonLayFlatByTwo, M_LAY_FLAT_BY_TWO},
        {ui->actionDistance, ui->pushButtonHorisontalDistance, M_HORIZONTAL_DISTANCE},
        {ui->actionDistance, ui->pushButtonVerticalDistance, M_VERTICAL_DISTANCE},
        {ui->actionDistance, ui->pushButtonDirectDistance, M_DIRECT_DISTANCE},
        {ui->actionDistance, ui->pushButtonMeanHeight, M_MEAN_HEIGHT},
        {ui->actionAngle, ui->pushButtonDirectAngle, M_REGULAR_ANGLE},
        {ui->actionAngle, ui->pushButtonHHorizonAngle, M_HORIZONTAL_ANGLE},
        {ui->actionAngle, ui->pushButtonVHorizonAngle, M_VERTICAL_ANGLE},
        {ui->actionRadius, ui->pushButtonRadius, M_REGULAR_RADIUS},
        {ui->actionRadius, ui->pushButtonMultiRadius, M_ARCS_RADIUS},
        {ui->actionErrors, ui->pushButtonRMSE, M_RMSE},
        {ui->actionErrors, ui->pushButtonRadiusError, M_RDE},
        {ui->actionErrors, ui->pushButtonRDESpecified, M_RDE_SPECIFIED},
        {ui->actionErrors, ui->pushButtonRadiusErrorFilter, M_RDE_FILTER},
        {ui->actionErrors, ui->pushButtonRadiusErrorByTwoSegment, M_RDE_BY_TWO_SEGMENT},
        {ui->actionErrors, ui->pushButtonRadiusErrorFilterMultypleSegments, M_RDE_FILTER_BY_TWO_SEGMENT},
        {ui->actionR, ui->pushButtonCalculateRA, M_RA},
        {ui->actionR, ui->pushButtonCalculateRZ, M_RZ},
        {ui->actionCircumferenceAdditionalGeometry, ui->pushButtonCircumSelect, M_CIRCUMF_AG},
        {ui->actionCircumferenceAdditionalGeometry, ui->pushButtonAGCircumSpecified, M_CIRCUMF_AG_SPECIFIED},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomHorizontalLine, M_CLICK_HORIZONTAL_LINE},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomVerticlaLine, M_CLICK_VERTICAL_LINE},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomDoubleClickLine, M_CLICK_DOUBLE_LINE},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomPoint, M_CLICK_POINT},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGoemMiddlePoint, M_MIDDLE_POINT},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomThread, M_THREAD},
        {ui->actionLineAdditionalGeometry, ui->pushButtonFindMaxPoint, M_FIND_MAX_POINT},
        {ui->actionLineAdditionalGeometry, ui->pushButtonFindMinPoint, M_FIND_MIN_POINT},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomText, M_TEXT_PLACEMENT},
        {ui->actionDXF, ui->pushButtonDXFPlane, M_COMPARE_PLANE_DXF},
        {ui->actionDXF, ui->pushButtonErrorPlane, M_ERROR_PLANE},
    };
    for (const ToolBinding& b : bindings)
        connect(b.button, &QPushButton::clicked, this,
                [this, b](bool checked) { onToolClicked(b, checked); });
}

QList<QFrame*> ContourAnalisisWidget::toolPanels() const
{
    return {ui->frameScale,       ui->frameLayFlat, ui->frameDistance, ui->frameAngle,
            ui->frameRadius,      ui->frameErrors,  ui->frameR,        ui->frameAddGeomCircumference,
            ui->frameAddGeomLine, ui->frameDXF};
}

void ContourAnalisisWidget::hideToolPanels()
{
    for (QFrame* f : toolPanels())
        f->hide();
}

void ContourAnalisisWidget::placeToolPanels()
{
    for (QFrame* f : toolPanels())
        placeToolPanel(f, panelTops.value(f), ui->plot->size());
}

void ContourAnalisisWidget::resetToolPanels(QAction* keep)
{
    const QList<QPushButton*> buttons = {ui->pushButtonPAN,
                                         ui->pushButtonScaleX,
                                         ui->pushButtonScaleY,
                                         ui->pushButtonlayFlat,
                                         ui->pushButtonLayFlatByTwo,
                                         ui->pushButtonRST,
                                         ui->pushButtonHorisontalDistance,
                                         ui->pushButtonVerticalDistance,
                                         ui->pushButtonDirectDistance,
                                         ui->pushButtonMeanHeight,
                                         ui->pushButtonDirectAngle,
                                         ui->pushButtonHHorizonAngle,
                                         ui->pushButtonVHorizonAngle,
                                         ui->pushButtonRadius,
                                         ui->pushButtonMultiRadius,
                                         ui->pushButtonRMSE,
                                         ui->pushButtonRadiusError,
                                         ui->pushButtonRDESpecified,
                                         ui->pushButtonRadiusErrorFilter,
                                         ui->pushButtonRadiusErrorByTwoSegment,
                                         ui->pushButtonRadiusErrorFilterMultypleSegments,
                                         ui->pushButtonCalculateRA,
                                         ui->pushButtonCalculateRZ,
                                         ui->pushButtonAddGeomHorizontalLine,
                                         ui->pushButtonAddGeomVerticlaLine,
                                         ui->pushButtonAddGeomDoubleClickLine,
                                         ui->pushButtonAddGeomPoint,
                                         ui->pushButtonAddGoemMiddlePoint,
                                         ui->pushButtonFindMaxPoint,
                                         ui->pushButtonFindMinPoint,
                                         ui->pushButtonAddGeomThread,
                                         ui->pushButtonAddGeomText,
                                         ui->pushButtonCircumSelect,
                                         ui->pushButtonAGCircumSpecified,
                                         ui->pushButtonDXFPlane,
                                         ui->pushButtonErrorPlane};
    for (QPushButton* b : buttons) {
        if (!b->isCheckable()) {
            b->click();
            b->setCheckable(true);
        }
    }
    for (QAction* a :
         {ui->actionDistance, ui->actionErrors, ui->actionRadius, ui->actionAngle, ui->actionAvgDiameter,
          ui->actionScale, ui->actionLayFlat, ui->actionR, ui->actionLineAdditionalGeometry,
          ui->actionCircumferenceAdditionalGeometry, ui->actionDXF}) {
        if (a != keep)
            a->setChecked(false);
    }
}

void ContourAnalisisWidget::onPanelToggled(QAction* action, QFrame* panel, bool checked)
{
    hideToolPanels();
    if (checked) {
        resetToolPanels(action);
        logInfo(action->objectName() + QStringLiteral(" open"));
        placeToolPanel(panel, panelTops.value(panel), ui->plot->size());
        panel->show();
        panel->raise();
    } else {
        logInfo(action->objectName() + QStringLiteral(" close"));
    }
}

void ContourAnalisisWidget::onToolActionToggled(E_MEASUREMENTS type, bool checked)
{
    if (checked) {
        resetToolPanels(ui->actionAvgDiameter);
        manager->setMode(type, true, false, QString());
        ui->plot->setFocus(Qt::OtherFocusReason);
    } else {
        manager->setMode(M_NONE, true, false, QString());
    }
}

void ContourAnalisisWidget::onToolClicked(const ToolBinding& binding, bool checked)
{
    if (!checked) {
        manager->setMode(M_NONE, true, false, QString());
        return;
    }
    logInfo(binding.button->objectName() + QStringLiteral("was clicked"));
    ui->plot->setCursor(Qt::ArrowCursor);
    const int type = binding.type;
    const bool keep = type != M_LAY_FLAT && type != M_LAY_FLAT_BY_TWO;
    const bool snap = type == M_VERTICAL_DISTANCE || type == M_HORIZONTAL_DISTANCE ||
                      type == M_DIRECT_DISTANCE || type == M_CLICK_HORIZONTAL_LINE ||
                      type == M_CLICK_VERTICAL_LINE || type == M_CLICK_DOUBLE_LINE || type == M_MIDDLE_POINT;
    QString parameter;
    if (type == M_RDE_BY_TWO_SEGMENT || type == M_RDE_FILTER_BY_TWO_SEGMENT) {
        int count = 0;
        if (askSelectionCount && askSelectionCount(this, &count))
            parameter = QString::number(count);
    } else if (type == M_RDE_SPECIFIED || type == M_CIRCUMF_AG_SPECIFIED) {
        double radius = 0.0;
        if (askInscribedRadius && askInscribedRadius(this, session.unit().tickSuffix(), &radius)) {
            Settings& s = Settings::instance();
            QMutexLocker lock(&s.mutex);
            s.inscribed_circle_radius_measurement = radius;
            s.save();
            parameter = QString::number(radius, 'f', 3);
        }
    }
    manager->setMode(type, keep, snap, parameter);
    binding.panelAction->setIcon(binding.button->icon());
    binding.panelAction->toggle();
    binding.button->setCheckable(false);
    ui->plot->setInteractions(QCP::iRangeZoom | PlotWidget::iRangeSelection);
    // The keys go to the plot, never to the part name a hidden panel would pass the focus to.
    ui->plot->setFocus(Qt::OtherFocusReason);
}

// --- view ---

void ContourAnalisisWidget::startViewMode(QPushButton* button, const char* logText, int interactions,
                                          Qt::CursorShape cursor, QMetaObject::Connection* slot,
                                          std::function<void(int)> wheel)
{
    logInfo(QString::fromUtf8(logText));
    ui->plot->setInteractions(interactions);
    ui->plot->setCursor(cursor);
    disconnect(*slot);
    *slot = connect(ui->plot, &QCustomPlot::mouseWheel, this,
                    [wheel](QWheelEvent* e) { wheel(e->angleDelta().y()); });
    ui->actionScale->setIcon(button->icon());
    ui->actionScale->toggle();
    button->setCheckable(false);
}

void ContourAnalisisWidget::endViewMode(QMetaObject::Connection* slot)
{
    ui->plot->unsetCursor();
    disconnect(*slot);
    *slot = QMetaObject::Connection();
}

void ContourAnalisisWidget::scaleAxesByWheel(bool xAxis, int delta)
{
    if (xAxis)
        logInfo(delta > 0 ? QStringLiteral("Zoom in scale on x-axis")
                          : QStringLiteral("Zoom out scale on x-axis"));
    else
        logInfo(delta > 0 ? QStringLiteral("Zoom in scale on y-axis")
                          : QStringLiteral("Zoom out scale on y-axis"));
    forEachCurve([delta, xAxis](QCPCurve* curve) {
        QCPAxis* axis = xAxis ? curve->keyAxis() : curve->valueAxis();
        if (!axis)
            return;
        const double f = axis->axisRect()->rangeZoomFactor(axis->orientation());
        axis->scaleRange(wheelScaleFactor(f, delta), axis->range().center());
    });
    ui->plot->replot(QCustomPlot::rpRefreshHint);
}

void ContourAnalisisWidget::forEachCurve(const std::function<void(QCPCurve*)>& f)
{
    for (QCPCurve* c : curves)
        f(c);
}

void ContourAnalisisWidget::resetScale()
{
    const std::optional<Extent> extent = curvesExtent(ui->plot);
    const std::optional<SquareView> view = extent ? squareView(*extent) : std::nullopt;
    // No points, one point or a constant contour: the ranges stay as they are.
    if (view && !fitEqualScale(ui->plot->xAxis, ui->plot->yAxis, *extent)) {
        ui->plot->xAxis->setRange(view->centreX - view->halfSpan, view->centreX + view->halfSpan);
        ui->plot->yAxis->setRange(view->centreY - view->halfSpan, view->centreY + view->halfSpan);
    }
    ui->plot->replot(QCustomPlot::rpRefreshHint);
    // The replot lays the axes out anew (tick labels of another unit are wider or narrower):
    // the equal scale is set again on the rectangle they leave.
    if (view && fitEqualScale(ui->plot->xAxis, ui->plot->yAxis, *extent))
        ui->plot->replot(QCustomPlot::rpRefreshHint);
}

bool ContourAnalisisWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (ui && watched == ui->plot) {
        switch (event->type()) {
        case QEvent::Resize:
            // A lower plot (a small screen) raises the panels so they show whole.
            placeToolPanels();
            break;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::MiddleButton) {
                panLastPos = e->pos();
                panActive = true;
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            if (!panActive)
                break;
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->pos();
            QCPAxis* x = ui->plot->xAxis;
            QCPAxis* y = ui->plot->yAxis;
            const int w = std::max(1, ui->plot->width());
            const int h = std::max(1, ui->plot->height());
            x->moveRange((panLastPos.x() - p.x()) * x->range().size() / w);
            y->moveRange((p.y() - panLastPos.y()) * y->range().size() / h);
            ui->plot->replot(QCustomPlot::rpRefreshHint);
            panLastPos = p;
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::MiddleButton) {
                panActive = false;
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return AnalisysWidget::eventFilter(watched, event);
}

int ContourAnalisisWidget::unsavedWorkCount() const
{
    return calibrationMode ? 0 : manager->kept().size();
}

void ContourAnalisisWidget::closeEvent(QCloseEvent* event)
{
    const int count = discardAgreed() ? 0 : unsavedWorkCount();
    if (count > 0 && askDiscardMeasurements && !askDiscardMeasurements(this, windowTitle(), count)) {
        event->ignore();
        return;
    }
    AnalisysWidget::closeEvent(event);
}

void ContourAnalisisWidget::showEvent(QShowEvent* event)
{
    AnalisysWidget::showEvent(event);
    resetScale();
}

void ContourAnalisisWidget::resetLevelling()
{
    session.resetLevelling();
    redrawTraces();
    // The levelling's "Укладка готова" no longer holds.
    ui->statusbar->clearMessage();
}

// --- traces and unit ---

void ContourAnalisisWidget::setTraces(const QVector<AbstractTrace*>& shown)
{
    session.setTraces(shown);
    holdTraces(shown);
    manager->setTraces(shown);
    const Settings& s = Settings::instance();
    // Several traces: each its own colour, named in a legend (the measurements' plottables stay
    // out of it).
    ui->plot->setAutoAddPlottableToLegend(false);
    for (int i = 0; i < shown.size(); ++i) {
        auto* curve = new TraceCurve(ui->plot->xAxis, ui->plot->yAxis);
        curves.append(curve);
        if (AbstractTrace* trace = shown.at(i)) {
            curve->setName(trace->getName().isEmpty() ? QStringLiteral("Трасса %1").arg(trace->id + 1)
                                                      : trace->getName());
            curve->addToLegend();
        }
        auto* decorator = new QCPSelectionDecorator;
        decorator->setPen(curvePen(s.selected_graph_color));
        curve->setSelectionDecorator(decorator);
    }
    reloadCurves();
    ui->plot->legend->setVisible(shown.size() > 1);
    if (calibration)
        calibration->setTraces(shown);
    resetScale();
}

void ContourAnalisisWidget::reloadCurves()
{
    const Settings& s = Settings::instance();
    for (int i = 0; i < curves.size(); ++i) {
        const ViewPoints points = session.viewPoints(i);
        QVector<double> t(points.x.size());
        std::iota(t.begin(), t.end(), 0.0);
        curves[i]->setData(t, points.x, points.y, true);
        curves[i]->setPen(traceCurvePen(s.graph_color, i));
    }
    DrawingStore::forPlot(ui->plot).refresh();
}

void ContourAnalisisWidget::redrawTraces()
{
    reloadCurves();
    // Every kept measurement reads the fresh points and every view shows its new value.
    manager->refreshAll(false);
    resetScale();
}

void ContourAnalisisWidget::applyAxisUnit()
{
    session.setUnit(DisplayUnit::current());
    setAxisLabelSuffix(ui->plot->xAxis, session.unit().tickSuffix());
    setAxisLabelSuffix(ui->plot->yAxis, session.unit().tickSuffix());
    reloadCurves();
    // The measurements take the unit (and the other settings) before they are measured again.
    manager->refreshAll(true);
    resetScale();
}

void ContourAnalisisWidget::recalcAllMeasurements()
{
    applyAxisUnit();
}

// --- rows ---

void ContourAnalisisWidget::saveCalibration()
{
    if (calibration && calibration->store(false))
        emit closeDialogCalibration();
}

void ContourAnalisisWidget::saveCalibrationAs()
{
    if (calibration && calibration->store(true))
        emit closeDialogCalibration();
}

void ContourAnalisisWidget::discardCalibration()
{
    if (calibration)
        calibration->discard();
    emit closeDialogCalibration();
}

void ContourAnalisisWidget::saveData()
{
    // Nothing of a contour tab is written here: the operator is told where it is kept.
    if (showNotice)
        showNotice(this, contourSaveNoticeTitle(), contourSaveNoticeText());
}

void ContourAnalisisWidget::addMeasurement(int index, E_MEASUREMENTS type, double distance)
{
    manager->addEquidistant(index, type, distance);
}

void ContourAnalisisWidget::updateMeasurementItem(Measurement* m)
{
    rows->update(m);
}

void ContourAnalisisWidget::deleteMeasurement(int index)
{
    rows->remove(index);
}

void ContourAnalisisWidget::processMeasurementSelection()
{
    rows->highlightSelected();
}

void ContourAnalisisWidget::delButtonPress(MeasurementTreeWidget* tree)
{
    Q_UNUSED(tree)
    rows->bindDeleteKey();
}

void ContourAnalisisWidget::applyReportLabels(MeasurementTreeWidget* tree, MeasurementsManager* mgr, bool on)
{
    Q_UNUSED(tree)
    Q_UNUSED(mgr)
    rows->applyReportLabels(on);
}

// The report's picture draws the plot itself, and the report mode is left right after it: the
// window is not drawn in between, so the long traces are not drawn twice for nothing.
void ContourAnalisisWidget::enterReportMode()
{
    applyReportLabels(ui->measurementTree, manager, true);
    ui->plot->setSelectionMarkerVisible(false);
}

void ContourAnalisisWidget::leaveReportMode()
{
    applyReportLabels(ui->measurementTree, manager, false);
    ui->plot->setSelectionMarkerVisible(true);
}
