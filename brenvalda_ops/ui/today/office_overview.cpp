/*
 * Builds a collapsible section with one tappable row for each activity, telling how many of the
 * shown day's stored documents are complete. A first pass over the activities counts, a second
 * builds the rows. The passes are separate because the section takes its warning at construction,
 * and the warning needs the total over the activities. Tapping a row pushes a DayView for that
 * activity and day.
 */
#include "ui/today/office_overview.h"

#include "duty/activity_category.h"
#include "forms/form_catalog.h"
#include "model/form_record.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "ui/documents/day_view.h"
#include "ui/theme/hud.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace {

// An activity that is neither hems nor offshore gets the flight icon.
QString officeOverviewIcon(const Activity& activity)
{
    const auto category = activity.category();
    if (category == ActivityCategory::hems) return QStringLiteral("medical_services");
    if (category == ActivityCategory::offshore) return QStringLiteral("sailing");
    return QStringLiteral("flight");
}

} // namespace

QWidget* officeOverview(const TodayContext& ctx, const QString& shownDay)
{
    struct Line {
        Activity activity;
        int counted = 0;
        int complete = 0;
    };
    QList<Line> lines;
    int incomplete = 0;
    for (const Activity& a : Lookups::activities(*ctx.repo)) {
        Line line{a};
        for (const ExpectedDoc& doc : expectedDocs(*ctx.repo, a, shownDay)) {
            // An expected document counts only when it has a form id and a live form record in the
            // store. The others stay out of both numbers, so a day with expected but unstored
            // documents still reads "No documents yet".
            const SyncRecord* stored = doc.formId ? ctx.repo->get(*doc.formId) : nullptr;
            if (!stored || stored->type != FormRecord::recordType || stored->isDeleted()) continue;
            ++line.counted;
            if (doc.complete()) ++line.complete;
        }
        // With 5 counted and 3 complete, the activity adds 2 to the warning's total.
        incomplete += line.counted - line.complete;
        lines.append(line);
    }
    QString warning;
    if (incomplete == 1) warning = QStringLiteral("1 document is incomplete");
    else if (incomplete > 1) warning = QString::number(incomplete) + " documents are incomplete";
    auto* section = new CollapsibleSection(QStringLiteral("mission.office"), "Check of " + formDate(shownDay),
                                           {.icon = QStringLiteral("checklist"), .warning = warning});
    section->setObjectName(QStringLiteral("office-overview"));
    for (const Line& line : lines) {
        const QString subtitle = line.counted == 0 ? QStringLiteral("No documents yet")
                                                   : QString::number(line.complete) + " of " + QString::number(line.counted) + " complete";
        Repo* repo = ctx.repo;
        const QString activityId = line.activity.id();
        // The tile opens the day's documents of its activity, from the page it stands on.
        auto from = std::make_shared<QPointer<QWidget>>();
        // The handler is made before the tile exists, so it holds a shared slot that is filled
        // right after. The slot is a QPointer, which turns null when the tile is destroyed, and
        // the handler then does nothing.
        QWidget* tile = TodayParts::tapRow("office-" + activityId, {}, line.activity.displayName(), subtitle,
                                           {new IconLabel(QStringLiteral("chevron_right"), 20)}, [from, repo, activityId, shownDay] {
                                               if (!*from) return;
                                               AppServices* services = AppScope::of(*from);
                                               // Without AppServices around the tile, the day view
                                               // gets null for session and sync but still has the
                                               // store.
                                               const PeopleServices people{.repo = repo,
                                                                           .session = services ? &services->session() : nullptr,
                                                                           .sync = services ? &services->sync() : nullptr};
                                               pushPage(*from, new DayView(people, activityId, shownDay));
                                           });
        *from = tile;
        // Zero documents must be tested first: 0 complete of 0 counted would otherwise pass as all
        // complete and turn green.
        const QColor colour = line.counted == 0                   ? Hud::s().outline
                              : line.complete == line.counted ? ScreenColours::now().green
                                                              : ScreenColours::now().orange;
        // The cast relies on tapRow giving its tile a QHBoxLayout; index 0 puts the activity icon
        // ahead of the row's other contents.
        static_cast<QHBoxLayout*>(tile->layout())->insertWidget(0, new IconLabel(officeOverviewIcon(line.activity), 22, colour));
        section->addWidget(tile);
    }
    return section;
}
