/*
 * Switches the booking tab between the passenger view and the office's flight list, and lays the
 * latter out by window width: list and detail side by side, or one at a time. Store changes, taps,
 * resizes and the view switch lead to refresh, which compares the wanted layout with the one built
 * and replaces only what no longer fits. Widgets worth keeping, above all the open flight's
 * detail, must leave the old content before it is dropped.
 */
#include "ui/booking/booking_screen.h"

#include "ui/booking/booking_format.h"
#include "ui/booking/passenger_view.h"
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
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ninety days of 86,400 seconds: how far back the list reaches.
constexpr qint64 kBookingPeriodSeconds = 7'776'000;
constexpr qint64 kBookingDaySeconds = 86'400;
const QString kBookingViewKey = QStringLiteral("ui.bookingPassengerView");

} // namespace

BookingScreen::BookingScreen(Repo& repo, Session* session, QWidget* parent) : QWidget(parent), repo_(repo), session_(session)
{
    setObjectName(QStringLiteral("booking-screen"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Anything but "yes", a missing entry included, starts with the flight list.
    passengerView_ = repo_.metaText(kBookingViewKey) == QStringLiteral("yes");
    gate_ = new RebuildGate(this, [this] { refresh(); });
    connect(&repo_, &Repo::changed, gate_, &RebuildGate::request);
    refresh();
}

// Measures the top-level window, not this widget, so the answer can change once the screen is
// placed in a window.
bool BookingScreen::wide() const { return window()->width() >= 900; }

void BookingScreen::toggle()
{
    passengerView_ = !passengerView_;
    repo_.setMeta(kBookingViewKey, passengerView_ ? "yes" : "no");
    // Forgetting the built layout makes refresh create the list anew, as the old one goes with the
    // replaced content.
    builtWide_.reset();
    refresh();
}

// The two layouts remember their flight separately: a tap when wide opens no page when narrow, and
// the reverse.
void BookingScreen::open(const LineFlight& flight)
{
    if (wide())
        selected_ = flight.id();
    else
        pageFlight_ = flight.id();
    refresh();
}

void BookingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The width at construction may not be the final one, so the layout is checked again on
    // showing. builtWide_ is empty in the passenger view, which therefore ignores width.
    if (builtWide_ && *builtWide_ != wide()) refresh();
}

void BookingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (builtWide_ && *builtWide_ != wide()) scheduleRefresh();
}

void BookingScreen::scheduleRefresh() { gate_->request(); }

void BookingScreen::refresh()
{
    if (passengerView_) {
        builtWide_.reset();
        replaceContent(new PassengerView(repo_, [this] { toggle(); }));
        return;
    }
    const bool isWide = wide();
    const QDateTime now = BookingFormat::now(repo_);
    const QList<LineFlight> flights = LineFlightLookups::lineFlights(repo_, {.from = now.addSecs(-kBookingPeriodSeconds)});
    std::optional<LineFlight> upcoming;
    // Relies on departure order. A flight counts as upcoming until a day after departure: at noon
    // on the 10th, one that left at 15:00 on the 9th still qualifies.
    for (const LineFlight& f : flights)
        if (*f.departAt() >= now.addSecs(-kBookingDaySeconds)) {
            upcoming = f;
            break;
        }

    // Narrow layout with a flight open: its own page.
    if (!isWide && pageFlight_) {
        builtWide_ = false;
        // The page is built before replaceContent drops the old content, because flightPage may
        // lift the existing detail out of it.
        QWidget* page = flightPage();
        list_ = nullptr;
        replaceContent(page);
        return;
    }

    // An unchanged layout keeps its list, and with it the chosen day and the settings.
    if (!builtWide_ || *builtWide_ != isWide || !list_) {
        builtWide_ = isWide;
        BookingFormat::drop(detail_);
        detail_ = nullptr;
        replaceContent(listBody(isWide));
    }

    std::optional<LineFlight> shown;
    for (const LineFlight& f : flights)
        if (selected_ && f.id() == *selected_) shown = f;
    // Covers no selection as well as a selected flight that is no longer among those loaded.
    if (!shown && isWide) shown = upcoming;
    list_->show(flights, isWide && shown ? std::optional<QString>(shown->id()) : std::nullopt);
    if (isWide) showWideDetail(shown);
}

void BookingScreen::replaceContent(QWidget* next)
{
    BookingFormat::drop(content_);
    content_ = next;
    layout_->addWidget(content_);
}

// The open flight as a page of its own, with a way back to the list.
QWidget* BookingScreen::flightPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("booking-flight-page"));
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    auto* back = iconButton(QStringLiteral("booking-back"), QStringLiteral("arrow_back"), QStringLiteral("Back"));
    // Clears the page's flight first; otherwise refresh would build the same page again.
    connect(back, &QToolButton::clicked, this, [this] {
        pageFlight_.reset();
        builtWide_.reset();
        refresh();
    });
    bar->addWidget(back);
    // Looked up afresh by id on each refresh, so a flight removed meanwhile leads to the hint
    // below.
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, pageFlight_);
    bar->addWidget(BookingFormat::text(flight ? flight->routeLabel() : QString(), {}, 16, true), 1);
    v->addLayout(bar);
    if (flight) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        if (detail_ && detail_->flightId() == flight->id()) {
            // Frees the detail from the old page, whose deletion would otherwise take it along.
            detail_->setParent(nullptr);
            detail_->setFlight(*flight);
        } else {
            BookingFormat::drop(detail_);
            detail_ = nullptr;
            detail_ = new FlightDetail(repo_, session_, *flight);
        }
        scroll->setWidget(detail_);
        v->addWidget(scroll, 1);
    } else {
        BookingFormat::drop(detail_);
        detail_ = nullptr;
        v->addWidget(new EmptyHint(QStringLiteral("flight"), QStringLiteral("This flight was removed.")), 1);
    }
    return page;
}

// The flight list; when wide, a divider and the area the chosen flight shows in beside it.
QWidget* BookingScreen::listBody(bool isWide)
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new BookingFlightList(repo_, [this](const LineFlight& f) { open(f); }, [this] { toggle(); }, nullptr, session_);
    scroll->setWidget(list_);
    if (isWide) {
        scroll->setFixedWidth(400);
        row->addWidget(scroll);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::VLine);
        row->addWidget(divider);
        auto* detailArea = new QScrollArea;
        // showWideDetail finds the area by this name; the two must match.
        detailArea->setObjectName(QStringLiteral("booking-detail-area"));
        detailArea->setWidgetResizable(true);
        detailArea->setFrameShape(QFrame::NoFrame);
        row->addWidget(detailArea, 1);
    } else {
        row->addWidget(scroll, 1);
    }
    return body;
}

// Wide: the shown flight's detail, kept when it is the same flight.
void BookingScreen::showWideDetail(const std::optional<LineFlight>& shown)
{
    // Exists only in the wide body, so refresh calls this after making sure that one is in place.
    auto* area = content_->findChild<QScrollArea*>(QStringLiteral("booking-detail-area"));
    if (shown && detail_ && detail_->flightId() == shown->id()) {
        detail_->setFlight(*shown);
        return;
    }
    if (shown) {
        detail_ = new FlightDetail(repo_, session_, *shown);
        // The scroll area owns its widget and deletes the previous one here, so no drop is needed.
        area->setWidget(detail_);
    } else {
        detail_ = nullptr;
        area->setWidget(new EmptyHint(QStringLiteral("confirmation_number"), QStringLiteral("No line flight yet.")));
    }
}
