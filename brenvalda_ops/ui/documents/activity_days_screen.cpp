/*
 * Lists the days of one activity with the tally of their documents, and opens a day from its tile
 * or from the date picker. build() makes the list from the repo at each rebuild and shows at most
 * shown_ days; the "Older days" button raises that limit and asks for a rebuild.
 */
#include "ui/documents/activity_days_screen.h"

#include "forms/day_documents.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/documents/documents_parts.h"
#include "ui/documents/duties_of_day_screen.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QPushButton>
#include <QToolButton>

namespace {

// The calendar of "Go to date", limited to the given days.
std::optional<QDate> documentsPickDate(QWidget* from, QDate first, QDate initial, QDate last)
{
    return askDayNow(from, QStringLiteral("Go to date"), AskDayOptions{.initial = initial, .first = first, .last = last});
}

} // namespace

ActivityDaysScreen::ActivityDaysScreen(PeopleServices services, QString activityId, QWidget* parent)
    : DocumentsPage(services, parent), activityId_(std::move(activityId))
{
    setObjectName(QStringLiteral("activity-days"));
    // pickDate is a public member, so the calendar can be replaced after construction; goToDate()
    // calls whatever is set.
    pickDate = documentsPickDate;
    const std::optional<Activity> activity = Lookups::activity(*services_.repo, activityId_);
    setUp(activity ? activity->displayName() : QStringLiteral("Documents"), [this] { return build(); });
    auto* go = new QToolButton(this);
    go->setObjectName(QStringLiteral("days-go-to-date"));
    go->setIcon(materialIcon(QStringLiteral("calendar_month")));
    go->setToolTip(QStringLiteral("Go to date"));
    connect(go, &QToolButton::clicked, this, [this] { goToDate(); });
    scaffold_->addAction(go);
}

void ActivityDaysScreen::goToDate()
{
    const std::optional<QDate> picked = pickDate(this, firstPickable(), today(), lastPickable());
    // The range is checked again because a replaced pickDate may ignore the bounds it is given. A
    // cancelled pick ends here too.
    if (!picked || *picked < firstPickable() || *picked > lastPickable()) return;
    pushPage(this, new DutiesOfDayScreen(services_, activityId_, isoDate(*picked)));
}

QWidget* ActivityDaysScreen::build()
{
    Repo& repo = *services_.repo;
    const std::optional<Activity> activity = Lookups::activity(repo, activityId_);
    // The activity is looked up at each build, so one that is no longer in the repo gives this
    // hint instead of a list.
    if (!activity) return documentsHint(QStringLiteral("Activity not found"));
    const QStringList days = DayDocuments::activityDays(repo, activityId_);
    if (days.isEmpty()) return documentsHint(QStringLiteral("No days with documents yet."));
    auto* card = new SectionCard(QString());
    card->setObjectName(QStringLiteral("days-card"));
    // Each tile needs the expected documents of its day, so the limit also bounds the work. With
    // 120 days the page shows 40, then 100, then all 120, and the button goes once the limit of
    // 160 covers them.
    for (int i = 0; i < days.size() && i < shown_; ++i) {
        const QString day = days[i];
        const DayDocuments::Tally tally = DayDocuments::tally(expectedDocs(repo, *activity, day));
        auto* tile = documentsFolderEntry(DayDocuments::dayTitle(day), documentsTallyText(tally), tally.allDone(), card);
        tile->setObjectName(QStringLiteral("day-tile-") + day);
        connect(tile, &ListEntry::tapped, this, [this, day] { pushPage(this, new DutiesOfDayScreen(services_, activityId_, day)); });
        card->addWidget(tile);
    }
    if (days.size() > shown_) {
        auto* older = new QPushButton(QStringLiteral("Older days"), card);
        older->setObjectName(QStringLiteral("days-older"));
        connect(older, &QPushButton::clicked, this, [this] {
            // The limit belongs to the page and not to the card, so later rebuilds keep the longer
            // list.
            shown_ += moreDays;
            builder_->scheduleRebuild();
        });
        card->addWidget(older);
    }
    return card;
}
