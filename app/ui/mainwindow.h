#pragma once

#include "devicetiming.h"
#include "portenumerator.h"
#include "traceref.h"

#include <QMainWindow>
#include <QVector>

class KeyReceiver;
class ProfileAnalisisWidget;
class QShortcut;

namespace Ui
{
class MainWindow;
}

// The application's main window: the permanent profile tab "ПРОФИЛЬ" and one contour tab
// "ИЗМЕРЕНИЯ #n" per set of traces sent to measurement; trace opening, saving, settings and
// reports; the instrument's keyboard control switched off on contour tabs and while its own
// actions run; the menu bar locked while a trace is read or recorded.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    // The instrument panel lists its ports with `enumerator` and uses `timing` (tests).
    MainWindow(QWidget* parent, PortEnumerator enumerator, DeviceTiming timing);
    ~MainWindow() override;

    ProfileAnalisisWidget* profileWindow() const { return m_profile; }
    Ui::MainWindow* form() const { return ui; }
    QShortcut* saveShortcut() const { return m_saveShortcut; }
    QShortcut* printShortcut() const { return m_printShortcut; }

signals:
    // After every close of the settings dialog, accepted or not.
    void settingsChanged();

public slots:
    void openNewTrace();
    void createMeasurmentWidget(QVector<TraceRef> t);

protected:
    // One question names every contour tab holding measurements or drawings; "Да" closes every
    // tab without asking again, "Нет" keeps the program and every tab as they were.
    void closeEvent(QCloseEvent* event) override;

private:
    void construct(ProfileAnalisisWidget* profile);
    void setKeyControlBlocked(bool blocked);
    void onTabChanged(int index);
    void closeTab(int index);
    void saveAction();
    void settingsAction();
    void printAction();
    void setMenusLocked(bool locked);
    // The inspector question of the report; false when the report is not to be written.
    bool askInspector();

    Ui::MainWindow* ui;
    ProfileAnalisisWidget* m_profile = nullptr;
    QShortcut* m_saveShortcut = nullptr;
    QShortcut* m_printShortcut = nullptr;
    // The number of the last measurement tab opened.
    int m_lastTabNumber = 0;
};
