/*
 * Builds the load panel of the check-in page, with the cancellation at its foot, and carries out
 * what its buttons ask for. There are two ways to store something: the bag hold, the cargo and the
 * closing are patches of the flight record in the repo, while the cancellation and its e-mails are
 * calls to the server. The handlers that patch do not redraw the page themselves; it follows
 * through onStore() when the repo signals a change. Handlers that open a dialog check through a
 * QPointer afterwards that the page still exists.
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

// --- Load ---

QWidget* TerminalFlight::loadPanel(const LineFlight& flight, const QList<LineStopTime>& stops)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* panel = new BookingPanel(QStringLiteral("LOAD"));
    panel->setObjectName(QStringLiteral("terminal-load"));
    // The weights are worked out for the leg in view, while the list under the CARGO heading shows
    // the items of the whole flight. An item in that list therefore need not be part of the Cargo
    // weight.
    const TerminalDesk::LegLoad load = TerminalDesk::legLoad(flight, manifest_, leg_);
    const double diff = load.difference();
    // Colours two lines at once, the weight on board and the difference, so that they warn
    // together.
    const bool off = load.offBooked();
    const QColor normal = theme.scheme.onSurface;
    panel->addRow(TerminalFlightParts::line(QStringLiteral("Passengers booked"), TerminalDesk::kg(load.booked), normal, QStringLiteral("load-booked")));
    panel->addRow(TerminalFlightParts::line(QStringLiteral("Passengers on board"), TerminalDesk::kg(load.onBoard), off ? theme.look.warn : normal,
                                     QStringLiteral("load-on-board")));
    // Zero and positive differences get a plus sign here, and a negative one is passed on without
    // an added sign.
    panel->addRow(TerminalFlightParts::line(QStringLiteral("Difference"),
                                     (diff >= 0 ? QStringLiteral("+") : QString()) + TerminalDesk::kg(diff),
                                     off ? theme.look.warn : normal, QStringLiteral("load-difference")));
    panel->addRow(TerminalFlightParts::line(QStringLiteral("Checked baggage"), TerminalDesk::kg(load.bags), normal, QStringLiteral("load-bags")));
    panel->addRow(TerminalFlightParts::line(QStringLiteral("Cargo"), TerminalDesk::kg(load.cargo), normal, QStringLiteral("load-cargo")));
    panel->addRow(bagHoldRow(flight));
    panel->addRow(BookingFormat::heading(QStringLiteral("CARGO")));
    const QList<CargoItem> cargo = LineFlightDesk::cargo(flight);
    if (cargo.isEmpty()) panel->addRow(TerminalUi::text(QStringLiteral("No cargo."), muted, QStringLiteral("terminal-no-cargo")));
    for (const CargoItem& item : cargo) panel->addRow(cargoRow(item, stops));
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add cargo"));
    add->setObjectName(QStringLiteral("terminal-cargo-add"));
    add->setFlat(true);
    // The stops are copied into the handler, because the parameter is a reference that need not
    // last until the click.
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
        // Setting the mark from code does not emit clicked, so drawing the row writes nothing to
        // the record; only a click of the user does.
        b->setChecked(hold == bagHold);
        connect(b, &QToolButton::clicked, this, [this, hold] {
            // The hold is stored by its key, the same text that ends the button's object name, and
            // not by the label shown on it.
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
    // Cargo keeps its stops as positions in the route, and the route may have become shorter
    // since. With three stops, position 5 gives the last stop and -1 the first; without stops the
    // name is empty. Without the clamp such a position would read outside the list.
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
    // With two stops there is only one way to go, so the stops are named from three on. An item
    // without a destination is shown as going to the last stop: on a route of three, from 1 and no
    // destination gives the second and the third name.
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
    // The closing time alone decides which of the two forms is built; the person who closed it
    // plays no part in that.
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
            // The time and the person are written together on closing and cleared together here,
            // so a reopened check-in does not keep the name of somebody who closed it before.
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
        // Without a known user the check-in can still be closed; null is then stored for the
        // person.
        const SyncRecord* me = repo_.me();
        // Read at the click and not when the button is built, since the page may stand open for
        // hours. It is kept in UTC, and the closed row turns it into local time for display.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), QTimeZone::utc());
        repo_.patch(LineFlight::recordType, flightId_,
                    FieldChanges{{QStringLiteral("terminalClosedAt"), FlightTime::isoUtcJson(now)},
                                 {QStringLiteral("terminalClosedBy"), me ? toJson(me->id) : Json(nullptr)}});
    });
    return close;
}

// The cargo is a single field that holds the whole list, so adding one item means writing back all
// the others with the new one at the end.
QCoro::Task<> TerminalFlight::addCargo(QList<LineStopTime> stops)
{
    QPointer<TerminalFlight> self(this);
    const auto item = co_await TerminalDialogs::cargo(this, stops);
    if (!self || !item) co_return;
    // Read again after the dialog. An item stored while it was open would be lost if the list from
    // before were written back, and a flight removed meanwhile ends the matter here.
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight) co_return;
    JsonArray list;
    for (const CargoItem& c : LineFlightDesk::cargo(*flight)) list.push_back(c.toJson());
    list.push_back(item->toJson());
    repo_.patch(LineFlight::recordType, flightId_, FieldChanges{{QStringLiteral("cargo"), Json(std::move(list))}});
}

// The item comes by value, because its row and the list it came from may be gone by the time the
// question is answered.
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
    // Matched by id on the list as it is after the question. Of the items 1, 2 and 3, removing 2
    // writes back 1 and 3; if 2 is already gone, the same list is written again.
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
    // A flown flight can no longer be cancelled. The box is returned empty and not as null, so
    // loadPanel() can add it in every case.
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
    // The selector names the frame because a QLabel is a QFrame too, and the labels inside would
    // otherwise get the border and background as well. HexArgb keeps the alpha of 0.1, which the
    // plain name() leaves out.
    frame->setStyleSheet(QStringLiteral("QFrame#terminal-cancelled { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(tint.name(QColor::HexArgb), kAlertRed.name()));
    auto* f = new QVBoxLayout(frame);
    f->setContentsMargins(10, 10, 10, 10);
    QString head = QStringLiteral("Cancelled");
    // The time and the reason are each added only when there is one, so the line can be as short
    // as "Cancelled" or go on with the date, the time, a colon and the reason.
    if (const auto at = LineFlightDesk::cancelledAt(flight)) head += QLatin1Char(' ') + TerminalFlightParts::when(at);
    if (const QString reason = LineFlightDesk::cancelReason(flight); !reason.isEmpty()) head += QStringLiteral(": ") + reason;
    f->addWidget(TerminalUi::text(head, kAlertRed, QStringLiteral("terminal-cancelled-line")));
    // Decides both the sentence and the label of the button below. The count and the time are read
    // only when a mail was sent.
    const auto mailed = LineFlightDesk::cancelMailSentAt(flight);
    f->addWidget(TerminalUi::text(mailed ? QStringLiteral("E-mailed to %1 passengers ").arg(LineFlightDesk::cancelMailCount(flight))
                                               + TerminalFlightParts::when(mailed) + QLatin1Char('.')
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

// Asks first, then cancels on the server, and offers the e-mail only after the server has
// accepted. The flight record is not patched here, unlike the closing of the check-in.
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
    // An unset answer means that the question was cancelled, while an empty text still goes on as
    // the answer. If the page is no longer in view by then, nothing is cancelled.
    if (!typed || !self || !self->isVisible()) co_return;
    const CallResult<JsonObject> cancelled = co_await tryCall(TerminalApi::cancelFlight(api, self->flightId_, *typed));
    if (!cancelled) {
        if (self && self->isVisible()) showMessage(self, TerminalApi::errorText(cancelled.failure()), {.error = true});
        co_return;
    }
    // The cancellation stands on the server by now, so the figures are fetched even when the page
    // is hidden. The e-mail preview is opened only over a page in view.
    if (self) BookingCalls::fetchFigures(self);
    if (self && self->isVisible()) co_await self->mailPassengers();
}

// Reached from the button of a cancelled flight and directly after a cancellation, so the
// passengers can be mailed later or once more.
QCoro::Task<> TerminalFlight::mailPassengers()
{
    const std::shared_ptr<ApiClient> api = client();
    if (!api) co_return;
    QPointer<TerminalFlight> self(this);
    const QString id = flightId_;
    // Both calls hold the client and the flight's id themselves and not the page, so they do not
    // depend on it if it is destroyed while the preview is open.
    FlightResolve::DraftLoader loader = [api, id] { return TerminalApi::cancelMailDraft(api, id); };
    FlightResolve::MailSender sender = [api, id](QString subject, QString text) { return TerminalApi::sendCancelMail(api, id, subject, text); };
    FlightResolve::MailPreviewTexts texts{.title = QStringLiteral("E-mail the passengers"),
                                          .noRecipients = QStringLiteral("No passenger with an e-mail booked this flight."),
                                          .key = QStringLiteral("cancel-mail")};
    const bool sent = co_await FlightResolve::mailPreview(this, std::move(loader), std::move(sender), std::move(texts));
    // Closing the preview without sending has changed nothing on the server, so only a sent mail
    // leads to a fetch.
    if (sent && self) BookingCalls::fetchFigures(self);
}
