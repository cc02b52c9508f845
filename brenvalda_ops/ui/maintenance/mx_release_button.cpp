/*
 * Builds a button whose icon, colour and text are read from the day's release once, at
 * construction, so a later signature shows only on a newly built button. A click opens the release
 * sheet for the same helicopter and day.
 */
#include "ui/maintenance/mx_release_button.h"

#include "maintenance/maintenance_plan.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_release_sheet.h"
#include "ui/widgets/material_icon.h"

MxReleaseButton::MxReleaseButton(Repo& repo, const QString& helicopterId, const QString& date, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("mx-release-") + helicopterId);
    const auto release = MaintenancePlanLookups::mxRelease(repo, helicopterId, date);
    // A release that does not exist and one that exists unsigned look the same here.
    const bool isSigned = release && release->isSigned();
    const QColor colour = isSigned ? MxColours::ok() : MxColours::soon();
    setIcon(materialIcon(isSigned ? QStringLiteral("verified") : QStringLiteral("assignment_turned_in"), colour));
    setText(isSigned ? QStringLiteral("Release signed ") + release->time() : QStringLiteral("Daily release"));
    setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    connect(this, &QPushButton::clicked, this, [this, &repo, helicopterId, date] { MxReleaseSheet::open(this, repo, helicopterId, date); });
}
