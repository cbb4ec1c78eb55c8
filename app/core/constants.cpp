/*
 * Defines the shared pens, font, cut-off table, parameter names and default colours, and converts
 * between a trace type and the name on a trace file's first line. traceTypeFromName accepts two
 * spellings for the contour-profile type and falls back to contour. traceTypeName writes one
 * spelling per type, so "CONTOURPROF" read in is written back as "CNTPROF".
 */
#include "constants.h"

namespace
{
QPen makePen(Qt::GlobalColor color, qreal width, Qt::PenStyle style)
{
    // Solid brush, square caps and bevel joins. A width of 0 is Qt's cosmetic one-pixel pen.
    return QPen(QBrush(color, Qt::SolidPattern), width, style, Qt::SquareCap, Qt::BevelJoin);
}

QMap<int, QString> makeParamNames()
{
    static const char* const names[] = {
        "Ra", "Rmax", "Rp",   "Rv", "Rz", "R3z", "Rc", "Rt", "Rq",  "Rsk", "Rku", "RSm", "RΔq", "RΔa",
        "D",  "Wa",   "Wmax", "Wp", "Wv", "Wz",  "Wc", "Wt", "Wq",  "Wsk", "Wku", "WSm", "WΔq", "WΔa",
        "Pa", "Pmax", "Pp",   "Pv", "Pz", "Pc",  "Pt", "Pq", "Psk", "Pku", "PSm", "PΔq", "PΔa"};
    QMap<int, QString> map;
    // Keys follow array order: "Ra" is 0, "D" is 14, "Wa" is 15, "Pa" is 28 and "PΔa" is 40.
    int key = 0;
    for (const char* name : names)
        map.insert(key++, QString::fromUtf8(name));
    return map;
}
} // namespace

const QString noValueText = QStringLiteral("неизвестно");
const QFont plotFont(QStringLiteral("Monospace"), -1, -1, false);
const QPen blackPen = makePen(Qt::black, 0, Qt::SolidLine);
const QPen greenPen = makePen(Qt::green, 0, Qt::SolidLine);
const QPen magentaDashPen = makePen(Qt::magenta, 1, Qt::DashLine);
// Ordered from largest to smallest, as the selector lists them.
const QVector<double> cutoffLengths{8000, 2500, 800, 250, 80};
const QMap<int, QString> profileParamNames = makeParamNames();

const QString defaultGraphColor = QStringLiteral("#0048ba");
const QString defaultSelectedGraphColor = QStringLiteral("#ff0000");
const QString defaultVisualObjectsColor = QStringLiteral("#9b870c");

E_ANALISIS_TYPE traceTypeFromName(const QString& name)
{
    // A byte-order mark before the first line's text is not part of the name.
    QString n = name.trimmed();
    // Several marks in a row are removed, with trimming after each.
    while (n.startsWith(QChar(0xFEFF)))
        n = n.mid(1).trimmed();
    if (n == QLatin1String("CNTPROF") || n == QLatin1String("CONTOURPROF"))
        return AT_CONTOUR_PROFILE;
    if (n == QLatin1String("PROFILE"))
        return AT_PROFILE;
    if (n == QLatin1String("ADDITIONAL_TRACE"))
        return AT_ADDITIONAL_TRACE;
    return AT_CONTOUR;
}

QString traceTypeName(int type)
{
    switch (type) {
    case AT_CONTOUR_PROFILE:
        return QStringLiteral("CNTPROF");
    case AT_PROFILE:
        return QStringLiteral("PROFILE");
    case AT_ADDITIONAL_TRACE:
        return QStringLiteral("ADDITIONAL_TRACE");
    // Every other number, AT_CONTOUR included, is written as "CONTOUR".
    default:
        return QStringLiteral("CONTOUR");
    }
}
