/*
 * Works out which duty and recorded flight the Mission tab acts on, and builds the controls and
 * prompts its cards share. MissionLinks::of settles the duty first, then the flight; each falls
 * back from the hand-linked choice to an automatic one. ofpFlightId needs both of them. The two
 * pickers are coroutines that suspend while a prompt is open, so what they use afterwards is held
 * by value or behind a QPointer.
 */
#include "ui/mission/mission_links.h"

#include "duty/current_duty.h"
#include "duty/duty_start.h"
#include "duty/tasking.h"
#include "flight/hoist.h"
#include "flight/medical_sheet.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/roles.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// No duty at all counts as unusable too, so a true result also means that the optional may be
// dereferenced.
bool missionLinksUsable(const std::optional<Duty>& d) { return d && !d->isDeleted() && !d->isClosed() && !d->isFinished(); }

} // namespace

MissionLinks MissionLinks::of(const Repo& lookup, const FlightRecorder* recorder, const UiPrefs* prefs, const QDateTime& now)
{
    MissionLinks links;
    const std::optional<QString> user = lookup.userId();
    std::optional<Duty> d = prefs ? Lookups::duty(lookup, prefs->linkedDuty()) : std::nullopt;
    // A linked duty that has since been closed, finished or deleted counts as automatic, and is
    // dropped so that it can't become the result.
    links.autoDuty = !missionLinksUsable(d);
    if (links.autoDuty) {
        d.reset();
        // The recorder's current duty, at the tab's clock.
        if (user && Lookups::person(lookup, *user))
            d = DutyStart::preferred(lookup, *user, CurrentDuty::openDuties(lookup, *user, now));
    }
    if (!d) {
        const std::optional<Person> me = Lookups::person(lookup, user);
        // Managers can work on a duty without having one of their own. autoDuty stays true here,
        // because this isn't a choice by hand either.
        if (me && me->canManagePeople()) {
            const QDateTime local = toLocal(now);
            const QString today = isoDate(local.date());
            // Keeps last night's duty in reach in the morning: at 09:00 on the 5th this gives the
            // 4th, while at 15:00 it gives the 5th again and only today counts.
            const QString earlier = isoDate(local.addSecs(-12 * 3600).date());
            // The two days from their index, not every duty of the years.
            for (const Duty& candidate : Lookups::dutiesBetween(lookup, earlier, today, false))
                if (missionLinksUsable(candidate) && (candidate.date() == today || candidate.date() == earlier)) {
                    d = candidate;
                    break;
                }
        }
    }
    links.duty = d;
    links.flight = prefs ? LandingSiteLookups::flightLog(lookup, prefs->linkedFlight()) : std::nullopt;
    links.autoFlight = !links.flight;
    // autoFlight is settled before this line, so a flight taken from the recorder still counts as
    // automatic.
    if (!links.flight && recorder) links.flight = LandingSiteLookups::flightLog(lookup, recorder->activeId);
    return links;
}

std::optional<QString> MissionLinks::ofpFlightId(const RecordLookup& lookup) const
{
    if (!flight || !duty) return std::nullopt;
    // The first leg that carries the flight log decides; later legs aren't looked at.
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty->id()))
        if (leg.flightLogId() == flight->id()) return leg.flightId();
    return std::nullopt;
}

namespace MissionControls {

QCoro::Task<std::optional<QDateTime>> pickEventTime(QWidget* context, std::optional<QDateTime> initial, QDateTime now)
{
    const QDateTime t = toLocal(initial ? *initial : now);
    const std::optional<QTime> picked = co_await askTimeOfDay(context, QStringLiteral("Time"), t.time());
    if (!picked) co_return std::nullopt;
    // Only hour and minute are carried over, so 14:32:45 confirmed unchanged comes back as
    // 14:32:00.
    co_return QDateTime(t.date(), QTime(picked->hour(), picked->minute()), localZone());
}

QPushButton* bigButton(const QString& icon, const QString& label, std::function<void()> onPressed, bool tonal)
{
    auto* b = new QPushButton(materialIcon(icon), label);
    b->setMinimumHeight(56);
    QFont f = b->font();
    f.setPointSize(17);
    f.setBold(true);
    b->setFont(f);
    b->setProperty("tonal", tonal);
    if (!tonal) b->setDefault(true);
    // The button is also the connection's context, so the handler goes away with it.
    QObject::connect(b, &QPushButton::clicked, b, [run = std::move(onPressed)] { run(); });
    return b;
}

QPushButton* setToNowButton(std::function<void()> onPressed)
{
    auto* b = new QPushButton(materialIcon(QStringLiteral("update")), QStringLiteral("Set to now"));
    b->setIconSize(QSize(18, 18));
    b->setFlat(true);
    QObject::connect(b, &QPushButton::clicked, b, [run = std::move(onPressed)] { run(); });
    return b;
}

QLabel* autoTick(int size, const QString& tooltip)
{
    auto* l = new IconLabel(QStringLiteral("check_circle"), size, ScreenColours::now().green);
    l->setToolTip(tooltip);
    return l;
}

} // namespace MissionControls

QCoro::Task<std::optional<QString>> HoistWho::pick(QWidget* context, const RecordLookup& lookup, Duty duty)
{
    QPointer<QWidget> alive(context);
    const qsizetype patients = MedicalSummaries::medicalSummaries(lookup, duty.id()).size();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("hoist-who-sheet"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("<b>Who is hoisted?</b>")));
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.8});
    const auto option = [&](const QString& value, const QString& icon, const QString& title) {
        auto* b = new QPushButton(materialIcon(icon), title);
        b->setObjectName(QStringLiteral("hoist-who-") + value);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, value] { sheet->close(value); });
        column->addWidget(b);
    };
    for (CrewRole role : allCrewRoles)
        if (duty.slot(role)) option(key(role), QStringLiteral("badge"), HoistCycles::whoLabel(lookup, duty, key(role)));
    // The value counts from 0 and the title from 1: the first patient reads "Patient 1" and
    // returns "patient:0".
    for (qsizetype i = 0; i < patients; ++i)
        option(QStringLiteral("patient:%1").arg(i), QStringLiteral("medical_services"), QStringLiteral("Patient %1").arg(i + 1));
    option(QStringLiteral("other"), QStringLiteral("person_add"), QStringLiteral("Somebody else"));
    const std::optional<QVariant> picked = co_await sheet->open();
    // The context may have been destroyed while the sheet was open, so it is checked before the
    // second prompt uses it.
    if (!picked || !picked->isValid() || !alive) co_return std::nullopt;
    const QString value = picked->toString();
    if (value != QLatin1String("other")) co_return value;
    const AskTextOptions ask{.label = QStringLiteral("Name or description")};
    const std::optional<QString> name = co_await askText(alive, QStringLiteral("Who is hoisted?"), ask);
    if (!name || name->isEmpty() || !alive) co_return std::nullopt;
    co_return QStringLiteral("other:") + *name;
}
