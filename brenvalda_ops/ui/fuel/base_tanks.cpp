/*
 * Shows a fuel tank's log in a sheet and opens the dialogs that change tanks and their entries.
 * Every dialog works on ids and reads the repo again when it is confirmed, because the store and
 * the person's rights can change while it is open. Rights are therefore tested twice: when a
 * button is offered and again just before a write. Saves go through TankRecords, which turns the
 * typed texts into record fields or into nothing, and in that case nothing is written.
 */
#include "ui/fuel/base_tanks.h"

#include "flight/fuel_tanks.h"
#include "flight/tank_texts.h"
#include "model/base.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/fuel/tank_gauge.h"
#include "ui/widgets/gear_label.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_banner.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace TankRights {
bool mayManage(const Repo& repo)
{
    return BaseRules::canManage(repo.signedInPerson());
}
// Recording has no rule of its own: whoever may read the tanks may also add readings and
// deliveries.
bool mayRecord(const Repo& repo)
{
    return FuelRules::canReadTanks(repo.signedInPerson());
}
} // namespace TankRights

namespace {

// The parameters are values, apart from the repo, so that they live on in the coroutine while the
// question is open. Callers drop the returned task; QCoro lets the coroutine run to its end all
// the same.
QCoro::Task<> baseTanksRemoveTank(QPointer<QWidget> context, Repo& repo, QString tankId, QString name)
{
    const bool ok = co_await confirm(context, QStringLiteral("Remove ") + name + u'?',
                                     QStringLiteral("The tank and its level disappear for everybody."), QStringLiteral("Remove"));
    // The right is tested after the wait, since it may have been lost while the question was open.
    if (ok && TankRights::mayManage(repo)) repo.remove(FuelTank::recordType, tankId);
}

// Takes away the log record and writes no level: the widgets get the level from tankLevel, which
// is asked again when they are rebuilt.
QCoro::Task<> baseTanksRemoveLog(QPointer<QWidget> context, Repo& repo, QString logId)
{
    const bool ok = co_await confirm(context, QStringLiteral("Remove this entry?"), QStringLiteral("The level is worked out again without it."),
                                     QStringLiteral("Remove"));
    if (ok && TankRights::mayManage(repo)) repo.remove(TankLog::recordType, logId);
}

} // namespace

// Asks for litres and a note and saves them as a new log entry. An amount that tankLevel and
// overCapacity find too large leads to a second dialog, and the entry is then written only from
// there. Does nothing if the tank is not found.
void addTankLog(QWidget* context, Repo& repo, const QString& tankId, TankLogKind kind)
{
    const auto tank = FuelTankLookups::fuelTank(repo, tankId);
    if (!tank) return;
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    auto* liters = new QLineEdit;
    liters->setObjectName(QStringLiteral("tank-log-liters"));
    auto* unit = new QHBoxLayout;
    unit->addWidget(liters);
    unit->addWidget(new QLabel(QStringLiteral("L")));
    auto* note = new QLineEdit;
    note->setObjectName(QStringLiteral("tank-log-note"));
    form->addRow(kind == TankLogKind::reading ? QStringLiteral("Litres in the tank") : QStringLiteral("Litres delivered"), unit);
    form->addRow(QStringLiteral("Note (optional)"), note);
    // Turns null when the context widget is destroyed, so the save handler can tell whether there
    // is still a widget to open the second dialog on.
    QPointer<QWidget> guard(context);
    auto* dialog = openMxDialog(context, (kind == TankLogKind::reading ? QStringLiteral("Reading · ") : QStringLiteral("Delivery · ")) + tank->name(),
                                QStringLiteral("Save"), body, [guard, &repo, tankId, kind, liters, note] {
                                    if (!TankRights::mayRecord(repo)) return;
                                    // The texts are read when Save is pressed, and the time of the
                                    // entry is taken then too, not when the dialog opened.
                                    const auto fields = TankRecords::logFields(tankId, kind, liters->text(), note->text(), repo.userId(),
                                                                               MxRepo::now(repo));
                                    if (!fields) return;
                                    // Shared by the direct save and by "Save anyway". It holds its
                                    // own copy of the fields because the second dialog runs it
                                    // after this handler has returned, and it tests the right
                                    // again for the same reason. The record id is made at the
                                    // moment of writing.
                                    const auto write = [&repo, changes = *fields] {
                                        if (TankRights::mayRecord(repo)) repo.patch(TankLog::recordType, QStringLiteral("tankLog:") + newId(), changes);
                                    };
                                    // The tank is looked up afresh so that the amount is compared
                                    // with the present level, including entries that arrived while
                                    // the dialog was open.
                                    const auto tankNow = FuelTankLookups::fuelTank(repo, tankId);
                                    // Takes the number that logFields made of the text, so the
                                    // check and the saved entry use the same value. It relies on
                                    // "liters" being present whenever logFields returns fields.
                                    const double typed = fields->find(u"liters")->to_number<double>();
                                    const std::optional<QString> over =
                                        tankNow ? TankTexts::overCapacity(FuelTankLookups::tankLevel(repo, *tankNow), kind, typed) : std::nullopt;
                                    if (!over) return write();
                                    // More than the tank holds is kept only when the person says so.
                                    if (!guard) return;
                                    auto* text = new QLabel(*over + QStringLiteral(" Save it as typed?"));
                                    text->setWordWrap(true);
                                    AskDialog* ask = openMxDialog(guard, kind == TankLogKind::delivery ? QStringLiteral("This delivery does not fit")
                                                                                                       : QStringLiteral("More than the tank holds"),
                                                                  QStringLiteral("Save anyway"), text, write);
                                    ask->setObjectName(QStringLiteral("tank-over-capacity"));
                                    // Enter keeps what the tank holds: saving the overfill takes the button itself.
                                    ask->actionButton()->setAutoDefault(false);
                                    ask->actionButton()->setDefault(false);
                                    ask->cancelButton()->setDefault(true);
                                    ask->cancelButton()->setFocus();
                                });
    dialog->setObjectName(QStringLiteral("tank-log-dialog"));
    liters->setFocus();
}

// One dialog serves both cases. A tankId selects editing, and ownerId is then ignored; without a
// tankId a new tank is made for ownerId.
void editTank(QWidget* context, Repo& repo, const std::optional<QString>& ownerId, const std::optional<QString>& tankId)
{
    const auto tank = tankId ? FuelTankLookups::fuelTank(repo, *tankId) : std::nullopt;
    // An id whose tank is no longer found must not fall through to the "new tank" case.
    if (tankId && !tank) return;
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    const auto edit = [&](const char* name, const QString& text, const QString& hint = {}) {
        auto* e = new QLineEdit(text);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(hint);
        return e;
    };
    auto* name = edit("tank-name-field", tank ? tank->name() : QString(), QStringLiteral("Tank 1"));
    // Fifteen digits keep large values as typed: with the default six, 1234567 would appear as
    // 1.23457e+06 and be saved back rounded. A tank without a capacity starts with an empty field.
    auto* capacity = edit("tank-capacity-field", tank && tank->capacity() ? QString::number(*tank->capacity(), 'g', 15) : QString());
    auto* fuelType = edit("tank-fuel-type-field", tank ? tank->fuelType() : QStringLiteral("Jet A-1"));
    // A new tank starts with a limit of 25 percent.
    auto* low = edit("tank-low-field", QString::number(tank ? tank->lowPercent() : 25, 'g', 15));
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Capacity (L)"), capacity);
    form->addRow(QStringLiteral("Fuel type"), fuelType);
    form->addRow(QStringLiteral("Low below (%)"), low);
    QPointer<QWidget> guard(context);
    // A new tank's id is fixed when the dialog opens, so the save handler patches the same record
    // however often it runs.
    const QString id = tank ? tank->id() : QStringLiteral("fuelTank:") + newId();
    const std::optional<QString> owner = tank ? std::nullopt : ownerId;
    auto* dialog = openMxDialog(context, tank ? QStringLiteral("Tank") : QStringLiteral("New tank"), QStringLiteral("Save"), body,
                                [guard, &repo, id, owner, name, capacity, fuelType, low] {
                                    if (!guard || !TankRights::mayManage(repo)) return;
                                    // Counted at save time: an owner that already has two tanks
                                    // gives the new one order 2, which follows 0 and 1.
                                    const int order = owner ? int(FuelTankLookups::fuelTanks(repo, *owner).size()) : 0;
                                    const auto fields = TankRecords::tankFields(
                                        {name->text(), capacity->text(), fuelType->text(), low->text()}, owner, order);
                                    if (fields) repo.patch(FuelTank::recordType, id, *fields);
                                });
    dialog->setObjectName(QStringLiteral("tank-dialog"));
    if (tank) {
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("tank-remove"));
        // The button joins the row that holds Cancel. Adding it to that layout also gives it a
        // parent, so it is deleted with the dialog.
        if (auto* row = dialog->cancelButton()->parentWidget()->layout()) row->addWidget(remove);
        const QString tankName = tank->name();
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, guard, &repo, id, tankName] {
            // The edit dialog is closed first, and the question then opens on the original
            // context, not on the dialog that is going away.
            dialog->reject();
            if (guard) baseTanksRemoveTank(guard, repo, id, tankName);
        });
    } else {
        name->setFocus();
    }
}

// Opens a sheet with the tank's gauge, title and log entries. The builder captures just the repo
// and the tank's id and looks everything else up on each run, so every rebuild shows current data.
void showTankLog(QWidget* context, Repo& repo, const QString& tankId)
{
    auto* content = new RepoBuilder(repo, [&repo, tankId]() -> QWidget* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("tank-sheet"));
        auto* column = new QVBoxLayout(box);
        const auto tank = FuelTankLookups::fuelTank(repo, tankId);
        // The tank may be removed while its sheet is open; a rebuild then shows an empty box.
        if (!tank) return box;
        const QDateTime now = MxRepo::now(repo);
        // Decides on the edit button and on the bin of each row, and is worked out anew with every
        // rebuild.
        const bool manage = TankRights::mayManage(repo);
        auto* head = new QHBoxLayout;
        head->addWidget(new TankGauge(FuelTankLookups::tankLevel(repo, *tank)));
        QString title = tank->name() + QStringLiteral(" · ") + tank->fuelType();
        if (const auto c = tank->capacity()) title += QStringLiteral(" · ") + TankTexts::liters(*c) + QStringLiteral(" L");
        auto* titleLabel = gearLabel(title);
        titleLabel->setObjectName(QStringLiteral("tank-sheet-title"));
        head->addWidget(titleLabel, 1);
        if (manage) {
            auto* edit = new QToolButton;
            edit->setObjectName(QStringLiteral("tank-edit"));
            edit->setIcon(materialIcon(QStringLiteral("edit")));
            edit->setToolTip(QStringLiteral("Edit tank"));
            // With box as the receiver, the connection ends when a rebuild discards the box.
            QObject::connect(edit, &QToolButton::clicked, box, [box, &repo, tankId] { editTank(box, repo, std::nullopt, tankId); });
            head->addWidget(edit);
        }
        column->addLayout(head);
        const QList<TankLog> logs = FuelTankLookups::tankLogs(repo, tankId);
        if (logs.isEmpty()) column->addWidget(gearLabel(QStringLiteral("No readings or deliveries yet."), true));
        for (const TankLog& log : logs) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("tank-log-") + log.id());
            auto* l = new QHBoxLayout(row);
            const bool reading = log.kind() == TankLogKind::reading;
            l->addWidget(new IconLabel(reading ? QStringLiteral("speed") : QStringLiteral("local_shipping"), 20));
            auto* texts = new QVBoxLayout;
            // An entry without litres is shown as 0.
            const double liters = log.liters().value_or(0);
            auto* t = new QLabel(reading ? QStringLiteral("Reading ") + TankTexts::liters(liters) + QStringLiteral(" L")
                                         : QStringLiteral("Delivery +") + TankTexts::liters(liters) + QStringLiteral(" L"));
            t->setObjectName(QStringLiteral("tank-log-title"));
            texts->addWidget(t);
            // Only the parts that exist are collected, so the separator never stands alone: an
            // entry with a time and a note but no known recorder reads as time · note.
            QStringList parts;
            if (const auto at = log.time()) parts << TankTexts::when(*at, now);
            const QString by = log.record().str("recordedBy").value_or(QString());
            if (const auto who = by.isEmpty() ? std::nullopt : Lookups::person(repo, by)) parts << who->fullName();
            const QString note = log.record().str("note").value_or(QString());
            if (!note.isEmpty()) parts << note;
            auto* sub = gearLabel(parts.join(QStringLiteral(" · ")), true);
            sub->setObjectName(QStringLiteral("tank-log-subtitle"));
            texts->addWidget(sub);
            l->addLayout(texts, 1);
            if (manage) {
                auto* bin = new QToolButton;
                bin->setObjectName(QStringLiteral("tank-log-remove"));
                bin->setIcon(materialIcon(QStringLiteral("delete")));
                bin->setToolTip(QStringLiteral("Remove"));
                // The id is copied because log refers to an element of a list that is gone by the
                // time of the click.
                const QString logId = log.id();
                QObject::connect(bin, &QToolButton::clicked, box, [box, &repo, logId] { baseTanksRemoveLog(box, repo, logId); });
                l->addWidget(bin);
            }
            column->addWidget(row);
        }
        column->addStretch();
        return box;
    });
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.6});
    sheet->setObjectName(QStringLiteral("tank-log-sheet"));
    sheet->open();
}
