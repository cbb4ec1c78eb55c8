#pragma once

#include "traceref.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

namespace Ui
{
class SettingsDialog;
}

// The options dialog behind "Параметры": four pages of settings, the service entries (users
// and consoles behind the service password, calibration) and, in developer mode, the command
// console and the resolution settings. Developer mode is switched by typing the developer code
// as the organisation name.
//
// The traces to calibrate on are not kept: `traces` is asked again each time they are needed
// (the profile window may delete one while the dialog is open) and yields those still there.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    using TraceLookup = std::function<QList<TraceRef>()>;
    SettingsDialog(QWidget* parent, TraceLookup traces);
    ~SettingsDialog() override;

    // Fills the widgets from the settings store.
    void loadWidgets();
    // Shows or hides the developer-only widgets.
    void setDeveloperWidgetsVisible(bool visible);
    // Writes the widgets into the store and saves (on OK).
    void acceptSettings();
    // The handler of the first button: reference Ra (profile instrument) or contour calibration.
    void calibrate();

    Ui::SettingsDialog* form() const { return ui; }

private:
    void organisationNameEdited(const QString& text);
    QString organisationNameToStore(const QString& text) const;
    void openTermite();

    Ui::SettingsDialog* ui;
    TraceLookup m_traces;
    // The organisation name when the dialog opened: kept in place of the developer code.
    QString m_openingFactoryName;
};

// The service-password gate in front of the users dialog (mode 1 inspectors, 0 consoles):
// asks for the password and opens the dialog only for the right one; anything else does nothing.
void openUsersDialogWithPassword(int mode, SettingsDialog::TraceLookup traces, QWidget* parent);
