/*
 * Shows the planning staff which passengers and flights were cancelled lately and lets them act on
 * each flight. The passengers come from the server through reload, which steps fetch_ through its
 * states and rebuilds the page at each step. The flights come from the repo on each build, are
 * filtered by their handled state and become cards. Buttons on a card start the FlightResolve
 * flows or patch the flight record. An answer from the server may arrive after the widget is gone
 * or after a newer reload, so it is checked against a life token and a generation number first.
 */
#include "ui/line/cancellations.h"

#include "line/booking.h"
#include "line/terminal_desk.h"
#include "model/json_members.h"
#include "model/person.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/repo.h"
#include "ui/booking/booking_calls.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/flight_resolve.h"
#include "ui/line/trip_label.h"
#include "services/terminal_api.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/server_call.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An invalid colour, an empty name or a false bold adds nothing, so a plain text gets no style
// sheet and keeps the look it inherits.
QLabel* cancellationsText(const QString& text, const QColor& colour = {}, const QString& name = {}, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!name.isEmpty()) label->setObjectName(name);
    QString style;
    if (colour.isValid()) style += QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
    if (bold) style += QStringLiteral("font-weight: 700;");
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

QLabel* cancellationsPill(const QString& text, const QColor& colour)
{
    auto* pill = new QLabel(text);
    pill->setObjectName(QStringLiteral("cancellation-pill"));
    // Keeps the colour readable as a property, without taking the style sheet apart.
    pill->setProperty("colour", colour.name(QColor::HexArgb));
    QColor back = colour;
    // The background is the text colour at 15 % opacity: "#ffc00000" for the text gives
    // "#26c00000" behind it.
    back.setAlphaF(0.15f);
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px; font-size: 10px; font-weight: 700;")
                            .arg(colour.name(QColor::HexArgb), back.name(QColor::HexArgb)));
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

// "" for none.
QString cancellationsWhen(const std::optional<QDateTime>& time)
{
    if (!time) return {};
    const QDateTime local = toLocal(*time);
    return formDate(isoDate(local.date())) + u' ' + hhmm(local);
}

// Cancellations picked out in advance for the resolve dialog: the cancelled sectors, else all.
QSet<int> cancellationsLegs(const LineCancellation& c)
{
    QSet<int> legs;
    for (const LineSectorDecision& d : c.decisions)
        if (d.status.status == PlanDecision::cancelled) legs.insert(d.sector);
    // With sector 1 cancelled and sector 2 suspended the result is {1}. With both suspended
    // nothing was collected above, so it is {1, 2}. A cancellation without sector decisions gives
    // an empty set.
    if (legs.isEmpty())
        for (const LineSectorDecision& d : c.decisions) legs.insert(d.sector);
    return legs;
}

// One line of a cancellation card: a pill and its text.
void cancellationsLine(QVBoxLayout* v, QLabel* pill, const QString& text, const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(pill, 0, Qt::AlignTop);
    h->addWidget(cancellationsText(text, {}, QStringLiteral("cancellation-line-text")), 1);
    v->addWidget(row);
}

} // namespace

// The window starts at local midnight seven days before today, so on 15 June it opens on 8 June at
// 00:00. Today is taken from the repo's clock in local time, and the limit goes to the lookup in
// UTC.
QList<LineCancellation> recentCancellations(const Repo& repo)
{
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc())).date();
    const QDateTime from(today.addDays(-7), QTime(0, 0), localZone());
    return LineDecisionLookups::lineCancellations(repo, from.toUTC());
}

// Only collects the changes; the caller does the patch. Without a signed-in person there is nobody
// to record as the handler, so the result is nullopt and nothing may be written.
std::optional<FieldChanges> cancellationHandledFields(const Repo& repo, const LineCancellation& c, bool undo)
{
    const SyncRecord* me = repo.me();
    if (!me) return std::nullopt;
    // Read once, so that all marks written by one press carry the same time.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc());
    FieldChanges out;
    // Each sector gets its own entry, stored with the status it has now. A flight cancelled as a
    // whole gets the "all" entry below in addition to these.
    for (const LineSectorDecision& d : c.decisions)
        for (const auto& [k, v] : LineSectorDecision::handledFields(QString::number(d.sector), key(d.status.status), me->id, undo, now))
            out.set(k, v);
    if (c.officeCancelled()) {
        // Always an object: "open" keeps a mailed cancellation open, which null would not.
        for (const auto& [k, v] : LineSectorDecision::handledFields(QStringLiteral("all"), undo ? QStringLiteral("open") : QStringLiteral("cancelled"),
                                                                    me->id, false, now))
            out.set(k, v);
    }
    return out;
}

// reload ends in rebuild, which uses builder_, so the builder has to be in place before it is
// called.
LineCancellations::LineCancellations(Repo& repo, Session* session, QWidget* parent) : QWidget(parent), repo_(repo), session_(session)
{
    setObjectName(QStringLiteral("line-cancellations"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo_, [this] { return build(); }, this);
    layout->addWidget(builder_);
    reload();
}

// Tells a request still under way that the widget is gone. The coroutine in reload reads its token
// before it touches any member.
LineCancellations::~LineCancellations() { life_.end(); }

// Made before it is placed in the window, the page may only find the window's server once shown.
void LineCancellations::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show counts. If the constructor's reload already found a client, fetch_ is no
    // longer none and no second request goes out.
    if (started_) return;
    started_ = true;
    if (fetch_ == Fetch::none) reload();
}

void LineCancellations::setFilter(const QString& filter)
{
    // An empty filter means the default, the flights still to act on.
    filter_ = filter.isEmpty() ? QStringLiteral("open") : filter;
    rebuild();
}

void LineCancellations::scheduleRebuild() { builder_->scheduleRebuild(); }

void LineCancellations::rebuild() { builder_->rebuild(); }

// Called by the constructor, the first show and the reload button. The client and the person are
// looked up anew on each call, so a sign-in since the last attempt takes effect.
void LineCancellations::reload()
{
    const std::shared_ptr<ApiClient> client = bookingClient(this, session_);
    const std::optional<Person> me = repo_.signedInPerson();
    // Raised before the checks below, so a reload that ends without a request also makes the
    // answer of an earlier one stale.
    ++generation_;
    if (!client || !me || !BookingRules::canPlan(*me)) {
        fetch_ = Fetch::none;
        rebuild();
        return;
    }
    // The pending state has to be set and drawn before the coroutine starts. It runs at once up to
    // its first suspension, and a quick answer would otherwise be overwritten by "pending".
    fetch_ = Fetch::pending;
    rebuild();
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the lambda object, which is destroyed at
    // the end of this statement with the request still under way. The shared pointer also keeps
    // the client alive until the answer is in.
    [](LineCancellations* self, LifeGuard::Token alive, int generation, std::shared_ptr<ApiClient> client) -> QCoro::Task<> {
        QList<JsonObject> list;
        QString error;
        bool ok = false;
        const CallResult<JsonObject> answer = co_await tryCall(BookingCalls::cancelledPassengers(client));
        if (answer) {
            // An answer without a "passengers" array still counts as a success with an empty list,
            // and entries that are not objects are skipped.
            if (const Json* items = answer->if_contains("passengers"); items && items->is_array())
                for (const Json& item : items->as_array())
                    if (item.is_object()) list.append(item.as_object());
            ok = true;
        } else {
            error = TerminalApi::errorText(answer.failure());
            // Adds the full stop so that the text reads the same as the note for Fetch::none.
            if (error == u"Needs a connection to the server") error += u'.';
        }
        // The token has to be tested first, because reading generation_ through a destroyed widget
        // would be undefined. The number drops overtaken answers: if reload is pressed again while
        // request 4 runs, request 5 starts and the answer to 4 is ignored.
        if (!*alive || self->generation_ != generation) co_return;
        self->fetch_ = ok ? Fetch::done : Fetch::failed;
        // After a failure the list is empty, so rows from an earlier success are not kept.
        self->cancelled_ = std::move(list);
        self->error_ = error;
        self->rebuild();
    }(this, life_.token(), generation_, client);
}

// Draws one of the four fetch states. All but "done" return early with a note or a progress bar,
// so the rows below are built only from a finished answer.
QWidget* LineCancellations::passengers()
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("cancellations-passengers-list"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    const auto note = [&](const QString& text) { v->addWidget(cancellationsText(text, theme.scheme.onSurfaceVariant, QStringLiteral("cancellations-note"))); };
    switch (fetch_) {
    case Fetch::none: note(QStringLiteral("Needs a connection to the server.")); return box;
    case Fetch::pending: {
        auto* bar = new QProgressBar;
        // A range of 0 to 0 makes the bar a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        v->addWidget(bar);
        return box;
    }
    case Fetch::failed: note(error_); return box;
    case Fetch::done: break;
    }
    if (cancelled_.isEmpty()) note(QStringLiteral("Nobody cancelled in the last week."));
    for (const JsonObject& p : cancelled_) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("cancelled-pax-") + JsonMembers::stringOr(p, "bookingId") + u'-' +
                           JsonMembers::stringOr(p, "travellerId"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        // Anything but "passenger", a missing value included, is shown as cancelled by the office.
        const bool byPassenger = JsonMembers::stringOr(p, "cancelledBy") == u"passenger";
        h->addWidget(byPassenger ? cancellationsPill(QStringLiteral("PASSENGER"), theme.look.warn) : cancellationsPill(QStringLiteral("OFFICE"), theme.look.bad),
                     0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        // An entry without a category counts as an adult.
        const PaxCategory category = p.contains("category") ? parsePaxCategory(p.at("category")) : PaxCategory::adult;
        texts->addWidget(cancellationsText(JsonMembers::stringOr(p, "name") + QStringLiteral(" · ") + label(category), {},
                                           QStringLiteral("cancelled-pax-name"), true));
        // The server's entry names its flight by id only as far as this row uses it. Date, time,
        // route and status are read from the repo, where the flight may be absent.
        const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, JsonMembers::stringOr(p, "flightId"));
        QString flightText;
        if (flight && flight->departAt())
            flightText = formDate(flight->date()) + u' ' + hhmm(toLocal(*flight->departAt())) + u' ' + flight->routeLabel();
        QStringList parts{flightText.isEmpty() ? QStringLiteral("flight removed") : flightText};
        if (flight && flight->status() == LineFlightStatus::cancelled) parts.append(QStringLiteral("flight cancelled too"));
        if (const QString ref = JsonMembers::stringOr(p, "ref"); !ref.isEmpty()) parts.append(ref);
        const QString byName = JsonMembers::stringOr(p, "cancelledByName");
        // The passenger is not named again, as the name already heads the row. For the office the
        // person's name is used, or "the office" when the answer gives none.
        parts.append(QStringLiteral("cancelled by ") +
                     (byPassenger ? QStringLiteral("the passenger") : byName.isEmpty() ? QStringLiteral("the office") : byName));
        const QDateTime at = QDateTime::fromString(JsonMembers::stringOr(p, "cancelledAt"), Qt::ISODateWithMs);
        // A missing or unreadable time gives an invalid QDateTime and is left out of the line.
        if (at.isValid()) parts.append(cancellationsWhen(at));
        texts->addWidget(cancellationsText(parts.join(QStringLiteral(" · ")), theme.scheme.onSurfaceVariant, QStringLiteral("cancelled-pax-line")));
        h->addLayout(texts, 1);
        v->addWidget(row);
    }
    return box;
}

QWidget* LineCancellations::card(const LineCancellation& c)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const LineFlight& flight = c.flight;
    const bool handled = c.handled();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("cancellation-") + flight.id());
    // Handled is asked first, so a finished card turns neutral however serious the cancellation
    // was. Of the open ones, only those with nothing but suspensions get the warning colour.
    const QColor strip = handled ? theme.scheme.onSurfaceVariant : c.onlySuspended() ? theme.look.warn : theme.look.bad;
    card->setProperty("strip", strip.name(QColor::HexArgb));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setProperty("cancellationCard", true);
    // The selector matches the property set above. A bare border rule would also pass down to the
    // labels inside the card and draw a frame around each of them.
    card->setStyleSheet(QStringLiteral("[cancellationCard=\"true\"] { border: 1px solid %1; border-left: 4px solid %2; border-radius: 6px; }")
                            .arg(theme.scheme.outlineVariant.name(QColor::HexArgb), strip.name(QColor::HexArgb)));
    auto* v = new QVBoxLayout(card);
    v->addLayout(cardHeader(theme, c));
    addDecisionLines(v, theme, c);

    // Infants count as booked passengers here: 10 adults, 2 children and 1 infant read "13
    // booked". The same total decides in cardActions whether there is anybody to move.
    const int booked = flight.bookedAdults() + flight.bookedChildren() + flight.bookedInfants();
    const std::optional<QDateTime> mailed = LineFlightDesk::cancelMailSentAt(flight);
    QString summary = QString::number(booked) + QStringLiteral(" booked");
    // The mail state matters only for a flight the office cancelled as a whole, so the summary of
    // other cards ends after the number.
    if (c.officeCancelled())
        summary += mailed ? QStringLiteral(" · e-mailed to %1 ").arg(LineFlightDesk::cancelMailCount(flight)) + cancellationsWhen(mailed)
                          : QStringLiteral(" · passengers not e-mailed yet");
    v->addWidget(cancellationsText(summary, theme.scheme.onSurfaceVariant, QStringLiteral("cancellation-summary")));
    v->addLayout(cardActions(c, booked, mailed.has_value()));
    return card;
}

// The flight's day and trip, and the state of the cancellation as a pill.
QHBoxLayout* LineCancellations::cardHeader(const DisplayTheme& theme, const LineCancellation& c)
{
    const LineFlight& flight = c.flight;
    const bool handled = c.handled();
    auto* header = new QHBoxLayout;
    header->addWidget(cancellationsText(formDate(flight.date()), {}, {}, true));
    // A known route is drawn by TripLabel, with an empty time if the flight has no departure.
    // Without a route the flight's own label text stands in.
    if (const std::optional<LineRoute> route = flight.route()) {
        const LineTrip trip{flight.departAt() ? hhmm(toLocal(*flight.departAt())) : QString(), *route, QString()};
        header->addWidget(new TripLabel(trip, 12));
    } else {
        header->addWidget(cancellationsText(flight.routeLabel()));
    }
    header->addStretch(1);
    // The first match wins, so the order is part of the meaning: a handled cancellation reads
    // HANDLED even if it was a full one. PART CANCELLED is what remains when none of the three
    // tests holds.
    QLabel* state = handled             ? cancellationsPill(QStringLiteral("HANDLED"), theme.look.ok)
                    : c.allCancelled()  ? cancellationsPill(QStringLiteral("CANCELLED"), theme.look.bad)
                    : c.onlySuspended() ? cancellationsPill(QStringLiteral("SUSPENDED"), theme.look.warn)
                                        : cancellationsPill(QStringLiteral("PART CANCELLED"), theme.look.bad);
    state->setObjectName(QStringLiteral("cancellation-state"));
    header->addWidget(state);
    return header;
}

// The office's cancellation of the whole flight, then one line a sector decision.
void LineCancellations::addDecisionLines(QVBoxLayout* v, const DisplayTheme& theme, const LineCancellation& c)
{
    const LineFlight& flight = c.flight;
    if (c.officeCancelled()) {
        QString text = QStringLiteral("The whole flight was cancelled");
        // Reason and time are each optional and bring their own separator, so a missing one leaves
        // no stray dot.
        if (const QString reason = LineFlightDesk::cancelReason(flight); !reason.isEmpty()) text += QStringLiteral(" · ") + reason;
        if (const auto at = LineFlightDesk::cancelledAt(flight)) text += QStringLiteral(" · ") + cancellationsWhen(at);
        cancellationsLine(v, cancellationsPill(QStringLiteral("OFFICE"), theme.look.bad), text, QStringLiteral("cancellation-office"));
    }
    for (const LineSectorDecision& d : c.decisions) {
        // Suspended is tested before the takeoff, so a suspended sector reads SUSPENDED even when
        // the decision came after takeoff.
        QLabel* pill = d.status.status == PlanDecision::suspended ? cancellationsPill(QStringLiteral("SUSPENDED"), theme.look.warn)
                       : d.afterTakeoff                           ? cancellationsPill(QStringLiteral("AFTER TAKEOFF"), theme.look.bad)
                                                                  : cancellationsPill(QStringLiteral("CANCELLED"), theme.look.bad);
        QStringList parts;
        // Name and time are joined by a space and trimmed. With just one of them that one stands
        // alone, and with neither the text is empty and the loop below drops it.
        const QString who = QStringList{d.status.by.trimmed(), d.status.at ? cancellationsWhen(d.status.at) : QString()}.join(u' ').trimmed();
        for (const QString& part : {d.route(), d.status.why(), who})
            if (!part.trimmed().isEmpty()) parts.append(part.trimmed());
        const int n = int(d.passengers().size());
        // Added outside the loop, so the passenger count is shown even when it is zero.
        parts.append(counted(n, QStringLiteral("passenger")));
        cancellationsLine(v, pill, parts.join(QStringLiteral(" · ")), QStringLiteral("cancellation-") + flight.id() + u'-' + QString::number(d.sector));
    }
}

// Moving or e-mailing the passengers, cancelling the whole flight, and marking it handled.
QHBoxLayout* LineCancellations::cardActions(const LineCancellation& c, int booked, bool mailed)
{
    // The buttons follow the state of the flight. Before an office cancellation the passengers can
    // be moved, if there are any, and the whole flight can be cancelled. After it the one step
    // left for them is the e-mail. The handled mark is offered in both cases.
    const LineFlight& flight = c.flight;
    const bool handled = c.handled();
    auto* actions = new QHBoxLayout;
    QWidget* context = this;
    const std::shared_ptr<ApiClient> client = bookingClient(this, session_);
    // Capturing this reference by reference is fine: the lambda then refers to the repo itself and
    // not to the local name, so it stays valid after the function returns.
    Repo& repo = repo_;
    if (!c.officeCancelled() && booked > 0) {
        auto* b = new QPushButton(materialIcon(QStringLiteral("swap_horiz")), QStringLiteral("Move or cancel passengers"));
        b->setObjectName(QStringLiteral("cancellation-resolve-") + flight.id());
        const QSet<int> legs = cancellationsLegs(c);
        const QString reason = c.reasonPhrase();
        // Flight, sectors and reason are captured by value. The cancellation belongs to the loop
        // in build and is gone by the time somebody clicks.
        connect(b, &QPushButton::clicked, this, [context, &repo, client, flight, legs, reason] {
            FlightResolve::showResolveSheet(context, repo, client, flight, legs, reason);
        });
        actions->addWidget(b);
    }
    if (c.officeCancelled()) {
        auto* b = new QPushButton(materialIcon(QStringLiteral("mail")), mailed ? QStringLiteral("E-mail them again") : QStringLiteral("E-mail the passengers"));
        b->setObjectName(QStringLiteral("cancellation-mail-") + flight.id());
        connect(b, &QPushButton::clicked, this, [context, client, flight] { FlightResolve::mailCancelledFlight(context, client, flight); });
        actions->addWidget(b);
    } else {
        auto* b = new QPushButton(materialIcon(QStringLiteral("cancel"), kAlertRed), QStringLiteral("Cancel the whole flight"));
        b->setObjectName(QStringLiteral("cancellation-cancel-") + flight.id());
        b->setStyleSheet(QStringLiteral("color: %1;").arg(kAlertRed.name()));
        const QString reason = c.reasonPhrase();
        connect(b, &QPushButton::clicked, this, [context, client, flight, reason] { FlightResolve::cancelLineFlightFlow(context, client, flight, reason); });
        actions->addWidget(b);
    }
    auto* mark = new QPushButton(materialIcon(handled ? QStringLiteral("undo") : QStringLiteral("check")),
                                 handled ? QStringLiteral("Open again") : QStringLiteral("Mark handled"));
    mark->setObjectName(QStringLiteral("cancellation-handled-") + flight.id());
    // Copied for the click. The marks are thus written for the decisions this card showed, not for
    // those that may have arrived since.
    const LineCancellation copy = c;
    connect(mark, &QPushButton::clicked, this, [this, copy, handled] {
        // The card's present state serves as the undo flag: an open card is marked handled and a
        // handled one is opened again. All fields go into one patch, and with nobody signed in
        // nothing is written.
        if (const std::optional<FieldChanges> fields = cancellationHandledFields(repo_, copy, handled))
            repo_.patch(LineFlight::recordType, copy.flight.id(), *fields);
    });
    actions->addWidget(mark);
    actions->addStretch(1);
    return actions;
}

// Builds the complete page anew on each rebuild, so anything that has to survive, such as the
// filter or the fetched list, must live in a member and not in a widget. The right to plan is
// checked each time, and without it only a hint appears.
QWidget* LineCancellations::build()
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me || !BookingRules::canPlan(*me)) {
        auto* hint = new EmptyHint(QStringLiteral("event_busy"), QStringLiteral("The office handles the cancellations."));
        hint->setObjectName(QStringLiteral("cancellations-hint"));
        return hint;
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(BookingFormat::heading(QStringLiteral("CANCELLATIONS")));

    auto* paxHeader = new QHBoxLayout;
    auto* paxTitle = BookingFormat::heading(QStringLiteral("PASSENGERS"));
    paxTitle->setObjectName(QStringLiteral("cancellations-passengers"));
    paxHeader->addWidget(paxTitle);
    paxHeader->addStretch(1);
    auto* again = new QToolButton;
    again->setObjectName(QStringLiteral("cancellations-reload"));
    again->setIcon(materialIcon(QStringLiteral("refresh")));
    again->setToolTip(QStringLiteral("Reload"));
    connect(again, &QToolButton::clicked, this, &LineCancellations::reload);
    paxHeader->addWidget(again);
    v->addLayout(paxHeader);
    v->addWidget(passengers());

    auto* flightsHeader = new QHBoxLayout;
    auto* flightsTitle = BookingFormat::heading(QStringLiteral("FLIGHTS"));
    flightsTitle->setObjectName(QStringLiteral("cancellations-flights"));
    flightsHeader->addWidget(flightsTitle);
    flightsHeader->addStretch(1);
    auto* filter = new QComboBox;
    filter->setObjectName(QStringLiteral("cancellations-filter"));
    filter->addItem(QStringLiteral("To act on"), QStringLiteral("open"));
    filter->addItem(QStringLiteral("Handled"), QStringLiteral("handled"));
    filter->addItem(QStringLiteral("All"), QStringLiteral("all"));
    // The combo box is new on each build, so its choice is restored from filter_.
    filter->setCurrentIndex(filter->findData(filter_));
    // activated fires on a choice by the user and not on setCurrentIndex, so restoring the
    // selection above cannot start another rebuild.
    connect(filter, &QComboBox::activated, this, [this, filter](int index) { setFilter(filter->itemData(index).toString()); });
    flightsHeader->addWidget(filter);
    v->addLayout(flightsHeader);

    int shown = 0;
    for (const LineCancellation& c : recentCancellations(repo_)) {
        const bool handled = c.handled();
        // "open" skips the handled flights and "handled" skips the open ones. Any other value,
        // "all" included, skips nothing.
        if ((filter_ == u"open" && handled) || (filter_ == u"handled" && !handled)) continue;
        v->addWidget(card(c));
        ++shown;
    }
    // Counts the cards that passed the filter. With three flights, all handled, the "open" filter
    // therefore says that there is nothing to act on.
    if (shown == 0)
        v->addWidget(cancellationsText(filter_ == u"open" ? QStringLiteral("Nothing to act on.") : QStringLiteral("No cancelled flights from the last week on."),
                                       displayThemeOf(this).scheme.onSurfaceVariant, QStringLiteral("cancellations-empty")));
    // Takes up the spare height, so that a few cards stay at the top at their natural size.
    v->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}
