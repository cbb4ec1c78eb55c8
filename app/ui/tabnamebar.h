#pragma once

#include <QTabBar>

class QFontMetrics;

// What a tab shows of its name in `width` pixels: the whole name when it fits; otherwise the part
// before the last blank is shortened ("ИЗМ… #12") and the part after it, which tells the tabs
// apart, stays whole ("…#12" or "#12" when nothing of the start fits, the end cut on the left
// only when not even that does). A name without a blank is cut at its end.
QString tabCaption(const QString& name, const QFontMetrics& metrics, int width);

// The main window's tab bar: many tabs share it by shortening their names as tabCaption does, so
// each keeps its number in sight: a tab never gets narrower than its bare number ("#12") with its
// close button needs (nor than the bar's own least width).
class TabNameBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TabNameBar(QWidget* parent = nullptr);

    // The text tab `index` shows at its current width.
    QString caption(int index) const;

protected:
    QSize minimumTabSizeHint(int index) const override;
};
