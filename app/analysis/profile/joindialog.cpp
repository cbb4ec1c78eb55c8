/*
 * Builds the join dialog with one exclusive radio button per candidate trace, labelled through
 * joinCandidateText, and a join button. The button's handler reads the chosen id back from the
 * label, asks for the overlap and hands both to the join callback, so the dialog is only accepted
 * by a join the callback reports as made.
 */
#include "joindialog.h"

#include "tracelistrules.h"
#include "ui_joindialog.h"

#include <QButtonGroup>
#include <QRadioButton>

JoinDialog::JoinDialog(const QList<int>& candidateIds, const TraceListPrompts& prompts, IsListed isListed,
                       Join join, QWidget* parent)
    : QDialog(parent), ui(new Ui::JoinDialog), m_group(new QButtonGroup(this)), m_prompts(prompts),
      m_isListed(std::move(isListed)), m_join(std::move(join))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_group->setExclusive(true);
    for (int id : candidateIds) {
        auto* button = new QRadioButton(joinCandidateText(id), this);
        m_group->addButton(button);
        ui->candidatesLayout->addWidget(button);
        m_buttons.append(button);
    }
    connect(ui->joinPushButton, &QPushButton::clicked, this, &JoinDialog::onJoinClicked);
}

JoinDialog::~JoinDialog()
{
    delete ui;
}

QPushButton* JoinDialog::joinButton() const
{
    return ui->joinPushButton;
}

void JoinDialog::onJoinClicked()
{
    QAbstractButton* checked = m_group->checkedButton();
    if (!checked) {
        m_prompts.warning(this, QStringLiteral("Ошибка"), QStringLiteral("Ни одна трасса не выбрана!"));
        return;
    }
    int rightId = -1;
    // The id is parsed back from the button's label, so joinCandidateId must read exactly what
    // joinCandidateText wrote. An empty IsListed callback counts as not listed.
    if (!joinCandidateId(checked->text(), &rightId) || !m_isListed || !m_isListed(rightId)) {
        m_prompts.warning(this, QStringLiteral("Ошибка"), QStringLiteral("Выбранная трасса не найдена!"));
        return;
    }
    // The overlap starts at 10 mm and is passed to the prompt, which may change it. A cancelled
    // prompt returns with the dialog still open.
    double overlapMm = 10;
    if (!m_prompts.askOverlap(this, &overlapMm))
        return;
    // An empty join callback is treated like a refused join and keeps the dialog open.
    if (m_join && m_join(rightId, overlapMm))
        accept();
}
