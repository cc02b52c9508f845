/*
 * Shows a button that opens the defect report for one machine, or collapses to nothing when nobody
 * permitted is signed in.
 */
#include "ui/maintenance/report_defect_button.h"

#include "maintenance/mel.h"
#include "model/person.h"
#include "ui/maintenance/mel_widgets.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/material_icon.h"

ReportDefectButton::ReportDefectButton(Repo& repo, const Machine& machine, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("report-defect:") + machine.id);
    const auto me = repo.signedInPerson();
    if (!me || !MelRules::canReport(*me)) {
        setVisible(false);
        setFixedSize(0, 0);
        return;
    }
    setIcon(materialIcon(QStringLiteral("warning_amber")));
    setToolTip(QStringLiteral("Report defect"));
    // The machine is copied into the handler but repo is held by reference, so repo has to outlive
    // the button.
    connect(this, &QToolButton::clicked, this, [this, &repo, machine] { reportDefect(this, repo, machine); });
}
