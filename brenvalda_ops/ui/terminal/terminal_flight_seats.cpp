/*
 * Builds the helicopter and seat part of the flight page for the leg in leg_, and handles the taps
 * and drags that give passengers their seats. seatsPanel puts together the leg chips, the
 * helicopter header, the messages about the seat plan and the cabin drawing. While preview_ is
 * set, the header offers a switch to that helicopter and the seat handlers look stations up in its
 * definition instead of the leg's. Taps on the drawing go to pickSeat and drags to dragSeat; both
 * go through warnExit first and then store the seat through set. These handlers wait on dialogs or
 * saves, so they check that the page still exists before using it again.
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

// --- Helicopter and seats ---

QWidget* TerminalFlight::heliHeader(const LineFlight& flight, int legs)
{
    // Shows the leg's stored helicopter even during a preview; the previewed one gets its own
    // frame below. The icon, the texts and the menu button share one row, and at most one extra
    // block follows it.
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
    // The time is added only when the choice of helicopter carries one, so the line reads either
    // as the source alone or as the source, a comma and the time.
    if (const auto at = heli.changedAt()) source += QStringLiteral(", ") + TerminalFlightParts::when(at);
    texts->addWidget(TerminalUi::text(source, theme.scheme.onSurfaceVariant, QStringLiteral("terminal-heli-source"), true));
    row->addLayout(texts, 1);
    // A flight without a date has no day status to look up, and then no helicopter counts as in
    // maintenance.
    const auto day = flight.date().isEmpty() ? std::nullopt : DayStatusLookups::dayStatus(repo_, flight.date());
    // Captures day by reference, so it may only be called while this method runs. heliPick calls
    // it while filling the menu and keeps no copy in the menu's actions; heliPreview gets just the
    // result.
    const auto inMx = [&](const QString& id) { return day && !day->record().isDeleted() && day->inMaintenance(id); };
    row->addWidget(heliPick(flight, heli.helicopterId, inMx));
    v->addLayout(row);

    // The loadsheet warning compares against the leg's stored helicopter, so it gives way to the
    // preview frame while another one is being looked at. heliPreview reads preview_ without a
    // check of its own and relies on this branch.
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
    // An id that is missing or unknown still gives a line, with the text "No helicopter" and no
    // symbols. The prefix is put before either text.
    const auto h = Lookups::helicopter(repo_, id);
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* text = new ElidedLabel(prefix + (h ? h->label() : QStringLiteral("No helicopter")));
    if (!name.isEmpty()) text->setObjectName(name);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    row->addWidget(text, 0);
    // The id is dereferenced only after the lookup has found a helicopter. The definition is asked
    // for with this id rather than the leg's own, so the preview line shows the configuration of
    // the previewed helicopter.
    if (Lookups::helicopter(repo_, id))
        if (const auto def = LineHelicopterLookups::legDefinition(repo_, flight, leg_, *id); def && !def->configuration.isEmpty()) {
            auto* symbols = new ConfigSymbols(def->configuration, {.size = 14, .colour = colour});
            // The symbols are named after the line, so the stored and the previewed helicopter can
            // be told apart: "terminal-heli" gives "terminal-heli-config".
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
    // The button is the menu's parent because setMenu does not take ownership; this way both are
    // deleted together.
    auto* menu = new QMenu(pick);
    menu->setObjectName(QStringLiteral("terminal-heli-menu"));
    useTouchMenuRows(menu);
    const QString base = LineHelicopterLookups::lineFlightBaseId(repo_, flight).value_or(QString());
    QList<Helicopter> helis = Lookups::helicopters(repo_);
    // Helicopters of the line's base come first, and each group is ordered by registration. With
    // base B, the list C1 at base A, C3 at base B and C2 at base B becomes C2, C3, C1. The sort is
    // stable, so equal registrations keep the order of the lookup.
    std::stable_sort(helis.begin(), helis.end(), [&](const Helicopter& a, const Helicopter& b) {
        const bool aa = a.record().str("baseId").value_or(QString()) == base;
        const bool bb = b.record().str("baseId").value_or(QString()) == base;
        if (aa != bb) return aa;
        return a.registration() < b.registration();
    });
    for (const Helicopter& h : helis) {
        QStringList parts{h.label()};
        // "(now)" marks the leg's stored helicopter, not the previewed one. With no helicopter on
        // the leg, current is empty and no entry matches. A helicopter in maintenance is marked
        // but can still be chosen.
        if (h.id() == current) parts.append(QStringLiteral("(now)"));
        if (inMx(h.id())) parts.append(QStringLiteral("· in maintenance"));
        QAction* a = menu->addAction(parts.join(u' '));
        a->setObjectName(QStringLiteral("terminal-heli-") + h.id());
        // The action needs its own copy of the id, since the list h refers to is gone when this
        // method returns. Choosing an entry only starts a preview; switchHelicopter is reached
        // from the preview's buttons.
        const QString id = h.id();
        connect(a, &QAction::triggered, this, [this, id] { previewHelicopter(id); });
    }
    pick->setMenu(menu);
    return pick;
}

// The crew's loadsheet of the leg may name another helicopter.
QWidget* TerminalFlight::loadsheetHeliWarning(const LineFlight& flight, const std::optional<QString>& current)
{
    // Returns null whenever there is nothing to compare: no tasking, no such leg in it, no
    // loadsheet record for the leg, or no helicopter on the sheet. heliHeader then adds no row.
    const auto taskingId = flight.taskingId();
    const SyncRecord* tasking = taskingId ? repo_.get(*taskingId) : nullptr;
    if (!tasking) return nullptr;
    const QStringList legIds = tasking->strings("legIds");
    // The bounds check must stay first, because leg_ indexes legIds in the same condition. The
    // loadsheet's id is formed from the id of the tasking's leg, not from the leg's number.
    if (leg_ >= legIds.size() || !repo_.get(Ids::scopedForm(QStringLiteral("loadsheet"), legIds[leg_]))) return nullptr;
    const auto ctx = formContext(repo_, Ids::scopedForm(QStringLiteral("loadsheet"), legIds[leg_]));
    if (!ctx) return nullptr;
    const auto sheetHeli = ctx->helicopter();
    // The ids are compared, not the registrations. When the leg has no helicopter, current is
    // empty and a sheet that names one counts as different, so the warning is shown.
    if (!sheetHeli || sheetHeli->id() == current) return nullptr;
    return TerminalUi::text(QStringLiteral("The crew's loadsheet for this leg uses ") + sheetHeli->registration() + QStringLiteral(": tell the crew."),
                            displayThemeOf(this).look.warn, QStringLiteral("terminal-heli-sheet"));
}

// The helicopter looked at instead, and the switch to it for this leg or all.
QWidget* TerminalFlight::heliPreview(const LineFlight& flight, int legs, bool inMaintenance)
{
    // Needs preview_ to be set. With one leg the buttons are "Switch" and "Back"; with two or more
    // they are "Switch this leg", "Switch all legs" and "Back".
    const DisplayTheme& theme = displayThemeOf(this);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("terminal-heli-preview"));
    QColor tint = theme.look.warn;
    tint.setAlphaF(0.1);
    // The selector names this frame because QLabel is a QFrame too: a plain QFrame rule would draw
    // the background and border around the labels inside. The background uses HexArgb to keep its
    // 10% opacity, which the default colour name would drop.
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
    // Going back clears the preview and stores nothing.
    connect(back, &QPushButton::clicked, this, [this] { previewHelicopter(std::nullopt); });
    buttons->addWidget(back);
    buttons->addStretch(1);
    p->addLayout(buttons);
    return frame;
}

// One chip for each leg, joining a stop to the next, so n legs use n + 1 stops: stops A, B, C with
// two legs give "A → B" and "B → C".
QWidget* TerminalFlight::legChips(const QList<LineStopTime>& stops, int legs)
{
    auto* chips = new QWidget;
    auto* h = new QHBoxLayout(chips);
    h->setContentsMargins(0, 0, 0, 8);
    h->setSpacing(6);
    for (int i = 0; i < legs; ++i) {
        auto* chip = new QToolButton;
        chip->setObjectName(QStringLiteral("terminal-leg-") + QString::number(i));
        // value() gives an empty stop when the list is too short, where indexing would run out of
        // range.
        chip->setText(stops.value(i).name + QStringLiteral(" → ") + stops.value(i + 1).name);
        chip->setCheckable(true);
        chip->setChecked(i == leg_);
        connect(chip, &QToolButton::clicked, this, [this, i] { selectLeg(i); });
        h->addWidget(chip);
    }
    h->addStretch(1);
    return chips;
}

// The plan and the definition come from the caller and must belong together, since passengers are
// matched to stations by the station id.
QWidget* TerminalFlight::seatsPanel(const LineFlight& flight, const QList<LineStopTime>& stops, int legs, const std::optional<PaxSeatPlan>& plan,
                                    const std::optional<MbDefinition>& definition)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* panel = new BookingPanel(QStringLiteral("SEATS"));
    panel->setObjectName(QStringLiteral("terminal-seats"));
    if (legs > 1) panel->addRow(legChips(stops, legs));
    panel->addRow(heliHeader(flight, legs));
    // The chips and the header are already in the panel at this point, so a helicopter without
    // data can still be previewed away from or switched.
    if (!definition || !plan) {
        panel->addRow(TerminalUi::text(QStringLiteral("This helicopter has no mass & balance data yet."), theme.scheme.onSurfaceVariant,
                                       QStringLiteral("terminal-seats-none")));
        return panel;
    }
    const QList<ManifestPax> legPax = TerminalDesk::legPassengers(manifest_, leg_);
    QHash<QString, ManifestPax> byId;
    for (const ManifestPax& p : legPax) byId.insert(p.id, p);
    // Falls back to the bare id when the plan names somebody who is not among this leg's
    // passengers, so that the message still points to someone.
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
    // An empty leg gets no such line, although a plan with nobody to seat may well be in order.
    if (plan->ok() && !legPax.isEmpty())
        panel->addRow(TerminalUi::text(QStringLiteral("Everybody has a seat; children and special category passengers are away from the exits."),
                                       theme.look.ok, QStringLiteral("terminal-seats-ok")));

    // The view can call place after this method has returned, when the plan parameter and the
    // locals may be gone. The plan, the passengers and the stations are therefore captured as
    // copies; a refreshed plan needs a new view.
    const PaxSeatPlan shown = *plan;
    HelicopterTopViewOptions options;
    options.place = [shown, byId, stations](const QString& key) {
        TopViewPlace place;
        // These three keys are answered before the station search and carry a label only: no name,
        // no mass, and never filled.
        if (key == u"pic" || key == u"sic" || key == u"baggage") {
            place.label = key == u"pic" ? QStringLiteral("PIC") : key == u"sic" ? QStringLiteral("SIC") : QStringLiteral("Baggage");
            return place;
        }
        const auto station = std::find_if(stations.begin(), stations.end(), [&](const MbStation& s) { return s.id == key; });
        // A key the definition does not know gives an empty place.
        if (station == stations.end()) return place;
        place.label = station->label + (station->nearExit ? QStringLiteral(" EXIT") : QString());
        const auto paxId = shown.paxAt(key);
        // A seat whose passenger is not on this leg is drawn as unoccupied. Then a seat reads
        // "free", while another kind of station shows its kind; the leading :: is needed because
        // the parameter key hides the function of that name.
        if (!paxId || !byId.contains(*paxId)) {
            place.detail = station->kind == MbStationKind::seat ? QStringLiteral("free") : ::key(station->kind);
            return place;
        }
        // The captured hash is const here, so the brackets return a copy and insert nothing; the
        // const reference keeps that copy alive to the end of the lambda.
        const ManifestPax& p = byId[*paxId];
        place.name = p.name + (shown.infantOf(p.id) ? QStringLiteral(" + infant") : QString());
        // The weighed mass wins over massKg when there is one: 80 noted and 84 weighed shows 84.
        place.kg = p.weighedKg ? p.weighedKg->toDouble() : p.massKg.toDouble();
        place.filled = true;
        return place;
    };
    // The returned tasks are dropped, and the coroutines run on by themselves after the tap or
    // drag has been handled.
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

// Tells the desk about a passenger who should not sit next to an exit, but never refuses the seat:
// it returns no answer, and its callers store the seat afterwards. The arguments are taken by
// value because the coroutine may outlive the caller's variables.
QCoro::Task<> TerminalFlight::warnExit(ManifestPax passenger, QString stationId)
{
    const auto p = plan();
    const auto flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (!flight) co_return;
    const LegHelicopter heli = LineHelicopterLookups::legHelicopter(repo_, *flight, leg_);
    // The previewed helicopter comes first, as its seats are the ones on screen; the leg's own is
    // used only without a preview.
    const auto def = LineHelicopterLookups::legDefinition(repo_, *flight, leg_, preview_.value_or(heli.helicopterId.value_or(QString())));
    // No dialog is opened from a page that is not visible.
    if (!def || !isVisible()) co_return;
    std::optional<MbStation> station;
    for (const MbStation& s : def->stations())
        if (s.id == stationId) station = s;
    if (!station || !station->nearExit) co_return;
    // Read from the plan as it stands before the new seat is stored. Without a plan nobody counts
    // as holding an infant.
    const bool holding = p && p->infantOf(passenger.id).has_value();
    // Only an adult who is neither special nor holding an infant passes without a message.
    if (!passenger.special && passenger.category == PaxCategory::adult && !holding) co_return;
    // One reason is given even if several apply, special category first, then the infant, then the
    // age category. A special category adult with an infant is described as special category.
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
    // Nothing of the page is used after this wait, so the page may go away while the dialog is
    // open. Its result is ignored.
    co_await TerminalUi::run(dialog);
}

// Offers the leg's passengers for the tapped seat and stores the choice. Like the other handlers
// it takes its argument by value, since it is needed after the dialogs have closed.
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
    // Taps on anything but a seat of the definition end here, such as a place with another kind of
    // station.
    if (!station) co_return;
    // Becomes null if the page is deleted while a dialog waits; it is tested after each wait
    // before a member is used.
    QPointer<TerminalFlight> self(this);
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("terminal-seat-sheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* l = new QVBoxLayout(sheet);
    l->addWidget(new QLabel(QStringLiteral("Seat ") + station->label + (station->nearExit ? QStringLiteral(" (next to an exit)") : QString())));
    // Lives in the coroutine's frame, which stays in place while the sheet is awaited, so the
    // buttons may write to it by reference. Each button holds its own copy of p, because the
    // loop's list is gone by then.
    std::optional<ManifestPax> chosen;
    for (const ManifestPax& p : TerminalDesk::legPassengers(manifest_, leg_)) {
        // Infants are not offered a seat; the cabin shows them with the passenger who holds them.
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
    // A sheet closed without a choice, or one that gives no result, stores nothing.
    if (!(co_await TerminalUi::run(sheet)).value_or(false) || !chosen || !self) co_return;
    co_await self->warnExit(*chosen, stationId);
    JsonObject seat;
    seat["seat"] = toJson(stationId);
    if (self) co_await self->set(*chosen, seat);
}

// Moves a passenger to another seat, and swaps the two when that seat is taken. With P on 1 and Q
// on 3, dragging 1 to 3 warns for P on 3 and Q on 1, then stores P on 3 and, if that succeeds, Q
// on 1.
QCoro::Task<> TerminalFlight::dragSeat(QString from, QString to)
{
    const auto p = plan();
    if (!p) co_return;
    QHash<QString, ManifestPax> byId;
    for (const ManifestPax& m : TerminalDesk::legPassengers(manifest_, leg_)) byId.insert(m.id, m);
    const auto aId = p->paxAt(from);
    // Dragging from an empty seat, or from one whose passenger is not on this leg, does nothing.
    if (!aId || !byId.contains(*aId)) co_return;
    const ManifestPax a = byId[*aId];
    const auto bId = p->paxAt(to);
    // Empty when the target has no passenger of this leg; then only the dragged passenger is
    // warned about and stored.
    const std::optional<ManifestPax> b = bId && byId.contains(*bId) ? std::optional(byId[*bId]) : std::nullopt;
    QPointer<TerminalFlight> self(this);
    // Both warnings come before either save, so no dialog holds up the second save once the first
    // is done.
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
