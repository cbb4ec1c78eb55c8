#pragma once

#include "traceref.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class QAction;
class QListWidgetItem;

namespace Ui
{
class UsersDialog;
}

// Edits the inspector list (mode 1) or the console list (mode 0) of the settings. An emptied
// name takes back the name it had; a name another entry has gets a counter. Accepting writes
// the list back under the settings lock, carries the current name along when it was edited
// and, for consoles, each console's calibration values along with its name. In console mode
// the item menu also offers "Откалибровать", the contour calibration of the selected console,
// on the traces that `traces` yields at that moment (none are kept: a trace may go while the
// dialog is open).
class UsersDialog : public QDialog
{
    Q_OBJECT
public:
    using TraceLookup = std::function<QList<TraceRef>()>;
    UsersDialog(int mode, TraceLookup traces, QWidget* parent);
    ~UsersDialog() override;

    void addListItem(const QString& name);
    void fillControllers();
    void fillConsoles();
    // Appends "Новый контролёр" (made unique) and opens its editor.
    void addController();
    void acceptControllers();
    void acceptConsoles();
    void calibrateSelectedConsole();

    // The item menu at `pos` (list coordinates): empty over empty space, else
    // ["Откалибровать",] "Переименовать", "Удалить". The actions are children of the list.
    QList<QAction*> contextMenuActions(const QPoint& pos);

    Ui::UsersDialog* form() const { return ui; }
    int mode() const { return m_mode; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showContextMenu(const QPoint& pos);
    // Fixes an edited name: an emptied name takes back the one the entry had, and a name another
    // entry has gets a counter.
    void keepNameUnique(QListWidgetItem* changed);
    QListWidgetItem* appendEditableItem(const QString& name);
    // "Новый контролёр" or "Новая консоль".
    QString newEntryName() const;

    Ui::UsersDialog* ui;
    int m_mode;
    TraceLookup m_traces;
    bool m_fixingName = false;
    QAction* m_calibrateAction = nullptr;
};

// `base`, or `base` followed by 1, 2, … : the first that is not in `taken`.
QString uniqueListName(const QString& base, const QStringList& taken);
