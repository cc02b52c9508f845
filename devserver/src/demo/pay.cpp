// Pay: the service types the office keeps, the people's own vehicles, and their monthly
// paychecks with the days' services, costs and drives, in every state of the review: a past
// month accepted (the server stamps its PDF), one sent, one denied with the office's note, and
// this month's drafts.

#include "demo/demo_areas.h"

#include "personnel/paycheck.h"
#include "roster/roster_category.h"

#include <QSet>

#include <vector>

#include <iterator>

namespace DevServer::Demo {

namespace PayArea {

const struct {
    const char* key;
    const char* name;
} serviceTypes[] = {
    {"svc-standby", "Standby at home"},
    {"svc-training", "Training day"},
    {"svc-office", "Office day"},
    {"svc-simulator", "Simulator session"},
    {"svc-travel", "Travel to another base"},
};

QString serviceId(std::string_view key) { return QStringLiteral("serviceType:") + demoId(key); }

// The person's days of a month: every third day a service added by hand, some with a drive
// or a meal.
void addMonthDays(FieldChanges& fields, const QDate& first, int days, const QString& vehicleId, int seed)
{
    for (int i = 0; i < days; ++i) {
        const QDate date = first.addDays(i);
        if ((i + seed) % 3 != 0) continue;
        PaycheckDay day;
        day.key = date.toString(Qt::ISODate);
        day.services = {serviceId(serviceTypes[(i + seed) % std::size(serviceTypes)].key)};
        if ((i + seed) % 2 == 0) {
            day.trips = {PaycheckTrip{QStringLiteral("trip-") + day.key, vehicleId, QStringLiteral("Home"), QStringLiteral("Base"),
                                      Number(18 + (i + seed) % 5 * 6)}};
        }
        if ((i + seed) % 4 == 0) {
            day.costs = {PaycheckCost{QStringLiteral("cost-") + day.key, QStringLiteral("Meal"), Number(14.5), std::nullopt}};
            day.notes = QStringLiteral("Late mission, dinner on the way back");
        }
        fields.set(QStringLiteral("d.") + day.key, day.toJson());
    }
}

// The large company's crews, medics and technicians other than the demo users: three years of
// monthly paychecks, each sent by its owner and accepted by the office; last month's sent and
// this month's draft.
void writeYearsOfPay(Context& demo, const QDate& thisMonth)
{
    const Author office = demo.as("olga.office");
    QSet<QString> demoUsers;
    for (const DemoUser& user : demo.users()) demoUsers.insert(QString::fromStdString(user.userId));
    std::vector<Person> staff;
    for (const Person& person : Lookups::people(demo.records())) {
        const QList<RosterCategory> categories = PersonRosterCategories::rosterCategories(person);
        if (demoUsers.contains(person.id())) continue;
        if (categories.contains(RosterCategory::flightCrew) || categories.contains(RosterCategory::medical) ||
            categories.contains(RosterCategory::maintenance))
            staff.push_back(person);
    }
    int seed = 0;
    for (const Person& person : staff) {
        const Author owner = demo.asUser(person.id());
        const QString vehicleId = demoId(person.username().toStdString() + "-car");
        owner.put(Person::recordType, person.id(),
                  {{Vehicle::key(vehicleId),
                    Vehicle{vehicleId, QStringLiteral("FC%1XY").arg(100 + seed % 900), QStringLiteral("car"), QStringLiteral("Fiat Panda")}.toJson()}});
        for (int m = -36; m <= 0; ++m) {
            const QDate first = thisMonth.addMonths(m);
            const QString month = first.toString(QStringLiteral("yyyy-MM"));
            FieldChanges fields = FieldChanges::fromJson(Paycheck::keyFields(person.id(), month));
            addMonthDays(fields, first, m == 0 ? demo.today.day() : first.daysInMonth(), vehicleId, seed + m);
            if (m < 0) fields.set("status", toJson(key(PaycheckStatus::sent)));
            owner.put(Paycheck::recordType, Paycheck::idFor(person.id(), month), fields);
        }
        ++seed;
    }
    demo.flush();
    for (const Person& person : staff)
        for (int m = -36; m <= -2; ++m) {
            const QString month = thisMonth.addMonths(m).toString(QStringLiteral("yyyy-MM"));
            FieldChanges review = FieldChanges::fromJson(Paycheck::keyFields(person.id(), month));
            review.set("status", toJson(key(PaycheckStatus::accepted)));
            office.put(Paycheck::recordType, Paycheck::idFor(person.id(), month), review);
        }
}

} // namespace PayArea

void pay(Context& demo)
{
    using namespace PayArea;
    const Author office = demo.as("olga.office");
    int order = 0;
    for (const auto& type : serviceTypes)
        office.put(ServiceType::recordType, serviceId(type.key), {{"name", type.name}, {"order", order++}});

    const QDate thisMonth(demo.today.year(), demo.today.month(), 1);
    const QDate lastMonth = thisMonth.addMonths(-1);
    const QString last = lastMonth.toString(QStringLiteral("yyyy-MM"));
    const QString now = thisMonth.toString(QStringLiteral("yyyy-MM"));
    const struct {
        const char* username;
        const char* plate;
        const char* model;
        // What became of last month's paycheck.
        PaycheckStatus last;
    } people[] = {
        {"anna.pilot", "FB123CD", "Volkswagen Golf", PaycheckStatus::accepted},
        {"marco.pilot", "GA456EF", "Fiat Panda", PaycheckStatus::sent},
        {"tom.tcm", "EZ789GH", "Subaru Forester", PaycheckStatus::denied},
        {"dora.doctor", "FK246LM", "Toyota Yaris", PaycheckStatus::accepted},
    };
    int seed = 0;
    for (const auto& p : people) {
        const Author owner = demo.as(p.username);
        const QString vehicleId = demoId(std::string(p.username) + "-car");
        owner.put(Person::recordType, owner.userId(),
                  {{Vehicle::key(vehicleId), Vehicle{vehicleId, p.plate, QStringLiteral("car"), p.model}.toJson()}});
        FieldChanges month = FieldChanges::fromJson(Paycheck::keyFields(owner.userId(), last));
        addMonthDays(month, lastMonth, lastMonth.daysInMonth(), vehicleId, seed);
        month.set("extraCosts", JsonArray{PaycheckCost{"parking", "Parking at the hospital", Number(6), std::nullopt}.toJson()});
        month.set("status", toJson(key(PaycheckStatus::sent)));
        owner.put(Paycheck::recordType, Paycheck::idFor(owner.userId(), last), month);
        // This month so far, still a draft.
        FieldChanges draft = FieldChanges::fromJson(Paycheck::keyFields(owner.userId(), now));
        addMonthDays(draft, thisMonth, demo.today.day(), vehicleId, seed + 1);
        owner.put(Paycheck::recordType, Paycheck::idFor(owner.userId(), now), draft);
        ++seed;
    }
    demo.flush();
    // The office reviews last month: the server makes the PDF of an accepted one.
    for (const auto& p : people) {
        if (p.last == PaycheckStatus::sent) continue;
        const QString userId = demo.userId(p.username);
        FieldChanges review = FieldChanges::fromJson(Paycheck::keyFields(userId, last));
        review.set("status", toJson(key(p.last)));
        if (p.last == PaycheckStatus::denied)
            review.set("reviewNote", QStringLiteral("The training day on the 12th was a simulator session: please correct it and send again."));
        office.put(Paycheck::recordType, Paycheck::idFor(userId, last), review);
    }
    if (demo.large()) writeYearsOfPay(demo, thisMonth);
}

} // namespace DevServer::Demo
