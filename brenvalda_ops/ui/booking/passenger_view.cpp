/*
 * Builds a read-only page with one card for each open flight from now on, showing its route,
 * departure, three prices and the seats left. The constructor does all the work: it lays out a
 * centred column, reads the flights from the repo and turns them straight into widgets. Neither
 * the repo nor the flights are kept, so a later change in the records does not reach a page that
 * is already built. The button in the header runs the caller's switchBack.
 */
#include "ui/booking/passenger_view.h"

#include "ui/booking/booking_format.h"
#include "duty/tasking.h"
#include "line/website.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/booking/booking_calls.h"
#include "ui/booking/flight_resolve.h"
#include "ui/booking/staff_booking.h"
#include "ui/booking/standard_masses.h"
#include "services/terminal_api.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/booking/line_flight_editor.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/past_days.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/view_switch_button.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PassengerView::PassengerView(Repo& repo, std::function<void()> switchBack, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("booking-passenger-view-page"));
    const DisplayTheme& theme = displayThemeOf(this);
    auto* outer = new QHBoxLayout(this);
    auto* column = new QWidget;
    column->setMaximumWidth(760);
    // The stretch factors 1, 100 and 1 give the column nearly the whole width in a narrow window.
    // Once it reaches its maximum of 760, the two side stretches share what remains and keep it
    // centred.
    outer->addStretch(1);
    outer->addWidget(column, 100);
    outer->addStretch(1);
    auto* v = new QVBoxLayout(column);
    auto* header = new QHBoxLayout;
    header->addWidget(BookingFormat::heading(QStringLiteral("PASSENGER VIEW")));
    header->addStretch(1);
    auto* back = new ViewSwitchButton(QStringLiteral("Company view"), std::move(switchBack), theme.scheme.primary);
    back->setObjectName(QStringLiteral("booking-company-view"));
    header->addWidget(back);
    v->addLayout(header);
    v->addWidget(BookingFormat::text(QStringLiteral("What the Brenvalda website shows passengers."), theme.scheme.onSurfaceVariant));
    QList<LineFlight> onSale;
    // Two filters apply: the lookup starts at the present moment, and a flight in a status other
    // than open is skipped. Collecting the matches first lets the empty case be seen before a card
    // is made.
    for (const LineFlight& f : LineFlightLookups::lineFlights(repo, {.from = BookingFormat::now(repo)}))
        if (f.status() == LineFlightStatus::open) onSale.append(f);
    if (onSale.isEmpty()) v->addWidget(BookingFormat::text(QStringLiteral("No flights on sale.")));
    for (const LineFlight& f : onSale) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("pax-") + f.id());
        card->setFrameShape(QFrame::StyledPanel);
        auto* h = new QHBoxLayout(card);
        auto* texts = new QVBoxLayout;
        texts->addWidget(BookingFormat::text(f.routeLabel(), {}, 0, true));
        texts->addWidget(BookingFormat::text(BookingFormat::when(f.departAt()), theme.scheme.primary));
        auto* prices = BookingFormat::text(QStringLiteral("Adult ") + BookingFormat::euro(f.price(PaxCategory::adult)) + QStringLiteral(" · child ") +
                                               BookingFormat::euro(f.price(PaxCategory::child)) + QStringLiteral(" · infant ") +
                                               BookingFormat::euro(f.price(PaxCategory::infant)),
                                           theme.scheme.onSurfaceVariant);
        prices->setObjectName(QStringLiteral("pax-prices"));
        texts->addWidget(prices);
        h->addLayout(texts, 1);
        // Testing for less than 1 rather than equal to 0 makes a negative count read "Full" too.
        // With 3 seats left the label is "3 free".
        const bool full = f.seatsFree() < 1;
        auto* seats = BookingFormat::text(full ? QStringLiteral("Full") : QString::number(f.seatsFree()) + QStringLiteral(" free"),
                                          full ? theme.look.warn : theme.look.ok, 0, true);
        seats->setObjectName(QStringLiteral("pax-seats"));
        h->addWidget(seats);
        v->addWidget(card);
    }
    // Takes up the spare height, so that a few cards stay at the top instead of spreading down the
    // page.
    v->addStretch(1);
}
