#include "tabnamebar.h"

#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleOptionTab>

#include <algorithm>

namespace
{

const QString kEllipsis = QStringLiteral("…");

// Draws a tab's label with the caption of its whole name in place of the bar's own elision,
// which keeps the start of a name and cuts its number.
class CaptionStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* bar = qobject_cast<const TabNameBar*>(widget);
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (element == CE_TabBarTabLabel && bar && tab) {
            const int index = bar->tabAt(tab->rect.center());
            if (index >= 0) {
                QStyleOptionTab copy(*tab);
                copy.text = bar->caption(index);
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

QString tabCaption(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const int blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank <= 0 || blank == name.size() - 1)
        return metrics.elidedText(name, Qt::ElideRight, width);
    const QString end = name.mid(blank + 1);
    const QString start = metrics.elidedText(name.left(blank), Qt::ElideRight,
                                             width - metrics.horizontalAdvance(QLatin1Char(' ') + end));
    // More than the ellipsis alone of the start.
    if (start.size() > 1)
        return start + QLatin1Char(' ') + end;
    if (metrics.horizontalAdvance(kEllipsis + end) <= width)
        return kEllipsis + end;
    if (metrics.horizontalAdvance(end) <= width)
        return end;
    return metrics.elidedText(end, Qt::ElideLeft, width);
}

TabNameBar::TabNameBar(QWidget* parent) : QTabBar(parent)
{
    // The bar shortens its tabs only while an elide mode is set; the caption is the style's.
    setElideMode(Qt::ElideRight);
    auto* style = new CaptionStyle;
    style->setParent(this);
    setStyle(style);
}

QString TabNameBar::caption(int index) const
{
    QStyleOptionTab option;
    initStyleOption(&option, index);
    const QRect text = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
    return tabCaption(tabText(index), option.fontMetrics, text.width());
}

QSize TabNameBar::minimumTabSizeHint(int index) const
{
    QSize least = QTabBar::minimumTabSizeHint(index);
    const QString name = tabText(index);
    const int blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank <= 0)
        return least;
    // Room for the end of the name ("#12") in place of the whole name.
    const QFontMetrics metrics = fontMetrics();
    const QSize hint = tabSizeHint(index);
    const int end =
        hint.width() - metrics.horizontalAdvance(name) + metrics.horizontalAdvance(name.mid(blank + 1)) + 2;
    least.setWidth(std::min(hint.width(), std::max(least.width(), end)));
    return least;
}
