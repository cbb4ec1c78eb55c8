#pragma once

#include <QObject>

// Key filter of a decimal field under the Russian locale: a full stop, and the keys that share
// its place on other layouts (".?/юЮбБ<>"), type the decimal comma instead.
class DotToCommaFilter : public QObject
{
    Q_OBJECT

public:
    explicit DotToCommaFilter(QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
