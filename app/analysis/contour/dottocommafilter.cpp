/*
 * Turns a key press of any single character from the set into a comma key press with the same
 * modifiers, sent at once to the watched object.
 */
#include "dottocommafilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

DotToCommaFilter::DotToCommaFilter(QObject* parent) : QObject(parent) {}

bool DotToCommaFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && QStringLiteral(".?/юЮбБ<>").contains(text)) {
            QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, key->modifiers(), QStringLiteral(","));
            QCoreApplication::sendEvent(watched, &comma);
            // The comma is not in the set, so its own pass through this filter lets it through;
            // true drops the original key.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
