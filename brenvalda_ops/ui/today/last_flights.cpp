/*
 * Shows a dialog with up to 20 finished flights, narrowed to the duty's helicopter when it has one
 * and without the flights linked to the duty's own legs. The selection merges recordings of the
 * same flight before counting, and each remaining flight becomes a row that opens it. The list is
 * produced by a callback that reads the duty and the flights anew on each run. The coroutine that
 * shows the dialog ends when the dialog is closed or destroyed.
 */
#include "ui/today/last_flights.h"

#include "duty/expected_flight.h"
#include "flight/flight_fuel.h"
#include "flight/flight_merge.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/flight/flight_screen.h"
#include "ui/widgets/row_parts.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/repo_builder.h"
#include "util/dates.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Empty for an unknown person, which makes the row drop that part.
QString lastFlightsName(const RecordLookup& lookup, const QString& userId)
{
    const auto p = Lookups::person(lookup, userId);
    return p ? p->fullName() : QString();
}

QString lastFlightsClock(const std::optional<QDateTime>& t) { return t ? hhmm(toLocal(*t)) : QStringLiteral("--:--"); }

// Unknown details are left out of the subtitle, so its length varies from row to row.
QWidget* lastFlightsRow(QWidget* page, Repo& repo, const FlightLog& flight)
{
    // Flights from before() have an engine off time, but engine on may be missing, which gives for
    // example "--:-- - 14:05".
    const QString title = formDate(flight.date()) + "  " + lastFlightsClock(flight.time(FlightEvent::engineOn)) + " - " +
                          lastFlightsClock(flight.time(FlightEvent::engineOff));
    QStringList parts;
    const QString from = FlightLogLeg::placeName(repo, flight, FlightEvent::takeoff);
    const QString to = FlightLogLeg::placeName(repo, flight, FlightEvent::landing);
    // One known place is enough: with just the landing known, the text is "? to" and its name.
    // With neither known, the part is dropped.
    if (!from.isEmpty() || !to.isEmpty())
        parts << (from.isEmpty() ? QStringLiteral("?") : from) + " to " + (to.isEmpty() ? QStringLiteral("?") : to);
    if (const auto minutes = flight.minutes()) parts << "flight " + formatDuration(*minutes);
    const FuelByEvent fuel = FlightFuel::of(repo, flight, QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC));
    // A tilde marks an estimate: 180 kg estimated reads "fuel left ~180 kg", while a figure not
    // marked as estimated reads "fuel left 180 kg".
    if (const auto it = fuel.find(FlightEvent::engineOff); it != fuel.end())
        parts << "fuel left " + QString(it->second.estimated ? QStringLiteral("~") : QString()) + QString::number(it->second.kg) + " kg";
    if (const QString by = lastFlightsName(repo, flight.recordedBy()); !by.isEmpty()) parts << by;
    auto* arrow = new IconLabel(QStringLiteral("arrow_forward_ios"), 16);
    // The handler keeps the id, since the flight belongs to a list that is gone once the rows are
    // built.
    const QString id = flight.id();
    QPointer<QWidget> guard = page;
    return TodayParts::tapRow("last-flight-" + id, QStringLiteral("flight"), title, parts.join(QStringLiteral("  ·  ")), {arrow},
                              [guard, &repo, id] {
                                  if (guard) openFlight(guard, repo, nullptr, id);
                              });
}

} // namespace

namespace LastFlights {

std::vector<FlightLog> before(const RecordLookup& lookup, const Duty& duty)
{
    // The ids of recordings linked to this duty's legs; legs without a recording add nothing.
    QSet<QString> own;
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id()))
        if (const auto id = leg.record().str("flightLogId"); id && !id->isEmpty()) own.insert(*id);
    LandingSiteLookups::FlightLogFilter filter;
    // Without a helicopter the filter stays as constructed, so flights are not narrowed to one.
    if (const auto heli = duty.helicopterId(); heli && !heli->isEmpty()) filter.helicopterId = *heli;
    // Recordings of one flight on several devices are one flight: listed once, by its newest
    // finished recording, and left out with the duty's own.
    std::optional<FlightMerge::Candidates> candidates;
    QSet<QString> handled;
    std::vector<FlightLog> out;
    for (FlightLog& f : LandingSiteLookups::flightLogs(lookup, filter)) {
        // An unfinished recording is skipped without being marked as handled, so a finished one of
        // the same flight can still be listed.
        if (!f.time(FlightEvent::engineOff) || handled.contains(f.id())) continue;
        // Built at the first finished recording and reused for the rest, so a list without
        // finished flights never pays for it.
        if (!candidates) candidates.emplace(lookup);
        bool flownOnDuty = false;
        const FlightMerge group = FlightMerge::of(*candidates, f);
        // The whole group is marked before the decision below. If A and B are one flight and a leg
        // names B, meeting A first marks both and drops A; B is then skipped as handled.
        for (const FlightLog& same : group.recordings()) {
            handled.insert(same.id());
            flownOnDuty = flownOnDuty || own.contains(same.id());
        }
        if (flownOnDuty) continue;
        // The flight is moved out, so f must not be read after this line.
        out.push_back(std::move(f));
        // Counts merged flights and not recordings: two recordings of one flight use one of the 20
        // places.
        if (out.size() == 20) break;
    }
    return out;
}

// The duty is taken by value because the coroutine runs on after its caller returns; the repo is a
// reference and must stay alive until the dialog is done.
QCoro::Task<> show(QPointer<QWidget> context, Repo& repo, Duty duty)
{
    if (!context) co_return;
    // Guarded because the context is the dialog's parent and may delete it during the wait.
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("last-flights"));
    dialog->setWindowTitle(QStringLiteral("Last flights"));
    dialog->setMaximumSize(560, 640);
    dialog->resize(560, 640);
    auto* outer = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(TodayParts::text(QStringLiteral("Last flights"), false, true));
    const auto heli = duty.helicopterId() ? Lookups::helicopter(repo, *duty.helicopterId()) : std::nullopt;
    titles->addWidget(TodayParts::text(heli ? "Before this duty · " + heli->registration() : QStringLiteral("Before this duty"), true));
    header->addLayout(titles, 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("last-flights-close"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Close"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    outer->addLayout(header);

    const QString dutyId = duty.id();
    QDialog* page = dialog;
    auto* list = new RepoBuilder(repo, [&repo, dutyId, duty, page]() -> QWidget* {
        // Read again on each run so that a changed helicopter or new legs count; the copy passed
        // in serves if the duty can't be found.
        const Duty current = Lookups::duty(repo, dutyId).value_or(duty);
        const std::vector<FlightLog> flights = before(repo, current);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget;
        auto* bl = new QVBoxLayout(body);
        if (flights.empty()) bl->addWidget(TodayParts::text(QStringLiteral("No earlier flights recorded."), true));
        for (const FlightLog& f : flights) bl->addWidget(lastFlightsRow(page, repo, f));
        bl->addStretch(1);
        scroll->setWidget(body);
        return scroll;
    });
    outer->addWidget(list, 1);

    ModalResult<int> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code); });
    // Covers a dialog destroyed along with its parent without having finished; otherwise the wait
    // below would not end.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    // open() returns at once, so the waiting is done by the co_await, and both connections have to
    // be in place before it.
    dialog->open();
    co_await result;
    // Closing just hides the dialog, so it is deleted here, unless its parent has already done so
    // and the pointer is null.
    if (dialog) dialog->deleteLater();
}

} // namespace LastFlights
