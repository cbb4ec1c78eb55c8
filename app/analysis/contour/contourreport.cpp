// The contour window's report: its picture, the file question and the writing.
#include "contourreport.h"

#include "deviationplot.h"
#include "labelboard.h"
#include "plotwidget.h"
#include "reportfilename.h"
#include "reportsaving.h"
#include "settings.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

QPixmap contourReportImage(PlotWidget* plot)
{
    if (!plot)
        return QPixmap();
    waitForReportBands(plot);
    // Drawn at the picture's layout, the labels with no free place look for one at once (not
    // once the window rests) and the picture is drawn again with them placed.
    QPixmap picture = plot->toPixmap(0, 0, 1.0);
    if (LabelBoard::of(plot)->settleNow())
        picture = plot->toPixmap(0, 0, 1.0);
    return picture;
}

void runReportSteps(std::vector<std::function<void()>>& steps)
{
    QEventLoop loop;
    // A timer, not a posted call: posted calls run in one pass of the event loop, one after the
    // other, and the window would answer nothing in between.
    QTimer next;
    next.setSingleShot(true);
    next.setInterval(0);
    std::size_t done = 0;
    QObject::connect(&next, &QTimer::timeout, &loop, [&] {
        if (done == steps.size()) {
            loop.quit();
            return;
        }
        // Moved out: a step that appends more steps may move the list.
        const std::function<void()> step = std::move(steps[done++]);
        step();
        next.start();
    });
    next.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void waitForReportBands(PlotWidget* plot)
{
    if (!plot || DeviationPlot::bandsReady(plot))
        return;
    // A band is made in a few tens of milliseconds even of a long trace; should the workers be
    // held up elsewhere, the picture waits all the same, with the window answering meanwhile.
    QEventLoop loop;
    bool ready = false;
    DeviationPlot::whenBandsReady(plot, &loop, [&] {
        ready = true;
        loop.quit();
    });
    // A plot that goes meanwhile takes its bands with it.
    QObject::connect(plot, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!ready)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool settleReportLabels(LabelBoard* board)
{
    if (!board->isSettling())
        return false;
    auto* plot = qobject_cast<QWidget*>(board->parent());
    if (!plot || !plot->isVisible() || board->isHeld())
        return board->settleNow();
    QEventLoop loop;
    QObject::connect(board, &LabelBoard::rested, &loop, &QEventLoop::quit);
    // The settling ends by construction; should the plot stop being drawn meanwhile, what is
    // left is done at once.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(10000);
    if (!board->isResting())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!board->isResting())
        board->settleNow();
    return true;
}

QString askContourReportFile(QWidget* parent, bool hasTraces)
{
    if (!hasTraces) {
        warnNoTracesForReport(parent);
        return QString();
    }
    const QString proposed =
        proposedReportName(Settings::instance().default_trace_file_name, QDateTime::currentDateTime());
    return askReportPath(parent, proposed);
}

void writeContourReport(QWidget* parent, const QString& file, const QList<QPixmap>& pictures,
                        nlohmann::json data)
{
    writeReport(parent, file, QStringLiteral("reports/contour.md"), QStringLiteral("reports/contour_ref.odt"),
                pictures, std::move(data));
}
