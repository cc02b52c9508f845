/*
 * Lists the signed-in person's vehicles as rows that are edited in place. The vehicles live inside
 * the user record, each under its own key, so adding, changing and removing are patches of that
 * record. A change to one field is applied to a copy of the vehicle, and the whole vehicle is
 * written back. The rows are made in the builder's function, which reads the person afresh when it
 * runs.
 */
#include "ui/paychecks/vehicles_section.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/paycheck.h"
#include "services/repo.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Writes null under the vehicle's key once the question is confirmed, which leaves the person's
// other vehicles alone. The strings come by value because the row that started this can be gone
// before the answer.
QCoro::Task<> vehiclesRemove(QWidget* page, Repo& repo, QString personId, QString vehicleId, QString plate)
{
    QPointer<QWidget> self(page);
    // A vehicle just added has no plate yet, so the question needs other words for it.
    const QString question = QStringLiteral("Remove ") + (plate.isEmpty() ? QStringLiteral("this vehicle") : plate) + u'?';
    if (!co_await confirm(page, question,
                          QStringLiteral("Trips already entered keep their kilometres."), QStringLiteral("Remove")) ||
        !self)
        co_return;
    repo.patch(QStringLiteral("user"), personId, {{Vehicle::key(vehicleId), Json()}});
}

// These texts are both shown and stored as the type, so a reworded entry no longer matches
// vehicles saved under the old text. The last entry also stands in for unknown types and has to
// stay last.
const QStringList vehicleKinds{"Car", "Motorcycle", "Scooter", "Van", "Bicycle", "Other"};

} // namespace

VehiclesSection::VehiclesSection(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicles-section"));
    auto* builder = new RepoBuilder(repo, [this, &repo]() -> QWidget* {
        const std::optional<Person> me = repo.signedInPerson();
        // Without a person there is no record to patch, so neither the card nor its add button is
        // built.
        if (!me) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
        const QString personId = me->id();
        auto* add = new QToolButton;
        add->setObjectName(QStringLiteral("vehicle-add"));
        add->setIcon(materialIcon(QStringLiteral("add")));
        add->setToolTip(QStringLiteral("Add a vehicle"));
        // Stores the vehicle at once, before anything is typed. Its empty plate makes the new row
        // ask for the focus when it is built.
        connect(add, &QToolButton::clicked, this, [&repo, personId] {
            JsonObject v;
            v["plate"] = toJson(QString());
            v["type"] = toJson(QStringLiteral("Car"));
            repo.patch(QStringLiteral("user"), personId, {{Vehicle::key(newId()), Json(v)}});
        });
        auto* card = new SectionCard(QStringLiteral("Vehicles"),
                                     {.subtitle = QStringLiteral("Used for driving in your paychecks. The office sees them when checking a month."),
                                      .icon = QStringLiteral("directions_car"),
                                      .trailing = add});
        const QList<Vehicle> vehicles = PersonVehicles::vehicles(*me);
        if (vehicles.isEmpty()) card->addWidget(new QLabel(QStringLiteral("No vehicles yet. Tap + to add your car.")));
        for (const Vehicle& v : vehicles) {
            // Each change starts from the vehicle as stored now, so two quick edits both stay.
            const auto write = [&repo, personId, v](const std::function<void(Vehicle&)>& change) {
                const std::optional<Person> now = Lookups::person(repo, personId);
                // The copy from build time is used only if the person or the vehicle is not found.
                Vehicle next = (now ? PersonVehicles::vehicle(*now, v.id) : std::nullopt).value_or(v);
                change(next);
                repo.patch(QStringLiteral("user"), personId, {{Vehicle::key(v.id), Json(next.toJson())}});
            };
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("vehicle-") + v.id);
            auto* flow = new FlowLayout(row, 8, 8);
            // The plate is stored trimmed and in capitals: " ab123cd " becomes "AB123CD".
            auto* plate = new AutoField(v.plate, [write](const QString& t) { write([t](Vehicle& x) { x.plate = t.trimmed().toUpper(); }); },
                                        {.label = QStringLiteral("Licence plate"), .autofocus = v.plate.isEmpty()});
            plate->setObjectName(QStringLiteral("vehicle-plate"));
            plate->setFixedWidth(160);
            auto* model = new AutoField(v.model, [write](const QString& t) { write([t](Vehicle& x) { x.model = t.trimmed(); }); },
                                        {.label = QStringLiteral("Model"), .hint = QStringLiteral("e.g. Fiat Panda")});
            model->setObjectName(QStringLiteral("vehicle-model"));
            model->setFixedWidth(200);
            auto* kind = new QComboBox;
            kind->setObjectName(QStringLiteral("vehicle-kind"));
            kind->addItems(vehicleKinds);
            // A stored type outside the list, say "Truck", selects index 6 - 1 = 5, "Other". The
            // record keeps "Truck" until a kind is picked.
            kind->setCurrentIndex(vehicleKinds.contains(v.type) ? static_cast<int>(vehicleKinds.indexOf(v.type)) : static_cast<int>(vehicleKinds.size()) - 1);
            kind->setFixedWidth(160);
            // activated is sent only for a choice made by the user, so a change of index from code
            // writes nothing.
            connect(kind, &QComboBox::activated, this, [kind, write](int i) {
                const QString k = kind->itemText(i);
                write([k](Vehicle& x) { x.type = k; });
            });
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("vehicle-remove"));
            remove->setIcon(materialIcon(QStringLiteral("delete")));
            remove->setToolTip(QStringLiteral("Remove"));
            // Passes the section and not the row, so the removal still goes through if the rows
            // are rebuilt while the question is open.
            connect(remove, &QToolButton::clicked, this, [this, &repo, personId, id = v.id, p = v.plate] { vehiclesRemove(this, repo, personId, id, p); });
            flow->addWidget(plate);
            flow->addWidget(model);
            flow->addWidget(kind);
            flow->addWidget(remove);
            card->addWidget(row);
        }
        return card;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(builder);
}
