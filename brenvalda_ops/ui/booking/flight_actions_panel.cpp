/*
 * Builds the planner's block of a line flight once, in the constructor: first the seats the
 * helicopter offers, then a warning if too many are booked, then the buttons that fit the flight's
 * status. The buttons hold copies of the flight and the client and only start flows that live
 * elsewhere. Nothing here updates itself, so a changed flight needs a new panel.
 */
#include "ui/booking/flight_actions_panel.h"

#include "line/line_swap.h"
#include "line/terminal_desk.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/flight_resolve.h"
#include "ui/booking/flight_resolve_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FlightActionsPanel::FlightActionsPanel(Repo& repo, std::shared_ptr<ApiClient> client, const LineFlight& flight, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("flight-actions"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    const std::optional<Person> me = repo.signedInPerson();
    const LineFlightStatus status = flight.status();
    // With nobody signed in, a person who may not plan, or a flight already flown, the panel stays
    // empty and hidden and offered() remains false.
    if (!me || !BookingRules::canPlan(*me) || status == LineFlightStatus::flown) {
        hide();
        return;
    }
    offered_ = true;
    const DisplayTheme& theme = displayThemeOf(this);
    auto* panel = new BookingPanel(QStringLiteral("HELICOPTER AND SEATS"));
    v->addWidget(panel);
    const LineSeating seating = LineSeating::of(repo, flight);
    if (seating.maxPax) {
        // The label comes from the first helicopter of the seating; if there is none, or it is not
        // found, the plain word stands in and the seat count is still shown.
        const std::optional<Helicopter> heli =
            seating.helicopterIds.isEmpty() ? std::nullopt : Lookups::helicopter(repo, seating.helicopterIds.front());
        panel->addRow(FlightResolveParts::text((heli ? heli->label() : QStringLiteral("Helicopter")) + QStringLiteral(": %1 passenger seats from its configuration. ")
                                                                                             .arg(*seating.maxPax) +
                                      QStringLiteral("The bookings stay with the flight when the helicopter changes."),
                                  {}, QStringLiteral("flight-seating")));
        // The second row appears only when the two figures differ: a configuration of 12 seats on
        // a flight that sells 10 gives both rows, 12 and 12 gives one.
        if (*seating.maxPax != flight.maxPax())
            panel->addRow(FlightResolveParts::text(QStringLiteral("This flight sells %1 seats (set by hand).").arg(flight.maxPax()), {},
                                      QStringLiteral("flight-seats-by-hand")));
    } else {
        panel->addRow(FlightResolveParts::text(seating.problem.value_or(QString()), theme.look.warn, QStringLiteral("flight-seating")));
    }
    // This figure decides both the red row here and the caption of the resolve button below.
    const int over = LineFlightSwap::overbooked(flight);
    if (over > 0)
        panel->addRow(FlightResolveParts::text(QStringLiteral("Overbooked: %1 booked on %2 seats (%3 too many).")
                                      .arg(LineFlightSwap::peakSeatsTaken(flight))
                                      .arg(flight.maxPax())
                                      .arg(over),
                                  kAlertRed, QStringLiteral("flight-overbooked"), true));
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    // The flows outlive this panel, which is rebuilt on every change of the store: they belong
    // to the flight detail around it.
    const auto context = [this]() -> QWidget* {
        // The search runs at the click, not during construction, because the panel may be made
        // without a parent and placed in the detail afterwards. It matches the class by its name
        // as text, so renaming that class breaks the match without a compile error, and the panel
        // itself becomes the parent.
        for (QWidget* w = this; w; w = w->parentWidget())
            if (w->inherits("FlightDetail")) return w;
        return this;
    };
    const bool cancelled = status == LineFlightStatus::cancelled;
    // Moving passengers makes sense only while the flight stands and somebody is booked; an empty
    // flight gets just the cancel button, a cancelled one just the mail button.
    if (flight.hasBookings() && !cancelled) {
        auto* resolve = new QPushButton(materialIcon(QStringLiteral("swap_horiz")),
                                        over < 1 ? QStringLiteral("Move or cancel passengers") : QStringLiteral("Resolve overbooking"));
        resolve->setObjectName(QStringLiteral("flight-resolve"));
        // The flight is captured by value and so is the one this panel was drawn from, while the
        // repo is held by reference and must outlive the panel.
        connect(resolve, &QPushButton::clicked, this, [context, &repo, client, flight] {
            FlightResolve::showResolveSheet(context(), repo, client, flight);
        });
        h->addWidget(resolve);
    }
    // An earlier mailing changes only the wording; the button stays, so the passengers can be
    // written to again.
    const std::optional<QDateTime> mailed = LineFlightDesk::cancelMailSentAt(flight);
    if (cancelled) {
        auto* mail = new QPushButton(materialIcon(QStringLiteral("mail")), mailed ? QStringLiteral("E-mail them again") : QStringLiteral("E-mail the passengers"));
        mail->setObjectName(QStringLiteral("flight-cancel-mail"));
        mail->setFlat(true);
        connect(mail, &QPushButton::clicked, this, [context, client, flight] { FlightResolve::mailCancelledFlight(context(), client, flight); });
        h->addWidget(mail);
    } else {
        auto* cancel = new QPushButton(materialIcon(QStringLiteral("cancel"), kAlertRed), QStringLiteral("Cancel the flight"));
        cancel->setObjectName(QStringLiteral("flight-cancel"));
        cancel->setFlat(true);
        cancel->setStyleSheet(QStringLiteral("color: %1;").arg(kAlertRed.name()));
        connect(cancel, &QPushButton::clicked, this, [context, client, flight] { FlightResolve::cancelLineFlightFlow(context(), client, flight); });
        h->addWidget(cancel);
    }
    h->addStretch(1);
    panel->addRow(row);
    if (cancelled)
        panel->addRow(FlightResolveParts::text(mailed ? QStringLiteral("E-mailed to %1 passengers ").arg(LineFlightDesk::cancelMailCount(flight)) +
                                               BookingFormat::when(mailed) + u'.'
                                         : QStringLiteral("The passengers have not been e-mailed yet."),
                                  theme.scheme.onSurfaceVariant, QStringLiteral("flight-mail-state")));
}
