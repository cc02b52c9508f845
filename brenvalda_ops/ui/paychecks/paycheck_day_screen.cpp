/*
 * Shows one day of a person's paycheck and saves each edit as it is made. BuiltPage calls build,
 * which reads everything into DayFacts once and passes it to the function for each card. Most
 * handlers copy the day they were built with, change one part and call save, so the next edit has
 * to start from a page built after the last one. Pay and notes take their own way to
 * PaycheckActions. The date is the state that moves: step changes it within the month and has the
 * page rebuilt.
 */
#include "ui/paychecks/paycheck_day_screen.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/pay.h"
#include "services/repo.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/built_page.h"
#include "ui/paychecks/diaria_tile.h"
#include "ui/paychecks/paycheck_actions.h"
#include "ui/paychecks/paycheck_cost_row.h"
#include "ui/paychecks/paychecks_parts.h"
#include "ui/paychecks/vehicles_screen.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/repo_builder.h"
#include "util/dates.h"
#include "model/number.h"
#include "ui/widgets/page_scaffold.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString paycheckDayPlain(double v) { return Number(v).toText(); }

QToolButton* paycheckDayAdd(const QString& key, const QString& tip) { return iconButton(key, QStringLiteral("add"), tip); }

} // namespace

PaycheckDayScreen::PaycheckDayScreen(Repo& repo, const QString& userId, const QString& date, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(userId), date_(date)
{
    setObjectName(QStringLiteral("paycheck-day-screen"));
    // The title is left empty here because it depends on the date; addDayStepActions sets it on
    // every build.
    page_ = new BuiltPage(repo, QString(), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

// Stays inside the month, whatever the buttons allow: from 2024-03-31, +1 gives 2024-04-01, the
// months differ and nothing happens. The date must be set before the rebuild, since build reads
// date_.
void PaycheckDayScreen::step(int delta)
{
    const QDate d = QDate::fromString(date_, Qt::ISODate).addDays(delta);
    if (Paycheck::monthOf(isoDate(d)) != Paycheck::monthOf(date_)) return;
    date_ = isoDate(d);
    page_->builder()->rebuild();
}

// Writes for the person shown, who need not be the one signed in. The key inside the day picks the
// date, so a copy taken before a step still lands on its own day.
void PaycheckDayScreen::save(const PaycheckDay& day) { PaycheckActions::saveDay(repo_, userId_, day); }

// What the day's cards are built from, read once before building.
struct PaycheckDayScreen::DayFacts {
    std::optional<Person> person;
    // None while the month has no record; the day then holds nothing but its key.
    std::optional<Paycheck> paycheck;
    PaycheckDay day;
    // The signed-in person is looking at their own month. False when nobody is signed in.
    bool own = false;
    bool reviewer = false;
    // Depends on the viewer and on the status of the month. It switches the input fields, the add
    // and remove buttons and the lock line together.
    bool editable = false;
    QList<PlannedService> planned;
    QList<ServiceType> types;
    QList<Vehicle> vehicles;
    // Empty when the person is not found, so the cards check person before using it in a sentence.
    QString firstName;
};

QWidget* PaycheckDayScreen::build(BuiltPage* page)
{
    // Repeated on each build, as the title and the enabled state of both buttons follow date_.
    addDayStepActions(page);

    const std::optional<Person> me = repo_.signedInPerson();
    DayFacts f;
    f.person = Lookups::person(repo_, userId_);
    f.paycheck = PaycheckLookups::paycheck(repo_, userId_, Paycheck::monthOf(date_));
    // A month without a record still needs a day with its key set: every handler copies this day,
    // and saveDay finds the month and the field from that key.
    f.day = f.paycheck ? f.paycheck->day(date_) : PaycheckDay{.key = date_};
    f.own = me && me->id() == userId_;
    f.reviewer = PaycheckRules::isReviewer(me);
    f.editable = PaycheckActions::canEdit(me, userId_, f.paycheck);
    f.planned = PaycheckLookups::plannedFor(repo_, f.paycheck, userId_, date_);
    f.types = PaycheckLookups::serviceTypes(repo_);
    f.vehicles = f.person ? PersonVehicles::vehicles(*f.person) : QList<Vehicle>();
    f.firstName = f.person ? f.person->firstName() : QString();

    auto* body = new PageBody(720);
    body->column()->setObjectName(date_);
    if (!f.editable) body->addWidget(dayLockLine(f));
    body->addWidget(dayServicesCard(f));
    // Needs both: a reviewer who may not edit this month does not get the card, and neither does
    // the person when not a reviewer.
    if (f.reviewer && f.editable) body->addWidget(dayPayCard(f));
    body->addWidget(dayDrivingCard(f));
    body->addWidget(dayCostsCard(f));
    body->addWidget(dayNotesCard(f));
    return body;
}

void PaycheckDayScreen::addDayStepActions(BuiltPage* page)
{
    const QDate d = QDate::fromString(date_, Qt::ISODate);
    // The day name is in English whatever the system language is, to match the other texts.
    page->scaffold()->setTitle(QLocale(QLocale::English).dayName(d.dayOfWeek()) + u' ' + formDate(date_));
    auto* prev = iconButton(QStringLiteral("paycheck-prev-day"), QStringLiteral("chevron_left"), QStringLiteral("Previous day"));
    prev->setEnabled(d.day() != 1);
    auto* next = iconButton(QStringLiteral("paycheck-next-day"), QStringLiteral("chevron_right"), QStringLiteral("Next day"));
    // Compares the month of the following day: on 2024-02-28 that is the 29th and the button
    // works, on 2024-02-29 it is March and the button is off.
    next->setEnabled(d.addDays(1).month() == d.month());
    connect(prev, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { step(+1); });
    page->setActions({prev, next});
}

// Says why the day cannot be changed. "Read only" remains for a month that is neither sent nor
// accepted, which the viewer simply has no right to edit.
QWidget* PaycheckDayScreen::dayLockLine(const DayFacts& f)
{
    const PaycheckStatus status = f.paycheck ? f.paycheck->status() : PaycheckStatus::draft;
    QString line = QStringLiteral("Read only");
    // The owner's case comes before the general one for sent months, because only the owner is
    // told to take the month back.
    if (status == PaycheckStatus::sent && f.own) line = QStringLiteral("Sent - take the month back to change it");
    else if (status == PaycheckStatus::sent) line = QStringLiteral("Sent by ") + (f.person ? f.person->fullName() : QString());
    else if (status == PaycheckStatus::accepted) line = QStringLiteral("Accepted - no more changes");
    auto* lock = new ListEntry(line, {.icon = QStringLiteral("lock"), .tappable = false});
    lock->setObjectName(QStringLiteral("paycheck-day-lock"));
    return lock;
}

QWidget* PaycheckDayScreen::dayServicesCard(const DayFacts& f)
{
    const PaycheckDay& day = f.day;
    const bool editable = f.editable;
    auto* services = new SectionCard(QStringLiteral("Services"),
                                     {.subtitle = f.planned.isEmpty() ? QString()
                                                                      : QStringLiteral("Planned in the roster: ticked automatically. Untick what you did not do."),
                                      .icon = QStringLiteral("work")});
    services->setObjectName(QStringLiteral("paycheck-day-services"));
    for (const PlannedService& s : f.planned) {
        auto* box = new QCheckBox(s.label + QStringLiteral(" - From the roster"));
        box->setObjectName(QStringLiteral("paycheck-planned-") + s.rosterId);
        // Planned services count as done unless the day lists them as skipped, so a day nobody
        // touched shows all of them ticked and stores nothing for it.
        box->setChecked(!day.skipped.contains(s.rosterId));
        box->setEnabled(editable);
        connect(box, &QCheckBox::clicked, this, [this, day, id = s.rosterId](bool on) {
            PaycheckDay next = day;
            // Removing the id before adding it keeps it from being listed twice. With "a" skipped,
            // unticking "b" gives "a, b"; ticking "a" again leaves "b".
            next.skipped.removeAll(id);
            if (!on) next.skipped.append(id);
            save(next);
        });
        services->addWidget(box);
    }
    if (!f.types.isEmpty()) {
        services->addWidget(dayServiceChips(f));
    } else {
        auto* none = new QLabel(QStringLiteral("No service types yet. The office, management or a creator adds them (Paychecks > Service types)."));
        none->setWordWrap(true);
        services->addWidget(none);
    }
    services->addWidget(new DiariaTile(repo_, userId_, date_, editable));
    return services;
}

QWidget* PaycheckDayScreen::dayServiceChips(const DayFacts& f)
{
    const PaycheckDay& day = f.day;
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    // Ids that already have a chip from the list of types; the second loop uses it to find the
    // chosen ones left over.
    QStringList listed;
    // Used only while this function runs, so it may capture by reference. The click handler inside
    // lives longer and therefore holds copies of the day and the id.
    const auto chip = [&](const QString& id, const QString& text, bool selected) {
        auto* c = new QPushButton(text);
        c->setObjectName(QStringLiteral("paycheck-type-") + id);
        c->setCheckable(true);
        c->setChecked(selected);
        c->setEnabled(f.editable);
        connect(c, &QPushButton::clicked, this, [this, day, id](bool on) {
            PaycheckDay next = day;
            next.services.removeAll(id);
            if (on) next.services.append(id);
            save(next);
        });
        flow->addWidget(c);
    };
    for (const ServiceType& t : f.types) {
        listed << t.id();
        chip(t.id(), t.name(), day.services.contains(t.id()));
    }
    // A chosen service whose type is no longer in the list still gets a chip, ticked, so it stays
    // visible and can be unticked. Once saved without it, the next build has no chip for it.
    for (const QString& id : day.services) {
        if (listed.contains(id)) continue;
        // The id may lead to no record or to one of another kind; both show "Removed type", as
        // there is no name to read.
        const SyncRecord* r = repo_.get(id);
        chip(id, r && r->type == ServiceType::recordType ? ServiceType(*r).name() : QStringLiteral("Removed type"), true);
    }
    return chips;
}

// The company's pay of the day.
QWidget* PaycheckDayScreen::dayPayCard(const DayFacts& f)
{
    const std::optional<Person>& person = f.person;
    auto* payCard = new SectionCard(QStringLiteral("Pay of this day"),
                                    {.subtitle = QStringLiteral("Only the company changes it. Empty: the usual pay of ") +
                                                 (person ? f.firstName : QStringLiteral("the person")) + u'.',
                                     .icon = QStringLiteral("payments")});
    payCard->setObjectName(QStringLiteral("paycheck-day-pay"));
    // Amounts set for this very day. A field that is not an object, or an item that is not a
    // number, is passed over as if nothing were stored.
    QList<std::pair<PayItem, double>> current;
    if (f.paycheck) {
        const Json& stored = f.paycheck->record()[PayRates::dayKey(date_)];
        if (stored.is_object())
            for (PayItem item : {PayItem::service, PayItem::duty, PayItem::travel})
                if (const auto* v = stored.as_object().if_contains(key(item).toStdString()); v && v->is_number())
                    current.append({item, v->to_number<double>()});
    }
    auto* fields = new QHBoxLayout;
    for (PayItem item : {PayItem::service, PayItem::duty, PayItem::travel}) {
        QString value;
        for (const auto& [i, a] : current)
            if (i == item) value = paycheckDayPlain(a);
        // The role's amount with the person's own change applied. It serves only as the hint in an
        // empty field and is not saved. Whole amounts show one decimal, others two: 90 gives
        // "90.0", 92.5 gives "92.50".
        const double usual = PayLookups::payPersonal(person, item).apply(PayLookups::payBase(repo_, person, item));
        auto* field = new AutoField(value, [this, current, item](const QString& text) {
            // Starts from the other items' amounts, since savePayDay replaces all of them
            // together. With service 90 and travel 50 stored, clearing service passes on travel 50
            // alone.
            QList<std::pair<PayItem, double>> next;
            for (const auto& entry : current)
                if (entry.first != item) next.append(entry);
            // Text that gives no number leaves the item out, and the usual pay counts again; a
            // typed 0 is kept as an amount of its own.
            if (const std::optional<double> v = Numbers::parseReal(text)) next.append({item, *v});
            // The edited item was added at the end; sorting puts the pairs back in the order of
            // the enum, whichever field was changed.
            std::sort(next.begin(), next.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            PaycheckActions::savePayDay(repo_, userId_, date_, next);
        }, {.label = label(item), .hint = QString::number(usual, 'f', usual == std::floor(usual) ? 1 : 2), .unit = QStringLiteral("€"),
            .keyboard = KeyboardKind::decimal});
        field->setObjectName(QStringLiteral("day-pay-") + key(item) + u'-' + date_);
        fields->addWidget(field);
    }
    auto* holder = new QWidget;
    holder->setLayout(fields);
    payCard->addWidget(holder);
    return payCard;
}

QWidget* PaycheckDayScreen::dayDrivingCard(const DayFacts& f)
{
    const PaycheckDay& day = f.day;
    const QList<Vehicle>& vehicles = f.vehicles;
    // Stays null on a read-only day, and the card then has no button at its edge.
    QToolButton* addTrip = nullptr;
    if (f.editable) {
        addTrip = paycheckDayAdd(QStringLiteral("paycheck-add-trip"), QStringLiteral("Add a trip"));
        // The handler takes the first vehicle for the new trip, so it must not run with an empty
        // list.
        addTrip->setEnabled(!vehicles.isEmpty());
        connect(addTrip, &QToolButton::clicked, this, [this, day, vehicles] {
            PaycheckDay next = day;
            next.trips.append(PaycheckTrip{.id = newId(), .vehicleId = vehicles.first().id});
            save(next);
        });
    }
    auto* driving = new SectionCard(QStringLiteral("Driving"), {.subtitle = QStringLiteral("Moving from one place to another with your own vehicle"),
                                                                .icon = QStringLiteral("directions_car"),
                                                                .trailing = addTrip});
    driving->setObjectName(QStringLiteral("paycheck-day-driving"));
    if (vehicles.isEmpty() && f.editable) {
        // Only the owner gets the way to the vehicles: VehiclesScreen is opened without a user id.
        // Another editor just reads that there are none.
        if (f.own) {
            auto* line = new QWidget;
            auto* l = new QHBoxLayout(line);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(new QLabel(QStringLiteral("Add your vehicle first.")));
            auto* go = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Vehicles"));
            go->setObjectName(QStringLiteral("paycheck-vehicles"));
            go->setFlat(true);
            connect(go, &QPushButton::clicked, this, [this] { pushPage(this, new VehiclesScreen(repo_)); });
            l->addWidget(go);
            l->addStretch();
            driving->addWidget(line);
        } else {
            driving->addWidget(new QLabel((f.person ? f.firstName : QStringLiteral("The person")) + QStringLiteral(" has no vehicles.")));
        }
    } else if (day.trips.isEmpty() && !vehicles.isEmpty()) {
        driving->addWidget(new QLabel(QStringLiteral("No trips this day.")));
    }
    // Trips are listed even when the person has no vehicles left, so older entries stay visible.
    for (const PaycheckTrip& trip : day.trips) driving->addWidget(dayTripRow(f, trip));
    return driving;
}

QWidget* PaycheckDayScreen::dayTripRow(const DayFacts& f, const PaycheckTrip& trip)
{
    const PaycheckDay& day = f.day;
    const bool editable = f.editable;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("paycheck-trip-") + trip.id);
    auto* rl = new QVBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 12);
    // Shared by the fields of the row: copies the day, edits the trip with this id and saves. The
    // trip is found by id and not by position, and the handlers hold copies of this function
    // because it ends with the row's construction.
    const auto change = [this, day, id = trip.id](const std::function<void(PaycheckTrip&)>& edit) {
        PaycheckDay next = day;
        for (PaycheckTrip& t : next.trips)
            if (t.id == id) edit(t);
        save(next);
    };
    auto* top = new QHBoxLayout;
    auto* vehicle = new QComboBox;
    vehicle->setObjectName(QStringLiteral("paycheck-trip-vehicle"));
    for (const Vehicle& v : f.vehicles) vehicle->addItem(v.label(), v.id);
    // -1 stands for two cases, a trip without a vehicle and a vehicle no longer in the list. The
    // box shows no choice in either; the label further down appears only for the second.
    const int at = trip.vehicleId ? vehicle->findData(*trip.vehicleId) : -1;
    vehicle->setCurrentIndex(at);
    vehicle->setEnabled(editable);
    // activated reports a choice made by the user, not the index set while building, so opening
    // the page writes nothing.
    connect(vehicle, &QComboBox::activated, this, [vehicle, change](int index) {
        const QString id = vehicle->itemData(index).toString();
        change([id](PaycheckTrip& t) { t.vehicleId = id; });
    });
    top->addWidget(vehicle, 1);
    if (editable) {
        auto* remove = iconButton(QStringLiteral("paycheck-trip-remove"), QStringLiteral("delete"), QStringLiteral("Remove trip"));
        connect(remove, &QToolButton::clicked, this, [this, day, id = trip.id] {
            // The removal runs after the question, when this row may be gone, so it holds the day
            // and the id and not the trip itself.
            paycheckDayAskRemove(this, QStringLiteral("this trip"), QString(), [this, day, id] {
                PaycheckDay next = day;
                next.trips.removeIf([&id](const PaycheckTrip& t) { return t.id == id; });
                save(next);
            });
        });
        top->addWidget(remove);
    }
    rl->addLayout(top);
    if (trip.vehicleId && at < 0) rl->addWidget(new QLabel(QStringLiteral("Removed: vehicle")));
    auto* places = new QHBoxLayout;
    auto* from = new AutoField(trip.from, [change](const QString& t) { change([t](PaycheckTrip& x) { x.from = t.trimmed(); }); },
                               {.label = QStringLiteral("From"), .enabled = editable});
    from->setObjectName(QStringLiteral("paycheck-trip-from"));
    auto* to = new AutoField(trip.to, [change](const QString& t) { change([t](PaycheckTrip& x) { x.to = t.trimmed(); }); },
                             {.label = QStringLiteral("To"), .enabled = editable});
    to->setObjectName(QStringLiteral("paycheck-trip-to"));
    auto* km = new AutoField(trip.km ? trip.km->toText() : QString(),
                             [change](const QString& t) { change([t](PaycheckTrip& x) { x.km = paycheckDayNumber(t); }); },
                             {.label = QStringLiteral("km"), .keyboard = KeyboardKind::decimal, .enabled = editable});
    km->setObjectName(QStringLiteral("paycheck-trip-km"));
    km->setFixedWidth(90);
    places->addWidget(from, 1);
    places->addWidget(to, 1);
    places->addWidget(km);
    rl->addLayout(places);
    return row;
}

QWidget* PaycheckDayScreen::dayCostsCard(const DayFacts& f)
{
    const PaycheckDay& day = f.day;
    QToolButton* addCost = nullptr;
    if (f.editable) {
        addCost = paycheckDayAdd(QStringLiteral("paycheck-add-cost"), QStringLiteral("Add a cost"));
        connect(addCost, &QToolButton::clicked, this, [this, day] {
            PaycheckDay next = day;
            // A new cost has just an id, which later edits, the receipt and the removal use to
            // find it in the day.
            next.costs.append(PaycheckCost{.id = newId()});
            save(next);
        });
    }
    auto* costs = new SectionCard(QStringLiteral("Costs"), {.subtitle = day.costs.isEmpty() ? QStringLiteral("Expenses of the day, with a photo of the receipt")
                                                                                            : QStringLiteral("Total ") + Paycheck::formatEuro(day.costTotal().toDouble()),
                                                            .icon = QStringLiteral("receipt_long"),
                                                            .trailing = addCost});
    costs->setObjectName(QStringLiteral("paycheck-day-costs"));
    if (day.costs.isEmpty()) costs->addWidget(new QLabel(QStringLiteral("No costs this day.")));
    for (const PaycheckCost& cost : day.costs)
        costs->addWidget(new PaycheckCostRow(repo_, cost, f.editable, this,
                                             [this, day](const PaycheckCost& changed) {
                                                 // The row returns one changed cost; here it takes
                                                 // the place of the one with the same id, and the day
                                                 // is saved whole with its other costs as they were.
                                                 PaycheckDay next = day;
                                                 for (PaycheckCost& c : next.costs)
                                                     if (c.id == changed.id) c = changed;
                                                 save(next);
                                             },
                                             [this, day, id = cost.id] {
                                                 PaycheckDay next = day;
                                                 next.costs.removeIf([&id](const PaycheckCost& c) { return c.id == id; });
                                                 save(next);
                                             }));
    return costs;
}

// Notes: applied to the day as stored when the field commits, on the date it was built for.
QWidget* PaycheckDayScreen::dayNotesCard(const DayFacts& f)
{
    auto* notesCard = new SectionCard(QStringLiteral("Notes"), {.icon = QStringLiteral("notes")});
    // Holds the repo, the user id and the date but not the screen, so it does not depend on what
    // the screen shows by then. Reading the day afresh keeps a trip or cost added since the field
    // was built, which a copy from build time would overwrite.
    auto* notes = new AutoField(f.day.notes, [&repo = repo_, userId = userId_, date = date_](const QString& text) {
        const std::optional<Paycheck> now = PaycheckLookups::paycheck(repo, userId, Paycheck::monthOf(date));
        // Without a record the notes become the first entry of the month, on a day that has only
        // its key.
        PaycheckDay stored = now ? now->day(date) : PaycheckDay{.key = date};
        stored.notes = text.trimmed();
        PaycheckActions::saveDay(repo, userId, stored);
    }, {.hint = QStringLiteral("Anything the office should know about this day"), .lines = 4, .enabled = f.editable});
    notes->setObjectName(QStringLiteral("paycheck-day-notes"));
    notesCard->addWidget(notes);
    return notesCard;
}
