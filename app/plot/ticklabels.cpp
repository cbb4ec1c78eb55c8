/*
 * Writes and places tick labels for QCustomPlot axes: enough decimals to tell the ticks apart, at
 * least two labels shown, and a pixel gap kept between neighbours. Free helpers do the arithmetic.
 * tickLabelPrecision and tickLabelTexts pick the decimals and the text, neighbourTickStep walks
 * the 1, 2, 2.5, 5 ladder, and tickLabelsCrowd and spacedTickLabels measure and thin labels in
 * pixels along the axis. DistinctLabelTicker::generate ties them together: it starts from the
 * library's step, goes finer until two labels show, goes coarser while labels crowd, then blanks
 * the labels that still crowd. createLabelVector reads mStep for its decimals, so mStep must be
 * set before every label vector is built.
 */
#include "ticklabels.h"

#include <numberformat.h>

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace
{

// Upper bound for the decimals tried; a double carries about 17 significant digits.
constexpr int kMaxPrecision = 17;

// The smallest gap between the distinct finite ticks; 0 with fewer than two of them.
double smallestGap(const QVector<double>& ticks)
{
    // Non-finite ticks are dropped before sorting, since a NaN would break the ordering std::sort
    // needs.
    QVector<double> sorted;
    sorted.reserve(ticks.size());
    for (double t : ticks)
        if (std::isfinite(t))
            sorted.append(t);
    std::sort(sorted.begin(), sorted.end());
    double gap = 0.0;
    for (int i = 1; i < sorted.size(); ++i) {
        const double d = sorted[i] - sorted[i - 1];
        // Zero differences (duplicate ticks) are skipped, so gap stays 0 only when no two finite
        // ticks differ.
        if (d > 0.0 && (gap == 0.0 || d < gap))
            gap = d;
    }
    return gap;
}

// The ticks of a range at the multiples of step.
QVector<double> multiplesIn(const QCPRange& range, double step)
{
    QVector<double> ticks;
    if (step > 0.0 && std::isfinite(step) && std::isfinite(range.lower) && std::isfinite(range.upper)) {
        // The 1e-9 slack lets an end that is a multiple up to rounding count as one: 0.3 / 0.1
        // evaluates just below 3, and adding 1e-9 before floor still gives 3. Example: range [0.1,
        // 1.0] with step 0.25 gives indices 1 to 4, so ticks 0.25 to 1.0.
        const double first = std::ceil(range.lower / step - 1e-9);
        const double last = std::floor(range.upper / step + 1e-9);
        // Ticks are index times step rather than a running sum, so rounding does not drift; the
        // 10000 cap bounds a tiny step over a wide range.
        for (double i = first; i <= last && ticks.size() < 10000; i += 1.0)
            ticks.append(i * step);
    }
    return ticks;
}

// Ticks inside the range (a hair of tolerance at the ends).
int ticksInside(const QVector<double>& ticks, const QCPRange& range)
{
    // The slack scales with the range's size; the 1e-300 floor keeps it positive for an empty
    // range.
    const double slack = 1e-9 * std::max(std::abs(range.size()), 1e-300);
    return int(std::count_if(ticks.begin(), ticks.end(),
                             [&](double t) { return t >= range.lower - slack && t <= range.upper + slack; }));
}

// A label's extent along its axis as the library draws it: the text's box and, across a
// horizontal axis, the pixel its cached picture adds on each side.
double labelExtent(const QFontMetrics& metrics, const QString& text, bool horizontal)
{
    // A zero-sized rectangle with Qt::TextDontClip makes boundingRect return the text's whole box.
    const QRect box = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, text);
    return horizontal ? box.width() + 2.0 : box.height();
}

} // namespace

int tickLabelPrecision(const QVector<double>& ticks, QChar format, int precision)
{
    // Negative precisions count as 0.
    precision = std::max(0, precision);
    const double gap = smallestGap(ticks);
    // A zero gap (fewer than two distinct finite ticks) or an infinite gap leaves nothing to
    // separate, so the given precision stands.
    if (!(gap > 0.0) || !std::isfinite(gap))
        return precision;
    // A format character with no Latin-1 form (toLatin1 gives 0) falls back to 'g'.
    const char f = format.toLatin1() ? format.toLatin1() : 'g';
    // Example: ticks 0, 0.25, 0.5 at precision 1 give gap 0.25 and tolerance 0.0025. One decimal
    // misses 0.25 by 0.05, while two read it back exactly, so 2 is returned.
    const double tolerance = gap / 100.0;
    for (int p = precision; p <= kMaxPrecision; ++p) {
        // The digits alone decide, whatever the locale's separators.
        const bool readsBack = std::all_of(ticks.begin(), ticks.end(), [&](double t) {
            return !std::isfinite(t) || std::abs(QString::number(t, f, p).toDouble() - t) <= tolerance;
        });
        if (readsBack)
            return p;
    }
    // Reached when no tried precision reads back. It is also reached directly when the given
    // precision exceeds 17, which is then returned unchanged.
    return std::max(precision, kMaxPrecision);
}

QVector<QString> tickLabelTexts(const QVector<double>& ticks, double step, const QString& suffix)
{
    // The step's own decimals are the floor; tickLabelPrecision raises them only when ticks off
    // the step's grid need more.
    const int decimals = tickLabelPrecision(ticks, QLatin1Char('f'), decimalsForStep(step));
    QVector<QString> texts;
    texts.reserve(ticks.size());
    for (double t : ticks) {
        // A tick at zero computed as -1e-17 is zero.
        const double clean = step > 0.0 && std::abs(t) < step * 1e-6 ? 0.0 : t;
        texts.append(fixedNumberText(clean, decimals) + suffix);
    }
    return texts;
}

QVector<QString> tickLabelTexts(const QCPRange& range, double step, const QString& suffix)
{
    return tickLabelTexts(multiplesIn(range, step), step, suffix);
}

double neighbourTickStep(double step, bool up)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return step;
    static const double mantissas[] = {1.0, 2.0, 2.5, 5.0, 10.0};
    // magnitude is the power of ten at or below step and m the mantissa in [1, 10): step 0.3 gives
    // 0.1 and 3.
    double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    double m = step / magnitude;
    // If log10 rounds 1000 to just under 3, magnitude comes out 100 and m 10; this turns them into
    // 1000 and 1.
    if (m >= 10.0 * (1.0 - 1e-9)) {
        magnitude *= 10.0;
        m /= 10.0;
    }
    if (up) {
        // The 1e-9 factor stops a mantissa equal to a rung from counting as above itself: step 0.3
        // goes up to 0.5, step 2.5 to 5.
        for (double c : mantissas)
            if (c > m * (1.0 + 1e-9))
                return c * magnitude;
        return 20.0 * magnitude;
    }
    // Going down takes the largest rung below m: 0.3 gives 0.25, 2.5 gives 2.
    for (int i = 4; i >= 0; --i)
        if (mantissas[i] < m * (1.0 - 1e-9))
            return mantissas[i] * magnitude;
    // At m = 1 no rung lies below, so the step drops to half its power of ten: 1 becomes 0.5.
    return 5.0 * magnitude / 10.0;
}

bool tickLabelsCrowd(const QVector<double>& centres, const QVector<double>& sizes, double gap)
{
    // Only consecutive entries are compared, so the centres must be in order along the axis; extra
    // entries in the longer vector are ignored.
    for (int i = 1; i < centres.size() && i < sizes.size(); ++i) {
        const double distance = std::abs(centres[i] - centres[i - 1]);
        // Example: centres 0 and 30 with extents 20 and 24 need 22 + 8 = 30 pixels at gap 8, so
        // they just do not crowd.
        if (distance < (sizes[i] + sizes[i - 1]) / 2.0 + gap)
            return true;
    }
    return false;
}

QVector<bool> spacedTickLabels(const QVector<double>& centres, const QVector<double>& sizes, double gap)
{
    const int n = int(std::min(centres.size(), sizes.size()));
    QVector<bool> keep(n, true);
    // At every = n each subsequence holds one label, which cannot crowd, so the search ends by
    // then; with no labels the empty vector is returned.
    for (int every = 1; every <= n; ++every) {
        int bestStart = -1;
        int bestCount = 0;
        for (int start = 0; start < every; ++start) {
            QVector<double> c;
            QVector<double> s;
            for (int i = start; i < n; i += every) {
                c.append(centres[i]);
                s.append(sizes[i]);
            }
            // The strict > keeps the earliest start on a tie. Example: with five labels and every
            // 2, start 0 keeps 0, 2, 4 and start 1 keeps 1, 3.
            if (!tickLabelsCrowd(c, s, gap) && c.size() > bestCount) {
                bestStart = start;
                bestCount = int(c.size());
            }
        }
        if (bestStart >= 0) {
            for (int i = 0; i < n; ++i)
                keep[i] = i >= bestStart && (i - bestStart) % every == 0;
            return keep;
        }
    }
    return keep;
}

void DistinctLabelTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                                   int precision, QVector<double>& ticks, QVector<double>* subTicks,
                                   QVector<QString>* tickLabels)
{
    // The library's nice step for the range; a bad step or an empty or non-finite range is left
    // wholly to the base ticker.
    double step = getTickStep(range);
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(range.size()) || !(range.size() > 0.0)) {
        QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
        return;
    }
    // Two labels shown at least, so a scale can be read (the library leaves out a label the
    // widget's border would cut: far from zero the long labels at the ends go).
    auto readable = [&](double s) {
        QVector<double> inside = createTickVector(s, range);
        trimTicks(range, inside, false);
        // createLabelVector takes its decimals from mStep, so it is set first; this leaves a trial
        // step in mStep.
        mStep = s;
        return shownTicks(inside, createLabelVector(inside, locale, formatChar, precision)).size();
    };
    // Up to 12 steps finer while fewer than two labels show, stopping once 60 ticks would fall in
    // the range.
    for (int i = 0; i < 12 && readable(step) < 2 && ticksInside(createTickVector(step, range), range) < 60;
         ++i)
        step = neighbourTickStep(step, false);
    // Then coarser while the labels would touch, as long as two labels remain.
    for (int i = 0; i < 12; ++i) {
        QVector<double> inside = createTickVector(step, range);
        trimTicks(range, inside, false);
        mStep = step;
        if (!crowded(inside, createLabelVector(inside, locale, formatChar, precision)))
            break;
        // A coarser step is taken only if it still shows two labels; otherwise the crowding is
        // left to the blanking below.
        const double coarser = neighbourTickStep(step, true);
        if (readable(coarser) < 2)
            break;
        step = coarser;
    }
    // readable(coarser) may have left a rejected step in mStep.
    mStep = step;
    ticks = createTickVector(step, range);
    // One tick beyond each end is kept so the sub-ticks reach the range's edges; those outliers
    // are trimmed once the sub-ticks exist.
    trimTicks(range, ticks, true);
    if (subTicks) {
        if (!ticks.isEmpty()) {
            *subTicks = createSubTickVector(getSubTickCount(step), ticks);
            trimTicks(range, *subTicks, false);
        } else {
            subTicks->clear();
        }
    }
    trimTicks(range, ticks, false);
    // Recorded so laidOutAnew can tell that a later layout changed the length these ticks were
    // fitted to.
    mLength = axisLength();
    if (!tickLabels)
        return;
    *tickLabels = createLabelVector(ticks, locale, formatChar, precision);
    // Labels that still crowd (no coarser step keeps two): every second, third … one is left
    // empty, its tick kept.
    if (!crowded(ticks, *tickLabels))
        return;
    const bool horizontal = mAxis->orientation() == Qt::Horizontal;
    const QFontMetrics metrics(mAxis->tickLabelFont());
    // keep is indexed like shown and mapped back through it, so only drawn labels are ever
    // blanked.
    const QVector<int> shown = shownTicks(ticks, *tickLabels);
    QVector<double> centres;
    QVector<double> sizes;
    for (int i : shown) {
        centres.append(mAxis->coordToPixel(ticks[i]));
        sizes.append(labelExtent(metrics, (*tickLabels)[i], horizontal));
    }
    const QVector<bool> keep = spacedTickLabels(centres, sizes, kTickLabelGap);
    for (int k = 0; k < shown.size(); ++k)
        if (!keep[k])
            (*tickLabels)[shown[k]].clear();
}

int DistinctLabelTicker::axisLength() const
{
    if (!mAxis || !mAxis->axisRect())
        return 0;
    return mAxis->orientation() == Qt::Horizontal ? mAxis->axisRect()->width() : mAxis->axisRect()->height();
}

bool DistinctLabelTicker::laidOutAnew() const
{
    // mLength is -1 until generate has run, so a ticker that has never generated reports false.
    return mAxis && mLength >= 0 && axisLength() != mLength;
}

QVector<QString> DistinctLabelTicker::createLabelVector(const QVector<double>& ticks, const QLocale&, QChar,
                                                        int)
{
    // mStep set by generate decides the decimals, and the locale, format and precision passed in
    // go unused. With no step set, the smallest tick gap serves as the step.
    double step = mStep;
    if (!(step > 0.0))
        step = smallestGap(ticks);
    return tickLabelTexts(ticks, step, labelSuffix());
}

QVector<int> DistinctLabelTicker::shownTicks(const QVector<double>& ticks,
                                             const QVector<QString>& labels) const
{
    QVector<int> shown;
    // An axis longer than one pixel marks a done layout; before that, every tick counts as shown.
    const bool laidOut = mAxis && mAxis->axisRect() && mAxis->parentPlot() &&
                         (mAxis->orientation() == Qt::Horizontal ? mAxis->axisRect()->width()
                                                                 : mAxis->axisRect()->height()) > 1;
    const QRect viewport = laidOut ? mAxis->parentPlot()->viewport() : QRect();
    const QFontMetrics metrics(laidOut ? mAxis->tickLabelFont() : QFont());
    for (int i = 0; i < ticks.size() && i < labels.size(); ++i) {
        // Labels drawn inside the axis rect are not cut by the widget border, so all of them
        // count.
        if (!laidOut || mAxis->tickLabelSide() == QCPAxis::lsInside) {
            shown.append(i);
            continue;
        }
        // As the library draws the label (its cached picture a pixel or two wider than the text).
        const QRect text = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, labels[i]);
        const double centre = mAxis->coordToPixel(ticks[i]);
        const bool horizontal = mAxis->orientation() == Qt::Horizontal;
        const double half = (horizontal ? text.width() : text.height()) / 2.0 + 1.0;
        const double lo = horizontal ? viewport.left() : viewport.top();
        const double hi =
            horizontal ? viewport.left() + viewport.width() : viewport.top() + viewport.height();
        // A non-finite pixel position is never shown.
        if (std::isfinite(centre) && centre - half >= lo && centre + half <= hi)
            shown.append(i);
    }
    return shown;
}

bool DistinctLabelTicker::crowded(const QVector<double>& ticks, const QVector<QString>& labels) const
{
    // Fewer than two ticks cannot crowd.
    if (!mAxis || !mAxis->axisRect() || ticks.size() < 2)
        return false;
    const bool horizontal = mAxis->orientation() == Qt::Horizontal;
    const int length = horizontal ? mAxis->axisRect()->width() : mAxis->axisRect()->height();
    if (length <= 1)
        return false;
    const QFontMetrics metrics(mAxis->tickLabelFont());
    QVector<double> centres;
    QVector<double> sizes;
    // Only the labels drawn can touch.
    for (int i : shownTicks(ticks, labels)) {
        centres.append(mAxis->coordToPixel(ticks[i]));
        sizes.append(labelExtent(metrics, labels[i], horizontal));
    }
    return tickLabelsCrowd(centres, sizes, kTickLabelGap);
}

bool axisHasRepeatedTickLabels(const QCPAxis* axis)
{
    if (!axis)
        return false;
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    // Every pair is compared, not only neighbours, so equal labels anywhere on the axis count;
    // empty labels and equal tick values are ignored.
    for (int i = 0; i < ticks.size() && i < labels.size(); ++i)
        for (int j = i + 1; j < ticks.size() && j < labels.size(); ++j)
            if (ticks[i] != ticks[j] && !labels[i].isEmpty() && labels[i] == labels[j])
                return true;
    return false;
}

bool axisTickLabelsCrowd(const QCPAxis* axis, double gap)
{
    if (!axis || !axis->parentPlot() || !axis->axisRect())
        return false;
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    const bool horizontal = axis->orientation() == Qt::Horizontal;
    const QRect viewport = axis->parentPlot()->viewport();
    const QFontMetrics metrics(axis->tickLabelFont());
    QVector<double> centres;
    QVector<double> sizes;
    // Works from what the axis last drew: empty labels, as the blanking leaves them, are skipped,
    // and so are labels the viewport cuts.
    for (int i = 0; i < ticks.size() && i < labels.size(); ++i) {
        if (labels[i].isEmpty())
            continue;
        const double size = labelExtent(metrics, labels[i], horizontal);
        const double centre = axis->coordToPixel(ticks[i]);
        const double lo = horizontal ? viewport.left() : viewport.top();
        const double hi =
            horizontal ? viewport.left() + viewport.width() : viewport.top() + viewport.height();
        if (!std::isfinite(centre) || centre - size / 2 < lo || centre + size / 2 > hi)
            continue;
        centres.append(centre);
        sizes.append(size);
    }
    return tickLabelsCrowd(centres, sizes, gap);
}
