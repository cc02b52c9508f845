/*
 * Picks out the crew's courses whose expiry falls in a window around the duty's day and puts them
 * on a timeline card. Each distinct crew member goes through a visibility check, then through
 * their own skill tree, and each match becomes one item. The widget function supplies the
 * signed-in person and the day, and builds a timeline only when at least one item comes back.
 */
#include "ui/today/duty_expiry_card.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "ui/for_you/expiry_timeline.h"
#include "ui/widgets/scope_chip.h"
#include "util/dates.h"

#include <QVBoxLayout>

QList<ForYouItem> DutyExpiryCard::items(const RecordLookup& lookup, const Person& viewer, const Duty& duty, const QString& today)
{
    const std::optional<QDate> parsed = tryParseIsoDay(today);
    const QDate day = parsed ? *parsed : localNow().date();
    // The day is written back from the parsed date, so the days left below count from the same day
    // as the window, also when today did not read.
    const QString on = isoDate(day);
    // From 90 times 24 hours before today's midnight (an hour off a calendar day across the
    // clock change) to four months ahead, both ends included; an expiry counts as its midnight.
    const QDateTime from = QDateTime(day, QTime(0, 0), localZone()).addSecs(-90LL * 24 * 3600);
    const QDate to = ExpiryTimeline::fourMonthsAfter(day);
    QStringList seen;
    QList<ForYouItem> out;
    const SkillTree company = SkillLookups::skillTree(lookup);
    for (const CrewSeat& seat : duty.crew()) {
        const QString id = seat.slot.userId.value_or(QString());
        // Seats without a user id are skipped, and a person who holds two seats counts once;
        // otherwise their courses would stand twice on the timeline.
        if (id.isEmpty() || seen.contains(id)) continue;
        seen.append(id);
        const std::optional<Person> person = Lookups::person(lookup, id);
        if (!person || !SkillsOfPerson::canSeeSkillsOf(viewer, id)) continue;
        const SkillTree tree = company.forPerson(*person, lookup);
        QStringList licences;
        // These ids only choose the icon: a course under this node gets the badge, others the
        // school icon.
        if (tree.node(QStringLiteral("licenses")))
            for (const SkillNode& n : tree.coursesUnder(QStringLiteral("licenses"))) licences.append(n.id);
        for (const SkillNode& course : tree.courses()) {
            const std::optional<SkillHolding> held = tree.holding(*person, course.id);
            if (!held || !held->expires) continue;
            const std::optional<QDate> expires = tryParseIsoDay(*held->expires);
            if (!expires || QDateTime(*expires, QTime(0, 0), localZone()) < from || *expires > to) continue;
            const std::optional<qint64> left = held->daysLeft(on);
            bool urgent = false;
            bool expired = false;
            // Expired starts at -1: with 0 days left the item still says "Valid until". Before
            // that, a remaining share of 0.2 or less is urgent, and an unknown share counts as 1,
            // so it is not.
            if (left && *left < 0) urgent = expired = true;
            else if (left) urgent = held->remaining(on).value_or(1) <= 0.2;
            QString name = course.name;
            // Other people's courses carry the person's name in front, since one timeline can mix
            // the whole crew; the viewer's own stay bare.
            if (id != viewer.id()) {
                const QString formName = person->record().str("formName").value_or(QString()).trimmed();
                name = (formName.isEmpty() ? person->fullName() : formName) + ": " + course.name;
            }
            ForYouItem item{.section = QStringLiteral("Duty"),
                            .icon = licences.contains(course.id) ? QStringLiteral("badge") : QStringLiteral("school"),
                            .title = name,
                            .subtitle = (expired ? QStringLiteral("Expired ") : QStringLiteral("Valid until ")) + formDate(*held->expires),
                            .tab = QStringLiteral("skills"),
                            .urgent = urgent};
            item.due = held->expires;
            out.append(item);
        }
    }
    return out;
}

QWidget* dutyExpiryCard(Repo& repo, const Duty& duty, const QDateTime& now, std::function<void()> onOpen)
{
    const std::optional<Person> viewer = repo.signedInPerson();
    if (!viewer) return nullptr;
    const QList<ForYouItem> items = DutyExpiryCard::items(repo, *viewer, duty, todayIso(now));
    if (items.isEmpty()) return nullptr;
    auto* wrap = new QWidget;
    wrap->setObjectName(QStringLiteral("duty-expiry"));
    auto* l = new QVBoxLayout(wrap);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(expiryTimelineCard(ExpiryTimeline::of(items, now),
                                    {.onOpen = [onOpen](const QString&) {
                                         if (onOpen) onOpen();
                                     },
                                     .title = QStringLiteral("Licences and skills expiring"),
                                     .scope = SkillsOfPerson::canSeeEveryonesSkills(*viewer) ? DataScope::company : DataScope::mine,
                                     .sectionId = QStringLiteral("mission.expiry")}));
    return wrap;
}
