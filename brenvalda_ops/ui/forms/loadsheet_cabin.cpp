/*
 * Draws the loadsheet's cabin as a top view and writes the crew's changes back into the form's
 * fields. The constructor, and a resize across the width limit, call build, which computes the
 * mass and balance once and hands the same result to the top view and the summary. For each spot
 * the top view asks place what to show; a tap on a station runs editStation and a drop of one
 * station on another runs swap. Both write whole station loads through writeFields. The callbacks
 * hold copies of the context and definition but only a reference to the repository, which must
 * outlive them.
 */
#include "ui/forms/loadsheet_cabin.h"

#include "duty/seating.h"
#include "flight/crew_weight.h"
#include "forms/line_load.h"
#include "line/line_swap.h"
#include "line/terminal_desk.h"
#include "flight/cargo_items.h"
#include "line/booking.h"
#include "model/form_record.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/forms/mb_summary.h"
#include "ui/mission/cargo_card.h"
#include "ui/mission/cargo_panel.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/field_check.h"
#include "util/counted.h"
#include "util/dates.h"
#include "util/json.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString lscItems(int n) { return counted(n, QStringLiteral("item")); }

// Cargo hangs on the duty, not on the form, so a form without a duty yields an empty list and
// callers can loop without a check of their own.
QList<CargoLine> lscCargo(const FormContext& ctx)
{
    return ctx.duty() ? DutyCargo::cargoItems(*ctx.duty()) : QList<CargoLine>{};
}

QString lscRoleLabel(CrewRole role)
{
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a role is added; the return below serves only a value outside the listed ones.
    switch (role) {
    case CrewRole::commander: return QStringLiteral("Commander");
    case CrewRole::copilot: return QStringLiteral("Co-pilot");
    case CrewRole::tcm: return QStringLiteral("HEMS technical crew");
    case CrewRole::doctor: return QStringLiteral("Doctor");
    case CrewRole::nurse: return QStringLiteral("Nurse");
    case CrewRole::alpineRescuer: return QStringLiteral("Alpine rescuer");
    }
    return {};
}

// The title of a sheet entry and, when given, its tag in small grey bold letters.
QWidget* lscClassed(const QString& title, const std::optional<QString>& tag, QWidget* parent)
{
    auto* w = new QWidget(parent);
    // The row lies on top of a push button. Letting mouse events through, for the row and its
    // labels, is what makes a click on the text reach the button.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(new QLabel(title, w));
    if (tag) {
        auto* t = new QLabel(*tag, w);
        t->setStyleSheet(QStringLiteral("font-size: 11pt; font-weight: 600; color: %1;").arg(displayThemeOf(parent).scheme.outline.name()));
        l->addWidget(t);
    }
    l->addStretch();
    return w;
}

// What a station sheet entry answers.
enum class LscChoice { load, person, pax, eqp, clear, automatic };

// The label is created without a parent, so a caller has to put it into a layout, which then gives
// it one. The object name lets a single line be found in the panel.
QLabel* lscLine(const QString& text, const QColor& colour, const QString& name, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;%2").arg(colour.name(), bold ? QStringLiteral(" font-weight: 700;") : QString()));
    return label;
}

} // namespace

// Builds the panel that tells where a line flight's passenger figures come from, what they add up
// to and what the pilot has typed over. The load comes in ready made; the leg is looked up again
// here for the check-in time and the helicopter comparison, and both cope with there being none.
QWidget* LoadsheetCabin::lineLayers(Repo& repo, const FormContext& ctx, const MbDefinition& def, const LineLoad& load, QWidget* parent)
{
    const DisplayTheme& theme = displayThemeOf(parent);
    const std::optional<LineLeg> leg = ctx.leg() ? LineLegLookups::lineLeg(ctx.lookup(), ctx.leg()->id()) : std::nullopt;
    QStringList typed;
    // Collects the fields whose automatic value is overridden, stations first and then the two
    // bays. The list drives the count in the summary, decides whether the reset button appears and
    // names the fields that button clears.
    for (const MbStation& s : def.stations())
        if (ctx.isOverridden(LoadsheetForm::stationKey(s.id))) typed << LoadsheetForm::stationKey(s.id);
    for (const QString& key : {QStringLiteral("bagFront"), QStringLiteral("bagRear")})
        if (ctx.isOverridden(key)) typed << key;
    const bool terminal = load.layer == LoadLayer::terminal;
    const QColor colour = terminal ? theme.look.ok : theme.scheme.outline;

    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("loadsheet-line"));
    // The selector names this one frame, so the tint and the rounded corners do not spread to the
    // widgets inside it.
    panel->setStyleSheet(QStringLiteral("QFrame#loadsheet-line { background: %1; border-radius: 10px; }").arg(withOpacity(colour, 0.08).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);

    QString source = QStringLiteral("Bookings (expected values, not checked in yet)");
    if (terminal) {
        // Without a leg or a closing time the text says that check-in is still open. A closing
        // time is converted to local time before it is shown.
        const std::optional<QDateTime> closed = leg ? LineFlightDesk::closedAt(leg->flight) : std::nullopt;
        source = closed ? QStringLiteral("Terminal check-in, closed ") + hhmm(toLocal(*closed)) : QStringLiteral("Terminal check-in (still open)");
    }
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new IconLabel(terminal ? QStringLiteral("door_front") : QStringLiteral("confirmation_number"), 18, colour));
    heading->addWidget(lscLine(QStringLiteral("Passengers: ") + source, colour, QStringLiteral("loadsheet-line-source"), true), 1);
    column->addLayout(heading);

    double paxKg = 0;
    // The masses are summed first and rounded once. Two passengers of 80.4 kg give 160.8 and show
    // as 161 kg, where rounding each of them would show 160.
    for (const LoadPax& p : load.pax) paxKg += p.kg;
    QString summary = QStringLiteral("%1 passengers, %2 kg").arg(load.pax.size()).arg(std::llround(paxKg));
    if (!load.others.isEmpty()) {
        double othersKg = 0;
        // A person without a known weight is still counted in the number of people but adds 0 kg
        // to the sum.
        for (const OtherEntry& o : load.others) othersKg += CrewWeight::kg(ctx.lookup(), o.slot).value_or(0);
        summary += QStringLiteral(" · %1 added by the crew, %2 kg").arg(load.others.size()).arg(std::llround(othersKg));
    }
    summary += QStringLiteral(" · baggage and cargo front %1 kg, rear %2 kg").arg(std::llround(load.frontKg)).arg(std::llround(load.rearKg));
    // Counts fields, not people: two stations and the rear bay typed over read as 3 changed by the
    // pilot.
    if (!typed.isEmpty()) summary += QStringLiteral(" · %1 changed by the pilot").arg(typed.size());
    column->addWidget(lscLine(summary, theme.scheme.onSurface, QStringLiteral("loadsheet-line-summary")));

    // What the crew must see to: another helicopter on the line flight, seats to change.
    if (leg) {
        const std::optional<Helicopter> lineHeli = Lookups::helicopter(ctx.lookup(), LineHelicopterLookups::legHelicopter(ctx.lookup(), leg->flight, leg->index).helicopterId);
        const std::optional<Helicopter> formHeli = ctx.helicopter();
        // The warning needs both helicopters to be found. If either the line flight or the form
        // has none, there is nothing to compare and the panel stays silent.
        if (lineHeli && formHeli && lineHeli->id() != formHeli->id())
            column->addWidget(lscLine(QStringLiteral("The line flight now uses %1, this loadsheet %2.")
                                          .arg(lineHeli->record().str("registration").value_or(QString()),
                                               formHeli->record().str("registration").value_or(QString())),
                                      kAlertRed, QStringLiteral("loadsheet-line-swap"), true));
    }
    if (!load.plan.exitWarnings.isEmpty())
        column->addWidget(lscLine(QStringLiteral("A child or special category passenger sits next to an exit: change the seats."), kAlertRed,
                                  QStringLiteral("loadsheet-line-exit")));
    if (!load.plan.unseated.isEmpty())
        column->addWidget(lscLine(QStringLiteral("%1 passengers have no seat.").arg(load.plan.unseated.size()), kAlertRed,
                                  QStringLiteral("loadsheet-line-unseated")));

    if (!typed.isEmpty()) {
        auto* reset = new QPushButton(materialIcon(QStringLiteral("restart_alt")),
                                      terminal ? QStringLiteral("Use the terminal values again") : QStringLiteral("Use the booked values again"), panel);
        reset->setObjectName(QStringLiteral("loadsheet-line-reset"));
        // The click comes long after this method has returned, so the handler needs its own copy
        // of the context; the parameter is only a reference.
        const FormContext context = ctx;
        QObject::connect(reset, &QPushButton::clicked, reset, [&repo, context, typed] {
            // The typed fields are gathered into one set of changes and cleared in a single write,
            // so the stations and bays fall back to the line's values together. The list is the
            // one from when the panel was built.
            FieldChanges changes;
            for (const QString& key : typed) changes.clear(FormRecord::inputKey(key));
            writeFields(repo, context, changes);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(reset);
        row->addStretch();
        column->addLayout(row);
    }
    return panel;
}

// Answers what the top view shows at one key. The fixed keys for the pilots, the baggage and the
// bays are tested before the stations, so a station whose id equals one of them would not be
// reached. An unknown key gives back an empty place.
TopViewPlace LoadsheetCabin::place(Repo& repo, const FormContext& ctx, const MbDefinition& def, const MbResult& r, const QString& key)
{
    TopViewPlace out;
    // Fills the shared result through the reference capture and also returns a copy of it. The
    // pilot and baggage cases return that copy at once, while the bay case ignores it and goes on
    // to add a detail.
    const auto massPlace = [&](const QString& label, double kg) {
        out.label = label;
        out.kg = kg;
        out.filled = kg > 0;
        return out;
    };
    if (key == u"pic") return massPlace(QStringLiteral("PIC"), r.pic.mass);
    if (key == u"sic") return massPlace(QStringLiteral("SIC/TCM"), r.sic.mass);
    if (key == u"baggage") return massPlace(QStringLiteral("Baggage"), r.baggage.mass);
    if (key == u"bay.front" || key == u"bay.rear") {
        const bool front = key == u"bay.front";
        massPlace(front ? QStringLiteral("Front bay") : QStringLiteral("Rear bay"),
                  ctx.number(front ? QStringLiteral("bagFront") : QStringLiteral("bagRear")).value_or(0));
        int n = 0;
        // Only cargo without a place of its own counts for a bay; items put on a station are shown
        // there. The number is just the detail text, since the bay's mass comes from its form
        // field.
        for (const CargoLine& c : lscCargo(ctx))
            if (!c.place && c.hold == (front ? CargoHold::front : CargoHold::rear)) ++n;
        if (n > 0) out.detail = lscItems(n);
        return out;
    }
    std::optional<MbStation> station;
    for (const MbStation& s : def.stations())
        if (s.id == key) station = s;
    if (!station) return out;
    out.label = station->label;
    const auto load = LoadsheetForm::load(ctx, key);
    // A load can be present while its mass is unknown, for example a crew member without a weight.
    // The two are kept apart here, because the first decides whether the station is filled and the
    // second what mass it shows.
    const std::optional<double> loadKg = load ? LoadsheetForm::loadKg(ctx, *load, def) : std::nullopt;
    QStringList cargo;
    double cargoKg = 0;
    for (const CargoLine& c : lscCargo(ctx))
        if (c.place == key) {
            cargo << (c.desc.isEmpty() ? QStringLiteral("Cargo") : c.desc);
            cargoKg += c.kg;
        }
    QStringList detail;
    // A load takes the first position and cargo is then only counted, as in a name followed by + 2
    // items. Without a load the cargo is listed by description, and a station with neither reads
    // empty.
    if (load) detail << LoadsheetForm::loadLabel(ctx, *load);
    else detail << (cargo.isEmpty() ? QStringLiteral("empty") : cargo.join(QStringLiteral(", ")));
    if (load && !cargo.isEmpty()) detail << QStringLiteral("+ ") + lscItems(int(cargo.size()));
    // The remark about the pilot is limited to line legs, where a typed value replaces a terminal
    // or booked one.
    if (ctx.leg() && LineLegLookups::lineLeg(ctx.lookup(), ctx.leg()->id()) &&
        LineLoadFields::layerOf(ctx, LoadsheetForm::stationKey(key)) == LoadLayer::manual)
        detail << QStringLiteral("changed by pilot");
    out.detail = detail.join(QStringLiteral(" · "));
    // Load and cargo share the station, so 80 kg of load and 12 kg of cargo show as 92 kg. If the
    // load's mass is unknown, the 12 kg stand alone; with an unknown load and no cargo the mass is
    // left unset.
    if (!cargo.isEmpty()) out.kg = loadKg.value_or(0) + cargoKg;
    else if (loadKg) out.kg = loadKg;
    out.filled = load.has_value() || !cargo.isEmpty();
    if (load) {
        const QString name = LoadsheetForm::loadLabel(ctx, *load);
        out.name = name;
        std::optional<QString> userId = load->userId;
        // A role load names a job rather than a person, so the user comes from the crew slot as it
        // stands now. That replaces any user id in the load, even when the slot carries none, in
        // which case no avatar is drawn.
        if (load->kind == LoadKind::role && load->role)
            if (const auto slot = ctx.crew(*load->role)) userId = slot->userId;
        if (userId) {
            const QString id = *userId;
            // The avatar is handed over as a factory that the view can call later, hence the
            // copies of the id and the name.
            out.avatar = [&repo, id, name] { return static_cast<QWidget*>(new PersonAvatar(repo, repo.get(id), 18, name)); };
        }
    }
    return out;
}

// Exchanges the loads of two stations after a drag. Cargo placed on the stations stays where it
// is, because only the station fields are written.
void LoadsheetCabin::swap(Repo& repo, const FormContext& ctx, const MbDefinition& def, const QString& a, const QString& b)
{
    bool hasA = false, hasB = false;
    for (const MbStation& s : def.stations()) {
        hasA = hasA || s.id == a;
        hasB = hasB || s.id == b;
    }
    // Both keys must be stations of this definition. Dropping on a bay or a pilot's place, or back
    // on the same station, changes nothing.
    if (!hasA || !hasB || a == b) return;
    const auto loadA = LoadsheetForm::load(ctx, a);
    const auto loadB = LoadsheetForm::load(ctx, b);
    // A station without a load passes on an empty object, not null. Null is what editStation
    // writes to bring the automatic value back, so after a swap with an empty seat the old
    // occupant could appear there again.
    const auto json = [](const std::optional<StationLoad>& l) { return l ? Json(l->toJson()) : Json(JsonObject{}); };
    // Both loads were read before this write and go out together, so neither overwrites the other
    // and there is no state in which one person sits twice.
    writeFields(repo, ctx, {{FormRecord::inputKey(LoadsheetForm::stationKey(a)), json(loadB)}, {FormRecord::inputKey(LoadsheetForm::stationKey(b)), json(loadA)}});
}

LoadsheetCabin::LoadsheetCabin(Repo& repo, const FormContext& context, QWidget* parent) : QWidget(parent), repo_(repo), ctx_(context)
{
    setObjectName(QStringLiteral("loadsheet-cabin"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Starts with the narrow arrangement because the width is not known yet; the first resize
    // event switches to the wide one if there is room.
    build(false);
}

void LoadsheetCabin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= 640;
    // Rebuilds only when the limit is crossed: going from 639 to 640 pixels does, from 700 to 900
    // does not. Without this check each resize step would create the whole content anew.
    if (int(wide) != wide_) build(wide);
}

namespace loadsheetCabinParts {

// The people for whom no seat was free, named in one warning.
QLabel* overfilledBanner(Repo& repo, const QList<SeatedPerson>& unseated, QWidget* parent)
{
    QStringList names;
    // The name stored with the seat wins, then the full name of the person looked up, and last a
    // neutral wording, so someone without a known name still shows in the warning.
    for (const SeatedPerson& p : unseated) {
        QString name = p.name.value_or(QString());
        if (name.isEmpty())
            if (const auto person = Lookups::person(repo, p.userId)) name = person->fullName();
        names << (name.isEmpty() ? QStringLiteral("a person") : name);
    }
    auto* banner = new QLabel(QStringLiteral("⚠ The helicopter is overfilled: ") + names.join(QStringLiteral(", ")) +
                                  oneOrMany(names.size(), QStringLiteral(" has"), QStringLiteral(" have")) + QStringLiteral(" no seat."),
                              parent);
    banner->setObjectName(QStringLiteral("overfilled"));
    banner->setWordWrap(true);
    banner->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 6px;")
                              .arg(kAlertRed.name(), withOpacity(kAlertRed, 0.09).name(QColor::HexArgb)));
    return banner;
}

// What the cabin's places show and what a tap, a drop of a load or of cargo does.
HelicopterTopViewOptions topViewOptions(QPointer<LoadsheetCabin> self, Repo& repo, const FormContext& ctx, const MbDefinition& definition,
                                        const MbResult& result)
{
    HelicopterTopViewOptions options;
    // The top view can ask for a place at any later time, so the callback owns copies of the
    // context, definition and result. They show the state at build time; a newer state needs new
    // options.
    options.place = [&repo, ctx, definition, result](const QString& key) { return LoadsheetCabin::place(repo, ctx, definition, result, key); };
    options.onTap = [self, &repo, ctx, definition](const QString& key) {
        // Looks the key up among the stations, so a tap on a bay or a pilot's place opens nothing.
        // The guarded pointer covers a tap that arrives when the cabin is already gone.
        for (const MbStation& s : definition.stations())
            if (s.id == key && self) editStation(self, repo, ctx, s, definition);
    };
    options.onDrop = [&repo, ctx, definition](const QString& dragged, const QString& target) {
        LoadsheetCabin::swap(repo, ctx, definition, dragged, target);
    };
    options.store = &repo;
    // Cargo is stored with the duty, so without one the drop handler stays unset. Only the duty's
    // id is kept, not the duty as it was at build time.
    if (ctx.duty()) {
        const QString dutyId = ctx.duty()->id();
        options.onCargoDrop = [&repo, dutyId](const QString& cargo, const QString& at) { CargoCard::drop(repo, dutyId, cargo, at); };
    }
    options.maxWidth = 340;
    return options;
}

// Wide: the cabin with the cargo and the summary beside it; narrow: one under the other.
void placeCabinParts(QVBoxLayout* l, QWidget* top, QWidget* cargo, QWidget* summary, bool wide)
{
    if (wide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        // The fixed width matches the maximum given to the top view. At the limit of 640 pixels,
        // 340 for the cabin and 16 of spacing leave 284 for the cargo and summary column, which
        // takes all further growth.
        top->setFixedWidth(340);
        row->addWidget(top, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        // The cargo panel is null when the form has no duty. Its spacing is skipped with it, so no
        // gap is left behind.
        if (cargo) {
            column->addWidget(cargo);
            column->addSpacing(14);
        }
        column->addWidget(summary);
        column->addStretch();
        row->addLayout(column, 1);
        l->addLayout(row);
    } else {
        l->addWidget(top);
        if (cargo) {
            l->addSpacing(14);
            l->addWidget(cargo);
        }
        l->addSpacing(14);
        l->addWidget(summary);
    }
}

} // namespace loadsheetCabinParts

void LoadsheetCabin::build(bool wide)
{
    // Recorded before the early return below, so that the notice about missing data is not rebuilt
    // on each resize either.
    wide_ = wide;
    if (content_) {
        // Deletion is deferred because a rebuild may start while an event of the old content is
        // still being handled. Hiding it first takes it out of the layout's space at once, so old
        // and new content do not share the area until then.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* l = new QVBoxLayout(content_);
    l->setContentsMargins(0, 0, 0, 0);
    const auto def = LoadsheetForm::definition(ctx_);
    if (!def) {
        auto* none = new QLabel(QStringLiteral("The helicopter of this flight has no mass & balance data. A creator can add it in Admin > Helicopters."), content_);
        none->setObjectName(QStringLiteral("loadsheet-no-mb"));
        none->setWordWrap(true);
        l->addWidget(none);
        return;
    }
    // Computed once from the form's input; the pilot and baggage places and the summary all read
    // this result and so agree with each other.
    const MbResult result = computeMassBalance(*def, LoadsheetForm::input(ctx_, *def));
    if (const auto config = ctx_.heliConfig())
        l->addWidget(new ConfigSymbols(config->name, {.size = 20, .emptyText = QStringLiteral("Basic")}, content_));
    if (const auto lineLoad = LineLoad::of(ctx_, *def)) l->addWidget(lineLayers(repo_, ctx_, *def, *lineLoad, content_));
    if (const auto seating = LoadsheetForm::crewSeating(ctx_); seating && !seating->unseated.isEmpty())
        l->addWidget(loadsheetCabinParts::overfilledBanner(repo_, seating->unseated, content_));
    Repo& repo = repo_;
    // These copies feed the callbacks and child widgets, which go on being used after this method
    // returns.
    const FormContext ctx = ctx_;
    const MbDefinition definition = *def;
    HelicopterTopViewOptions options = loadsheetCabinParts::topViewOptions(QPointer<LoadsheetCabin>(this), repo, ctx, definition, result);
    auto* top = new HelicopterTopView(definition, options, content_);
    top->setObjectName(QStringLiteral("loadsheet-top-view"));
    QWidget* cargo = ctx.duty() ? new CargoPanel(repo_, ctx.duty()->id(), definition, content_) : nullptr;
    auto* summary = new MbSummary(definition, result, wide, content_);
    loadsheetCabinParts::placeCabinParts(l, top, cargo, summary, wide);
    content_->setProperty("wide", wide);
}

namespace loadsheetCabinParts {

// The sheet of a station's choices: the crew of the activity, the patients, the standard
// passengers, a person, a weighed passenger, equipment, clearing and, for a line leg whose
// station was typed over, the way back. Each entry answers "<choice>|<load json>".
BottomSheet* stationSheet(QWidget* context, const FormContext& ctx, const MbStation& station, const MbDefinition& def, const QString& field)
{
    // The activity decides which roles are offered; without one the full list of roles stands in.
    // A role whose slot is empty is skipped further down, so it gets no entry.
    QList<CrewRole> roles;
    if (const auto activity = ctx.activity()) roles = activity->crewRoles();
    else roles = {CrewRole::commander, CrewRole::copilot, CrewRole::tcm, CrewRole::doctor, CrewRole::nurse, CrewRole::alpineRescuer};
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("station-sheet"));
    auto* column = new QVBoxLayout(content);
    auto* title = new QLabel(QStringLiteral("Station ") + station.label, content);
    title->setObjectName(QStringLiteral("station-sheet-title"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    column->addWidget(title);
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{});
    int index = 0;
    // Adds one choice as a button and packs its answer into text, the number of the choice, a bar
    // and the load if there is one. Clearing has the value 4 and no load, so it answers 4 and a
    // bar. editStation takes this apart again, so both must keep the same format.
    const auto entry = [&](const QString& text, const std::optional<QString>& tag, const std::optional<QString>& subtitle, LscChoice choice,
                           const std::optional<StationLoad>& load) {
        auto* b = new QPushButton(content);
        // The running number counts entries that were really added, so the name of a later entry
        // shifts with the crew slots that are filled and the number of patients.
        b->setObjectName(QStringLiteral("station-entry/") + QString::number(index++));
        b->setProperty("entryTitle", text);
        b->setFlat(true);
        auto* bl = new QVBoxLayout(b);
        bl->setContentsMargins(8, 4, 8, 4);
        bl->addWidget(lscClassed(text, tag, b));
        if (subtitle) {
            auto* s = new QLabel(*subtitle, b);
            s->setProperty("muted", true);
            s->setAttribute(Qt::WA_TransparentForMouseEvents);
            bl->addWidget(s);
        }
        // A push button sizes itself by its own text and icon, and here it has neither. Without
        // this height the labels laid out inside it would be cut off.
        b->setMinimumHeight(bl->sizeHint().height());
        const QString answer = QString::number(int(choice)) + QLatin1Char('|') +
                               (load ? QString::fromUtf8(JsonText::serialize(Json(load->toJson()))) : QString());
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, answer] { sheet->close(answer); });
        column->addWidget(b);
    };
    // An unknown mass shows as a question mark instead of 0, and a known one is rounded to whole
    // kilograms, 82.5 to 83.
    const auto kgText = [](const std::optional<double>& kg) { return kg ? QString::number(std::llround(*kg)) : QStringLiteral("?"); };
    for (CrewRole role : roles) {
        const auto slot = ctx.crew(role);
        if (!slot) continue;
        const bool passenger = role == CrewRole::doctor || role == CrewRole::nurse || role == CrewRole::alpineRescuer;
        // The entry stores the role and not the person, so the station follows whoever fills that
        // crew slot later.
        entry(lscRoleLabel(role) + QStringLiteral(": ") + ctx.slotName(slot), passenger ? QStringLiteral("Passenger") : QStringLiteral("Crew"),
              kgText(ctx.crewWeight(role)) + QStringLiteral(" kg (weight of the day)"), LscChoice::load, StationLoad{.kind = LoadKind::role, .role = role});
    }
    const int patients = int(LoadsheetForm::patientsOf(ctx).size());
    // Patients are numbered from 1, and this number is what the load keeps to refer to one of
    // them.
    for (int n = 1; n <= patients; ++n) {
        const StationLoad load{.kind = LoadKind::patient, .patient = n};
        entry(QStringLiteral("Patient %1 (Mission tab)").arg(n), QStringLiteral("Passenger"),
              kgText(LoadsheetForm::loadKg(ctx, load, def)) + QStringLiteral(" kg: weight from the medic, or the one the crew typed"), LscChoice::load, load);
    }
    for (LoadKind kind : {LoadKind::male, LoadKind::female, LoadKind::child, LoadKind::infant})
        entry(label(kind), QStringLiteral("Passenger"), kgText(def.standardMass(key(kind))) + QStringLiteral(" kg standard mass"), LscChoice::load,
              StationLoad{.kind = kind});
    entry(QStringLiteral("A person with the app"), QStringLiteral("Crew or passenger by role"), std::nullopt, LscChoice::person, std::nullopt);
    entry(QStringLiteral("Passenger - weighed mass"), QStringLiteral("Passenger"), std::nullopt, LscChoice::pax, std::nullopt);
    entry(QStringLiteral("Equipment"), std::nullopt, std::nullopt, LscChoice::eqp, std::nullopt);
    entry(QStringLiteral("Clear this station"), std::nullopt, std::nullopt, LscChoice::clear, std::nullopt);
    // The way back is offered only where it leads somewhere: the station must be typed over and
    // the leg must belong to a line flight.
    if (ctx.isOverridden(field) && ctx.leg() && LineLegLookups::lineLeg(ctx.lookup(), ctx.leg()->id()))
        entry(QStringLiteral("Back to the terminal or booked value"), std::nullopt, std::nullopt, LscChoice::automatic, std::nullopt);
    column->addStretch();
    return sheet;
}

} // namespace loadsheetCabinParts

// Asks for a station's new load and writes it. The context, station and definition are taken by
// value because the coroutine outlives the call that started it; references to the caller's
// objects could dangle after the first wait.
QCoro::Task<> editStation(QWidget* context, Repo& repo, FormContext ctx, MbStation station, MbDefinition def)
{
    // The page may be destroyed while a sheet or dialog is open, so this guarded pointer is
    // checked after each wait before anything else is done.
    QPointer<QWidget> screen(context);
    const QString field = LoadsheetForm::stationKey(station.id);
    BottomSheet* sheet = loadsheetCabinParts::stationSheet(context, ctx, station, def, field);

    const std::optional<QVariant> result = co_await sheet->open();
    // Closing the sheet without a choice gives no result and leaves the station as it was.
    if (!result || !screen) co_return;
    const QString text = result->toString();
    const auto choice = static_cast<LscChoice>(text.section(QLatin1Char('|'), 0, 0).toInt());
    const QString recordKey = FormRecord::inputKey(field);
    std::optional<StationLoad> load;
    switch (choice) {
    // Everything after the first bar belongs to the load, so a bar inside its text does no harm.
    case LscChoice::load: load = StationLoad::fromJson(JsonText::tryParse(text.section(QLatin1Char('|'), 1).toStdString()).value_or(Json())); break;
    case LscChoice::person: {
        const auto person = co_await pickPerson(screen, repo, QStringLiteral("Who sits in ") + station.label + QStringLiteral("?"));
        if (!person || !screen) co_return;
        load = StationLoad{.kind = LoadKind::person, .userId = person->id()};
        break;
    }
    case LscChoice::pax:
    case LscChoice::eqp: {
        const auto present = LoadsheetForm::load(ctx, station.id);
        const bool pax = choice == LscChoice::pax;
        const QString title = pax ? QStringLiteral("Passenger mass") : QStringLiteral("Equipment mass");
        // The dialog starts from the mass the station's load already carries, whatever its kind:
        // turning a weighed passenger of 85 kg into equipment begins at 85. The rule limits what
        // can be entered.
        AskNumberOptions numberOptions{.initial = present ? present->kg : std::nullopt, .rule = FieldCheck::stationLoad()};
        const auto kg = co_await askNumber(screen, title, std::move(numberOptions));
        if (!kg || !screen) co_return;
        load = StationLoad{.kind = pax ? LoadKind::pax : LoadKind::eqp, .kg = *kg};
        break;
    }
    // The empty object is a value in its own right, an emptied station that stays empty even when
    // the line has a passenger for it.
    case LscChoice::clear: writeFields(repo, ctx, {{recordKey, JsonObject{}}}); co_return;
    // Null gives up the typed value, so the terminal or booked one applies again.
    case LscChoice::automatic: writeFields(repo, ctx, {{recordKey, nullptr}}); co_return;
    }
    if (load) writeFields(repo, ctx, {{recordKey, load->toJson()}});
}
