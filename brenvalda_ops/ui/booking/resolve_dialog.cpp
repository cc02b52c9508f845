/*
 * Lets staff tick passengers of one flight and cancel them, move them to another flight, or first
 * create an extra flight to move them to. The ticked ids are the shared state: toggle() changes
 * them, redraw() rebuilds the rows and buttons from them, and run() sends them to the server.
 * cancelSelected() and moveTo() only gather a reason or a target and then hand over to run(),
 * which closes the dialog on success and opens the mail preview on the calling screen.
 * extraFlight() works on the local records alone and moves nobody. The methods are coroutines that
 * wait on dialogs and server calls, so the dialog may be destroyed while one of them is suspended.
 */
#include "ui/booking/resolve_dialog.h"

#include "line/line_swap.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "services/terminal_api.h"
#include "ui/booking/booking_calls.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/flight_resolve.h"
#include "ui/booking/flight_resolve_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/server_call.h"
#include "util/counted.h"
#include "util/dates.h"
#include "util/json.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>

ResolveDialog::ResolveDialog(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, LineFlight flight,
                             QList<ManifestPax> passengers, QSet<QString> picked, QString reason)
    : QDialog(context ? context->window() : nullptr), repo_(repo), client_(std::move(client)), flight_(std::move(flight)),
      passengers_(std::move(passengers)), context_(context), reason_(std::move(reason))
{
    setObjectName(QStringLiteral("resolve-dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // Walking the passengers rather than the given set drops ids that are not on this flight and
    // puts the selection in list order.
    for (const ManifestPax& p : passengers_)
        if (picked.contains(p.id)) picked_.append(p.id);
    // An excess of 2 gives the title "Overbooked by 2"; with 0 or less the dialog was opened just
    // to move or cancel, and the title says so.
    const int over = LineFlightSwap::overbooked(flight_);
    const QString title = over < 1 ? QStringLiteral("Move or cancel passengers") : QStringLiteral("Overbooked by %1").arg(over);
    setWindowTitle(title);
    auto* l = new QVBoxLayout(this);
    l->addWidget(FlightResolveParts::text(title, {}, QStringLiteral("resolve-title"), true));
    l->addWidget(FlightResolveParts::text(flight_.routeLabel() + QStringLiteral(", ") + FlightResolve::when(flight_.departAt()) + QStringLiteral(": ") +
                                 QString::number(LineFlightSwap::peakSeatsTaken(flight_)) + QStringLiteral(" booked on ") +
                                 QString::number(flight_.maxPax()) +
                                 QStringLiteral(" seats. Select the passengers to move or cancel; you see the e-mail before it goes out."),
                             {}, QStringLiteral("resolve-text")));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    rows_ = new QVBoxLayout(list);
    scroll->setWidget(list);
    l->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("resolve-close"));
    auto* extra = new QPushButton(QStringLiteral("Add an extra flight"));
    extra->setObjectName(QStringLiteral("resolve-extra"));
    move_ = new QPushButton(QStringLiteral("Move to another flight"));
    move_->setObjectName(QStringLiteral("resolve-move"));
    cancel_ = new QPushButton(QStringLiteral("Cancel selected"));
    cancel_->setObjectName(QStringLiteral("resolve-cancel"));
    cancel_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; } QPushButton:disabled { background: palette(mid); }")
                               .arg(cssColour(ScreenColours::now().red), cssColour(ScreenColours::now().onFill)));
    buttons->addWidget(close);
    buttons->addStretch(1);
    buttons->addWidget(extra);
    buttons->addWidget(move_);
    buttons->addWidget(cancel_);
    l->addLayout(buttons);
    // These two depend on busy_ alone. The move and cancel buttons also need a selection, so
    // redraw() handles them separately.
    controls_ = {close, extra};
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(extra, &QPushButton::clicked, this, [this] { extraFlight(); });
    connect(move_, &QPushButton::clicked, this, [this] { moveTo(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelSelected(); });
    resize(560, 520);
    redraw();
}

// Ends the guard so that a suspended coroutine that checks its token on resuming finds the dialog
// gone and returns before it touches a member.
ResolveDialog::~ResolveDialog() { life_.end(); }

void ResolveDialog::reject()
{
    // Escape, the window's close button and the Close button all arrive here, so this one test
    // keeps the dialog open while a request is running.
    if (!busy_) QDialog::reject();
}

void ResolveDialog::redraw()
{
    // The rows are built anew each time, so a change to picked_ or busy_ shows only after a call
    // to redraw().
    BookingFormat::dropAll(rows_);
    const DisplayTheme& theme = displayThemeOf(this);
    for (const ManifestPax& p : passengers_) {
        auto* row = new QWidget;
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 2, 0, 2);
        v->setSpacing(0);
        auto* box = new QCheckBox(p.name + QStringLiteral(" · ") + p.categoryCode());
        box->setObjectName(QStringLiteral("resolve-") + p.id);
        // Set before the signal is connected. The other way round, restoring a tick would call
        // toggle(), which calls redraw() again.
        box->setChecked(picked_.contains(p.id));
        box->setEnabled(!busy_);
        const ManifestPax passenger = p;
        connect(box, &QCheckBox::toggled, this, [this, passenger](bool on) { toggle(passenger, on); });
        v->addWidget(box);
        QString second = p.bookingRef;
        if (p.trip == u"return") second += QStringLiteral(" · A/R");
        else if (p.trip == u"oneWay") second += QStringLiteral(" · OW");
        auto* sub = FlightResolveParts::text(second, theme.scheme.onSurfaceVariant);
        sub->setContentsMargins(24, 0, 0, 0);
        v->addWidget(sub);
        rows_->addWidget(row);
    }
    rows_->addStretch(1);
    for (QWidget* c : controls_) c->setEnabled(!busy_);
    move_->setEnabled(!busy_ && !picked_.isEmpty());
    cancel_->setEnabled(!busy_ && !picked_.isEmpty());
}

// Ticks or unticks a passenger together with those linked through withAdultId, so that an adult
// and the passenger placed with them are not separated. If B is placed with A, ticking A adds B
// through the second test, and ticking B adds A through the third. Unticking either one removes
// both.
void ResolveDialog::toggle(const ManifestPax& p, bool ticked)
{
    for (const ManifestPax& q : passengers_) {
        const bool group = q.id == p.id || q.withAdultId == p.id || (p.withAdultId && q.id == *p.withAdultId);
        if (!group) continue;
        // The check keeps an id from entering the list twice when a linked passenger was already
        // ticked.
        if (ticked && !picked_.contains(q.id)) picked_.append(q.id);
        if (!ticked) picked_.removeAll(q.id);
    }
    redraw();
}

// Infants take no seat here: two adults and one infant ticked give 2. moveTo() compares this
// number with the free seats of each flight.
int ResolveDialog::seatsPicked() const
{
    int n = 0;
    for (const ManifestPax& p : passengers_)
        if (picked_.contains(p.id) && p.category != PaxCategory::infant) ++n;
    return n;
}

QCoro::Task<> ResolveDialog::cancelSelected()
{
    const LifeGuard::Token alive = life_.token();
    // No value means that the question was dismissed, and then nothing is cancelled. The stored
    // reason_ is passed along to the question.
    const std::optional<QString> reason = co_await FlightResolve::askReason(this, reason_);
    if (!*alive || !reason) co_return;
    co_await run(QStringLiteral("cancel"), *reason);
}

QCoro::Task<> ResolveDialog::moveTo()
{
    const LifeGuard::Token alive = life_.token();
    // Counted before the list is built, because both the "too few" mark and the question's wording
    // use it.
    const int n = seatsPicked();
    QList<FlightResolve::Option> options;
    for (const LineFlight& f : LineFlightLookups::lineFlights(repo_, {.from = FlightResolveParts::now(repo_)})) {
        // Leaves out this flight itself and the cancelled and draft ones. Other statuses stay in
        // the list, not just open.
        if (f.id() == flight_.id() || f.status() == LineFlightStatus::cancelled || f.status() == LineFlightStatus::draft) continue;
        // A flight that is too small is still listed but flagged as false. With 3 seats needed, 2
        // free reads "2 free (too few)", while 3 free is accepted.
        const int free = f.seatsFree();
        options.append({f.id(),
                        FlightResolve::when(f.departAt()) + u' ' + f.routeLabel() + QStringLiteral(" · %1 free").arg(free) +
                            (free < n ? QStringLiteral(" (too few)") : QString()),
                        free >= n});
    }
    const std::optional<QString> to = co_await FlightResolve::choose(this, QStringLiteral("resolve-to"),
                                                                     QStringLiteral("Move ") + counted(n, QStringLiteral("passenger")) +
                                                                         QStringLiteral(" to"),
                                                                     options, QStringLiteral("No other flight on sale."));
    if (!*alive || !to) co_return;
    co_await run(QStringLiteral("move"), {}, *to);
}

// Sends the selection to the server, then leads on to the mail. The reason is not part of the
// server request; it goes into the mail draft only. A failed call leaves the dialog open with its
// selection, so the user can try again.
QCoro::Task<> ResolveDialog::run(QString action, QString reason, std::optional<QString> toFlightId)
{
    if (picked_.isEmpty()) co_return;
    const LifeGuard::Token alive = life_.token();
    busy_ = true;
    redraw();
    // Copied into the coroutine because they are needed after accept(), when the members can no
    // longer be relied on. The two mail callbacks below capture these copies and not the dialog.
    const std::shared_ptr<ApiClient> client = client_;
    const QString flightId = flight_.id();
    const QStringList ids = picked_;
    const CallResult<JsonObject> answer = co_await tryCall(BookingCalls::resolve(client, flightId, action, ids, toFlightId));
    if (!answer) {
        // Worked out from the answer alone, so it may come before the check that the dialog still
        // exists.
        const QString failure = TerminalApi::errorText(answer.failure());
        if (!*alive) co_return;
        busy_ = false;
        redraw();
        showMessage(this, failure, {.error = true});
        co_return;
    }
    QStringList bookingIds;
    // Ids that are not strings are kept as their JSON text, so a number 17 becomes "17". An answer
    // without the array leaves the list empty.
    if (const Json* list = answer->if_contains("bookingIds"); list && list->is_array())
        for (const Json& b : list->as_array())
            bookingIds.append(b.is_string() ? toQString(b.as_string()) : QString::fromUtf8(JsonText::serialize(b)));
    if (!*alive) co_return;
    // A copy of the guarded pointer, as the member goes with the dialog. It turns null by itself
    // if the calling screen is destroyed.
    const QPointer<QWidget> context = context_;
    BookingCalls::fetchFigures(context ? context.data() : this);
    busy_ = false;
    accept();
    // The dialog is gone from here on; the mail belongs to the calling screen.
    if (!FlightResolveParts::shown(context)) co_return;
    QString title = QStringLiteral("Tell the cancelled passengers");
    if (action == u"move") title = QStringLiteral("Tell the moved passengers");
    FlightResolve::DraftLoader loader = [client, flightId, bookingIds, reason, toFlightId] {
        return BookingCalls::noticeMailDraft(client, flightId, bookingIds, reason, toFlightId);
    };
    FlightResolve::MailSender sender = [client, flightId, bookingIds](QString subject, QString text) {
        return BookingCalls::sendNoticeMail(client, flightId, bookingIds, subject, text);
    };
    FlightResolve::MailPreviewTexts texts{.title = title};
    co_await FlightResolve::mailPreview(context, std::move(loader), std::move(sender), std::move(texts));
}

// Creates a flight from this one with a new time and helicopter, in two steps. The record is first
// saved with 0 seats, because the seating is worked out from a stored flight; then the real number
// is written, or the record is removed again if there is none.
QCoro::Task<> ResolveDialog::extraFlight()
{
    const LifeGuard::Token alive = life_.token();
    // Proposes half an hour after the original departure, so 10:15 suggests 10:45. Without a
    // departure time the present moment is the base.
    const QDateTime base = toLocal(flight_.departAt().value_or(FlightResolveParts::now(repo_))).addSecs(1800);
    auto* ask = new AskDialog(this, QStringLiteral("Time of the extra flight"), QStringLiteral("OK"));
    ask->setObjectName(QStringLiteral("resolve-extra-time"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    auto* time = new QTimeEdit(base.time());
    time->setObjectName(QStringLiteral("resolve-extra-time-edit"));
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    ask->setBody(time);
    // The dialog deletes itself on closing and takes the time field with it, so the value is
    // copied out on acceptance into storage that the coroutine shares.
    auto picked = std::make_shared<QTime>();
    connect(ask, &QDialog::accepted, time, [picked, time] { *picked = time->time(); });
    const bool ok = (co_await FlightResolveParts::run(ask)).value_or(false);
    if (!*alive || !ok || !picked->isValid()) co_return;

    QList<FlightResolve::Option> helis;
    for (const Helicopter& h : Lookups::helicopters(repo_)) helis.append({h.id(), h.label()});
    const std::optional<QString> heli =
        co_await FlightResolve::choose(this, QStringLiteral("resolve-extra-heli"), QStringLiteral("Helicopter of the extra flight"), helis);
    if (!*alive || !heli) co_return;
    // A departure that no longer reads gives no date for the extra flight.
    const std::optional<LineFlight> current = LineFlightLookups::lineFlight(repo_, flight_.id());
    // Read again after the two questions, since the record may have changed meanwhile. If it can
    // no longer be found, the copy held by the dialog serves.
    const LineFlight source = current.value_or(flight_);
    if (!source.departAt()) co_return;
    const QDateTime depart(toLocal(*source.departAt()).date(), QTime(picked->hour(), picked->minute()), localZone());
    // Fields that are not taken over from the original flight, among them its bookings,
    // cancellation and terminal closing. Whatever is not named here is copied, so a new field that
    // belongs to one flight alone has to be added.
    static const QSet<QString> left{"bookedAdults",  "bookedChildren", "bookedInfants",   "paxMassKg",       "bookedUpdatedAt", "legSeats",
                                    "expectedPax",   "terminalPax",    "cancelReason",    "cancelledBy",     "cancelledAt",     "cancelMailSentAt",
                                    "cancelMailCount", "seatsHeli",    "seatsFlag",       "cargo",           "bagHold",         "terminalClosedAt",
                                    "terminalClosedBy", "legHeli",     "taskingId",       "timetableValues", "baseId",          "_deleted"};
    FieldChanges fields;
    for (const auto& entry : source.record().fields()) {
        const QString key = entry.key;
        if (left.contains(key) || key.startsWith(u"decisionHandled.")) continue;
        fields.set(key, entry.value.v);
    }
    // From here on the values replace those just copied, so these lines must stay below the loop.
    fields.set(QStringLiteral("departAt"), depart.toUTC().toString(Qt::ISODateWithMs));
    // Keeps the original duration: a flight from 10:15 to 10:50 that is repeated at 11:00 arrives
    // at 11:35.
    if (const std::optional<QDateTime> arrive = source.arriveAt())
        fields.set(QStringLiteral("arriveAt"), depart.toUTC().addSecs(source.departAt()->secsTo(*arrive)).toString(Qt::ISODateWithMs));
    fields.set(QStringLiteral("helicopterId"), *heli);
    fields.set(QStringLiteral("maxPax"), Json(0));
    fields.set(QStringLiteral("status"), key(LineFlightStatus::open));
    fields.set(QStringLiteral("note"), QStringLiteral("Extra flight (overbooking of ") + FlightResolve::when(source.departAt()) + u')');
    const QString id = QStringLiteral("lineFlight:") + newId();
    repo_.patch(LineFlight::recordType, id, fields);

    const std::optional<LineFlight> made = LineFlightLookups::lineFlight(repo_, id);
    const LineSeating seating = made ? LineSeating::of(repo_, *made) : LineSeating{};
    std::optional<int> seats = seating.maxPax;
    // Reached when the seating gives no number for this helicopter; its problem text, if there is
    // one, explains why the user is asked.
    if (!seats) {
        auto* askSeats = new AskDialog(this, QStringLiteral("Seats of the extra flight"), QStringLiteral("OK"));
        askSeats->setObjectName(QStringLiteral("resolve-extra-seats"));
        askSeats->setAttribute(Qt::WA_DeleteOnClose);
        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        v->addWidget(FlightResolveParts::text(seating.problem.value_or(QStringLiteral("The seats of this helicopter are not known."))));
        v->addWidget(new QLabel(QStringLiteral("Passenger seats")));
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("resolve-extra-seats-field"));
        v->addWidget(field);
        askSeats->setBody(body);
        auto typed = std::make_shared<QString>();
        connect(askSeats, &QDialog::accepted, field, [typed, field] { *typed = field->text().trimmed(); });
        const bool given = (co_await FlightResolveParts::run(askSeats)).value_or(false);
        bool whole = false;
        // Empty text or "4a" leaves whole false, so seats stays unset and the flight is removed
        // below.
        const int n = typed->toInt(&whole);
        if (given && whole) seats = n;
    }
    // The seats cannot be settled: the flight goes again, without a word.
    if (!seats || *seats < 1 || *seats > 30) {
        // The range holds for calculated and typed numbers alike: 1 and 30 are kept, 0 and 31 are
        // not.
        repo_.remove(LineFlight::recordType, id);
        co_return;
    }
    repo_.patch(LineFlight::recordType, id, FieldChanges{{QStringLiteral("maxPax"), Json(*seats)}});
    if (!*alive) co_return;
    // The passengers are still on the old flight. moveTo() reads the flights afresh each time, so
    // it can offer the new one.
    showMessage(this, QStringLiteral("Extra flight added with %1 seats at ").arg(*seats) + hhmm(depart) +
                          QStringLiteral(". Choose \"Move to another flight\" to put the passengers on it."));
}
