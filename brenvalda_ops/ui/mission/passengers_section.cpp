/*
 * Builds the Passengers card of a duty and the button that adds a patient in flight. Section reads
 * the duty, derives a boarding list from it, turns that list into rows with Passengers::rows and
 * hands them to the row builders through a PaxCardContext. The card holds no state that must be
 * saved: a click opens a picker or sheet as a coroutine, and the answer is written to the duty
 * record as a patch. Between question and answer the card may be rebuilt, so handlers keep copies
 * of the list and person, guard their widgets and read the duty again before writing.
 */
#include "ui/mission/passengers_section.h"

#include "crew/crew_names.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "flight/crew_weight.h"
#include "ui/mission/pax_names.h"
#include "ui/mission/pax_points.h"
#include "ui/theme/hud.h"
#include "ui/shared/duty/planned_for_duty.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sample_data_button.h"
#include "ui/widgets/field_check.h"
#include "util/counted.h"
#include "util/owned_coroutine.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Sort key for a row without a known place. It lies far above real flight positions and below
// paxOffPlace, so such rows come after the placed ones and before those taken off.
constexpr int paxNoPlace = 1048576;
constexpr int paxOffPlace = 2097152;
// The fill of a pill whose place has no colour of its own.
QColor paxPillFill() { return Hud::s().primaryContainer; }

// Names a place on the pills and, lower-cased, keys the colour table. Both uses must go through
// here, or " Base" and "base" would get two colours; a blank name becomes "?" and has a colour
// like other places.
QString paxPlaceName(const QString& name)
{
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t;
}

// Looks the duty up again and writes a change that is not empty.
void paxPatch(Repo& repo, const QString& dutyId, const std::optional<FieldChanges>& changes)
{
    // The callers have often waited for a picker, and the duty may have been removed in that time.
    // No changes or an empty set writes nothing, so callers can hand over a result of the boarding
    // functions without testing it.
    if (!changes || changes->empty() || !Lookups::duty(repo, dutyId)) return;
    repo.patch(QStringLiteral("duty"), dutyId, *changes);
}

QString paxKindIcon(GenericPax kind)
{
    switch (kind) {
    case GenericPax::male: return QStringLiteral("man");
    case GenericPax::female: return QStringLiteral("woman");
    case GenericPax::child: return QStringLiteral("child_care");
    case GenericPax::infant: return QStringLiteral("baby_changing_station");
    }
    return QStringLiteral("person");
}

// Reads back the kind that paxRetype stores under "generic". An entry without that field gives
// none, and paxTypeOf then decides between app user and guest.
std::optional<GenericPax> paxGenericOf(const Duty& duty, const QString& key)
{
    const JsonObject& entry = duty.record().map(key);
    const auto it = entry.find("generic");
    return it == entry.end() ? std::nullopt : tryParseGenericPax(it->value());
}

QString paxSourceLabel(BoardSource s)
{
    switch (s) {
    case BoardSource::terminal: return QStringLiteral("Checked in");
    case BoardSource::booked: return QStringLiteral("Expected");
    case BoardSource::crew: return QStringLiteral("Crew");
    case BoardSource::patient: return QStringLiteral("Patient");
    }
    return {};
}

// The title is escaped because the label is rich text. The number comes from the caller and need
// not equal the rows below: the Travellers heading leaves out those not on board.
QLabel* paxHeading(const QString& icon, const QString& title, qsizetype n)
{
    auto* l = new QLabel(QStringLiteral("<b>%1 · %2</b>").arg(title.toHtmlEscaped()).arg(n));
    l->setContentsMargins(0, 14, 0, 0);
    l->setProperty("icon", icon);
    return l;
}

// A flight beyond the list is marked with a clock drawn from the icon font: no text font of
// every machine has the stopwatch sign.
void paxSetPillText(QPushButton* pill, QString text, bool pending, const QColor& fill)
{
    pill->setText(text);
    // The icon is coloured to be readable on the same fill as the pill, which is why the fill is
    // passed in as well.
    if (pending) {
        pill->setIcon(materialIcon(QStringLiteral("timer"), readableOn(fill)));
        pill->setIconSize(QSize(16, 16));
        pill->setProperty("pendingFlight", true);
    }
}

// The pill of a boarding point: the place of the flight at the position, "Flight <n>" with a
// clock beyond the list, else the fallback wording.
QPushButton* paxPill(const QString& name, const BoardList& list, const QHash<QString, QColor>& colours, const std::optional<int>& pos,
                     bool boarding, const QString& fallback)
{
    // Positions count from 0. With three flights, position 1 shows the place of the second flight,
    // position 3 shows "Flight 4" with the clock, and no position or a negative one keeps the
    // fallback.
    QString text = fallback;
    QColor fill = paxPillFill();
    if (pos && *pos >= 0 && *pos < list.flights.size()) {
        const BoardFlight& f = list.flights[*pos];
        text = paxPlaceName(boarding ? f.from : f.to);
        // The key has to be formed as placeColours forms it, from the trimmed and lower-cased
        // name; a place that is not in the table keeps the neutral fill.
        fill = colours.value(text.toLower(), fill);
    }
    const bool pending = pos && *pos >= list.flights.size();
    if (pending) text = QStringLiteral("Flight %1").arg(*pos + 1);
    auto* pill = new QPushButton;
    paxSetPillText(pill, (boarding ? QStringLiteral("↑ ") : QStringLiteral("↓ ")) + text, pending, fill);
    pill->setObjectName(name);
    pill->setFlat(true);
    pill->setMinimumHeight(34);
    pill->setProperty("fill", fill);
    pill->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 2px 8px; color: %1; background: %2; font-weight: bold;")
                            .arg(readableOn(fill).name(), fill.name()));
    return pill;
}

// A pill of the same look with a text of its own.
QPushButton* paxTextPill(const QString& name, const QString& text, const QColor& fill, bool pending = false)
{
    auto* pill = new QPushButton;
    paxSetPillText(pill, text, pending, fill);
    pill->setObjectName(name);
    pill->setFlat(true);
    pill->setMinimumHeight(34);
    pill->setProperty("fill", fill);
    pill->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 2px 8px; color: %1; background: %2; font-weight: bold;")
                            .arg(readableOn(fill).name(), fill.name()));
    return pill;
}

// The point pills of a traveller or patient; the parameters are copies, so a rebuild of the
// card while the picker is open leaves them intact.
QCoro::Task<> paxPickPoint(QPointer<QWidget> window, QWidget* anchor, Repo* store, QString dutyId, BoardList list, BoardPax pax,
                           bool leaving)
{
    // A line passenger is tied to a booked line flight, so the options are asked for with that
    // flight's id; others get them without this limit.
    const std::optional<QString> only = pax.isLinePax() && pax.lineFlight ? std::optional<QString>(pax.lineFlight->id()) : std::nullopt;
    const std::optional<QString> choice = co_await PaxPoints::choose(anchor, list, PaxPoints::options(list, leaving, only), leaving);
    if (!choice || !window) co_return;
    // The duty is read after the choice, so the change is worked out on its present state. The
    // list is still the one the options were made from, and the chosen id belongs to it.
    const std::optional<Duty> d = Lookups::duty(*store, dutyId);
    if (!d) co_return;
    // People who are not line passengers have stored trips. withPoint puts the chosen point into
    // the trips the duty holds now, and the result is written through setSegments.
    if (!pax.isLinePax()) {
        const QList<BoardSegment> segs = PaxPoints::withPoint(list, Boarding::segments(*d, pax.key), leaving, *choice);
        paxPatch(*store, dutyId, BoardingList::setSegments(*d, pax.key, segs));
        co_return;
    }
    // A line passenger's choice has to be the id of a flight in the list; a choice that matches
    // none writes nothing.
    for (const BoardFlight& f : list.flights)
        if (f.id == *choice) {
            paxPatch(*store, dutyId, leaving ? BoardingList::leaveAt(list, *d, pax, f) : BoardingList::boardAt(list, *d, pax, f));
            co_return;
        }
}

QCoro::Task<> paxAdvanced(QPointer<QWidget> window, QWidget* anchor, Repo* store, QString dutyId, BoardList list, QString key,
                          QString name)
{
    const std::optional<Duty> before = Lookups::duty(*store, dutyId);
    if (!before) co_return;
    // The sheet starts from the trips as stored before it opens. On return the duty is read once
    // more, since it may have changed or gone while the sheet was up; closing the sheet without an
    // answer writes nothing.
    const std::optional<QList<BoardSegment>> segs = co_await PaxPoints::segmentsSheet(anchor, list, name, Boarding::segments(*before, key));
    if (!segs || !window) co_return;
    const std::optional<Duty> d = Lookups::duty(*store, dutyId);
    if (!d) co_return;
    paxPatch(*store, dutyId, BoardingList::setSegments(*d, key, *segs));
}

// The medical crew's boarding: a point at one end (several trips open the sheet instead), or
// every trip through the sheet.
QCoro::Task<> paxCrewPick(QPointer<QWidget> window, QWidget* anchor, Repo* store, QString dutyId, BoardList list, CrewRole role,
                          QString name, std::optional<bool> leaving)
{
    // The value of leaving picks the way: false asks for the boarding point, true for the exit,
    // and none opens the sheet of trips. A member with several trips gets the sheet in each case,
    // as one point would not say which trip it means.
    const std::optional<Duty> before = Lookups::duty(*store, dutyId);
    if (!before) co_return;
    const PaxPoints::CrewBoarding now = PaxPoints::crewBoarding(*before, role);
    if (leaving && !now.several()) {
        QList<PaxPoints::Option> options = PaxPoints::options(list, *leaving);
        // Options with an empty point are taken out for the crew. At the exit end the word "last"
        // is added instead, and paxCrewPills reads it back as "Last flight".
        options.erase(std::remove_if(options.begin(), options.end(), [](const PaxPoints::Option& o) { return o.point.isEmpty(); }),
                      options.end());
        if (*leaving) options.append({QStringLiteral("last"), QStringLiteral("Last flight")});
        const std::optional<QString> choice = co_await PaxPoints::choose(anchor, list, options, *leaving);
        if (!choice || !window) co_return;
        if (!Lookups::duty(*store, dutyId)) co_return;
        // Both ends are written together, so the end that was not asked for is carried over from
        // the boarding read before the picker. Choosing an exit thus keeps the boarding point.
        BoardSegment trip{now.on, now.off};
        (*leaving ? trip.exitAt : trip.boardAt) = *choice;
        paxPatch(*store, dutyId, PaxPoints::crewWrite(role, {trip}));
        co_return;
    }
    const std::optional<QList<BoardSegment>> segs = co_await PaxPoints::segmentsSheet(anchor, list, name, now.trips(), true);
    // An empty list from the sheet is treated like a cancelled one, so this path does not write a
    // crew member without trips.
    if (!segs || segs->isEmpty() || !window) co_return;
    if (!Lookups::duty(*store, dutyId)) co_return;
    paxPatch(*store, dutyId, PaxPoints::crewWrite(role, *segs));
}

// Planned flights are linked to the legs that flew them, and what the duty boards by itself is
// written, both after the frame, on the duty as it is then.
void paxWriteAutomatic(Repo& repo, const Duty& duty, const std::function<QDateTime()>& clock, const QDateTime& now)
{
    Repo* store = &repo;
    PlannedForDuty::sync(repo, duty);
    // With nothing to write no timer is set, so an ordinary rebuild of the card ends here.
    if (!Passengers::automaticPatch(repo, duty, now)) return;
    // The store is the context of the timer: if it is destroyed first, the call is dropped. The
    // patch found above is not reused; it is worked out again with the duty and the clock of the
    // later moment.
    QTimer::singleShot(0, store, [store, dutyId = duty.id(), clock] {
        if (const std::optional<Duty> fresh = Lookups::duty(*store, dutyId))
            paxPatch(*store, dutyId, Passengers::automaticPatch(*store, *fresh, clock()));
    });
}

// The booked names of the line flights of the list, each asked once.
void paxFetchNames(Repo& repo, const BoardList& list, PaxNames::Cache& names)
{
    // One line flight can stand behind several flights of the list. The set lasts for this call,
    // so a rebuild turns to the names cache again.
    QSet<QString> asked;
    for (const BoardFlight& f : list.flights)
        if (f.lineFlight && !asked.contains(f.lineFlight->id())) {
            asked.insert(f.lineFlight->id());
            names.fetch(repo, repo.userId(), *f.lineFlight);
        }
}

// Seats of doctor, nurse and alpine rescuer that someone fills, in the order of the crew. They get
// rows of their own and are added to the passenger count in section, because Passengers::rows does
// not deal with seats.
QList<CrewSeat> paxMedicalSeats(const Duty& duty)
{
    QList<CrewSeat> medical;
    for (const CrewSeat& seat : duty.crew())
        if ((seat.role == CrewRole::doctor || seat.role == CrewRole::nurse || seat.role == CrewRole::alpineRescuer) && !seat.slot.isEmpty())
            medical.append(seat);
    return medical;
}

QPushButton* paxAddButton(Repo& repo, const QString& dutyId, const BoardList& list, std::function<QDateTime()> clock)
{
    Repo* store = &repo;
    auto* add = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Add passenger"));
    add->setObjectName(QStringLiteral("pax-add"));
    // The point is fixed when the card is built, from the list shown then. It serves as boarding
    // and exit point at once, so the new passenger starts with one flight.
    QObject::connect(add, &QPushButton::clicked, add, [store, dutyId, point = Passengers::addPoint(list), clock] {
        // A new passenger starts as a man with the standard mass. The type button of the new row
        // changes the kind afterwards.
        CrewSlot slot{.name = QStringLiteral("Man"), .weight = Number(Passengers::kgOf(*store, GenericPax::male)),
                      .function = QStringLiteral("Passenger")};
        paxPatch(*store, dutyId, BoardingList::addAt(slot, point, point, newId(), GenericPax::male, clock().toUTC()));
    });
    return add;
}

// What every row of the card reads: the store, the duty, its boarding list and the place colours.
struct PaxCardContext {
    // Duty and list are references to locals of section, so this context is good just while the
    // card is being built. Click handlers must copy what they need from it and must not capture
    // the context itself.
    Repo* store;
    QString dutyId;
    const Duty& duty;
    const BoardList& list;
    QHash<QString, QColor> colours;
    PaxNames::Cache* names;

    QColor colourOf(const QString& place) const { return colours.value(paxPlaceName(place).toLower(), paxPillFill()); }
};

// The boarding and exit pills of a medical crew member who makes one trip.
void paxCrewPills(const PaxCardContext& ctx, QHBoxLayout* h, const PaxPoints::CrewBoarding& at, const QString& rk,
                  const std::function<void(QWidget*, std::optional<bool>)>& open)
{
    const BoardList& list = ctx.list;
    const int n = static_cast<int>(list.flights.size());
    // An unknown boarding point counts as the first flight. With an empty list that is position 0
    // of 0, so the pill reads "↑ Flight 1" with a clock.
    const int onPos = Passengers::indexOf(list, at.on).value_or(0);
    QPushButton* on = onPos < n ? paxTextPill(QStringLiteral("pax-crew-board-") + rk, QStringLiteral("↑ ") + paxPlaceName(list.flights[onPos].from),
                                              ctx.colourOf(list.flights[onPos].from))
                                : paxTextPill(QStringLiteral("pax-crew-board-") + rk, QStringLiteral("↑ Flight %1").arg(onPos + 1), paxPillFill(), true);
    QPushButton* off = nullptr;
    const QString offKey = QStringLiteral("pax-crew-exit-") + rk;
    // "last" is tested first because it is a word and not a place indexOf could find. The pill
    // takes the colour of the place where the final flight of the list ends, or the neutral fill
    // when the list is empty.
    if (at.off == QLatin1String("last")) {
        off = paxTextPill(offKey, QStringLiteral("↓ Last flight"), n > 0 ? ctx.colourOf(list.flights[n - 1].to) : paxPillFill());
    } else if (const std::optional<int> offPos = Passengers::indexOf(list, at.off)) {
        off = *offPos < n ? paxTextPill(offKey, QStringLiteral("↓ ") + paxPlaceName(list.flights[*offPos].to), ctx.colourOf(list.flights[*offPos].to))
                          : paxTextPill(offKey, QStringLiteral("↓ Flight %1").arg(*offPos + 1), paxPillFill(), true);
    } else {
        // An exit that is neither "last" nor a known point is shown as open and can still be
        // clicked to choose one.
        off = paxTextPill(offKey, QStringLiteral("↓ Flight ?"), paxPillFill());
    }
    QObject::connect(on, &QPushButton::clicked, on, [on, open] { open(on, false); });
    QObject::connect(off, &QPushButton::clicked, off, [off, open] { open(off, true); });
    h->addWidget(on, 3);
    h->addWidget(off, 3);
}

QWidget* paxCrewRow(const PaxCardContext& ctx, const CrewSeat& seat)
{
    const QString rk = key(seat.role);
    const QString name = crewSlotName(*ctx.store, seat.slot);
    const PaxPoints::CrewBoarding at = PaxPoints::crewBoarding(ctx.duty, seat.role);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("pax-crew-") + rk);
    box->setFrameShape(QFrame::StyledPanel);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(10, 8, 10, 8);
    auto* type = new QPushButton(materialIcon(QStringLiteral("medical_services")), title(seat.role));
    type->setObjectName(QStringLiteral("pax-type-crew-") + rk);
    type->setEnabled(false);
    h->addWidget(type, 3);
    auto* who = new QLabel(QStringLiteral("<b>%1</b><br><small>%2</small>")
                               .arg(name.toHtmlEscaped(), Passengers::massText(CrewWeight::kg(*ctx.store, seat.slot))));
    who->setObjectName(QStringLiteral("pax-crew-name-") + rk);
    h->addWidget(who, 5);
    // The handler owns copies of the list and the name. The widget passed in is both the anchor of
    // the picker and the way to its window, whose life paxCrewPick watches.
    const auto open = [store = ctx.store, dutyId = ctx.dutyId, list = ctx.list, role = seat.role, name](QWidget* from, std::optional<bool> leaving) {
        paxCrewPick(from->window(), from, store, dutyId, list, role, name, leaving);
    };
    // Two pills can describe one trip; for several trips they are left out and the Advanced pill
    // takes their room and shows the number, for example "Advanced · 2×".
    if (!at.several()) paxCrewPills(ctx, h, at, rk, open);
    auto* adv = paxTextPill(QStringLiteral("pax-crew-advanced-") + rk,
                            at.several() ? QStringLiteral("Advanced · %1×").arg(at.segments.size()) : QStringLiteral("Advanced"), paxPillFill());
    QObject::connect(adv, &QPushButton::clicked, adv, [adv, open] { open(adv, std::nullopt); });
    h->addWidget(adv, at.several() ? 18 : 6);
    return box;
}

// A line passenger or traveller taken off the flights, with the way back on board.
QWidget* paxOffRow(const PaxCardContext& ctx, const BoardPax& pax, const QString& text)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("pax-off-") + pax.key);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 4, 0, 4);
    auto* t = new QLabel(QStringLiteral("<s>%1 · not on board</s>").arg(text.toHtmlEscaped()));
    h->addWidget(t, 1);
    auto* again = new QPushButton(QStringLiteral("On board"));
    again->setObjectName(QStringLiteral("pax-on-again-") + pax.key);
    again->setFlat(true);
    // The person is kept as a copy, while the change that brings them back is worked out on the
    // duty as it is at the click.
    QObject::connect(again, &QPushButton::clicked, again, [store = ctx.store, dutyId = ctx.dutyId, pax] {
        if (const std::optional<Duty> d = Lookups::duty(*store, dutyId)) paxPatch(*store, dutyId, BoardingList::onBoardAgain(*d, pax));
    });
    h->addWidget(again);
    return line;
}

// The kind shown on a row's type button, with its icon.
std::pair<QString, QString> paxTypeOf(const Duty& duty, const BoardPax& pax)
{
    if (pax.source == BoardSource::crew) {
        // The kind is asked first: a man, woman, child or infant is named as such, and just an
        // entry without a kind is shown as app user, when it has a user id, or as guest.
        if (const std::optional<GenericPax> g = paxGenericOf(duty, pax.key)) return {label(*g), paxKindIcon(*g)};
        if (pax.slot && pax.slot->userId) return {QStringLiteral("App user"), QStringLiteral("person_search")};
        return {QStringLiteral("Guest"), QStringLiteral("scale")};
    }
    if (pax.source == BoardSource::patient) return {QStringLiteral("Patient"), QStringLiteral("healing")};
    return {paxSourceLabel(pax.source), QStringLiteral("confirmation_number")};
}

QCoro::Task<> paxRetype(QPointer<QPushButton> type, Repo* store, QString dutyId, QString k)
{
    // The type button stands for the card here. If it has gone by the time the question is
    // answered, the answer is dropped.
    const std::optional<Passengers::TypeChoice> choice = co_await Passengers::askType(type, *store);
    if (!choice || !type) co_return;
    const std::optional<Duty> d = Lookups::duty(*store, dutyId);
    if (!d) co_return;
    JsonObject entry = d->record().map(k);
    // The old identity is cleared before the new slot is laid over it, since a field the new slot
    // does not set would otherwise remain. From app user to woman, for instance, the user id goes,
    // and name, weight and "generic" come from the choice. Other fields of the entry, which do not
    // describe who it is, stay.
    for (const char* drop : {"userId", "name", "weight", "generic"}) entry.erase(drop);
    for (const auto& m : choice->slot.toJson()) entry[m.key()] = m.value();
    if (choice->generic) entry["generic"] = toJson(key(*choice->generic));
    paxPatch(*store, dutyId, FieldChanges{{k, Json(std::move(entry))}});
}

// People added on the duty change their kind; the others show where they come from.
QPushButton* paxTypeButton(const PaxCardContext& ctx, const BoardPax& pax)
{
    const auto [typeText, typeIcon] = paxTypeOf(ctx.duty, pax);
    const bool added = pax.source == BoardSource::crew;
    auto* type = new QPushButton(materialIcon(typeIcon), typeText);
    type->setObjectName(QStringLiteral("pax-type-") + pax.key);
    type->setEnabled(added);
    if (added)
        QObject::connect(type, &QPushButton::clicked, type, [type, store = ctx.store, dutyId = ctx.dutyId, k = pax.key] {
            paxRetype(type, store, dutyId, k);
        });
    return type;
}

// The actions of a person's sheet: a weight for guests, taking off and back as booked.
QWidget* paxSheetActions(BottomSheet* sheet, const BoardPax& pax)
{
    auto* actions = new QWidget;
    auto* flow = new FlowLayout(actions, 8, 6);
    const auto action = [&](const QString& objectName, const QString& icon, const QString& text) {
        auto* b = new QPushButton(materialIcon(icon), text);
        b->setObjectName(objectName);
        // The object name doubles as the result of the sheet. paxApplySheetChoice compares with
        // the same words, so a renamed button must be renamed there too.
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, objectName] { sheet->close(objectName); });
        flow->addWidget(b);
    };
    const bool added = pax.source == BoardSource::crew;
    // A weight can be set for someone added on the duty without a user id, which includes the
    // standard kinds. An app user is offered no weight here, and a patient gets none of these
    // actions.
    if (added && !(pax.slot && pax.slot->userId)) action(QStringLiteral("pax-edit-weight"), QStringLiteral("scale"), QStringLiteral("Weight"));
    if (added) action(QStringLiteral("pax-edit-off"), QStringLiteral("person_off"), QStringLiteral("Remove"));
    else if (pax.isLinePax()) action(QStringLiteral("pax-edit-off"), QStringLiteral("person_off"), QStringLiteral("Not on board"));
    // "As booked" appears just for a line passenger whose boarding was changed, as there is
    // otherwise nothing to take back.
    if (pax.isLinePax() && pax.changed) action(QStringLiteral("pax-edit-auto"), QStringLiteral("restart_alt"), QStringLiteral("As booked"));
    return actions;
}

QCoro::Task<> paxApplySheetChoice(QPointer<QPushButton> alive, Repo* store, QString dutyId, BoardPax pax, QString what)
{
    if (what == QLatin1String("pax-edit-weight")) {
        AskNumberOptions numberOptions{.initial = pax.kg, .rule = FieldCheck::personWeight()};
        const std::optional<double> kg = co_await askNumber(alive, QStringLiteral("Weight of ") + pax.name, std::move(numberOptions));
        if (!kg || !alive) co_return;
        const std::optional<Duty> d = Lookups::duty(*store, dutyId);
        if (!d) co_return;
        // The entry is copied from the present duty and one field replaced, so name, kind and
        // boarding stay. A man with an edited weight is still shown as a man.
        JsonObject entry = d->record().map(pax.key);
        entry["weight"] = *kg;
        paxPatch(*store, dutyId, FieldChanges{{pax.key, Json(std::move(entry))}});
    } else if (what == QLatin1String("pax-edit-off")) {
        const std::optional<Duty> d = Lookups::duty(*store, dutyId);
        if (!d) co_return;
        std::optional<FieldChanges> c = BoardingList::notOnBoard(*d, pax);
        if (!c) co_return;
        // The trips of the person are cleared in the same patch as their removal, so no stored
        // trips are left behind for someone who is off.
        c->set(Boarding::segField(pax.key), Json());
        paxPatch(*store, dutyId, c);
    } else if (what == QLatin1String("pax-edit-auto")) {
        paxPatch(*store, dutyId, BoardingList::automatic(pax));
    }
}

// The sheet of one person: what is known of them and what can be changed.
QCoro::Task<> paxEditSheet(QPushButton* name, Repo* store, QString dutyId, BoardPax pax, QString shownName, QString code,
                           std::optional<ManifestPax> booked)
{
    // The name button may be destroyed by a rebuild while the sheet is open. This pointer then
    // reads null and the choice is not applied.
    QPointer<QPushButton> alive(name);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pax-sheet"));
    auto* col = new QVBoxLayout(content);
    col->addWidget(new QLabel(QStringLiteral("<b>%1</b> · %2").arg(shownName.toHtmlEscaped(), paxSourceLabel(pax.source))));
    // The details start with category and weight, where a missing weight is named as such. Baggage
    // is added above 0 kg, and booking reference and note when a booking was found and they are
    // not empty.
    QStringList details{code, Passengers::massText(pax.kg)};
    if (pax.bagKg > 0) details << QStringLiteral("baggage ") + Passengers::massText(pax.bagKg);
    if (booked && !booked->bookingRef.isEmpty()) details << QStringLiteral("booking ") + booked->bookingRef;
    if (booked && !booked->specialNote.isEmpty()) details << booked->specialNote;
    col->addWidget(new QLabel(details.join(QStringLiteral(" · "))));
    auto* sheet = new BottomSheet(name, content, BottomSheet::Options{.maxHeightFraction = 0.6});
    // The actions are added after the sheet is made because their buttons close it, while the
    // content they go into had to exist before it.
    col->addWidget(paxSheetActions(sheet, pax));
    if (pax.source == BoardSource::patient) col->addWidget(new QLabel(QStringLiteral("Weight and sex are in the Patient section.")));
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked || !picked->isValid() || !alive) co_return;
    co_await paxApplySheetChoice(alive, store, dutyId, pax, picked->toString());
}

// Where a traveller gets on and off (one trip), and the sheet of every trip.
void paxPointPills(const PaxCardContext& ctx, QHBoxLayout* h, const Passengers::Row& r, const QString& shownName)
{
    const BoardPax& pax = r.pax;
    const QString k = pax.key;
    Repo* store = ctx.store;
    const QString dutyId = ctx.dutyId;
    const BoardList& list = ctx.list;
    // Line passengers get an empty list here, as their points come from the flights in the row and
    // not from trips stored on the duty.
    const QList<BoardSegment> segs = pax.isLinePax() ? QList<BoardSegment>() : Boarding::segments(ctx.duty, k);
    if (segs.size() < 2 || pax.isLinePax()) {
        // These words show when the row has no usable position. Without stored trips they read "—"
        // for boarding and "End of duty" for the exit; otherwise they are worked out from the
        // first and the last trip.
        const QString onWords = segs.isEmpty() ? QStringLiteral("—") : PaxPoints::where(list, segs.first().boardAt, false);
        const QString offWords = segs.isEmpty() ? QStringLiteral("End of duty") : PaxPoints::where(list, segs.last().exitAt, true);
        QPushButton* on = paxPill(QStringLiteral("pax-board-") + k, list, ctx.colours, r.board, true, onWords);
        QPushButton* off = paxPill(QStringLiteral("pax-exit-") + k, list, ctx.colours, r.exit, false, offWords);
        QObject::connect(on, &QPushButton::clicked, on, [on, store, dutyId, list, pax] {
            paxPickPoint(on->window(), on, store, dutyId, list, pax, false);
        });
        QObject::connect(off, &QPushButton::clicked, off, [off, store, dutyId, list, pax] {
            paxPickPoint(off->window(), off, store, dutyId, list, pax, true);
        });
        h->addWidget(on, 3);
        h->addWidget(off, 3);
    }
    // A line passenger has no sheet of trips. The stretch fills the space where the others have
    // the Advanced pill.
    if (pax.isLinePax()) {
        h->addStretch(3);
        return;
    }
    auto* adv = paxTextPill(QStringLiteral("pax-advanced-") + k,
                            segs.size() >= 2 ? QStringLiteral("Advanced · %1×").arg(segs.size()) : QStringLiteral("Advanced"), paxPillFill());
    QObject::connect(adv, &QPushButton::clicked, adv, [adv, store, dutyId, list, k, shownName] {
        paxAdvanced(adv->window(), adv, store, dutyId, list, k, shownName);
    });
    h->addWidget(adv, segs.size() >= 2 ? 18 : 6);
}

QWidget* paxTravellerRow(const PaxCardContext& ctx, const Passengers::Row& r)
{
    const std::optional<ManifestPax> booked = ctx.names ? ctx.names->manifest(r.pax) : std::nullopt;
    // The booked name replaces the one from the boarding list once the cache has it; a blank
    // booked name does not. Without a cache, or before the names have arrived, the row shows what
    // the list knows.
    const QString shownName = booked && !booked->name.trimmed().isEmpty() ? booked->name : r.pax.name;
    const QString code = Passengers::codeText(booked ? booked->categoryCode() : r.pax.code());
    // Someone taken off gets the short struck-out line and none of the controls built below.
    if (r.off) return paxOffRow(ctx, r.pax, shownName + QStringLiteral(" · ") + code);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("pax-row-") + r.pax.key);
    box->setFrameShape(QFrame::StyledPanel);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(10, 8, 10, 8);
    h->addWidget(paxTypeButton(ctx, r.pax), 3);
    auto* name = new QPushButton(shownName + QStringLiteral("\n") + code + QStringLiteral(" · ") + Passengers::massText(r.pax.kg));
    name->setObjectName(QStringLiteral("pax-name-") + r.pax.key);
    name->setFlat(true);
    name->setStyleSheet(QStringLiteral("text-align: left;"));
    QObject::connect(name, &QPushButton::clicked, name,
                     [name, store = ctx.store, dutyId = ctx.dutyId, pax = r.pax, shownName, code, booked] {
                         paxEditSheet(name, store, dutyId, pax, shownName, code, booked);
                     });
    h->addWidget(name, 5);
    paxPointPills(ctx, h, r, shownName);
    return box;
}

// The helicopter's planned flights that the list does not hold yet.
QWidget* paxPlannedFlights(Repo& repo, const Duty& duty, const BoardList& list, const QDateTime& now)
{
    // A planned flight counts as held under the id of its block and, where there is one, also
    // under that of its tasking, so it is recognised by either. Flights without a block add
    // nothing.
    QSet<QString> inList;
    for (const BoardFlight& f : list.flights) {
        if (!f.block) continue;
        inList.insert(f.block->id);
        if (f.block->tasking) inList.insert(f.block->tasking->id());
    }
    return PlannedForDuty::card(repo, duty, inList, now);
}

QWidget* paxSampleButton(Repo& repo, const QString& dutyId, const BoardList& list, std::function<QDateTime()> clock)
{
    Repo* store = &repo;
    const std::optional<BoardFlight> current = list.current();
    // Samples join the current flight, or the place of flight 1 when there is none, whereas the
    // add button picks the next flight not yet started.
    const QString samplePoint = current ? current->id : Boarding::flightPlace(1);
    auto* sample = new SampleDataButton(repo, [store, dutyId, samplePoint, clock] {
        for (const auto& [n, kg] : {std::pair{"Passenger 1", 78}, std::pair{"Passenger 2", 64}, std::pair{"Passenger 3", 91}}) {
            // The duty is read for each sample, because the patch of the one before has already
            // changed it.
            const std::optional<Duty> d = Lookups::duty(*store, dutyId);
            if (!d) return;
            const QString name = QStringLiteral("[Sample] ") + QString::fromLatin1(n);
            const QList<OtherEntry> others = d->otherEntries();
            // A name already on the duty is skipped. If "Passenger 2" was removed, another click
            // adds the 64 kg sample again and leaves the other two alone.
            if (std::any_of(others.begin(), others.end(), [&](const OtherEntry& e) { return e.slot.name == name; })) continue;
            CrewSlot slot{.name = name, .weight = Number(kg), .function = QStringLiteral("Passenger")};
            paxPatch(*store, dutyId, BoardingList::addAt(slot, samplePoint, samplePoint, newId(), std::nullopt, clock().toUTC()));
        }
    });
    sample->setObjectName(QStringLiteral("generate-test-data"));
    return sample;
}

} // namespace

namespace Passengers {

// A point is either a numbered place or the id of a flight, and the number is tried first. Flight
// 3 gives 2 even when the list holds two flights, so callers compare the result with the size
// before using it as an index. An absent or unknown point gives none.
std::optional<int> indexOf(const BoardList& list, const std::optional<QString>& point)
{
    if (!point) return std::nullopt;
    if (const std::optional<int> n = Boarding::flightNumber(point)) return *n - 1;
    for (int i = 0; i < list.flights.size(); ++i)
        if (list.flights[i].id == *point) return i;
    return std::nullopt;
}

// Works in passes that depend on each other: collect people flight by flight, fill in missing
// ends, add those waiting, let stored trips override what the flights show, then sort. Line
// passengers skip the trips and keep the positions seen in the flights.
QList<Row> rows(const BoardList& list, const Duty& duty)
{
    QList<Row> out;
    QHash<QString, qsizetype> at;
    // Finds the row of a person by key or appends one. The reference points into the list, so it
    // is good until the next append and must not be kept beyond the current person.
    const auto rowOf = [&](const BoardPax& pax, bool off) -> Row& {
        auto it = at.constFind(pax.key);
        if (it == at.constEnd()) {
            at.insert(pax.key, out.size());
            out.append(Row{.pax = pax, .off = off});
            return out.back();
        }
        return out[*it];
    };
    for (int i = 0; i < list.flights.size(); ++i) {
        const BoardFlight& f = list.flights[i];
        for (const BoardPax& p : f.onBoard) {
            Row& r = rowOf(p, false);
            // The data of the latest flight replace the earlier ones, while the first boarding is
            // kept and the last leaving wins. Someone boarding at position 0 and leaving at 2 ends
            // with boardIdx 0 and leaveIdx 2.
            r.pax = p;
            if (!r.firstIdx) r.firstIdx = i;
            r.lastIdx = i;
            if (p.boards && !r.boardIdx) r.boardIdx = i;
            if (p.leaves) r.leaveIdx = i;
        }
        // Being off a flight makes a row just for a person who has none yet, so someone seen on
        // board earlier is not listed twice.
        for (const BoardPax& p : f.offBoard)
            if (!at.contains(p.key)) rowOf(p, true);
    }
    // A person on board without a marked boarding or leaving gets the first or last flight they
    // were seen on. This must wait until the flights have been gone through, as the last one is
    // not known before.
    for (Row& r : out) {
        if (!r.boardIdx) r.boardIdx = r.firstIdx;
        if (!r.leaveIdx) r.leaveIdx = r.lastIdx;
    }
    for (const BoardPax& p : list.waiting)
        if (!at.contains(p.key)) rowOf(p, false);
    for (Row& r : out) {
        if (r.off) continue;
        if (!r.pax.isLinePax()) {
            const QList<BoardSegment> segs = Boarding::segments(duty, r.pax.key);
            if (!segs.isEmpty()) {
                // The first trip gives the boarding and the last trip the exit. A result beyond
                // the list is kept on purpose, as paxPill shows it as a flight still to come.
                r.board = indexOf(list, segs.first().boardAt);
                r.exit = indexOf(list, segs.last().exitAt);
            }
        }
        // What the trips left open is filled from the flights. A person who is waiting and has no
        // trips keeps both ends empty and sorts under paxNoPlace.
        if (!r.board) r.board = r.boardIdx;
        if (!r.exit) r.exit = r.leaveIdx ? r.leaveIdx : r.boardIdx;
    }
    QList<std::pair<qsizetype, Row>> order;
    for (qsizetype i = 0; i < out.size(); ++i) order.append({i, out[i]});
    // Rows sort by boarding, then by exit. Places (0, 2), (0, 1), none and off come out as (0, 1),
    // (0, 2), none, off; equal places keep the order in which the people were found.
    const auto place = [](const Row& r) {
        if (r.off) return std::pair{paxOffPlace, 0};
        return std::pair{r.board.value_or(paxNoPlace), r.exit.value_or(paxNoPlace)};
    };
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        const auto pa = place(a.second), pb = place(b.second);
        if (pa != pb) return pa < pb;
        return a.first < b.first;
    });
    QList<Row> sorted;
    for (const auto& [i, r] : order) sorted.append(r);
    return sorted;
}

// Gives each place of the list a colour by the order in which it first appears, departure before
// destination. A place added at the end leaves the earlier colours as they are, while one inserted
// before them shifts those that follow.
QHash<QString, QColor> placeColours(const BoardList& list)
{
    QHash<QString, QColor> out;
    int ordinal = 0;
    const auto add = [&](const QString& name) {
        const QString k = paxPlaceName(name).toLower();
        if (out.contains(k)) return;
        // The step of 137.5 degrees keeps neighbours in the order far apart: the first place gets
        // 347.5, the second 485 less 360, so 125, and the third 262.5. Saturation and lightness
        // are fixed, so the hue alone tells places apart.
        const double hue = std::fmod((ordinal + 1) * 137.5 + 210, 360.0);
        out.insert(k, QColor::fromHslF(static_cast<float>(hue / 360.0), 0.55F, 0.32F, 1.0F));
        ++ordinal;
    };
    for (const BoardFlight& f : list.flights) {
        add(f.from);
        add(f.to);
    }
    return out;
}

// Turns a code of category and sex into words: "AD/M" becomes "Adult male" and "CH" alone "Child".
// An unknown category passes through unchanged and an unknown sex in lower case.
QString codeText(const QString& code)
{
    const QStringList parts = code.split(QLatin1Char('/'));
    QString category = parts.value(0);
    if (category == QLatin1String("AD")) category = QStringLiteral("Adult");
    else if (category == QLatin1String("CH")) category = QStringLiteral("Child");
    else if (category == QLatin1String("INF")) category = QStringLiteral("Infant");
    if (parts.size() < 2) return category;
    const QString sex = parts[1].toUpper();
    return category + QLatin1Char(' ') +
           (sex == QLatin1String("M") ? QStringLiteral("male") : sex == QLatin1String("F") ? QStringLiteral("female") : sex.toLower());
}

QString massText(const std::optional<double>& kg)
{
    if (!kg) return QStringLiteral("weight missing");
    // Whole weights are shown without decimals and others with one: 78 gives "78 kg" and 78.5
    // gives "78.5 kg". askType relies on the ending being three characters long.
    const QString n = *kg == std::trunc(*kg) ? QString::number(static_cast<qint64>(*kg)) : QString::number(*kg, 'f', 1);
    return n + QStringLiteral(" kg");
}

// Gives the first flight that is neither flown nor under way. When there is none, it gives the
// numbered place after the list: two flown flights lead to flight 3, and an empty list to flight
// 1.
QString addPoint(const BoardList& list)
{
    for (const BoardFlight& f : list.flights)
        if (!f.flown() && !f.inFlight()) return f.id;
    return Boarding::flightPlace(static_cast<int>(list.flights.size()) + 1);
}

// Reads the standard masses from the store at the time of the call. The callers here write the
// result into the slot as a plain number.
double kgOf(const Repo& repo, GenericPax kind)
{
    const PaxStandardMasses m = LineFlightLookups::paxStandardMasses(repo);
    switch (kind) {
    case GenericPax::male: return m.adultKg.toDouble();
    case GenericPax::female: return m.femaleKg.toDouble();
    case GenericPax::child: return m.childKg.toDouble();
    case GenericPax::infant: return m.infantKg.toDouble();
    }
    return 0;
}

std::optional<FieldChanges> automaticPatch(const Repo& repo, const Duty& duty, const QDateTime& now)
{
    std::optional<FieldChanges> a = Boarding::autoPatch(repo, duty, now.toUTC());
    const std::optional<FieldChanges> b = BoardingMoves::plannedPatch(repo, duty, now.toUTC());
    // Both patches go into one write. Where they name the same field, the planned one wins, as it
    // is laid over the other.
    if (!a) a = b;
    else if (b)
        for (const auto& [k, v] : *b) a->set(k, v);
    // An empty patch is reported as none, so paxWriteAutomatic can decide by a simple test whether
    // a timer is needed.
    if (a && a->empty()) return std::nullopt;
    return a;
}

QCoro::Task<std::optional<TypeChoice>> askType(QWidget* context, Repo& repo)
{
    // The sheet and the questions after it may outlast the widget they were opened from. Once that
    // is gone, an answer from the sheet or the name question is given up.
    QPointer<QWidget> alive(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pax-who"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("<b>Who</b>")));
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.8});
    const auto option = [&](const QString& key, const QString& icon, const QString& title, const QString& subtitle) {
        auto* b = new QPushButton(materialIcon(icon), title + QStringLiteral("\n") + subtitle);
        b->setObjectName(key);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, key] { sheet->close(key); });
        column->addWidget(b);
    };
    for (GenericPax kind : allGenericPax) {
        // massText ends in " kg", and chopped(3) cuts that off so the number can be set into
        // either sentence. The mass is a value here, so the wording for a missing weight cannot
        // turn up.
        const QString kg = massText(kgOf(repo, kind)).chopped(3);
        option(QStringLiteral("add-pax-") + key(kind), paxKindIcon(kind), label(kind),
               kind == GenericPax::infant ? QStringLiteral("On a lap, %1 kg").arg(kg) : QStringLiteral("%1 kg standard").arg(kg));
    }
    option(QStringLiteral("add-pax-person"), QStringLiteral("person_search"), QStringLiteral("A person with the app"),
           QStringLiteral("Their weight follows their profile"));
    option(QStringLiteral("add-pax-guest"), QStringLiteral("edit"), QStringLiteral("Someone else (name and weight)"), QString());
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked || !picked->isValid() || !alive) co_return std::nullopt;
    const QString k = picked->toString();
    // The key is compared with the same names the buttons were given above. The mass is looked up
    // again, so the slot gets the value valid at the time of the choice.
    for (GenericPax kind : allGenericPax)
        if (k == QStringLiteral("add-pax-") + key(kind))
            co_return TypeChoice{kind, CrewSlot{.name = label(kind), .weight = Number(kgOf(repo, kind)), .function = QStringLiteral("Passenger")}};
    if (k == QLatin1String("add-pax-person")) {
        const std::optional<Person> p = co_await pickPerson(alive, repo, QStringLiteral("Passenger"));
        if (!p) co_return std::nullopt;
        // The slot holds the user id and no name or weight, which leaves both to be looked up from
        // the person.
        co_return TypeChoice{std::nullopt, CrewSlot{.userId = p->id(), .function = QStringLiteral("Passenger")}};
    }
    const std::optional<QString> name = co_await askText(alive, QStringLiteral("Name and surname"));
    if (!name || name->trimmed().isEmpty() || !alive) co_return std::nullopt;
    const QString trimmed = name->trimmed();
    AskNumberOptions numberOptions{.rule = FieldCheck::personWeight()};
    const std::optional<double> kg = co_await askNumber(alive, QStringLiteral("Weight of ") + trimmed, std::move(numberOptions));
    CrewSlot slot{.name = trimmed, .function = QStringLiteral("Passenger")};
    // A blank or cancelled name ends the whole choice, but a cancelled weight does not: the guest
    // is returned without one.
    if (kg) slot.weight = Number(*kg);
    co_return TypeChoice{std::nullopt, slot};
}

QWidget* section(Repo& repo, const QString& dutyId, std::function<QDateTime()> clock, PaxNames::Cache* names)
{
    const std::optional<Duty> duty = Lookups::duty(repo, dutyId);
    // An unknown duty gives an empty widget instead of null, so the result can be put into a
    // layout without a test.
    if (!duty) return new QWidget;
    const QDateTime now = clock();
    // What the timer in here writes comes after this call, so the list below is still made from
    // the duty read above.
    paxWriteAutomatic(repo, *duty, clock, now);
    const BoardList list = BoardingList::of(repo, *duty, {.now = now.toUTC()});
    if (names) paxFetchNames(repo, list, *names);
    const QList<Row> all = rows(list, *duty);
    const QList<CrewSeat> medical = paxMedicalSeats(*duty);
    QList<Row> patients, travellers;
    qsizetype onBoard = 0, travellersOn = 0;
    for (const Row& r : all) {
        if (!r.off) ++onBoard;
        if (r.pax.source == BoardSource::patient) patients.append(r);
        else {
            travellers.append(r);
            if (!r.off) ++travellersOn;
        }
    }
    // The total counts people on board, patients included, and the medical crew. With 2 medical
    // crew, 1 patient and 3 travellers of whom one is off, it is 5; the Travellers heading then
    // says 2 above three rows, as the struck-out one is still drawn.
    const qsizetype count = onBoard + medical.size();
    auto* card = new SectionCard(QStringLiteral("Passengers"),
                                 {.subtitle = count == 0 ? QStringLiteral("Nobody yet") : counted(count, QStringLiteral("passenger")),
                                  .icon = QStringLiteral("airline_seat_recline_normal_outlined"),
                                  .trailing = paxAddButton(repo, dutyId, list, clock)});
    card->setObjectName(QStringLiteral("mission-passengers"));
    const PaxCardContext ctx{.store = &repo, .dutyId = dutyId, .duty = *duty, .list = list, .colours = placeColours(list), .names = names};
    if (!medical.isEmpty()) {
        card->addWidget(paxHeading(QStringLiteral("medical_services"), QStringLiteral("Medical crew"), medical.size()));
        for (const CrewSeat& seat : medical) card->addWidget(paxCrewRow(ctx, seat));
    }
    if (!patients.isEmpty()) {
        card->addWidget(paxHeading(QStringLiteral("healing"), QStringLiteral("Patients"), patients.size()));
        for (const Row& r : patients) card->addWidget(paxTravellerRow(ctx, r));
    }
    if (!travellers.isEmpty()) {
        card->addWidget(paxHeading(QStringLiteral("group"), QStringLiteral("Travellers"), travellersOn));
        for (const Row& r : travellers) card->addWidget(paxTravellerRow(ctx, r));
    }
    if (QWidget* planned = paxPlannedFlights(repo, *duty, list, now)) card->addWidget(planned);
    card->addWidget(paxSampleButton(repo, dutyId, list, clock));
    return card;
}

QWidget* boardingPanel(Repo& repo, const QString& dutyId, std::function<QString()> addPatient, std::function<QDateTime()> clock)
{
    const std::optional<Duty> duty = Lookups::duty(repo, dutyId);
    if (!duty) return new QWidget;
    Repo* store = &repo;
    auto* b = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Add patient"));
    b->setObjectName(QStringLiteral("add-patient"));
    b->setMinimumHeight(56);
    QFont f = b->font();
    f.setBold(true);
    f.setPointSize(15);
    b->setFont(f);
    // The callback creates the patient and returns the member key, and an empty key means that
    // there is nobody to board. The duty is read after it, so the search for the leg works on the
    // duty including what the callback wrote.
    QObject::connect(b, &QPushButton::clicked, b, [store, dutyId, addPatient, clock] {
        const QString member = addPatient();
        const std::optional<Duty> d = Lookups::duty(*store, dutyId);
        if (!d || member.isEmpty()) return;
        const std::optional<Leg> leg = BoardingMoves::inFlightLeg(*store, *d);
        // Without a leg in flight the patient is added and no boarding is written here.
        if (!leg) return;
        const QDateTime now = clock().toUTC();
        const QString at = Boarding::stamp(now);
        const BoardingSet embark{.id = Boarding::newSetId(), .kind = BoardKind::embark, .legId = leg->id(), .members = {member}, .at = at};
        FieldChanges c = Boarding::write(embark);
        // Boarding and the automatic leaving share the leg, the member and the time stamp. They
        // are merged into one patch, so the duty does not pass through a state where the patient
        // has boarded with no leaving recorded.
        for (const auto& [k, v] : Boarding::write(Boarding::autoDisembark(leg->id(), {member}, at))) c.set(k, v);
        store->patch(QStringLiteral("duty"), dutyId, c);
    });
    return b;
}

} // namespace Passengers
