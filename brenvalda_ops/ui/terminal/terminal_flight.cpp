#include "ui/terminal/terminal_flight.h"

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

namespace {

QString terminalFlightWhen(const std::optional<QDateTime>& t)
{
    if (!t) return {};
    const QDateTime local = toLocal(*t);
    return formDate(isoDate(local)) + QLatin1Char(' ') + hhmm(local);
}

QWidget* terminalFlightLine(const QString& label, const QString& value, const QColor& colour, const QString& name)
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

} // namespace

TerminalFlight::TerminalFlight(Repo& repo, Session* session, const LineFlight& flight, QWidget* parent)
    : QWidget(parent), repo_(repo), session_(session), flightId_(flight.id())
{
    setObjectName(QStringLiteral("terminal-flight"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    bookedUpdatedAt_ = flight.record().str("bookedUpdatedAt");
    // A redraw waits while a passenger's box is pressed or a menu or dialog of the page is open.
    gate_ = new RebuildGate(this, [this] { draw(); });
    connect(&repo_, &Repo::changed, this, &TerminalFlight::onStore);
    draw();
}

TerminalFlight::~TerminalFlight() { life_.end(); }

std::shared_ptr<ApiClient> TerminalFlight::client() const { return bookingClient(this, session_); }

// Made before it is placed in the window, the page may only find the window's server once shown.
void TerminalFlight::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    if (builtWide_ && *builtWide_ != (width() >= 1250)) scheduleDraw();
}

void TerminalFlight::onStore()
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    const std::optional<QString> stamp = flight ? flight->record().str("bookedUpdatedAt") : std::nullopt;
    if (flight && stamp != bookedUpdatedAt_) {
        bookedUpdatedAt_ = stamp;
        reload();
        return;
    }
    scheduleDraw();
}

void TerminalFlight::scheduleDraw()
{
    gate_->request();
}

void TerminalFlight::reload()
{
    const std::shared_ptr<ApiClient> api = client();
    if (!api) {
        draw();
        return;
    }
    const int generation = ++generation_;
    fetch_ = fetch_ == Fetch::done ? Fetch::done : Fetch::pending;
    if (fetch_ == Fetch::pending) draw();
    [](TerminalFlight* self, LifeGuard::Token alive, int generation, std::shared_ptr<ApiClient> api, QString id) -> QCoro::Task<> {
        QList<ManifestPax> list;
        QString error;
        bool ok = false;
        const CallResult<JsonObject> answer = co_await tryCall(TerminalApi::passengers(api, id));
        if (answer) {
            if (const Json* items = answer->if_contains("passengers"); items && items->is_array())
                for (const Json& item : items->as_array())
                    try {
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
        if (ok) self->manifest_ = std::move(list);
        self->error_ = error;
        self->draw();
    }(this, life_.token(), generation, api, flightId_);
}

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
    BookingCalls::fetchFigures(this);
    reload();
    co_return true;
}

bool TerminalFlight::changeable(const ManifestPax& passenger)
{
    if (!passenger.bookingId.isEmpty()) return true;
    // The server keeps check-ins by booking: without one there is nothing it could change.
    if (isVisible())
        showMessage(this, passenger.name + QStringLiteral(" has no booking on the server: the desk cannot change them"), {.error = true});
    return false;
}

std::optional<PaxSeatPlan> TerminalFlight::plan() const
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight) return std::nullopt;
    const LegHelicopter heli = LineHelicopterLookups::legHelicopter(repo_, *flight, leg_);
    const auto def = LineHelicopterLookups::legDefinition(repo_, *flight, leg_, preview_.value_or(heli.helicopterId.value_or(QString())));
    return TerminalDesk::legPlan(repo_, *flight, leg_, def, manifest_);
}

void TerminalFlight::selectLeg(int leg)
{
    leg_ = leg;
    preview_.reset();
    draw();
}

void TerminalFlight::previewHelicopter(const std::optional<QString>& helicopterId)
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    const std::optional<QString> now = flight ? LineHelicopterLookups::legHelicopter(repo_, *flight, leg_).helicopterId : std::nullopt;
    preview_ = helicopterId && helicopterId != now ? helicopterId : std::nullopt;
    draw();
}

void TerminalFlight::switchHelicopter(bool allLegs)
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight || !preview_) return;
    const int legs = TerminalDesk::legCount(LineRouteLookups::lineStops(repo_, *flight));
    repo_.patch(LineFlight::recordType, flightId_, TerminalDesk::switchLegs(*flight, legs, leg_, *preview_, allLegs));
    preview_.reset();
    draw();
}

void TerminalFlight::draw()
{
    // The manifest's scroll comes back on the new drawing.
    const LiveSwap::ViewState view = LiveSwap::capture(body_);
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
        if (body != reloadButton->parentWidget()) reloadButton->deleteLater();
        body_ = body;
        layout_->addWidget(body_);
        return;
    }

    const QList<LineStopTime> stops = LineRouteLookups::lineStops(repo_, *flight);
    const int legs = TerminalDesk::legCount(stops);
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
    detail.append(p.walkIn ? QStringLiteral("not booked")
                           : QStringLiteral("booked ") + TerminalDesk::kg(p.massKg.toDouble()) + (p.declaredKg ? QString() : QStringLiteral(" std")));
    if (p.weighedKg) detail.append(QStringLiteral("weighed ") + TerminalDesk::kg(p.weighedKg->toDouble()));
    if (p.bagKg && p.bagKg->toDouble() > 0) detail.append(QStringLiteral("bag ") + TerminalDesk::kg(p.bagKg->toDouble()));
    if (seat && !p.noShow) detail.append(QStringLiteral("seat ") + *seat + (p.seat ? QStringLiteral(" (chosen)") : QString()));
    texts->addWidget(TerminalUi::text(detail.join(QStringLiteral(" · ")), muted, QStringLiteral("pax-line"), true));
    if (p.category != PaxCategory::infant && p.documents == 0 && p.docNumber.isEmpty() && !p.checkedIn)
        texts->addWidget(TerminalUi::text(QStringLiteral("No ID on file: ask to see their ID"), kAlertRed, QStringLiteral("pax-no-id"), true));
    if (exitWarning)
        texts->addWidget(TerminalUi::text(QStringLiteral("Sits next to an exit: give them another seat"), kAlertRed,
                                          QStringLiteral("pax-exit"), true));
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
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("terminal-pax-") + p.id);
    row->setFlat(true);
    row->setStyleSheet(QStringLiteral("text-align: left;"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(6, 4, 6, 4);
    h->addLayout(terminalFlightPaxTexts(p, terminalFlightSeat(p, plan, definition), plan && plan->exitWarnings.contains(p.id), theme), 1);
    auto* in = iconButton(QStringLiteral("terminal-checkin-") + p.id, QStringLiteral("how_to_reg"), QStringLiteral("Checked in"),
                          nullptr, {.colour = p.checkedIn && !p.noShow ? theme.look.ok : muted, .autoRaise = true});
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
    connect(no, &QToolButton::clicked, this, [this, p] { set(p, TerminalDesk::noShow()); });
    h->addWidget(no);
    auto* board = iconButton(QStringLiteral("terminal-board-") + p.id, QStringLiteral("airline_seat_recline_normal"),
                             p.boarded ? QStringLiteral("On board") : QStringLiteral("Boarding"), nullptr,
                             {.colour = p.boarded ? theme.scheme.primary : muted, .autoRaise = true});
    board->setEnabled(!p.noShow);
    connect(board, &QToolButton::clicked, this, [this, p] { set(p, TerminalDesk::boardingToggle(p)); });
    h->addWidget(board);
    row->setMinimumHeight(h->sizeHint().height());
    connect(row, &QPushButton::clicked, this, [this, p, stops] { edit(p, stops); });
    return row;
}

QCoro::Task<> TerminalFlight::present(ManifestPax passenger)
{
    // Before any question: the answer could not be sent.
    if (!client() || !changeable(passenger)) co_return;
    QPointer<TerminalFlight> self(this);
    std::optional<QString> number;
    if (TerminalDesk::asksForId(passenger)) {
        const auto answer = co_await TerminalDialogs::askId(this, passenger.name);
        if (!self || !answer) co_return;
        number = *answer;
    }
    co_await self->set(passenger, TerminalDesk::checkIn(number));
}

QCoro::Task<> TerminalFlight::edit(ManifestPax passenger, QList<LineStopTime> stops)
{
    if (!client() || !changeable(passenger)) co_return;
    QPointer<TerminalFlight> self(this);
    const auto answer = co_await TerminalDialogs::checkIn(this, passenger, stops);
    if (!self || !answer) co_return;
    if (const Json* remove = answer->if_contains("remove"); remove && *remove == Json(true)) {
        if (!self->isVisible()) co_return;
        const bool sure = co_await confirm(self, QStringLiteral("Remove ") + passenger.name + QStringLiteral("?"),
                                           QStringLiteral("They were added at the terminal; the booking goes."), QStringLiteral("Remove"));
        if (self && sure) co_await self->removeWalkIn(passenger);
        co_return;
    }
    co_await self->set(passenger, *answer);
}

QCoro::Task<> TerminalFlight::addWalkIn()
{
    const std::shared_ptr<ApiClient> api = client();
    if (!api) co_return;
    QPointer<TerminalFlight> self(this);
    QList<ManifestPax> adults;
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
    connect(toggle, &QToolButton::clicked, blocks, [blocks] { blocks->setVisible(!blocks->isVisible()); });
    panel->titleRow()->addWidget(toggle);
    panel->addRow(blocks);
    return panel;
}

// --- Helicopter and seats ---

QWidget* TerminalFlight::heliHeader(const LineFlight& flight, int legs)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const LegHelicopter heli = LineHelicopterLookups::legHelicopter(repo_, flight, leg_);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("terminal-heli-header"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 8);
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(QStringLiteral("flight"), 20, theme.scheme.primary));
    auto* texts = new QVBoxLayout;
    texts->addWidget(heliLine(flight, heli.helicopterId, theme.scheme.onSurface, QStringLiteral("terminal-heli"), QString()));
    QString source = label(heli.source);
    if (const auto at = heli.changedAt()) source += QStringLiteral(", ") + terminalFlightWhen(at);
    texts->addWidget(TerminalUi::text(source, theme.scheme.onSurfaceVariant, QStringLiteral("terminal-heli-source"), true));
    row->addLayout(texts, 1);
    const auto day = flight.date().isEmpty() ? std::nullopt : DayStatusLookups::dayStatus(repo_, flight.date());
    const auto inMx = [&](const QString& id) { return day && !day->record().isDeleted() && day->inMaintenance(id); };
    row->addWidget(heliPick(flight, heli.helicopterId, inMx));
    v->addLayout(row);

    if (!preview_) {
        if (QWidget* warning = loadsheetHeliWarning(flight, heli.helicopterId)) v->addWidget(warning);
    } else {
        v->addWidget(heliPreview(flight, legs, inMx(*preview_)));
    }
    return box;
}

// A helicopter's label, cut with an ellipsis, and the symbols of its configuration for this leg.
QWidget* TerminalFlight::heliLine(const LineFlight& flight, const std::optional<QString>& id, const QColor& colour, const QString& name,
                                  const QString& prefix)
{
    const auto h = Lookups::helicopter(repo_, id);
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* text = new ElidedLabel(prefix + (h ? h->label() : QStringLiteral("No helicopter")));
    if (!name.isEmpty()) text->setObjectName(name);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    row->addWidget(text, 0);
    if (Lookups::helicopter(repo_, id))
        if (const auto def = LineHelicopterLookups::legDefinition(repo_, flight, leg_, *id); def && !def->configuration.isEmpty()) {
            auto* symbols = new ConfigSymbols(def->configuration, {.size = 14, .colour = colour});
            symbols->setObjectName(name.isEmpty() ? QStringLiteral("config-symbols") : name + QStringLiteral("-config"));
            row->addWidget(symbols, 0);
        }
    row->addStretch(1);
    return line;
}

// The menu of the fleet to look at instead, the line base's helicopters first.
QToolButton* TerminalFlight::heliPick(const LineFlight& flight, const std::optional<QString>& current,
                                      const std::function<bool(const QString&)>& inMx)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* pick = iconButton(QStringLiteral("terminal-heli-pick"), QStringLiteral("swap_horiz"),
                            QStringLiteral("Look at another helicopter"), nullptr, {.colour = theme.scheme.primary, .autoRaise = true});
    pick->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(pick);
    menu->setObjectName(QStringLiteral("terminal-heli-menu"));
    useTouchMenuRows(menu);
    const QString base = LineHelicopterLookups::lineFlightBaseId(repo_, flight).value_or(QString());
    QList<Helicopter> helis = Lookups::helicopters(repo_);
    std::stable_sort(helis.begin(), helis.end(), [&](const Helicopter& a, const Helicopter& b) {
        const bool aa = a.record().str("baseId").value_or(QString()) == base;
        const bool bb = b.record().str("baseId").value_or(QString()) == base;
        if (aa != bb) return aa;
        return a.registration() < b.registration();
    });
    for (const Helicopter& h : helis) {
        QStringList parts{h.label()};
        if (h.id() == current) parts.append(QStringLiteral("(now)"));
        if (inMx(h.id())) parts.append(QStringLiteral("· in maintenance"));
        QAction* a = menu->addAction(parts.join(u' '));
        a->setObjectName(QStringLiteral("terminal-heli-") + h.id());
        const QString id = h.id();
        connect(a, &QAction::triggered, this, [this, id] { previewHelicopter(id); });
    }
    pick->setMenu(menu);
    return pick;
}

// The crew's loadsheet of the leg may name another helicopter.
QWidget* TerminalFlight::loadsheetHeliWarning(const LineFlight& flight, const std::optional<QString>& current)
{
    const auto taskingId = flight.taskingId();
    const SyncRecord* tasking = taskingId ? repo_.get(*taskingId) : nullptr;
    if (!tasking) return nullptr;
    const QStringList legIds = tasking->strings("legIds");
    if (leg_ >= legIds.size() || !repo_.get(Ids::scopedForm(QStringLiteral("loadsheet"), legIds[leg_]))) return nullptr;
    const auto ctx = formContext(repo_, Ids::scopedForm(QStringLiteral("loadsheet"), legIds[leg_]));
    if (!ctx) return nullptr;
    const auto sheetHeli = ctx->helicopter();
    if (!sheetHeli || sheetHeli->id() == current) return nullptr;
    return TerminalUi::text(QStringLiteral("The crew's loadsheet for this leg uses ") + sheetHeli->registration() + QStringLiteral(": tell the crew."),
                            displayThemeOf(this).look.warn, QStringLiteral("terminal-heli-sheet"));
}

// The helicopter looked at instead, and the switch to it for this leg or all.
QWidget* TerminalFlight::heliPreview(const LineFlight& flight, int legs, bool inMaintenance)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("terminal-heli-preview"));
    QColor tint = theme.look.warn;
    tint.setAlphaF(0.1);
    frame->setStyleSheet(QStringLiteral("QFrame#terminal-heli-preview { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(tint.name(QColor::HexArgb), theme.look.warn.name()));
    auto* p = new QVBoxLayout(frame);
    p->setContentsMargins(10, 10, 10, 10);
    p->addWidget(heliLine(flight, preview_, theme.look.warn, QStringLiteral("terminal-heli-preview-name"), QStringLiteral("Preview: ")));
    if (inMaintenance) p->addWidget(TerminalUi::text(QStringLiteral("In maintenance that day."), kAlertRed, QStringLiteral("terminal-heli-mx")));
    p->addWidget(TerminalUi::text(QStringLiteral("The seats below are those of this helicopter. Nothing changes until you switch."),
                                  theme.scheme.onSurfaceVariant));
    auto* buttons = new QHBoxLayout;
    auto* accept = new QPushButton(legs > 1 ? QStringLiteral("Switch this leg") : QStringLiteral("Switch"));
    accept->setObjectName(QStringLiteral("terminal-heli-accept"));
    accept->setProperty("filled", true);
    connect(accept, &QPushButton::clicked, this, [this] { switchHelicopter(false); });
    buttons->addWidget(accept);
    if (legs > 1) {
        auto* all = new QPushButton(QStringLiteral("Switch all legs"));
        all->setObjectName(QStringLiteral("terminal-heli-all"));
        connect(all, &QPushButton::clicked, this, [this] { switchHelicopter(true); });
        buttons->addWidget(all);
    }
    auto* back = new QPushButton(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("terminal-heli-back"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] { previewHelicopter(std::nullopt); });
    buttons->addWidget(back);
    buttons->addStretch(1);
    p->addLayout(buttons);
    return frame;
}

QWidget* TerminalFlight::legChips(const QList<LineStopTime>& stops, int legs)
{
    auto* chips = new QWidget;
    auto* h = new QHBoxLayout(chips);
    h->setContentsMargins(0, 0, 0, 8);
    h->setSpacing(6);
    for (int i = 0; i < legs; ++i) {
        auto* chip = new QToolButton;
        chip->setObjectName(QStringLiteral("terminal-leg-") + QString::number(i));
        chip->setText(stops.value(i).name + QStringLiteral(" → ") + stops.value(i + 1).name);
        chip->setCheckable(true);
        chip->setChecked(i == leg_);
        connect(chip, &QToolButton::clicked, this, [this, i] { selectLeg(i); });
        h->addWidget(chip);
    }
    h->addStretch(1);
    return chips;
}

QWidget* TerminalFlight::seatsPanel(const LineFlight& flight, const QList<LineStopTime>& stops, int legs, const std::optional<PaxSeatPlan>& plan,
                                    const std::optional<MbDefinition>& definition)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* panel = new BookingPanel(QStringLiteral("SEATS"));
    panel->setObjectName(QStringLiteral("terminal-seats"));
    if (legs > 1) panel->addRow(legChips(stops, legs));
    panel->addRow(heliHeader(flight, legs));
    if (!definition || !plan) {
        panel->addRow(TerminalUi::text(QStringLiteral("This helicopter has no mass & balance data yet."), theme.scheme.onSurfaceVariant,
                                       QStringLiteral("terminal-seats-none")));
        return panel;
    }
    const QList<ManifestPax> legPax = TerminalDesk::legPassengers(manifest_, leg_);
    QHash<QString, ManifestPax> byId;
    for (const ManifestPax& p : legPax) byId.insert(p.id, p);
    const auto nameOf = [&](const QString& id) { return byId.contains(id) ? byId.value(id).name : id; };
    const QList<MbStation> stations = definition->stations();
    if (std::none_of(stations.begin(), stations.end(), [](const MbStation& s) { return s.nearExit; }))
        panel->addRow(TerminalUi::text(QStringLiteral("No seats are marked as next to an exit for this helicopter yet (Hangar > mass & balance)."),
                                       theme.look.warn, QStringLiteral("terminal-seats-no-exits")));
    for (const QString& id : plan->exitWarnings)
        panel->addRow(TerminalUi::text(nameOf(id) + QStringLiteral(" must not sit next to an exit: no other seat is free, or the seat was chosen by hand."),
                                       kAlertRed, QStringLiteral("terminal-seats-exit")));
    for (const QString& id : plan->unseated)
        panel->addRow(TerminalUi::text(QStringLiteral("No seat for ") + nameOf(id), kAlertRed, QStringLiteral("terminal-seats-unseated")));
    if (plan->ok() && !legPax.isEmpty())
        panel->addRow(TerminalUi::text(QStringLiteral("Everybody has a seat; children and special category passengers are away from the exits."),
                                       theme.look.ok, QStringLiteral("terminal-seats-ok")));

    const PaxSeatPlan shown = *plan;
    HelicopterTopViewOptions options;
    options.place = [shown, byId, stations](const QString& key) {
        TopViewPlace place;
        if (key == u"pic" || key == u"sic" || key == u"baggage") {
            place.label = key == u"pic" ? QStringLiteral("PIC") : key == u"sic" ? QStringLiteral("SIC") : QStringLiteral("Baggage");
            return place;
        }
        const auto station = std::find_if(stations.begin(), stations.end(), [&](const MbStation& s) { return s.id == key; });
        if (station == stations.end()) return place;
        place.label = station->label + (station->nearExit ? QStringLiteral(" EXIT") : QString());
        const auto paxId = shown.paxAt(key);
        if (!paxId || !byId.contains(*paxId)) {
            place.detail = station->kind == MbStationKind::seat ? QStringLiteral("free") : ::key(station->kind);
            return place;
        }
        const ManifestPax& p = byId[*paxId];
        place.name = p.name + (shown.infantOf(p.id) ? QStringLiteral(" + infant") : QString());
        place.kg = p.weighedKg ? p.weighedKg->toDouble() : p.massKg.toDouble();
        place.filled = true;
        return place;
    };
    options.onTap = [this](const QString& key) { pickSeat(key); };
    options.onDrop = [this](const QString& from, const QString& to) { dragSeat(from, to); };
    options.store = &repo_;
    auto* view = new HelicopterTopView(*definition, options);
    view->setObjectName(QStringLiteral("terminal-cabin"));
    // As wide as its drawing, which may be a little wider than the cells' width allows.
    view->setMaximumWidth(view->sizeHint().width());
    panel->addRow(view);
    panel->addRow(TerminalUi::text(QStringLiteral("Seats are given automatically in the preferred order of this helicopter. Tap a seat to give it to "
                                                  "somebody, or drag a passenger to another seat (two passengers swap)."),
                                   theme.scheme.onSurfaceVariant, {}, true));
    return panel;
}

QCoro::Task<> TerminalFlight::warnExit(ManifestPax passenger, QString stationId)
{
    const auto p = plan();
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight) co_return;
    const LegHelicopter heli = LineHelicopterLookups::legHelicopter(repo_, *flight, leg_);
    const auto def = LineHelicopterLookups::legDefinition(repo_, *flight, leg_, preview_.value_or(heli.helicopterId.value_or(QString())));
    if (!def || !isVisible()) co_return;
    std::optional<MbStation> station;
    for (const MbStation& s : def->stations())
        if (s.id == stationId) station = s;
    if (!station || !station->nearExit) co_return;
    const bool holding = p && p->infantOf(passenger.id).has_value();
    if (!passenger.special && passenger.category == PaxCategory::adult && !holding) co_return;
    const QString reason = passenger.special ? QStringLiteral("is a special category passenger")
                           : holding         ? QStringLiteral("holds an infant")
                                             : QStringLiteral("is a ") + label(passenger.category).toLower();
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("exit-seat"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Seat next to an exit"));
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(new QLabel(QStringLiteral("Seat next to an exit")));
    l->addWidget(TerminalUi::text(passenger.name + QLatin1Char(' ') + reason + QStringLiteral(" and is now on seat ") + station->label
                                      + QStringLiteral(", next to an emergency exit. Children, passengers with an infant and special category "
                                                       "passengers should not sit there. The seat is kept."),
                                  {}, QStringLiteral("exit-seat-text")));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("exit-seat-ok"));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    l->addWidget(ok);
    co_await TerminalUi::run(dialog);
}

QCoro::Task<> TerminalFlight::pickSeat(QString stationId)
{
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight) co_return;
    const LegHelicopter heli = LineHelicopterLookups::legHelicopter(repo_, *flight, leg_);
    const auto def = LineHelicopterLookups::legDefinition(repo_, *flight, leg_, preview_.value_or(heli.helicopterId.value_or(QString())));
    if (!def) co_return;
    std::optional<MbStation> station;
    for (const MbStation& s : def->stations())
        if (s.id == stationId && s.kind == MbStationKind::seat) station = s;
    if (!station) co_return;
    QPointer<TerminalFlight> self(this);
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("terminal-seat-sheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* l = new QVBoxLayout(sheet);
    l->addWidget(new QLabel(QStringLiteral("Seat ") + station->label + (station->nearExit ? QStringLiteral(" (next to an exit)") : QString())));
    std::optional<ManifestPax> chosen;
    for (const ManifestPax& p : TerminalDesk::legPassengers(manifest_, leg_)) {
        if (p.category == PaxCategory::infant) continue;
        auto* b = new QPushButton(materialIcon(p.special ? QStringLiteral("accessible") : QStringLiteral("person_outline")),
                                  p.name + QStringLiteral("\n") + label(p.category));
        b->setObjectName(QStringLiteral("terminal-seat-for-") + p.id);
        b->setFlat(true);
        connect(b, &QPushButton::clicked, sheet, [sheet, &chosen, p] {
            chosen = p;
            sheet->accept();
        });
        l->addWidget(b);
    }
    if (!(co_await TerminalUi::run(sheet)).value_or(false) || !chosen || !self) co_return;
    co_await self->warnExit(*chosen, stationId);
    JsonObject seat;
    seat["seat"] = toJson(stationId);
    if (self) co_await self->set(*chosen, seat);
}

QCoro::Task<> TerminalFlight::dragSeat(QString from, QString to)
{
    const auto p = plan();
    if (!p) co_return;
    QHash<QString, ManifestPax> byId;
    for (const ManifestPax& m : TerminalDesk::legPassengers(manifest_, leg_)) byId.insert(m.id, m);
    const auto aId = p->paxAt(from);
    if (!aId || !byId.contains(*aId)) co_return;
    const ManifestPax a = byId[*aId];
    const auto bId = p->paxAt(to);
    const std::optional<ManifestPax> b = bId && byId.contains(*bId) ? std::optional(byId[*bId]) : std::nullopt;
    QPointer<TerminalFlight> self(this);
    co_await warnExit(a, to);
    if (b && self) co_await self->warnExit(*b, from);
    if (!self) co_return;
    // The second seat only once the first is stored: a failure leaves no two on one seat.
    JsonObject toSeat;
    toSeat["seat"] = toJson(to);
    JsonObject fromSeat;
    fromSeat["seat"] = toJson(from);
    const bool first = co_await self->set(a, toSeat);
    if (b && first && self) co_await self->set(*b, fromSeat);
}

// --- Load ---

QWidget* TerminalFlight::loadPanel(const LineFlight& flight, const QList<LineStopTime>& stops)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* panel = new BookingPanel(QStringLiteral("LOAD"));
    panel->setObjectName(QStringLiteral("terminal-load"));
    const TerminalDesk::LegLoad load = TerminalDesk::legLoad(flight, manifest_, leg_);
    const double diff = load.difference();
    const bool off = load.offBooked();
    const QColor normal = theme.scheme.onSurface;
    panel->addRow(terminalFlightLine(QStringLiteral("Passengers booked"), TerminalDesk::kg(load.booked), normal, QStringLiteral("load-booked")));
    panel->addRow(terminalFlightLine(QStringLiteral("Passengers on board"), TerminalDesk::kg(load.onBoard), off ? theme.look.warn : normal,
                                     QStringLiteral("load-on-board")));
    panel->addRow(terminalFlightLine(QStringLiteral("Difference"),
                                     (diff >= 0 ? QStringLiteral("+") : QString()) + TerminalDesk::kg(diff),
                                     off ? theme.look.warn : normal, QStringLiteral("load-difference")));
    panel->addRow(terminalFlightLine(QStringLiteral("Checked baggage"), TerminalDesk::kg(load.bags), normal, QStringLiteral("load-bags")));
    panel->addRow(terminalFlightLine(QStringLiteral("Cargo"), TerminalDesk::kg(load.cargo), normal, QStringLiteral("load-cargo")));
    panel->addRow(bagHoldRow(flight));
    panel->addRow(BookingFormat::heading(QStringLiteral("CARGO")));
    const QList<CargoItem> cargo = LineFlightDesk::cargo(flight);
    if (cargo.isEmpty()) panel->addRow(TerminalUi::text(QStringLiteral("No cargo."), muted, QStringLiteral("terminal-no-cargo")));
    for (const CargoItem& item : cargo) panel->addRow(cargoRow(item, stops));
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add cargo"));
    add->setObjectName(QStringLiteral("terminal-cargo-add"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, [this, stops] { addCargo(stops); });
    panel->addRow(add);
    panel->addRow(checkInCloseRow(flight));
    panel->addRow(cancelBlock(flight));
    return panel;
}

// The hold the checked baggage goes into, one button a hold.
QWidget* TerminalFlight::bagHoldRow(const LineFlight& flight)
{
    auto* holdRow = new QWidget;
    auto* hh = new QHBoxLayout(holdRow);
    hh->setContentsMargins(0, 6, 0, 0);
    hh->addWidget(TerminalUi::text(QStringLiteral("Checked baggage goes into the"), displayThemeOf(this).scheme.onSurfaceVariant));
    const CargoHold bagHold = LineFlightDesk::bagHold(flight);
    for (CargoHold hold : allCargoHolds) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("terminal-bag-hold-") + key(hold));
        b->setText(label(hold));
        b->setCheckable(true);
        b->setChecked(hold == bagHold);
        connect(b, &QToolButton::clicked, this, [this, hold] {
            repo_.patch(LineFlight::recordType, flightId_, FieldChanges{{QStringLiteral("bagHold"), toJson(key(hold))}});
        });
        hh->addWidget(b);
    }
    hh->addStretch(1);
    return holdRow;
}

// One cargo item: its weight, kind and hold, its note and stops, and the way to remove it.
QWidget* TerminalFlight::cargoRow(const CargoItem& item, const QList<LineStopTime>& stops)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    const auto stopName = [&](int i) { return stops.isEmpty() ? QString() : stops[std::clamp(i, 0, int(stops.size()) - 1)].name; };
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("terminal-cargo-") + item.id);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->addWidget(new IconLabel(QStringLiteral("inventory_2"), 18, theme.scheme.primary));
    auto* texts = new QVBoxLayout;
    texts->addWidget(TerminalUi::text(TerminalDesk::kg(item.kg) + QStringLiteral(" · ") + label(item.kind) + QStringLiteral(" · ") + label(item.hold),
                                      theme.scheme.onSurface, QStringLiteral("cargo-title")));
    QStringList below;
    if (!item.note.isEmpty()) below.append(item.note);
    if (stops.size() > 2) below.append(stopName(item.from) + QStringLiteral(" → ") + stopName(item.to.value_or(int(stops.size()) - 1)));
    if (!below.isEmpty()) texts->addWidget(TerminalUi::text(below.join(QStringLiteral(" · ")), muted, QStringLiteral("cargo-detail"), true));
    h->addLayout(texts, 1);
    auto* remove = iconButton(QStringLiteral("terminal-cargo-remove-") + item.id, QStringLiteral("delete_outline"),
                              QStringLiteral("Remove"), nullptr, {.autoRaise = true});
    connect(remove, &QToolButton::clicked, this, [this, item] { removeCargo(item); });
    h->addWidget(remove);
    return row;
}

// "Close the check-in", or once closed, when it was and "Reopen".
QWidget* TerminalFlight::checkInCloseRow(const LineFlight& flight)
{
    if (const auto closed = LineFlightDesk::closedAt(flight)) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(TerminalUi::text(QStringLiteral("Check-in closed ") + hhmm(toLocal(*closed)) + QStringLiteral(". The loadsheet shows these values."),
                                      displayThemeOf(this).look.ok, QStringLiteral("terminal-closed")), 1);
        auto* reopen = new QPushButton(QStringLiteral("Reopen"));
        reopen->setObjectName(QStringLiteral("terminal-reopen"));
        reopen->setFlat(true);
        connect(reopen, &QPushButton::clicked, this, [this] {
            repo_.patch(LineFlight::recordType, flightId_,
                        FieldChanges{{QStringLiteral("terminalClosedAt"), nullptr}, {QStringLiteral("terminalClosedBy"), nullptr}});
        });
        h->addWidget(reopen);
        return row;
    }
    auto* close = new QPushButton(materialIcon(QStringLiteral("task_alt")), QStringLiteral("Close the check-in"));
    close->setObjectName(QStringLiteral("terminal-close"));
    close->setProperty("filled", true);
    connect(close, &QPushButton::clicked, this, [this] {
        const SyncRecord* me = repo_.me();
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), QTimeZone::utc());
        repo_.patch(LineFlight::recordType, flightId_,
                    FieldChanges{{QStringLiteral("terminalClosedAt"), FlightTime::isoUtcJson(now)},
                                 {QStringLiteral("terminalClosedBy"), me ? toJson(me->id) : Json(nullptr)}});
    });
    return close;
}

QCoro::Task<> TerminalFlight::addCargo(QList<LineStopTime> stops)
{
    QPointer<TerminalFlight> self(this);
    const auto item = co_await TerminalDialogs::cargo(this, stops);
    if (!self || !item) co_return;
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight) co_return;
    JsonArray list;
    for (const CargoItem& c : LineFlightDesk::cargo(*flight)) list.push_back(c.toJson());
    list.push_back(item->toJson());
    repo_.patch(LineFlight::recordType, flightId_, FieldChanges{{QStringLiteral("cargo"), Json(std::move(list))}});
}

QCoro::Task<> TerminalFlight::removeCargo(CargoItem item)
{
    QPointer<TerminalFlight> self(this);
    const QString message = TerminalDesk::kg(item.kg) + QStringLiteral(" · ") + label(item.hold)
                            + (item.note.isEmpty() ? QString() : QStringLiteral(" · ") + item.note);
    const bool sure = co_await confirm(this, QStringLiteral("Remove this cargo?"), message, QStringLiteral("Remove"));
    if (!self || !sure) co_return;
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight) co_return;
    JsonArray list;
    for (const CargoItem& c : LineFlightDesk::cargo(*flight))
        if (c.id != item.id) list.push_back(c.toJson());
    repo_.patch(LineFlight::recordType, flightId_, FieldChanges{{QStringLiteral("cargo"), Json(std::move(list))}});
}

// --- Cancellation ---

QWidget* TerminalFlight::cancelBlock(const LineFlight& flight)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("terminal-cancel-block"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 0);
    if (flight.status() == LineFlightStatus::flown) return box;
    if (flight.status() != LineFlightStatus::cancelled) {
        auto* b = new QPushButton(materialIcon(QStringLiteral("cancel"), kAlertRed), QStringLiteral("Cancel the flight"));
        b->setObjectName(QStringLiteral("terminal-cancel-flight"));
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("color: %1;").arg(kAlertRed.name()));
        connect(b, &QPushButton::clicked, this, [this] { cancelFlight(); });
        v->addWidget(b);
        return box;
    }
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("terminal-cancelled"));
    QColor tint = kAlertRed;
    tint.setAlphaF(0.1);
    frame->setStyleSheet(QStringLiteral("QFrame#terminal-cancelled { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(tint.name(QColor::HexArgb), kAlertRed.name()));
    auto* f = new QVBoxLayout(frame);
    f->setContentsMargins(10, 10, 10, 10);
    QString head = QStringLiteral("Cancelled");
    if (const auto at = LineFlightDesk::cancelledAt(flight)) head += QLatin1Char(' ') + terminalFlightWhen(at);
    if (const QString reason = LineFlightDesk::cancelReason(flight); !reason.isEmpty()) head += QStringLiteral(": ") + reason;
    f->addWidget(TerminalUi::text(head, kAlertRed, QStringLiteral("terminal-cancelled-line")));
    const auto mailed = LineFlightDesk::cancelMailSentAt(flight);
    f->addWidget(TerminalUi::text(mailed ? QStringLiteral("E-mailed to %1 passengers ").arg(LineFlightDesk::cancelMailCount(flight))
                                               + terminalFlightWhen(mailed) + QLatin1Char('.')
                                         : QStringLiteral("The passengers have not been e-mailed yet."),
                                  theme.scheme.onSurfaceVariant, QStringLiteral("terminal-cancel-mailed")));
    auto* mail = new QPushButton(materialIcon(QStringLiteral("mail")),
                                 mailed ? QStringLiteral("E-mail them again") : QStringLiteral("E-mail the passengers"));
    mail->setObjectName(QStringLiteral("terminal-cancel-mail"));
    mail->setFlat(true);
    connect(mail, &QPushButton::clicked, this, [this] { mailPassengers(); });
    f->addWidget(mail);
    v->addWidget(frame);
    return box;
}

QCoro::Task<> TerminalFlight::cancelFlight()
{
    const std::shared_ptr<ApiClient> api = client();
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!api || !flight) co_return;
    QPointer<TerminalFlight> self(this);
    // Made before the call: GCC 12 cannot keep an initializer list inside a co_await operand.
    FlightResolve::CancelFlightAsk ask{.key = QStringLiteral("cancel-dialog"),
                                       .consequence = QStringLiteral("Passengers can no longer book it; the bookings stay so they can be told and refunded.")};
    const std::optional<QString> typed = co_await FlightResolve::askCancelFlight(this, *flight, std::move(ask));
    if (!typed || !self || !self->isVisible()) co_return;
    const CallResult<JsonObject> cancelled = co_await tryCall(TerminalApi::cancelFlight(api, self->flightId_, *typed));
    if (!cancelled) {
        if (self && self->isVisible()) showMessage(self, TerminalApi::errorText(cancelled.failure()), {.error = true});
        co_return;
    }
    if (self) BookingCalls::fetchFigures(self);
    if (self && self->isVisible()) co_await self->mailPassengers();
}

QCoro::Task<> TerminalFlight::mailPassengers()
{
    const std::shared_ptr<ApiClient> api = client();
    if (!api) co_return;
    QPointer<TerminalFlight> self(this);
    const QString id = flightId_;
    FlightResolve::DraftLoader loader = [api, id] { return TerminalApi::cancelMailDraft(api, id); };
    FlightResolve::MailSender sender = [api, id](QString subject, QString text) { return TerminalApi::sendCancelMail(api, id, subject, text); };
    FlightResolve::MailPreviewTexts texts{.title = QStringLiteral("E-mail the passengers"),
                                          .noRecipients = QStringLiteral("No passenger with an e-mail booked this flight."),
                                          .key = QStringLiteral("cancel-mail")};
    const bool sent = co_await FlightResolve::mailPreview(this, std::move(loader), std::move(sender), std::move(texts));
    if (sent && self) BookingCalls::fetchFigures(self);
}
