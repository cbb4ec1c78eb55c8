#pragma once

#include <QObject>
#include <QPointer>

class ProfileSession;
class QWidget;

// The top-level window the profile window is shown in (the main window, or the profile window
// alone): closing it first ends the trace file writes under way, each failure shown, then asks
// once about the work that exists only in the window (confirmClosing) unless the window the
// profile window is shown in asks that itself; "no" keeps it open with everything as it was.
class CloseGuard : public QObject
{
    Q_OBJECT
public:
    explicit CloseGuard(ProfileSession& session, QObject* parent = nullptr);

    // Watches `top` from now on instead of the window watched before.
    void watch(QWidget* top);
    // The window the profile window is shown in asks the closing question itself.
    void setAskedByShell(bool asked) { m_askedByShell = asked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProfileSession& m_session;
    QPointer<QWidget> m_top;
    bool m_askedByShell = false;
};
