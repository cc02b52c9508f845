/*
 * Fetches the manifest of a line flight and builds the page for it, replacing the whole body each
 * time. A change made at the desk runs one way: a button starts a coroutine, which may first ask
 * something in a dialog, sends the answer to the server and, on success, fetches the figures and
 * the manifest again; the arriving list redraws the page. Changes in the repo come in beside this
 * and either fetch again or only redraw. The page can be destroyed while a coroutine waits, so
 * after a wait a QPointer or a token of life_ is read before the page is touched.
 */
#include "ui/terminal/terminal_flight.h"
#include "ui/terminal/terminal_flight_parts.h"

#include "forms/form_catalog.h"
#include "line/line_swap.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/day_status.h"
#include "flight/flight_log.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "ui/booking/booking_calls.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/flight_resolve.h"
#include "services/terminal_api.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/desk_parts.h"
#include "ui/terminal/leg_block.h"
#include "ui/terminal/terminal_dialogs.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/live_swap.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/menu_rows.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// An empty time gives an empty text. A set one is turned into local time once, and both the date
// and the clock are taken from that, so the two cannot disagree around midnight.
QString TerminalFlightParts::when(const std::optional<QDateTime>& t)
{
    if (!t) return {};
    const QDateTime local = toLocal(*t);
    return formDate(isoDate(local)) + QLatin1Char(' ') + hhmm(local);
}

// The value's label is named after its row: the row load-bags holds load-bags-value. The stretch
// of 1 on the first label pushes the value to the right edge.
QWidget* TerminalFlightParts::line(const QString& label, const QString& value, const QColor& colour, const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->addWidget(TerminalUi::text(label), 1);
    auto* v = TerminalUi::text(value, colour, name + QStringLiteral("-value"));
    v->setAlignment(Qt::AlignRight);
    h->addWidget(v);
    return row;
}

// The first draw comes before any fetch, so it can only show the loading bar or a hint;
// showEvent() starts the fetch. layout_ and gate_ have to exist before the repo is connected and
// draw() is called, because onStore() uses the gate and draw() the layout.
TerminalFlight::TerminalFlight(Repo& repo, Session* session, const LineFlight& flight, QWidget* parent)
    : QWidget(parent), repo_(repo), session_(session), flightId_(flight.id())
{
    setObjectName(QStringLiteral("terminal-flight"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Taken from the record the page opens with, so that onStore() sees a later change of the
    // bookings as a new stamp.
    bookedUpdatedAt_ = flight.record().str("bookedUpdatedAt");
    // A redraw waits while a passenger's box is pressed or a menu or dialog of the page is open.
    gate_ = new RebuildGate(this, [this] { draw(); });
    connect(&repo_, &Repo::changed, this, &TerminalFlight::onStore);
    draw();
}

// The coroutines of reload() and set() hold a token of life_ and read it when they wake. Ending it
// here tells them that the page is gone and its members must not be touched.
TerminalFlight::~TerminalFlight() { life_.end(); }

// Looked up at each use and not kept in a member, as the answer can change once the page stands in
// a window. It can be null, so each caller checks it before a call to the server.
std::shared_ptr<ApiClient> TerminalFlight::client() const { return bookingClient(this, session_); }

// Made before it is placed in the window, the page may only find the window's server once shown.
void TerminalFlight::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show fetches. A page that is hidden and shown again keeps the manifest it
    // has.
    if (!started_) {
        started_ = true;
        // The manifest comes fresh from the server; the booked figures of the flight's record
        // beside it are brought up to date with it.
        BookingCalls::fetchFigures(this);
        reload();
    }
}

void TerminalFlight::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crossing 1250 pixels changes the layout: from 1300 to 1260 nothing happens, and going
    // on to 1240 asks for a redraw in one column. builtWide_ is empty until the panels have been
    // built once, so a first loading bar or hint is not redrawn for its width.
    if (builtWide_ && *builtWide_ != (width() >= 1250)) scheduleDraw();
}

// The slot is not told what changed, so the booking stamp decides. A new stamp means that the
// server's manifest may differ, and it is fetched; otherwise the record is only drawn again, for
// example with another bag hold. A removed flight takes the second way and ends in the hint of
// draw().
void TerminalFlight::onStore()
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    const std::optional<QString> stamp = flight ? flight->record().str("bookedUpdatedAt") : std::nullopt;
    if (flight && stamp != bookedUpdatedAt_) {
        // Kept before the fetch starts, so that further signals with the same stamp do not start
        // another one.
        bookedUpdatedAt_ = stamp;
        reload();
        return;
    }
    scheduleDraw();
}

// For redraws that can come at any moment, from the repo or a resize. Something the user has just
// chosen on the page, such as a leg, calls draw() directly.
void TerminalFlight::scheduleDraw()
{
    gate_->request();
}

// Once a manifest has arrived, the state stays at done during a new fetch and the old list stays
// on the page, so the loading bar does not flash up after each check-in. At the start and after a
// failure the state goes to pending and the bar is shown.
void TerminalFlight::reload()
{
    const std::shared_ptr<ApiClient> api = client();
    if (!api) {
        draw();
        return;
    }
    // Numbers the fetches. If 4 and 5 are both under way and 5 answers first, the late answer of 4
    // finds generation_ at 5 and is dropped.
    const int generation = ++generation_;
    fetch_ = fetch_ == Fetch::done ? Fetch::done : Fetch::pending;
    if (fetch_ == Fetch::pending) draw();
    // The lambda captures nothing and takes what it needs as parameters. Parameters are copied
    // into the coroutine and live until it ends, while captures would go with the lambda object at
    // the end of this statement, before the answer is there.
    [](TerminalFlight* self, LifeGuard::Token alive, int generation, std::shared_ptr<ApiClient> api, QString id) -> QCoro::Task<> {
        // The answer is gathered in locals, since self may be gone when it arrives; members are
        // set only after the token has been read.
        QList<ManifestPax> list;
        QString error;
        bool ok = false;
        const CallResult<JsonObject> answer = co_await tryCall(TerminalApi::passengers(api, id));
        if (answer) {
            if (const Json* items = answer->if_contains("passengers"); items && items->is_array())
                for (const Json& item : items->as_array())
                    try {
                        // A passenger who cannot be read is left out, and the others are still
                        // listed.
                        if (auto p = ManifestPax::fromJson(item)) list.append(std::move(*p));
                    } catch (const RecordFormatError&) {
                    }
            ok = true;
        } else {
            error = TerminalApi::errorText(answer.failure());
        }
        // Only the newest reload counts.
        if (!*alive || self->generation_ != generation) co_return;
        self->fetch_ = ok ? Fetch::done : Fetch::failed;
        // A failed fetch leaves the previous list in manifest_, although draw() then shows the
        // error in place of the panels.
        if (ok) self->manifest_ = std::move(list);
        self->error_ = error;
        self->draw();
    }(this, life_.token(), generation, api, flightId_);
}

// True means that the server took the change, even if the page went away meanwhile; false means
// that it was not sent or that the call failed. The arguments come by value because the coroutine
// outlives the click that started it, and the list the passenger came from may be replaced while
// it waits.
QCoro::Task<bool> TerminalFlight::set(ManifestPax passenger, JsonObject changes)
{
    const std::shared_ptr<ApiClient> api = client();
    if (!api || !changeable(passenger)) co_return false;
    const LifeGuard::Token alive = life_.token();
    const CallResult<JsonObject> changed =
        co_await tryCall(TerminalApi::terminalPassenger(api, passenger.bookingId, passenger.id, std::move(changes)));
    if (!changed) {
        const QString text = TerminalApi::errorText(changed.failure());
        if (*alive && isVisible()) showMessage(this, text, {.error = true});
        co_return false;
    }
    if (!*alive) co_return true;
    // The list is not changed by hand: the page shows the new state of the passenger when the
    // server's own list comes back.
    BookingCalls::fetchFigures(this);
    reload();
    co_return true;
}

// Asked by set() before it sends, and already by present() and edit() before they open a dialog.
// On a hidden page it still returns false, but without the message.
bool TerminalFlight::changeable(const ManifestPax& passenger)
{
    if (!passenger.bookingId.isEmpty()) return true;
    // The server keeps check-ins by booking: without one there is nothing it could change.
    if (isVisible())
        showMessage(this, passenger.name + QStringLiteral(" has no booking on the server: the desk cannot change them"), {.error = true});
    return false;
}

// Works the plan out anew with the same choice of helicopter as draw(): the previewed one, else
// the leg's own, else an empty id. The two choices have to stay alike, or this plan would differ
// from the seats on the page.
std::optional<PaxSeatPlan> TerminalFlight::plan() const
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight) return std::nullopt;
    const LegHelicopter heli = LineHelicopterLookups::legHelicopter(repo_, *flight, leg_);
    const auto def = LineHelicopterLookups::legDefinition(repo_, *flight, leg_, preview_.value_or(heli.helicopterId.value_or(QString())));
    return TerminalDesk::legPlan(repo_, *flight, leg_, def, manifest_);
}

// A preview belongs to the leg it was chosen on, so it is dropped when another leg comes into
// view.
void TerminalFlight::selectLeg(int leg)
{
    leg_ = leg;
    preview_.reset();
    draw();
}

// Nothing is stored here. Picking the helicopter that the leg already has ends the preview: with
// H1 on the leg, picking H2 sets preview_ to H2, and picking H1 after that empties it.
void TerminalFlight::previewHelicopter(const std::optional<QString>& helicopterId)
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    const std::optional<QString> now = flight ? LineHelicopterLookups::legHelicopter(repo_, *flight, leg_).helicopterId : std::nullopt;
    preview_ = helicopterId && helicopterId != now ? helicopterId : std::nullopt;
    draw();
}

// Turns the preview into a change of the flight record, and does nothing without a preview or a
// flight. The patch has to come before the reset, as it takes the helicopter's id from preview_.
void TerminalFlight::switchHelicopter(bool allLegs)
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight || !preview_) return;
    const int legs = TerminalDesk::legCount(LineRouteLookups::lineStops(repo_, *flight));
    repo_.patch(LineFlight::recordType, flightId_, TerminalDesk::switchLegs(*flight, legs, leg_, *preview_, allLegs));
    preview_.reset();
    draw();
}

// Builds one of five bodies: flight removed, no server, loading, failed, or the panels. The order
// of the checks ranks them, so a removed flight is reported as such even without a server, and a
// manifest fetched earlier is not shown while there is no client.
void TerminalFlight::draw()
{
    // The manifest's scroll comes back on the new drawing.
    const LiveSwap::ViewState view = LiveSwap::capture(body_);
    // Runs at whichever return ends the function, when body_ already points to the new widget. The
    // old view has to be captured before drop() takes the old body away.
    const auto restoreView = qScopeGuard([&view, this] { LiveSwap::restore(body_, view); });
    BookingFormat::drop(body_);
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    const std::shared_ptr<ApiClient> api = client();
    auto* reloadButton =
        iconButton(QStringLiteral("terminal-reload"), QStringLiteral("refresh"), QStringLiteral("Reload"), nullptr, {.autoRaise = true});
    connect(reloadButton, &QToolButton::clicked, this, &TerminalFlight::reload);
    QWidget* body = nullptr;
    if (!flight) {
        body = new EmptyHint(QStringLiteral("flight"), QStringLiteral("This flight was removed."));
    } else if (!api) {
        body = new EmptyHint(QStringLiteral("cloud_off"), QStringLiteral("The check-in needs a connection to the server."));
        body->setObjectName(QStringLiteral("terminal-no-server"));
    } else if (fetch_ == Fetch::pending || fetch_ == Fetch::none) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("terminal-loading"));
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        body = bar;
    } else if (fetch_ == Fetch::failed) {
        body = new EmptyHint(QStringLiteral("cloud_off"), error_, reloadButton);
        body->setObjectName(QStringLiteral("terminal-failed"));
    }
    if (body) {
        // Only the hint of a failed fetch is handed the button. The other bodies of this branch do
        // not take it, so it is deleted instead of being left over at each draw.
        if (body != reloadButton->parentWidget()) reloadButton->deleteLater();
        body_ = body;
        layout_->addWidget(body_);
        return;
    }

    const QList<LineStopTime> stops = LineRouteLookups::lineStops(repo_, *flight);
    const int legs = TerminalDesk::legCount(stops);
    // The route can get shorter while the page is open. With leg_ at 2 and two legs left, the page
    // goes back to the first leg, number 0.
    if (leg_ >= legs) leg_ = 0;
    const LegHelicopter heli = LineHelicopterLookups::legHelicopter(repo_, *flight, leg_);
    const auto definition =
        LineHelicopterLookups::legDefinition(repo_, *flight, leg_, preview_.value_or(heli.helicopterId.value_or(QString())));
    const std::optional<PaxSeatPlan> plan = TerminalDesk::legPlan(repo_, *flight, leg_, definition, manifest_);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("terminal-flight-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    scroll->setWidget(content);
    const bool wide = width() >= 1250;
    builtWide_ = wide;
    QWidget* passengers = passengersPanel(*flight, stops, plan, definition);
    // passengersPanel() returns a plain QWidget that is in fact a BookingPanel. If it ever
    // returned something else, the cast would give null and this line would crash.
    qobject_cast<BookingPanel*>(passengers)->titleRow()->addWidget(reloadButton);
    QWidget* legacy = legacyPanel(*flight, legs);
    QWidget* seats = seatsPanel(*flight, stops, legs, plan, definition);
    QWidget* load = loadPanel(*flight, stops);
    if (wide) {
        auto* h = new QHBoxLayout(content);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        left->addWidget(passengers);
        left->addWidget(legacy);
        left->addStretch(1);
        right->addWidget(seats);
        right->addWidget(load);
        right->addStretch(1);
        h->addLayout(left, 1);
        h->addLayout(right, 1);
    } else {
        auto* v = new QVBoxLayout(content);
        for (QWidget* w : {passengers, legacy, seats, load}) v->addWidget(w);
        v->addStretch(1);
    }
    body_ = scroll;
    layout_->addWidget(body_);
}

// --- Passengers ---

namespace {

// Where the plan seats a passenger, by the station's label, on a lap when held.
std::optional<QString> terminalFlightSeat(const ManifestPax& p, const std::optional<PaxSeatPlan>& plan, const std::optional<MbDefinition>& definition)
{
    if (!plan) return std::nullopt;
    const auto station = plan->stationOf(p.id);
    if (!station) return std::nullopt;
    // The station's id stands in when there is no definition or when the definition does not list
    // the station.
    QString label = *station;
    if (definition)
        for (const MbStation& s : definition->stations())
            if (s.id == *station) label = s.label;
    return plan->laps.contains(p.id) ? QStringLiteral("on the lap, ") + label : label;
}

// A passenger's name and mark, their details, what is wrong, and where they stand.
QVBoxLayout* terminalFlightPaxTexts(const ManifestPax& p, const std::optional<QString>& seat, bool exitWarning, const DisplayTheme& theme)
{
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* texts = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(TerminalUi::text(p.name, theme.scheme.onSurface, QStringLiteral("pax-name")));
    if (p.special) {
        auto* icon = new IconLabel(QStringLiteral("accessible"), 16, theme.scheme.primary);
        icon->setToolTip(p.specialNote.isEmpty() ? QStringLiteral("Special category passenger") : p.specialNote);
        nameRow->addWidget(icon);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    QStringList detail{p.categoryCode()};
    if (const QString doc = p.documentLabel(); !doc.isEmpty()) detail.append(doc);
    // A passenger without a declared weight gets "std" behind the booked mass. One who was added
    // at the desk reads "not booked" and shows no booked mass.
    detail.append(p.walkIn ? QStringLiteral("not booked")
                           : QStringLiteral("booked ") + TerminalDesk::kg(p.massKg.toDouble()) + (p.declaredKg ? QString() : QStringLiteral(" std")));
    if (p.weighedKg) detail.append(QStringLiteral("weighed ") + TerminalDesk::kg(p.weighedKg->toDouble()));
    if (p.bagKg && p.bagKg->toDouble() > 0) detail.append(QStringLiteral("bag ") + TerminalDesk::kg(p.bagKg->toDouble()));
    // The seat is the one the plan gives; "(chosen)" is added when a seat is also set on the
    // passenger. A no-show has no seat in the text, whatever the plan says.
    if (seat && !p.noShow) detail.append(QStringLiteral("seat ") + *seat + (p.seat ? QStringLiteral(" (chosen)") : QString()));
    texts->addWidget(TerminalUi::text(detail.join(QStringLiteral(" · ")), muted, QStringLiteral("pax-line"), true));
    // Infants are left out of this, and the warning goes once the passenger is checked in, even if
    // no number was noted.
    if (p.category != PaxCategory::infant && p.documents == 0 && p.docNumber.isEmpty() && !p.checkedIn)
        texts->addWidget(TerminalUi::text(QStringLiteral("No ID on file: ask to see their ID"), kAlertRed, QStringLiteral("pax-no-id"), true));
    if (exitWarning)
        texts->addWidget(TerminalUi::text(QStringLiteral("Sits next to an exit: give them another seat"), kAlertRed,
                                          QStringLiteral("pax-exit"), true));
    // The first match wins, so the order ranks the states: somebody both checked in and boarded
    // reads "On board", and a no-show reads "No-show" whatever else is set.
    texts->addWidget(p.noShow      ? TerminalUi::text(QStringLiteral("No-show"), kAlertRed, QStringLiteral("pax-status"))
                     : p.boarded   ? TerminalUi::text(QStringLiteral("On board"), theme.scheme.primary, QStringLiteral("pax-status"))
                     : p.checkedIn ? TerminalUi::text(QStringLiteral("Checked in"), theme.look.ok, QStringLiteral("pax-status"))
                                   : TerminalUi::text(QStringLiteral("Waiting"), muted, QStringLiteral("pax-status")));
    return texts;
}

} // namespace

QWidget* TerminalFlight::passengersPanel(const LineFlight& flight, const QList<LineStopTime>& stops, const std::optional<PaxSeatPlan>& plan,
                                         const std::optional<MbDefinition>& definition)
{
    Q_UNUSED(flight);
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* panel = new BookingPanel(QStringLiteral("PASSENGERS"));
    panel->setObjectName(QStringLiteral("terminal-passengers"));
    // The counts and the rows below come from the same list, so they change together with each
    // fetch.
    const TerminalDesk::Counts c = TerminalDesk::counts(manifest_);
    panel->addRow(TerminalUi::text(QStringLiteral("%1 checked in · %2 no-show · %3 waiting").arg(c.checkedIn).arg(c.noShow).arg(c.waiting),
                                   muted, QStringLiteral("terminal-counts")));
    if (manifest_.isEmpty()) panel->addRow(TerminalUi::text(QStringLiteral("Nobody booked."), muted, QStringLiteral("terminal-nobody")));
    for (const ManifestPax& p : manifest_) panel->addRow(paxRow(p, stops, plan, definition));
    auto* walkIn = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Add a passenger who is not booked"));
    walkIn->setObjectName(QStringLiteral("terminal-walkin"));
    connect(walkIn, &QPushButton::clicked, this, [this] { addWalkIn(); });
    panel->addRow(walkIn);
    return panel;
}

// One passenger, opening the check-in when tapped, with check-in, ID card, no-show and boarding buttons.
QWidget* TerminalFlight::paxRow(const ManifestPax& p, const QList<LineStopTime>& stops, const std::optional<PaxSeatPlan>& plan,
                                const std::optional<MbDefinition>& definition)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    // The row is itself a button, with the texts and the small buttons laid out on it. A small
    // button takes its own click, so only a click beside them reaches the row and opens the
    // check-in.
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("terminal-pax-") + p.id);
    row->setFlat(true);
    row->setStyleSheet(QStringLiteral("text-align: left;"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(6, 4, 6, 4);
    h->addLayout(terminalFlightPaxTexts(p, terminalFlightSeat(p, plan, definition), plan && plan->exitWarnings.contains(p.id), theme), 1);
    auto* in = iconButton(QStringLiteral("terminal-checkin-") + p.id, QStringLiteral("how_to_reg"), QStringLiteral("Checked in"),
                          nullptr, {.colour = p.checkedIn && !p.noShow ? theme.look.ok : muted, .autoRaise = true});
    // The handlers hold their own copy of the passenger. A fetch replaces manifest_, and a
    // reference into the old list would dangle.
    connect(in, &QToolButton::clicked, this, [this, p] { present(p); });
    h->addWidget(in);
    if (!p.userId.isEmpty()) {
        auto* card = iconButton(QStringLiteral("terminal-idcard-") + p.id, QStringLiteral("credit_card"), QStringLiteral("ID card"), nullptr,
                                {.colour = muted, .autoRaise = true});
        connect(card, &QToolButton::clicked, this, [this, name = p.name, userId = p.userId] { showIdCard(this, session_, name, userId); });
        h->addWidget(card);
    }
    auto* no = iconButton(QStringLiteral("terminal-noshow-") + p.id, QStringLiteral("person_off"), QStringLiteral("No-show"), nullptr,
                          {.colour = p.noShow ? kAlertRed : muted, .autoRaise = true});
    // The returned task is not kept. The coroutine runs on without it, and set() itself reports a
    // failure.
    connect(no, &QToolButton::clicked, this, [this, p] { set(p, TerminalDesk::noShow()); });
    h->addWidget(no);
    auto* board = iconButton(QStringLiteral("terminal-board-") + p.id, QStringLiteral("airline_seat_recline_normal"),
                             p.boarded ? QStringLiteral("On board") : QStringLiteral("Boarding"), nullptr,
                             {.colour = p.boarded ? theme.scheme.primary : muted, .autoRaise = true});
    // A no-show cannot be boarded; that mark has to go first, for example by checking the
    // passenger in.
    board->setEnabled(!p.noShow);
    connect(board, &QToolButton::clicked, this, [this, p] { set(p, TerminalDesk::boardingToggle(p)); });
    h->addWidget(board);
    // A QPushButton takes its size hint from its own text and icon, which are empty here, and not
    // from a layout placed on it. Without this line the row could be too low for its contents.
    row->setMinimumHeight(h->sizeHint().height());
    connect(row, &QPushButton::clicked, this, [this, p, stops] { edit(p, stops); });
    return row;
}

// The number stays unset when no question was needed, while a question answered with a blank field
// gives a set but empty text, so checkIn() is handed two different values. Cancelling the question
// sends nothing.
QCoro::Task<> TerminalFlight::present(ManifestPax passenger)
{
    // Before any question: the answer could not be sent.
    if (!client() || !changeable(passenger)) co_return;
    // Turns null if the page is destroyed while the dialog is open, which a plain this would not
    // show.
    QPointer<TerminalFlight> self(this);
    std::optional<QString> number;
    if (TerminalDesk::asksForId(passenger)) {
        const auto answer = co_await TerminalDialogs::askId(this, passenger.name);
        if (!self || !answer) co_return;
        number = *answer;
    }
    co_await self->set(passenger, TerminalDesk::checkIn(number));
}

// The dialog's answer goes to set() as it stands. The exception is a request to remove the
// passenger, which is confirmed first and then goes to removeWalkIn().
QCoro::Task<> TerminalFlight::edit(ManifestPax passenger, QList<LineStopTime> stops)
{
    if (!client() || !changeable(passenger)) co_return;
    QPointer<TerminalFlight> self(this);
    const auto answer = co_await TerminalDialogs::checkIn(this, passenger, stops);
    if (!self || !answer) co_return;
    if (const Json* remove = answer->if_contains("remove"); remove && *remove == Json(true)) {
        // The second question is not put over a page that is no longer in view, and nothing is
        // removed then.
        if (!self->isVisible()) co_return;
        const bool sure = co_await confirm(self, QStringLiteral("Remove ") + passenger.name + QStringLiteral("?"),
                                           QStringLiteral("They were added at the terminal; the booking goes."), QStringLiteral("Remove"));
        if (self && sure) co_await self->removeWalkIn(passenger);
        co_return;
    }
    co_await self->set(passenger, *answer);
}

// The client is looked up once and held by the coroutine, so it lives through both the dialog and
// the call.
QCoro::Task<> TerminalFlight::addWalkIn()
{
    const std::shared_ptr<ApiClient> api = client();
    if (!api) co_return;
    QPointer<TerminalFlight> self(this);
    QList<ManifestPax> adults;
    // No-shows are left out, so the dialog is offered only adults who are still expected or
    // already here. The list is a copy and does not follow a fetch that ends while the dialog is
    // open.
    for (const ManifestPax& p : manifest_)
        if (p.category == PaxCategory::adult && !p.noShow) adults.append(p);
    const auto answer = co_await PassengerDialog::ask(this, repo_, api, adults, flightId_, false);
    if (!self || !answer) co_return;
    const CallResult<JsonObject> added = co_await tryCall(TerminalApi::addWalkIn(api, self->flightId_, *answer));
    if (!added) {
        const QString text = TerminalApi::errorText(added.failure());
        if (self && self->isVisible()) showMessage(self, text, {.error = true});
        co_return;
    }
    if (!self) co_return;
    BookingCalls::fetchFigures(self);
    self->reload();
}

// Removes by the id of the booking, not of the passenger. edit() has already made sure that this
// id is not empty, and a new caller would have to do the same.
QCoro::Task<> TerminalFlight::removeWalkIn(ManifestPax passenger)
{
    const std::shared_ptr<ApiClient> api = client();
    if (!api) co_return;
    QPointer<TerminalFlight> self(this);
    const CallResult<JsonObject> removed = co_await tryCall(TerminalApi::removeWalkIn(api, passenger.bookingId));
    if (!removed) {
        const QString text = TerminalApi::errorText(removed.failure());
        if (self && self->isVisible()) showMessage(self, text, {.error = true});
        co_return;
    }
    if (!self) co_return;
    BookingCalls::fetchFigures(self);
    self->reload();
}

// Builds a block for each leg of the flight, not only for the one in view, all from the manifest
// already fetched.
QWidget* TerminalFlight::legacyPanel(const LineFlight& flight, int legs)
{
    auto* panel = new BookingPanel(QStringLiteral("LEGACY PASSENGERS"));
    panel->setObjectName(QStringLiteral("legacy-passengers"));
    panel->addRow(TerminalUi::text(QStringLiteral("As on the paper boarding list"), displayThemeOf(this).scheme.onSurfaceVariant));
    auto* blocks = new QWidget;
    blocks->setObjectName(QStringLiteral("legacy-blocks"));
    auto* v = new QVBoxLayout(blocks);
    v->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < legs; ++i) v->addWidget(new LegBlock(repo_, flight, i, manifest_));
    blocks->setVisible(false);
    auto* toggle =
        iconButton(QStringLiteral("legacy-toggle"), QStringLiteral("expand_more"), QStringLiteral("Show"), nullptr, {.autoRaise = true});
    // isVisible() is also false when a parent is hidden, but a toggle that can be clicked stands
    // in a visible panel, so here it tells the state of the blocks alone.
    connect(toggle, &QToolButton::clicked, blocks, [blocks] { blocks->setVisible(!blocks->isVisible()); });
    panel->titleRow()->addWidget(toggle);
    panel->addRow(blocks);
    return panel;
}
