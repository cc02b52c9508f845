/*
 * Links a duty to the taskings planned for its day and helicopter, and draws those still outside
 * its flight plan. Writing and drawing are separate paths: sync asks PlannedLinks for field
 * changes and patches the duty later from the event loop, while card only reads, through
 * waitingFor. The focus test in typingInLegOf holds the write back while a field of the duty's
 * legs is in use.
 */
#include "ui/shared/duty/planned_for_duty.h"

#include "duty/expected_flight.h"
#include "line/planned_links.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/row_parts.h"
#include "util/dates.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString plannedByName(const RecordLookup& lookup, const QString& userId)
{
    const auto p = Lookups::person(lookup, userId);
    return p ? p->fullName() : QString();
}

} // namespace

namespace PlannedForDuty {

void sync(Repo& repo, const Duty& duty)
{
    // This first pass only decides whether there is anything to write. Its values are dropped, and
    // the deferred pass works them out again from the duty as it stands by then, which is why only
    // the id is carried over.
    FieldChanges changes;
    if (const auto linked = PlannedLinks::autoLink(repo, duty)) changes = *linked;
    if (const auto carried = PlannedLinks::carryOver(repo, duty))
        for (const auto& [key, value] : *carried) changes.set(key, value);
    if (changes.empty()) return;
    const QString dutyId = duty.id();
    // The zero timer lets the caller finish its current work before the patch changes the record
    // under it. With the repo as context object, the call is dropped if the repo goes first.
    QTimer::singleShot(0, &repo, [&repo, dutyId] {
        const auto now = Lookups::duty(repo, dutyId);
        if (!now) return;
        // A leg moves under its planned block once linked: while the person is in one of the
        // duty's legs, the linking waits until they leave it, so nothing moves under them.
        if (typingInLegOf(repo, dutyId)) {
            // The slot has to disconnect itself, but the handle exists only after connect returns,
            // so both share it through this pointer.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(qApp, &QApplication::focusChanged, &repo, [once, &repo, dutyId] {
                // Moving to another field or leg of the same duty keeps the wait. Once the focus
                // is outside, the slot disconnects before it calls sync, which starts over with
                // its own timer and focus test.
                if (typingInLegOf(repo, dutyId)) return;
                QObject::disconnect(*once);
                if (const auto d = Lookups::duty(repo, dutyId)) sync(repo, *d);
            });
            return;
        }
        FieldChanges fresh;
        if (const auto linked = PlannedLinks::autoLink(repo, *now)) fresh = *linked;
        if (const auto carried = PlannedLinks::carryOver(repo, *now))
            for (const auto& [key, value] : *carried) fresh.set(key, value);
        if (!fresh.empty()) repo.patch(Duty::recordType, dutyId, fresh);
    });
}

bool typingInLegOf(const RecordLookup& lookup, const QString& dutyId)
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    // The focused widget is often nested inside the named one, so the walk goes up to the nearest
    // "leg/" name, and that one decides: "leg/a7/from" gives the id "a7". A leg the lookup does
    // not know counts as not being typed in.
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (!name.startsWith(u"leg/")) continue;
        const QString legId = name.section(u'/', 1, 1);
        const auto leg = Lookups::leg(lookup, legId);
        return leg && leg->dutyId() == dutyId;
    }
    return false;
}

QList<Tasking> waitingFor(const RecordLookup& lookup, const Duty& duty, const QDateTime& now)
{
    QList<Tasking> out;
    const auto heli = duty.helicopterId();
    if (!heli || heli->isEmpty()) return out;
    for (const ExpectedEntry& e : ExpectedFlights::of(lookup, duty.date(), *heli, now)) {
        const Tasking& t = e.tasking;
        // A tasking that carries "appliedAt" has left the waiting list, whatever the field's
        // value.
        if (t.record().isDeleted() || t.status() != TaskingStatus::active || t.record().has("appliedAt")) continue;
        out.append(t);
    }
    return out;
}

QWidget* card(Repo& repo, const Duty& duty, const QSet<QString>& leaveOut, const QDateTime& now)
{
    QList<Tasking> shown;
    for (const Tasking& t : waitingFor(repo, duty, now))
        if (!leaveOut.contains(t.id())) shown.append(t);
    if (shown.isEmpty()) return nullptr;
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("planned-for-duty"));
    styleFromLook(frame, [](const DisplayTheme& theme) {
        return QStringLiteral("#planned-for-duty { border-left: 4px solid %1; }").arg(cssColour(ScreenColours::of(theme).dutyPlan));
    });
    auto* l = new QVBoxLayout(frame);
    // The id can be dereferenced here because waitingFor returns nothing for a duty without a
    // helicopter, and an empty list has already returned.
    const auto heli = Lookups::helicopter(repo, *duty.helicopterId());
    l->addWidget(TodayParts::text("PLANNED FOR " + (heli ? heli->registration() : QStringLiteral("THIS HELICOPTER")), false, true));
    l->addWidget(TodayParts::text(QStringLiteral("Not in the flight plan yet: it goes in by itself when its day or time comes."), true));
    for (const Tasking& t : shown) {
        QStringList route;
        for (const TaskPoint& p : t.points()) route << p.routeName();
        QStringList sub;
        if (const auto at = t.plannedAt()) {
            const QDateTime local = toLocal(*at);
            sub << formDate(isoDate(local)) + " " + (t.anyTime() ? QStringLiteral("any time") : hhmm(local));
        }
        if (const QString by = plannedByName(repo, t.sentBy()); !by.isEmpty()) sub << "Planned by " + by;
        l->addWidget(TodayParts::listRow("planned-for-duty-" + t.id(), QStringLiteral("event"), route.join(QStringLiteral(" → ")),
                                         sub.join(QStringLiteral(" · "))));
    }
    return frame;
}

} // namespace PlannedForDuty
