#include "ui/mission/passengers_section.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/small_marks.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int paxNoPlace = 1048576;
constexpr int paxOffPlace = 2097152;

QString paxPlaceName(const QString& name)
{
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t;
}

// Looks the duty up again and writes a change that is not empty.
void paxPatch(Repo* repo, const QString& dutyId, const std::optional<FieldChanges>& changes)
{
    if (!changes || changes->empty() || !Lookups::duty(*repo, dutyId)) return;
    repo->patch(QStringLiteral("duty"), dutyId, *changes);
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

QLabel* paxHeading(const QString& icon, const QString& title, qsizetype n)
{
    auto* l = new QLabel(QStringLiteral("<b>%1 · %2</b>").arg(title.toHtmlEscaped()).arg(n));
    l->setContentsMargins(0, 14, 0, 0);
    l->setProperty("icon", icon);
    return l;
}

// The pill of a boarding point: the place of the flight at the position, "Flight <n>" with a
// clock beyond the list, else the fallback wording.
QLabel* paxPill(const QString& name, const BoardList& list, const std::optional<int>& pos, bool boarding, const QString& fallback)
{
    QString text = fallback;
    if (pos && *pos >= 0 && *pos < list.flights.size()) {
        const BoardFlight& f = list.flights[*pos];
        text = paxPlaceName(boarding ? f.from : f.to);
    } else if (pos && *pos >= 0) {
        text = QStringLiteral("Flight %1 ⏱").arg(*pos + 1);
    }
    auto* pill = new QLabel((boarding ? QStringLiteral("↑ ") : QStringLiteral("↓ ")) + text);
    pill->setObjectName(name);
    pill->setMinimumHeight(34);
    pill->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 2px 8px; color: white; background: #3a6ea5; font-weight: bold;"));
    return pill;
}

} // namespace

namespace Passengers {

std::optional<int> indexOf(const BoardList& list, const std::optional<QString>& point)
{
    if (!point) return std::nullopt;
    if (const std::optional<int> n = Boarding::flightNumber(point)) return *n - 1;
    for (int i = 0; i < list.flights.size(); ++i)
        if (list.flights[i].id == *point) return i;
    return std::nullopt;
}

QList<Row> rows(const BoardList& list, const Duty& duty)
{
    QList<Row> out;
    QHash<QString, qsizetype> at;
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
            r.pax = p;
            if (!r.firstIdx) r.firstIdx = i;
            r.lastIdx = i;
            if (p.boards && !r.boardIdx) r.boardIdx = i;
            if (p.leaves) r.leaveIdx = i;
        }
        for (const BoardPax& p : f.offBoard)
            if (!at.contains(p.key)) rowOf(p, true);
    }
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
                r.board = indexOf(list, segs.first().boardAt);
                r.exit = indexOf(list, segs.last().exitAt);
            }
        }
        if (!r.board) r.board = r.boardIdx;
        if (!r.exit) r.exit = r.leaveIdx ? r.leaveIdx : r.boardIdx;
    }
    QList<std::pair<qsizetype, Row>> order;
    for (qsizetype i = 0; i < out.size(); ++i) order.append({i, out[i]});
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
    const QString n = *kg == std::trunc(*kg) ? QString::number(static_cast<qint64>(*kg)) : QString::number(*kg, 'f', 1);
    return n + QStringLiteral(" kg");
}

QString addPoint(const BoardList& list)
{
    for (const BoardFlight& f : list.flights)
        if (!f.flown() && !f.inFlight()) return f.id;
    return Boarding::flightPlace(static_cast<int>(list.flights.size()) + 1);
}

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
    if (!a) a = b;
    else if (b)
        for (const auto& [k, v] : *b) a->set(k, v);
    if (a && a->empty()) return std::nullopt;
    return a;
}

QCoro::Task<std::optional<TypeChoice>> askType(QWidget* context, Repo* repo)
{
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
        const QString kg = massText(kgOf(*repo, kind)).chopped(3);
        option(QStringLiteral("add-pax-") + key(kind), paxKindIcon(kind), label(kind),
               kind == GenericPax::infant ? QStringLiteral("On a lap, %1 kg").arg(kg) : QStringLiteral("%1 kg standard").arg(kg));
    }
    option(QStringLiteral("add-pax-person"), QStringLiteral("person_search"), QStringLiteral("A person with the app"),
           QStringLiteral("Their weight follows their profile"));
    option(QStringLiteral("add-pax-guest"), QStringLiteral("edit"), QStringLiteral("Someone else (name and weight)"), QString());
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked || !picked->isValid() || !alive) co_return std::nullopt;
    const QString k = picked->toString();
    for (GenericPax kind : allGenericPax)
        if (k == QStringLiteral("add-pax-") + key(kind))
            co_return TypeChoice{kind, CrewSlot{.name = label(kind), .weight = Number(kgOf(*repo, kind)), .function = QStringLiteral("Passenger")}};
    if (k == QLatin1String("add-pax-person")) {
        const std::optional<Person> p = co_await pickPerson(alive, repo, QStringLiteral("Passenger"));
        if (!p) co_return std::nullopt;
        co_return TypeChoice{std::nullopt, CrewSlot{.userId = p->id(), .function = QStringLiteral("Passenger")}};
    }
    const std::optional<QString> name = co_await askText(alive, QStringLiteral("Name and surname"));
    if (!name || name->trimmed().isEmpty() || !alive) co_return std::nullopt;
    const QString trimmed = name->trimmed();
    const std::optional<double> kg = co_await askNumber(alive, QStringLiteral("Weight of ") + trimmed);
    CrewSlot slot{.name = trimmed, .function = QStringLiteral("Passenger")};
    if (kg) slot.weight = Number(*kg);
    co_return TypeChoice{std::nullopt, slot};
}

QWidget* section(Repo& repo, const QString& dutyId, std::function<QDateTime()> clock)
{
    const std::optional<Duty> duty = Lookups::duty(repo, dutyId);
    if (!duty) return new QWidget;
    Repo* store = &repo;
    const QDateTime now = clock();
    // What the duty boards by itself is written after the frame, on the duty as it is then.
    if (automaticPatch(repo, *duty, now)) {
        QTimer::singleShot(0, store, [store, dutyId, clock] {
            if (const std::optional<Duty> fresh = Lookups::duty(*store, dutyId)) paxPatch(store, dutyId, automaticPatch(*store, *fresh, clock()));
        });
    }
    const BoardList list = BoardingList::of(repo, *duty, {.now = now.toUTC()});
    const QList<Row> all = rows(list, *duty);
    QList<CrewSeat> medical;
    for (const CrewSeat& seat : duty->crew())
        if ((seat.role == CrewRole::doctor || seat.role == CrewRole::nurse || seat.role == CrewRole::alpineRescuer) && !seat.slot.isEmpty())
            medical.append(seat);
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
    const qsizetype count = onBoard + medical.size();
    auto* add = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Add passenger"));
    add->setObjectName(QStringLiteral("pax-add"));
    const QString point = addPoint(list);
    QObject::connect(add, &QPushButton::clicked, add, [store, dutyId, point, clock] {
        CrewSlot slot{.name = QStringLiteral("Man"), .weight = Number(kgOf(*store, GenericPax::male)), .function = QStringLiteral("Passenger")};
        paxPatch(store, dutyId, BoardingList::addAt(slot, point, point, newId(), GenericPax::male, clock().toUTC()));
    });
    auto* card = new SectionCard(QStringLiteral("Passengers"),
                                 {.subtitle = count == 0 ? QStringLiteral("Nobody yet")
                                              : count == 1 ? QStringLiteral("1 passenger")
                                                           : QStringLiteral("%1 passengers").arg(count),
                                  .icon = QStringLiteral("airline_seat_recline_normal_outlined"),
                                  .trailing = add});
    card->setObjectName(QStringLiteral("mission-passengers"));

    if (!medical.isEmpty()) {
        card->addWidget(paxHeading(QStringLiteral("medical_services"), QStringLiteral("Medical crew"), medical.size()));
        for (const CrewSeat& seat : medical) {
            const std::optional<Person> p = Lookups::person(repo, seat.slot.userId);
            const QString name = p ? p->fullName() : seat.slot.name.value_or(QString());
            auto* row = new QLabel(QStringLiteral("<b>%1</b> · %2").arg(name.toHtmlEscaped(), label(seat.role).toHtmlEscaped()));
            row->setObjectName(QStringLiteral("pax-crew-") + key(seat.role));
            card->addWidget(row);
        }
    }
    const auto addRow = [&](const Row& r) {
        const QString k = r.pax.key;
        const QString text = r.pax.name + QStringLiteral(" · ") + codeText(r.pax.code());
        if (r.off) {
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("pax-off-") + k);
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 4, 0, 4);
            auto* t = new QLabel(QStringLiteral("<s>%1 · not on board</s>").arg(text.toHtmlEscaped()));
            h->addWidget(t, 1);
            auto* again = new QPushButton(QStringLiteral("On board"));
            again->setObjectName(QStringLiteral("pax-on-again-") + k);
            again->setFlat(true);
            const BoardPax pax = r.pax;
            QObject::connect(again, &QPushButton::clicked, again, [store, dutyId, pax] {
                if (const std::optional<Duty> d = Lookups::duty(*store, dutyId)) paxPatch(store, dutyId, BoardingList::onBoardAgain(*d, pax));
            });
            h->addWidget(again);
            card->addWidget(line);
            return;
        }
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("pax-row-") + k);
        box->setFrameShape(QFrame::StyledPanel);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(10, 8, 10, 8);
        QString typeText, typeIcon;
        const bool added = r.pax.source == BoardSource::crew;
        if (added) {
            if (const std::optional<GenericPax> g = paxGenericOf(*duty, k)) {
                typeText = label(*g);
                typeIcon = paxKindIcon(*g);
            } else if (r.pax.slot && r.pax.slot->userId) {
                typeText = QStringLiteral("App user");
                typeIcon = QStringLiteral("person_search");
            } else {
                typeText = QStringLiteral("Guest");
                typeIcon = QStringLiteral("scale");
            }
        } else if (r.pax.source == BoardSource::patient) {
            typeText = QStringLiteral("Patient");
            typeIcon = QStringLiteral("healing");
        } else {
            typeText = paxSourceLabel(r.pax.source);
            typeIcon = QStringLiteral("confirmation_number");
        }
        auto* type = new QPushButton(materialIcon(typeIcon), typeText);
        type->setObjectName(QStringLiteral("pax-type-") + k);
        type->setEnabled(added);
        if (added)
            QObject::connect(type, &QPushButton::clicked, type, [type, store, dutyId, k]() -> QCoro::Task<> {
                QPointer<QPushButton> alive(type);
                const std::optional<TypeChoice> choice = co_await askType(type, store);
                if (!choice || !alive) co_return;
                const std::optional<Duty> d = Lookups::duty(*store, dutyId);
                if (!d) co_return;
                JsonObject entry = d->record().map(k);
                for (const char* drop : {"userId", "name", "weight", "generic"}) entry.erase(drop);
                for (const auto& m : choice->slot.toJson()) entry[m.key()] = m.value();
                if (choice->generic) entry["generic"] = toJson(key(*choice->generic));
                paxPatch(store, dutyId, FieldChanges{{k, Json(std::move(entry))}});
            });
        h->addWidget(type, 3);
        auto* name = new QPushButton(r.pax.name + QStringLiteral("\n") + codeText(r.pax.code()) + QStringLiteral(" · ") + massText(r.pax.kg));
        name->setObjectName(QStringLiteral("pax-name-") + k);
        name->setFlat(true);
        name->setStyleSheet(QStringLiteral("text-align: left;"));
        const BoardPax pax = r.pax;
        QObject::connect(name, &QPushButton::clicked, name, [name, store, dutyId, pax]() -> QCoro::Task<> {
            QPointer<QPushButton> alive(name);
            auto* content = new QWidget;
            content->setObjectName(QStringLiteral("pax-sheet"));
            auto* col = new QVBoxLayout(content);
            col->addWidget(new QLabel(QStringLiteral("<b>%1</b> · %2").arg(pax.name.toHtmlEscaped(), paxSourceLabel(pax.source))));
            QStringList details{codeText(pax.code()), massText(pax.kg)};
            if (pax.bagKg > 0) details << QStringLiteral("baggage ") + massText(pax.bagKg);
            col->addWidget(new QLabel(details.join(QStringLiteral(" · "))));
            auto* sheet = new BottomSheet(name, content, BottomSheet::Options{.maxHeightFraction = 0.6});
            auto* actions = new QWidget;
            auto* flow = new FlowLayout(actions, 8, 6);
            const auto action = [&](const QString& objectName, const QString& icon, const QString& text) {
                auto* b = new QPushButton(materialIcon(icon), text);
                b->setObjectName(objectName);
                QObject::connect(b, &QPushButton::clicked, sheet, [sheet, objectName] { sheet->close(objectName); });
                flow->addWidget(b);
            };
            const bool added = pax.source == BoardSource::crew;
            if (added && !(pax.slot && pax.slot->userId)) action(QStringLiteral("pax-edit-weight"), QStringLiteral("scale"), QStringLiteral("Weight"));
            if (added) action(QStringLiteral("pax-edit-off"), QStringLiteral("person_off"), QStringLiteral("Remove"));
            else if (pax.isLinePax()) action(QStringLiteral("pax-edit-off"), QStringLiteral("person_off"), QStringLiteral("Not on board"));
            if (pax.isLinePax() && pax.changed) action(QStringLiteral("pax-edit-auto"), QStringLiteral("restart_alt"), QStringLiteral("As booked"));
            col->addWidget(actions);
            if (pax.source == BoardSource::patient) col->addWidget(new QLabel(QStringLiteral("Weight and sex are in the Patient section.")));
            const std::optional<QVariant> picked = co_await sheet->open();
            if (!picked || !picked->isValid() || !alive) co_return;
            const QString what = picked->toString();
            if (what == QLatin1String("pax-edit-weight")) {
                const std::optional<double> kg = co_await askNumber(alive, QStringLiteral("Weight of ") + pax.name, {.initial = pax.kg});
                if (!kg || !alive) co_return;
                const std::optional<Duty> d = Lookups::duty(*store, dutyId);
                if (!d) co_return;
                JsonObject entry = d->record().map(pax.key);
                entry["weight"] = *kg;
                paxPatch(store, dutyId, FieldChanges{{pax.key, Json(std::move(entry))}});
            } else if (what == QLatin1String("pax-edit-off")) {
                const std::optional<Duty> d = Lookups::duty(*store, dutyId);
                if (!d) co_return;
                std::optional<FieldChanges> c = BoardingList::notOnBoard(*d, pax);
                if (!c) co_return;
                c->set(Boarding::segField(pax.key), Json());
                paxPatch(store, dutyId, c);
            } else if (what == QLatin1String("pax-edit-auto")) {
                paxPatch(store, dutyId, BoardingList::automatic(pax));
            }
        });
        h->addWidget(name, 5);
        const QList<BoardSegment> segs = pax.isLinePax() ? QList<BoardSegment>() : Boarding::segments(*duty, k);
        if (segs.size() < 2 || pax.isLinePax()) {
            h->addWidget(paxPill(QStringLiteral("pax-board-") + k, list, r.board, true, QStringLiteral("Next flight")), 3);
            h->addWidget(paxPill(QStringLiteral("pax-exit-") + k, list, r.exit, false, QStringLiteral("End of duty")), 3);
        }
        if (!pax.isLinePax() && segs.size() >= 2) {
            auto* adv = new QLabel(QStringLiteral("Advanced · %1×").arg(segs.size()));
            adv->setObjectName(QStringLiteral("pax-advanced-") + k);
            h->addWidget(adv, 18);
        }
        card->addWidget(box);
    };
    if (!patients.isEmpty()) {
        card->addWidget(paxHeading(QStringLiteral("healing"), QStringLiteral("Patients"), patients.size()));
        for (const Row& r : patients) addRow(r);
    }
    if (!travellers.isEmpty()) {
        card->addWidget(paxHeading(QStringLiteral("group"), QStringLiteral("Travellers"), travellersOn));
        for (const Row& r : travellers) addRow(r);
    }
    const std::optional<BoardFlight> current = list.current();
    const QString samplePoint = current ? current->id : Boarding::flightPlace(1);
    auto* sample = new SampleDataButton(&repo, [store, dutyId, samplePoint, clock] {
        for (const auto& [n, kg] : {std::pair{"Passenger 1", 78}, std::pair{"Passenger 2", 64}, std::pair{"Passenger 3", 91}}) {
            const std::optional<Duty> d = Lookups::duty(*store, dutyId);
            if (!d) return;
            const QString name = QStringLiteral("[Sample] ") + QString::fromLatin1(n);
            const QList<OtherEntry> others = d->otherEntries();
            if (std::any_of(others.begin(), others.end(), [&](const OtherEntry& e) { return e.slot.name == name; })) continue;
            CrewSlot slot{.name = name, .weight = Number(kg), .function = QStringLiteral("Passenger")};
            paxPatch(store, dutyId, BoardingList::addAt(slot, samplePoint, samplePoint, newId(), std::nullopt, clock().toUTC()));
        }
    });
    sample->setObjectName(QStringLiteral("generate-test-data"));
    card->addWidget(sample);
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
    QObject::connect(b, &QPushButton::clicked, b, [store, dutyId, addPatient, clock] {
        const QString member = addPatient();
        const std::optional<Duty> d = Lookups::duty(*store, dutyId);
        if (!d || member.isEmpty()) return;
        const std::optional<Leg> leg = BoardingMoves::inFlightLeg(*store, *d);
        if (!leg) return;
        const QDateTime now = clock().toUTC();
        const QString at = Boarding::stamp(now);
        const BoardingSet embark{.id = Boarding::newSetId(now), .kind = BoardKind::embark, .legId = leg->id(), .members = {member}, .at = at};
        FieldChanges c = Boarding::write(embark);
        for (const auto& [k, v] : Boarding::write(Boarding::autoDisembark(leg->id(), {member}, at))) c.set(k, v);
        store->patch(QStringLiteral("duty"), dutyId, c);
    });
    return b;
}

} // namespace Passengers
