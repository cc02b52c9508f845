/*
 * Shows one line flight as a set of panels and keeps its passenger list, which is fetched from the
 * server and held only in memory. The flight itself is looked up in the repo by its id at each
 * redraw, so the panels are thrown away and rebuilt from the repo, the fetch state and the
 * manifest. A reload moves the fetch state from pending to done or failed and redraws at both
 * ends. Work that waits for the server carries a life token and checks it before touching the
 * widget again, because the detail may be gone by then.
 */
#include "ui/booking/flight_detail.h"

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
#include "ui/booking/flight_actions_panel.h"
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
#include "ui/widgets/sample_data_button.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An unknown helicopter gives an empty string; the caller tests for the helicopter itself and
// shows a dash instead.
QString bookingHelicopterRegistration(const Repo& repo, const LineFlight& flight)
{
    const std::optional<Helicopter> heli = Lookups::helicopter(repo, flight.helicopterId());
    return heli ? heli->registration() : QString();
}

// The stamp is compared as serialized text, so a change of any kind in the field counts, and
// nothing has to be parsed as a date.
QString bookingRaw(const LineFlight& flight)
{
    return QString::fromUtf8(JsonText::serialize(flight.record()["bookedUpdatedAt"]));
}

} // namespace

// The stamp is stored before the first load, so a later setFlight() with the same stamp does not
// fetch again. The load may find no server yet, which leaves the state at none for showEvent() to
// pick up.
FlightDetail::FlightDetail(Repo& repo, Session* session, const LineFlight& flight, QWidget* parent)
    : QWidget(parent), repo_(repo), session_(session), flightId_(flight.id()), bookedUpdatedAt_(bookingRaw(flight))
{
    setObjectName(QStringLiteral("flight-detail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    reload();
}

// Ending the life makes the tokens handed out read false, which is how a waiting call learns that
// it must not use this object any more.
FlightDetail::~FlightDetail() { life_.end(); }

// Only the stamp and the sequence number are read from the argument; the drawing goes by the id
// given at construction, so the flight passed in has to be the same one. A new booking stamp
// fetches the list again, while a change to the note, for example, only redraws and leaves the
// list as it is.
void FlightDetail::setFlight(const LineFlight& flight)
{
    const QString raw = bookingRaw(flight);
    if (bookedUpdatedAt_ != raw) {
        bookedUpdatedAt_ = raw;
        reload();
        return;
    }
    // A flight the server did not have yet (just made on this device): its list is asked for
    // again once the flight has been sent.
    if (fetch_ == Fetch::failed && unsent_ && flight.record().seq != 0) {
        reload();
        return;
    }
    draw();
}

// Starts a fresh fetch of the passenger list, or shows that there is none to be had. The flight
// must be in the repo, a server client found, a person signed in and that person allowed to see
// the passengers; if one of these fails, no request is sent.
void FlightDetail::reload()
{
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, flightId_);
    const std::shared_ptr<ApiClient> client = bookingClient(this, session_);
    const std::optional<Person> me = repo_.signedInPerson();
    // Counted up before the checks, so that even a reload that ends without a request makes an
    // answer still under way stale.
    ++generation_;
    if (!flight || !client || !me || !BookingRules::canSeePassengers(*me, *flight, repo_)) {
        fetch_ = Fetch::none;
        draw();
        return;
    }
    fetch_ = Fetch::pending;
    // Sequence number 0 marks a flight the server has not received; a failed fetch is then worded
    // as waiting, not as an error.
    unsent_ = flight->record().seq == 0;
    draw();
    const int generation = generation_;
    const LifeGuard::Token alive = life_.token();
    // The coroutine takes what it needs as parameters, not captures: parameters are copied into
    // its frame, while captures would vanish with the temporary lambda at the first suspension.
    [](FlightDetail* self, LifeGuard::Token alive, int generation, std::shared_ptr<ApiClient> client,
       QString id) -> QCoro::Task<> {
        // With two quick reloads numbered 4 and 5, the answer to 4 finds 5 in the member and is
        // dropped, whichever arrives first. The token has to be tested before the number, since
        // reading the number already touches the object.
        CallResult<BookingManifest> manifest = co_await tryCall(BookingManifest::fetch(client, id));
        // A newer fetch, or a closed detail, leaves this answer unused.
        if (!*alive || self->generation_ != generation) co_return;
        self->fetch_ = manifest ? Fetch::done : Fetch::failed;
        // A failure also empties the manifest, so passengers of an earlier answer do not linger
        // behind the error text.
        self->manifest_ = manifest ? std::move(*manifest) : BookingManifest();
        self->error_ = manifest                                  ? QString()
                       : manifest.holds<RecordFormatError>() ? QStringLiteral("The passenger list from the server could not be read")
                                                                 : manifest.errorOr(QStringLiteral("Needs a connection to the server"));
        self->draw();
    }(this, alive, generation, client, flightId_);
}

// Made before it is placed in the window, the detail may only find the window's server once shown.
void FlightDetail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends this event again each time a hidden tab returns; the work below is for the first
    // time only.
    if (shown_) return;
    shown_ = true;
    // The passenger list comes fresh from the server: the figures beside it are brought up to
    // date with it, not left to the next periodic run.
    BookingCalls::fetchFigures(this);
    // A fetch already started by the constructor is pending or finished here and is not repeated.
    if (fetch_ == Fetch::none) reload();
}

void FlightDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width of the whole window counts, not that of this widget. Going from 1249 to 1250
    // rebuilds the panels, going from 1300 to 1400 does not, which spares a rebuild for each step
    // of a drag. The same limit stands in draw(), and the two must agree or resizing would redraw
    // again and again.
    const bool two = window()->width() >= 1250;
    if (two != twoColumns_) draw();
}

// Builds the panel of facts about the flight from top to bottom; rows without content, such as a
// missing arrival, route or note, are left out.
QWidget* FlightDetail::flightPanel(const LineFlight& flight)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPushButton* change = nullptr;
    if (BookingFormat::canPlan(repo_)) {
        change = new QPushButton(QStringLiteral("Change"));
        change->setObjectName(QStringLiteral("booking-change"));
        connect(change, &QPushButton::clicked, this, [this, flight] { editLineFlight(this, repo_, flight); });
    }
    auto* panel = new BookingPanel(QStringLiteral("FLIGHT"), change);
    panel->setObjectName(QStringLiteral("booking-flight-panel"));
    auto* title = BookingFormat::text(flight.routeLabel(), {}, 18, true);
    title->setObjectName(QStringLiteral("booking-title"));
    panel->addRow(title);
    // Adds one row of icon, label and value. An invalid colour, the default, leaves the icon in
    // the muted tone and passes no colour to the value; the label column has a fixed width so that
    // the values line up.
    const auto kv = [&](const QString& icon, const QString& label, const QString& value, const QColor& colour = {},
                        const QString& hint = {}) {
        auto* row = new QWidget;
        row->setProperty("kvLabel", label);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        auto* labelBox = new QWidget;
        labelBox->setFixedWidth(150);
        auto* lh = new QHBoxLayout(labelBox);
        lh->setContentsMargins(0, 0, 0, 0);
        lh->addWidget(new IconLabel(icon, 16, colour.isValid() ? colour : theme.scheme.onSurfaceVariant));
        lh->addWidget(BookingFormat::text(label, theme.scheme.onSurfaceVariant), 1);
        if (!hint.isEmpty()) labelBox->setToolTip(hint);
        h->addWidget(labelBox);
        auto* v = BookingFormat::text(value, colour);
        v->setObjectName(QStringLiteral("kv-value"));
        h->addWidget(v, 1);
        panel->addRow(row);
    };
    kv(QStringLiteral("flight_takeoff"), QStringLiteral("Departure"), BookingFormat::when(flight.departAt()));
    if (flight.arriveAt()) kv(QStringLiteral("flight_land"), QStringLiteral("Arrival"), BookingFormat::when(flight.arriveAt()));
    if (const std::optional<LineRoute> route = flight.route()) {
        QStringList stops;
        for (const LineStopTime& s : LineRouteLookups::lineStops(repo_, flight)) {
            // A stop shows its departure, or its arrival if it has no departure, as the last stop
            // of a route may; with neither it shows the name alone.
            const std::optional<QDateTime>& t = s.depart ? s.depart : s.arrive;
            stops.append(t ? s.name + u' ' + BookingFormat::hoursMinutes(t) : s.name);
        }
        kv(QStringLiteral("route"), route->badge(), stops.join(QStringLiteral(" → ")));
    }
    const QString reg = bookingHelicopterRegistration(repo_, flight);
    const bool hasHeli = Lookups::helicopter(repo_, flight.helicopterId()).has_value();
    kv(QStringLiteral("helicopter"), QStringLiteral("Helicopter"), hasHeli ? reg : QStringLiteral("–"));
    kv(QStringLiteral("flag"), QStringLiteral("Status"), label(flight.status()), BookingFormat::statusColor(this, flight.status()));
    kv(QStringLiteral("event_seat"), QStringLiteral("Seats"),
       QString::number(flight.seatsTaken()) + QStringLiteral(" of ") + QString::number(flight.maxPax()) + QStringLiteral(" booked, ") +
           QString::number(flight.seatsFree()) + QStringLiteral(" free"));
    kv(QStringLiteral("groups"), QStringLiteral("Passengers"),
       QString::number(flight.bookedAdults()) + QStringLiteral(" adults, ") + QString::number(flight.bookedChildren()) +
           QStringLiteral(" children, ") + QString::number(flight.bookedInfants()) + QStringLiteral(" infants"));
    kv(QStringLiteral("scale"), QStringLiteral("Passenger mass"), QString::number(std::lround(flight.paxMassKg())) + QStringLiteral(" kg"),
       {}, QStringLiteral("Passenger mass: weights given plus the allowance, standard masses for the others"));
    kv(QStringLiteral("euro"), QStringLiteral("Prices"),
       QStringLiteral("adult ") + BookingFormat::euro(flight.price(PaxCategory::adult)) + QStringLiteral(" · child ") +
           BookingFormat::euro(flight.price(PaxCategory::child)) + QStringLiteral(" · infant ") +
           BookingFormat::euro(flight.price(PaxCategory::infant)));
    if (!flight.note().isEmpty()) kv(QStringLiteral("sticky_note_2"), QStringLiteral("Note (crew)"), flight.note());
    return panel;
}

// Shows the tasking linked to the flight. A link whose tasking is not in the repo is treated like
// no link, and the hint on how to make one is given only to those who can plan.
QWidget* FlightDetail::planPanel(const LineFlight& flight, bool canPlan)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* panel = new BookingPanel(QStringLiteral("FLIGHT PLAN"));
    panel->setObjectName(QStringLiteral("booking-plan-panel"));
    std::optional<Tasking> tasking;
    if (const std::optional<QString> id = flight.taskingId())
        for (const Tasking& t : TaskingLookups::taskings(repo_))
            if (t.id() == *id) {
                // The match is copied out, so it stays valid after the loop over the list has
                // ended.
                tasking = t;
                break;
            }
    if (!tasking) {
        panel->addRow(BookingFormat::text(canPlan ? QStringLiteral("Not linked. Plan the flight on the Map (\"Fly to\" with date and time), then "
                                                                   "link it here with the edit button.")
                                                  : QStringLiteral("No preplanned flight linked yet."),
                                          theme.scheme.onSurfaceVariant));
        return panel;
    }
    panel->addRow(BookingFormat::text(tasking->routeLabel(), {}, 0, true));
    QStringList line;
    if (tasking->plannedAt()) line.append(QStringLiteral("planned ") + BookingFormat::when(tasking->plannedAt()));
    line.append(tasking->applied() ? QStringLiteral("in the flight plan of the duty") : QStringLiteral("waiting for its day"));
    if (tasking->status() == TaskingStatus::done) line.append(QStringLiteral("Done"));
    if (tasking->status() == TaskingStatus::cancelled) line.append(QStringLiteral("Cancelled"));
    panel->addRow(BookingFormat::text(line.join(QStringLiteral(" · ")), theme.scheme.onSurfaceVariant));
    if (tasking->aroSentAt())
        panel->addRow(BookingFormat::text(QStringLiteral("ARO flight plan sent ") + BookingFormat::when(tasking->aroSentAt()) +
                                              QStringLiteral(" to ") + tasking->aroTo(),
                                          theme.look.ok));
    else
        panel->addRow(BookingFormat::text(QStringLiteral("ARO flight plan not sent yet"), theme.look.warn));
    return panel;
}

// Each fetch state except done returns from the switch with a single row, so the code after it may
// rely on a manifest that was really received.
QWidget* FlightDetail::passengersPanel()
{
    const DisplayTheme& theme = displayThemeOf(this);
    QToolButton* reloadButton = nullptr;
    if (fetch_ != Fetch::none) {
        reloadButton = iconButton(QStringLiteral("booking-reload"), QStringLiteral("refresh"), QStringLiteral("Reload"));
        connect(reloadButton, &QToolButton::clicked, this, &FlightDetail::reload);
    }
    auto* panel = new BookingPanel(QStringLiteral("PASSENGERS"), reloadButton);
    panel->setObjectName(QStringLiteral("booking-passengers-panel"));
    // Names the widget before adding it. It replaces the object name, so it suits only widgets
    // made for this one place.
    const auto add = [&](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        panel->addRow(w);
    };
    switch (fetch_) {
    case Fetch::none:
        add(BookingFormat::text(QStringLiteral("The passenger list is for the company and the crew of this flight."), theme.scheme.onSurfaceVariant),
            "booking-pax-hidden");
        return panel;
    case Fetch::pending: {
        auto* bar = new QProgressBar;
        // An equal minimum and maximum makes Qt show a busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        add(bar, "booking-pax-loading");
        return panel;
    }
    case Fetch::failed:
        if (unsent_)
            add(BookingFormat::text(QStringLiteral("Not on the server yet: the passenger list follows once the flight is sent."),
                                    theme.scheme.onSurfaceVariant),
                "booking-pax-unsent");
        else
            add(BookingFormat::text(error_, theme.look.warn), "booking-pax-error");
        return panel;
    case Fetch::done: break;
    }
    if (manifest_.passengers.isEmpty()) add(BookingFormat::text(QStringLiteral("Nobody booked yet."), theme.scheme.onSurfaceVariant), "booking-pax-none");
    // The masses are summed unrounded and rounded once at the end, so the total can differ from
    // the sum of the rows: two passengers of 80.4 kg show 80 each but 161 in total.
    double total = 0;
    const bool canPlan = BookingFormat::canPlan(repo_);
    for (const ManifestPax& pax : manifest_.passengers) {
        total += pax.massKg.toDouble();
        // Only bookings with the office reference can be taken off here, and only by planners;
        // passengers with other references get no remove button.
        panel->addRow(passengerRow(pax, canPlan && pax.bookingRef == u"OFFICE"));
    }
    // Booking is offered even when the list is empty, but not while it is loading or after it
    // failed, because those states have returned above.
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (canPlan && flight && StaffBooking::bookable(*flight)) addStaffBookingRows(panel, *flight);
    if (!manifest_.passengers.isEmpty()) addPassengerTotal(panel, theme, total);
    return panel;
}

// "Book a passenger" and the creator's test passengers, for those who plan a bookable flight.
void FlightDetail::addStaffBookingRows(BookingPanel* panel, const LineFlight& f)
{
    auto* book = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Book a passenger"));
    book->setObjectName(QStringLiteral("booking-add-passenger"));
    connect(book, &QPushButton::clicked, this, [this, f] {
        // The client is looked up at the click, and the current manifest is passed along. The
        // callback may come after the detail has closed, so it carries a token and reloads only if
        // that still holds.
        StaffBooking::bookPassengerOnFlight(this, repo_, bookingClient(this, session_), f, manifest_.passengers, [this, alive = life_.token()] {
            if (*alive) reload();
        });
    });
    panel->addRow(book);
    auto* sample = new SampleDataButton(
        repo_,
        [this, f] {
            StaffBooking::generateSamplePassengers(this, bookingClient(this, session_), f, manifest_.passengers, [this, alive = life_.token()] {
                if (*alive) reload();
            });
        },
        {.label = QStringLiteral("Generate test data"),
         .tooltip = QStringLiteral("Creator only. Books a few [Sample] passengers onto this flight (nothing else is made), saved for "
                                   "everybody.")});
    // The button can be missing, so it is tested before it is named; the surrounding widget is
    // added in either case.
    if (sample->button()) sample->button()->setObjectName(QStringLiteral("generate-test-data"));
    panel->addRow(sample);
}

// Expects the unrounded sum from passengersPanel(), which calls this only when at least one
// passenger is listed.
void FlightDetail::addPassengerTotal(BookingPanel* panel, const DisplayTheme& theme, double total)
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    panel->addRow(line);
    auto* sum = BookingFormat::text(QString::number(std::lround(total)) + QStringLiteral(" kg in total"), {}, 0, true);
    sum->setObjectName(QStringLiteral("booking-pax-total"));
    panel->addRow(sum);
    panel->addRow(BookingFormat::text(QStringLiteral("On the loadsheet automatically: these booked values until the terminal checks the passengers "
                                                     "in. The terminal gets this list and ticks who boards."),
                                      theme.scheme.onSurfaceVariant, 11));
}

// Builds one row of tick, name and mass, document buttons and, if allowed, the remove button. The
// ids of the passenger go into the object names, which keeps the widgets of different rows apart.
QWidget* FlightDetail::passengerRow(const ManifestPax& pax, bool canRemove)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("booking-pax-") + pax.id);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("booking-checkin-") + pax.id);
    tick->setChecked(pax.checkedIn);
    // Check-in goes to the server by booking id, so a passenger without one cannot be ticked.
    tick->setEnabled(!pax.bookingId.isEmpty());
    tick->setToolTip(QStringLiteral("Checked in"));
    const QString id = pax.id;
    // The clicked signal fires for the person's own click and not for setChecked(), so filling in
    // the stored state above sends nothing to the server.
    connect(tick, &QCheckBox::clicked, this, [this, id](bool on) { checkIn(id, on); });
    h->addWidget(tick);
    auto* texts = new QVBoxLayout;
    auto* name = BookingFormat::text(pax.name, {}, 0, true);
    name->setObjectName(QStringLiteral("pax-name"));
    texts->addWidget(name);
    // A mass that was not declared is marked as standard: 84.6 reads "85 kg" when declared and "85
    // kg std" otherwise.
    const QString mass = QString::number(std::lround(pax.massKg.toDouble())) + (pax.declaredKg ? QStringLiteral(" kg") : QStringLiteral(" kg std"));
    auto* line = BookingFormat::text(label(pax.category) + QStringLiteral(" · ") + mass + QStringLiteral(" · ") + pax.bookingRef,
                                     theme.scheme.onSurfaceVariant);
    line->setObjectName(QStringLiteral("pax-line"));
    texts->addWidget(line);
    h->addLayout(texts, 1);
    const QList<JsonObject> docs = manifest_.documentsOf(pax.id);
    if (docs.isEmpty()) {
        auto* noDoc = new IconLabel(QStringLiteral("badge"), 18, theme.look.warn);
        noDoc->setObjectName(QStringLiteral("booking-no-document"));
        noDoc->setToolTip(QStringLiteral("No identity document uploaded"));
        h->addWidget(noDoc);
    }
    for (const JsonObject& doc : docs) {
        // Both keys may be absent, which gives a null pointer: without a type the badge icon is
        // used, without a kind the tooltip ends after "Open".
        const Json* type = doc.if_contains("type");
        const Json* kind = doc.if_contains("kind");
        const bool pdf = type && jsonText(*type) == QStringLiteral("application/pdf");
        auto* open = iconButton(QStringLiteral("booking-document"), pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("badge"),
                                QStringLiteral("Open ") + (kind ? jsonText(*kind).value_or(QString()) : QString()));
        connect(open, &QToolButton::clicked, this, [this, doc] { StaffBooking::openDocument(this, bookingClient(this, session_), doc); });
        h->addWidget(open);
    }
    if (canRemove) {
        auto* remove =
            iconButton(QStringLiteral("booking-remove-") + pax.id, QStringLiteral("person_remove"), QStringLiteral("Take off this flight"));
        // A copy is kept because a reload can replace the manifest while the question is still on
        // the screen.
        const ManifestPax passenger = pax;
        connect(remove, &QToolButton::clicked, this, [this, passenger] {
            [](FlightDetail* self, LifeGuard::Token alive, std::shared_ptr<ApiClient> client, ManifestPax p) -> QCoro::Task<> {
                if (!client || p.bookingId.isEmpty()) co_return;
                const bool sure = co_await confirm(self, QStringLiteral("Take ") + p.name + QStringLiteral(" off this flight?"),
                                                   QStringLiteral("The booking is cancelled. It shows under Cancellations, Passengers."),
                                                   QStringLiteral("Take off"));
                // The detail may close while the question is open; then nothing is cancelled, even
                // if the answer was yes.
                if (!sure || !*alive) co_return;
                const CallResult<JsonObject> cancelled = co_await tryCall(BookingCalls::cancelBooking(client, p.bookingId));
                if (!cancelled) {
                    // The text is made before the token is tested, as it needs only the result;
                    // the message needs a living and visible detail.
                    const QString failure = TerminalApi::errorText(cancelled.failure());
                    if (*alive && self->isVisible()) showMessage(self, failure, {.error = true});
                    co_return;
                }
                if (!*alive) co_return;
                BookingCalls::fetchFigures(self);
                // The row is not removed by hand: the new list from the server decides who is
                // still on the flight.
                self->reload();
            }(this, life_.token(), bookingClient(this, session_), passenger);
        });
        h->addWidget(remove);
    }
    return row;
}

// Sets the tick in the manifest first and tells the server afterwards, so that the box answers at
// once; a refusal turns it back.
void FlightDetail::checkIn(const QString& passengerId, bool ticked)
{
    const std::shared_ptr<ApiClient> client = bookingClient(this, session_);
    std::optional<ManifestPax> pax;
    for (ManifestPax& p : manifest_.passengers)
        if (p.id == passengerId) {
            // The tick shows at once and outlives redraws of the panel.
            if (client && !p.bookingId.isEmpty()) p.checkedIn = ticked;
            pax = p;
        }
    if (!client || !pax || pax->bookingId.isEmpty()) {
        // The box has already flipped itself on the click. Without a client, passenger or booking
        // nothing can be sent, and the redraw puts it back to what the manifest says.
        draw();
        return;
    }
    [](FlightDetail* self, LifeGuard::Token alive, std::shared_ptr<ApiClient> client, ManifestPax p, bool on) -> QCoro::Task<> {
        const CallResult<JsonObject> done = co_await tryCall(BookingCalls::checkIn(client, p.bookingId, p.id, on));
        if (done) {
            // No redraw is needed after success, because box and manifest already agree; only the
            // figures elsewhere are fetched again.
            if (*alive) BookingCalls::fetchFigures(self);
            co_return;
        }
        // A refusal in the server's words, else the connection.
        const QString failure = TerminalApi::errorText(done.failure());
        if (!*alive) co_return;
        // The passenger is searched by id again, since a reload may have replaced the list during
        // the call; one who is no longer in it is simply not found.
        for (ManifestPax& q : self->manifest_.passengers)
            if (q.id == p.id) q.checkedIn = !on;
        self->draw();
        if (self->isVisible()) showMessage(self, failure, {.error = true});
    }(this, life_.token(), client, *pax, ticked);
}

// Rebuilds everything below the layout from the current state. It sends no request for the
// passenger list, so it can be called after any change without starting another fetch.
void FlightDetail::draw()
{
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, flightId_);
    BookingFormat::drop(body_);
    body_ = nullptr;
    // A flight that has left the repo leaves the detail empty, with the old panels already dropped
    // and the pointer cleared.
    if (!flight) return;
    // Remembered here so that resizeEvent() can tell whether the window has crossed the limit
    // since the last build.
    twoColumns_ = window()->width() >= 1250;
    body_ = new QWidget;
    auto* columns = new QHBoxLayout(body_);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* first = new QVBoxLayout;
    first->addWidget(flightPanel(*flight));
    // Added for everybody; the panel hides itself when it has nothing to offer.
    first->addWidget(new FlightActionsPanel(repo_, bookingClient(this, session_), *flight));
    first->addWidget(planPanel(*flight, BookingFormat::canPlan(repo_)));
    if (twoColumns_) {
        first->addStretch(1);
        columns->addLayout(first, 1);
        auto* second = new QVBoxLayout;
        second->addWidget(passengersPanel());
        second->addStretch(1);
        columns->addLayout(second, 1);
    } else {
        // In a narrow window the passengers follow below the other panels in the same column, and
        // the stretch at the end keeps them all at the top.
        first->addWidget(passengersPanel());
        first->addStretch(1);
        columns->addLayout(first, 1);
    }
    layout()->addWidget(body_);
}
