/*
 * Lists the duties of one activity on one day, each as a folder row with its state, crew and
 * document tally. Every build reads the duties and the expected documents again and matches them
 * by duty id. Documents that have a form but belong to none of the listed duties are counted apart
 * and get a row of their own. Tapping a row pushes a DayView, narrowed to one duty or for the
 * whole day.
 */
#include "ui/documents/duties_of_day_screen.h"

#include "duty/duty_start.h"
#include "forms/day_documents.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/documents/day_view.h"
#include "ui/documents/documents_parts.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QLabel>

DutiesOfDayScreen::DutiesOfDayScreen(PeopleServices services, QString activityId, QString date, QWidget* parent)
    : DocumentsPage(services, parent), activityId_(std::move(activityId)), date_(std::move(date))
{
    setObjectName(QStringLiteral("duties-of-day"));
    // The title is worked out once, here, while build() looks the activity up afresh each time.
    // The repo is used already at this point, so it must come with the services given to the
    // constructor.
    const std::optional<Activity> activity = Lookups::activity(*services_.repo, activityId_);
    setUp(activity ? activity->displayName() + QStringLiteral(" · ") + formDate(date_) : QStringLiteral("Documents"), [this] { return build(); });
}

QWidget* DutiesOfDayScreen::build()
{
    Repo& repo = *services_.repo;
    const std::optional<Activity> activity = Lookups::activity(repo, activityId_);
    if (!activity) return documentsHint(QStringLiteral("Activity not found"));
    const QList<Duty> duties = DutyNumbers::of(repo, activityId_, date_);
    const QList<ExpectedDoc> docs = expectedDocs(repo, *activity, date_);
    // The ids of the day's duties, to tell a document of a listed duty from one whose duty is not
    // in the list.
    QSet<QString> dutyIds;
    for (const Duty& duty : duties) dutyIds.insert(duty.id());
    int unlinked = 0;
    // Counts documents that have a form and either no duty or a duty outside the set. With duty A
    // listed, a form of A, a form without a duty and an expected document without a form give 1:
    // only the second counts.
    for (const ExpectedDoc& doc : docs)
        if (doc.formId && (!doc.dutyId || !dutyIds.contains(*doc.dutyId))) ++unlinked;

    auto* card = new SectionCard(QString());
    card->setObjectName(QStringLiteral("duties-card"));
    // Unlinked documents alone are enough to leave this text out, as their row follows below.
    if (duties.isEmpty() && unlinked == 0) {
        auto* none = new QLabel(QStringLiteral("No duty on this day."), card);
        none->setObjectName(QStringLiteral("duties-none"));
        card->addWidget(none);
    }
    int number = 0;
    for (const Duty& duty : duties) {
        // Numbers start at 1 and follow the order of the list, so that order decides which number
        // a duty's label is made with.
        ++number;
        QList<ExpectedDoc> mine;
        // A document without a duty id never equals the id compared here, so it enters no duty's
        // tally.
        for (const ExpectedDoc& doc : docs)
            if (doc.dutyId == duty.id()) mine.append(doc);
        const DayDocuments::Tally tally = DayDocuments::tally(mine);
        QStringList names;
        // Names follow the activity's order of roles. The person's record comes before the name
        // written in the slot; a slot that yields no name is left out, so no stray comma appears.
        for (const CrewRole role : activity->crewRoles()) {
            const std::optional<CrewSlot> slot = duty.slot(role);
            if (!slot) continue;
            QString name;
            if (const auto person = Lookups::person(repo, slot->userId)) name = person->fullName();
            else name = slot->name.value_or(QString());
            if (!name.isEmpty()) names << name;
        }
        // Closed is tested before finished, so a duty that is both reads "closed". With no crew
        // names and 2 of 3 documents done the whole line is "closed · 2 of 3 complete".
        QStringList subtitle{duty.isClosed() ? QStringLiteral("closed") : duty.isFinished() ? QStringLiteral("finished") : QStringLiteral("active")};
        if (!names.isEmpty()) subtitle << names.join(QStringLiteral(", "));
        subtitle << documentsTallyText(tally);
        const QString title = DutyNumbers::label(duty, number);
        auto* tile = documentsFolderEntry(title, subtitle.join(QStringLiteral(" · ")), tally.allDone(), card);
        tile->setObjectName(QStringLiteral("duty-tile-") + duty.id());
        const QString dutyId = duty.id();
        const QString pageTitle = title + QStringLiteral(" · ") + formDate(date_);
        connect(tile, &ListEntry::tapped, this, [this, dutyId, pageTitle] {
            pushPage(this, new DayView(services_, activityId_, date_, dutyId, pageTitle));
        });
        card->addWidget(tile);
    }
    if (unlinked > 0) {
        auto* other = new ListEntry(QStringLiteral("Other documents of the day"),
                                    {.icon = QStringLiteral("folder_open"),
                                     .subtitle = QStringLiteral("%1 document(s) not linked to a duty").arg(unlinked)},
                                    card);
        other->setObjectName(QStringLiteral("duty-other-docs"));
        // No duty id is passed, unlike for the rows above, so the day view is opened for the day
        // as a whole.
        connect(other, &ListEntry::tapped, this, [this] { pushPage(this, new DayView(services_, activityId_, date_)); });
        card->addWidget(other);
    }
    return card;
}
