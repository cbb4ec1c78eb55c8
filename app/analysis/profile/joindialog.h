#pragma once

#include "tracelistprompts.h"

#include <QDialog>
#include <QList>

#include <functional>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace Ui
{
class JoinDialog;
}

// "Соединить трассы": one radio button "Трасса n" per right-trace candidate and the button
// "Соединить", which checks the choice, asks the overlap and runs the join. A missing choice,
// a trace no longer listed or a refused join keep the dialog open; a made join accepts it.
class JoinDialog : public QDialog
{
    Q_OBJECT

public:
    // Whether a trace id is still listed, and the join itself (true when it was made).
    using IsListed = std::function<bool(int id)>;
    using Join = std::function<bool(int rightId, double overlapMm)>;

    JoinDialog(const QList<int>& candidateIds, const TraceListPrompts& prompts, IsListed isListed, Join join,
               QWidget* parent = nullptr);
    ~JoinDialog() override;

    QList<QRadioButton*> candidateButtons() const { return m_buttons; }
    QPushButton* joinButton() const;

private:
    void onJoinClicked();

    Ui::JoinDialog* ui;
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
    TraceListPrompts m_prompts;
    IsListed m_isListed;
    Join m_join;
};
