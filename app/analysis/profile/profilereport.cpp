#include "profilereport.h"

#include "constants.h"
#include "plotwidget.h"
#include "profileanalisiswidget.h"
#include "profilereportdata.h"
#include "profiletrace.h"
#include "reportfilename.h"
#include "reportsaving.h"
#include "settings.h"
#include "tracegraphsholder.h"
#include "tracelist.h"

#include <QMap>

namespace
{

bool holderVisible(ProfileAnalisisWidget* window, const AbstractTrace* trace)
{
    TraceGraphsHolder* h = trace ? window->graphHolders.value(trace->id) : nullptr;
    return h && h->isVisible();
}

// True when a trace of `head`'s group is the one being read or recorded.
bool groupIsIncomplete(ProfileAnalisisWidget* window, const AbstractTrace* head)
{
    if (!window->isReading())
        return false;
    const AbstractTrace* reading = window->store().trace(window->store().readingId());
    if (!reading)
        return true; // a read runs but its trace is not known: nothing is safe to report
    if (reading == head)
        return true;
    if (auto* p = dynamic_cast<const ProfileTrace*>(head))
        return p->repeats().contains(reading);
    return false;
}

} // namespace

QPixmap profileReportImage(ProfileAnalisisWidget* window, const AbstractTrace* trace)
{
    QMap<int, bool> remembered;
    for (auto it = window->graphHolders.cbegin(); it != window->graphHolders.cend(); ++it)
        if (it.value())
            remembered.insert(it.key(), it.value()->isVisible());
    for (TraceGraphsHolder* h : window->graphHolders)
        if (h)
            h->setVisible(false);
    if (TraceGraphsHolder* own = window->graphHolders.value(trace->id))
        own->setVisible(true);
    if (trace->getType() == AT_PROFILE) {
        if (auto* p = dynamic_cast<const ProfileTrace*>(trace)) {
            for (const AbstractTrace* extra : p->repeats())
                if (extra)
                    if (TraceGraphsHolder* h = window->graphHolders.value(extra->id))
                        h->setVisible(remembered.value(extra->id, true));
        }
    }
    bool hidden = false; // a trace shown in the window is not in the picture
    for (auto it = window->graphHolders.cbegin(); it != window->graphHolders.cend(); ++it)
        if (it.value() && it.value()->isVisible() != remembered.value(it.key(), true))
            hidden = true;
    // The picture draws the plot itself (no replot before it); the window is drawn again only
    // when the picture left out a trace it shows, so a long trace is drawn once, not three times.
    const QPixmap picture = window->plotMain->toPixmap(0, 0, 1.0);
    for (auto it = window->graphHolders.cbegin(); it != window->graphHolders.cend(); ++it)
        if (it.value())
            it.value()->setVisible(remembered.value(it.key(), true));
    if (hidden)
        window->plotMain->replot();
    return picture;
}

void writeProfileReports(ProfileAnalisisWidget* window, QWidget* parent)
{
    if (window->store().isEmpty()) {
        warnNoTracesForReport(parent);
        return;
    }
    // By id: every question and every report's conversion waits, and a trace may go meanwhile
    // (the demonstration cycle removes the oldest one).
    const QList<int> ids = window->store().ids();
    for (int id : ids) {
        const AbstractTrace* trace = window->store().trace(id);
        if (!trace)
            continue;
        if (trace->getType() == AT_ADDITIONAL_TRACE) {
            auto* p = dynamic_cast<const ProfileTrace*>(trace);
            if (p && p->parent() && holderVisible(window, p->parent()))
                continue;
        }
        if (!holderVisible(window, trace))
            continue;
        const AbstractTrace* head = reportHeadTrace(trace);
        if (groupIsIncomplete(window, head)) {
            reportPrompts().warn(
                parent, QStringLiteral("Ошибка печати отчёта"),
                QStringLiteral("Трасса %1 ещё не записана до конца; отчёт по ней не составлен")
                    .arg(trace->id + 1));
            continue;
        }

        const QString proposed =
            proposedReportName(Settings::instance().default_trace_file_name, QDateTime::currentDateTime());
        const QString file = askReportPath(parent, proposed);
        if (file.isEmpty())
            return;
        trace = window->store().trace(id);
        if (!trace) {
            reportPrompts().warn(
                parent, QStringLiteral("Ошибка печати отчёта"),
                QStringLiteral("Трасса %1 удалена, пока выбирался файл; отчёт по ней не составлен")
                    .arg(id + 1));
            continue;
        }

        // Data and picture are taken here, on the window's thread; the report is made of them.
        nlohmann::json data = profileReportData(window->session().reportInput(id));
        const QList<QPixmap> pictures{profileReportImage(window, trace)};
        const bool contour = trace->getType() == AT_CONTOUR || trace->getType() == AT_CONTOUR_PROFILE;
        const QString templ = contour ? QStringLiteral("reports/contour_trace_profile.md")
                                      : QStringLiteral("reports/profile.md");
        const QString ref = contour ? QStringLiteral("reports/contour_trace_profile.odt")
                                    : QStringLiteral("reports/profile.odt");
        writeReport(parent, file, templ, ref, pictures, std::move(data));
    }
}
