/*
 * Edits pay per day on two levels: amounts per role in a grid of fields, and changes for single
 * people in a list. Role amounts stay in the line edits until a Save button calls save(), which
 * finds them through fields_ and writes two settings. The personal card is made by a RepoBuilder
 * instead, and its entries open a dialog through the coroutines at the top. Service and duty
 * amounts live under payRates and travel under travelAllowances, so loading and saving both treat
 * travel apart.
 */
#include "ui/paychecks/pay_rates_screen.h"

#include "model/lookups.h"
#include "model/person.h"
#include "personnel/pay.h"
#include "services/repo.h"
#include "travel/travel_allowances.h"
#include "ui/paychecks/paychecks_parts.h"
#include "ui/paychecks/person_pay_dialog.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "model/number.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The first match counts. No match gives an empty string, which leaves the field blank with its
// placeholder showing.
QString payRatesStored(const QList<std::pair<QString, Number>>& list, const QString& k)
{
    for (const auto& [key, n] : list)
        if (key == k) return payRatesPlain(n.toDouble());
    return {};
}

// The person and the callback are taken by value, so the coroutine has its own copies while it
// waits; the repo is a reference and must outlive the dialog.
QCoro::Task<> payRatesEditPerson(QWidget* page, Repo& repo, Person person, std::function<void()> after)
{
    QPointer<QWidget> self(page);
    auto* dialog = new PersonPayDialog(page, repo, person);
    ModalResult<bool> done;
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int) { done.complete(true); });
    // A dialog deleted without finishing, for example together with its parent page, would
    // otherwise leave the coroutine waiting for good. Both signals can arrive, so completing twice
    // has to be harmless, and the copies of done must share one result.
    QObject::connect(dialog, &QObject::destroyed, [done] { done.complete(true); });
    dialog->open();
    co_await done;
    // The page may have gone while the dialog was open; the callback then must not run.
    if (self) after();
}

QCoro::Task<> payRatesPick(QWidget* page, Repo& repo, std::function<void()> after)
{
    QPointer<QWidget> self(page);
    const std::optional<Person> chosen = co_await pickPerson(page, repo, QStringLiteral("Whose pay?"), std::nullopt, true);
    // Ends when nobody was chosen, or when the page that would be the next dialog's parent no
    // longer exists.
    if (!chosen || !self) co_return;
    co_await payRatesEditPerson(page, repo, *chosen, after);
}

} // namespace

// Joins only the items that have an own amount or percentage. A person without either gives an
// empty string, which the personal card uses to leave them out.
QString payRatesPersonalLine(const Person& person)
{
    QStringList items;
    for (PayItem item : payRatesItems) {
        const PayPersonal own = PayLookups::payPersonal(person, item);
        QStringList parts;
        if (own.amount) parts << QStringLiteral("€") + payRatesPlain(own.amount->toDouble());
        // Adds the plus itself, for zero as well: 10 becomes "+10%", while a negative value gets
        // no sign from here.
        if (own.pct) parts << (own.pct->toDouble() >= 0 ? QStringLiteral("+") : QString()) + payRatesPlain(own.pct->toDouble()) + u'%';
        if (!parts.isEmpty()) items << label(item) + QStringLiteral(": ") + parts.join(u' ');
    }
    return items.join(QStringLiteral(" · "));
}

PayRatesScreen::PayRatesScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("pay-rates-screen"));
    // The role fields are made once and keep what is typed; the personal changes follow the store.
    auto* body = new PageBody(640);
    body->addWidget(buildRolesCard());
    auto* saveButton = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("pay-save"));
    saveButton->setProperty("filled", true);
    connect(saveButton, &QPushButton::clicked, this, &PayRatesScreen::save);
    body->addWidget(saveButton);
    // Only this card sits in the builder; the role card above stays outside, so its fields are not
    // made again with it.
    body->addWidget(new RepoBuilder(repo, [this]() -> QWidget* { return buildPersonalCard(); }));
    auto* scaffold = new PageScaffold(QStringLiteral("Pay per day"), body);
    auto* top = new QPushButton(QStringLiteral("Save"));
    top->setObjectName(QStringLiteral("pay-save-top"));
    top->setFlat(true);
    connect(top, &QPushButton::clicked, this, &PayRatesScreen::save);
    scaffold->addAction(top);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

// The amount per day of each role and pay item, in fields that keep what is typed across rebuilds.
QWidget* PayRatesScreen::buildRolesCard()
{
    // Travel amounts are a flat list by role, the other presets are nested by role and then item,
    // hence the two ways of finding the stored value below.
    QList<std::pair<QString, Number>> travel = TravelLookups::travelAllowancePresets(repo_);
    const auto presets = PayLookups::payPresets(repo_);
    QString defaults;
    // Built from builtInAmount(), so the hint follows the amounts in the code. The test for an
    // empty string keeps the comma away from the first item.
    for (PayItem item : payRatesItems)
        defaults += (defaults.isEmpty() ? QString() : QStringLiteral(", ")) + label(item).toLower() + QStringLiteral(" €") +
                    payRatesPlain(builtInAmount(item));
    auto* roles = new SectionCard(QStringLiteral("Per role"),
                                  {.subtitle = QStringLiteral("What every person of the role gets per day. Empty: ") + defaults +
                                               QStringLiteral(". Every service day and every travel day is also a duty day. The travel "
                                                              "day is the allowance per trip of the Travel tab: the same setting. A "
                                                              "person with several roles gets the highest."),
                                   .icon = QStringLiteral("payments")});
    for (UserRole role : TravelAllowances::roles()) {
        auto* title = new QLabel(label(role));
        title->setProperty("textStyle", QStringLiteral("titleSmall"));
        roles->addWidget(title);
        auto* row = new QWidget;
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 6);
        for (PayItem item : payRatesItems) {
            // Stays empty when the role has no amount of its own, so the built-in amount is not
            // shown as if it had been typed.
            QString stored;
            if (item == PayItem::travel) stored = payRatesStored(travel, key(role));
            else
                for (const auto& [r, amounts] : presets)
                    if (r == key(role))
                        for (const auto& [i, n] : amounts)
                            if (i == item) stored = payRatesPlain(n.toDouble());
            auto* box = new QVBoxLayout;
            box->addWidget(new QLabel(label(item)));
            box->addWidget(field(key(role), key(item), stored));
            l->addLayout(box, 1);
        }
        roles->addWidget(row);
    }
    return roles;
}

// The people with a pay of their own; follows the store.
QWidget* PayRatesScreen::buildPersonalCard()
{
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("pay-person-add"));
    add->setIcon(materialIcon(QStringLiteral("person_add")));
    add->setToolTip(QStringLiteral("Change the pay of a person"));
    // The callback is empty because the card follows the store and needs no refresh from here.
    connect(add, &QToolButton::clicked, this, [this] { payRatesPick(this, repo_, [] {}); });
    auto* personal = new SectionCard(QStringLiteral("Personal changes"),
                                     {.subtitle = QStringLiteral("A different amount or a percentage more (or less) for one person, on "
                                                                 "top of their role. Only the company sets these."),
                                      .icon = QStringLiteral("person"),
                                      .trailing = add});
    personal->setObjectName(QStringLiteral("pay-personal"));
    // Counts the entries made, not the people, to tell whether the closing hint is needed.
    int shown = 0;
    for (const Person& p : Lookups::people(repo_)) {
        const QString line = payRatesPersonalLine(p);
        if (line.isEmpty()) continue;
        ++shown;
        auto* entry = new ListEntry(p.fullName(), {.subtitle = line, .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
        entry->setObjectName(QStringLiteral("pay-person-") + p.id());
        // Captures a copy of the person, since p ends with its turn of the loop.
        connect(entry, &TapArea::tapped, this, [this, p] { payRatesEditPerson(this, repo_, p, [] {}); });
        personal->addWidget(entry);
    }
    if (!shown) personal->addWidget(new QLabel(QStringLiteral("Nobody has a personal change.")));
    return personal;
}

// Returns the one line edit for a role and item, making it on first use. The key "role.item" is
// the contract with save(), which puts the same text together to find the field.
QLineEdit* PayRatesScreen::field(const QString& roleKey, const QString& itemKey, const QString& stored)
{
    const QString k = roleKey + u'.' + itemKey;
    // A reference into the map: a new key starts as a null pointer, and assigning f below stores
    // the new field there. For a known key the existing field comes back and stored is ignored,
    // which keeps the typed text.
    QLineEdit*& f = fields_[k];
    if (!f) {
        f = new QLineEdit(stored);
        f->setObjectName(QStringLiteral("pay-") + roleKey + u'-' + itemKey);
        f->setPlaceholderText(QStringLiteral("€ "));
    }
    return f;
}

// Builds both settings in full from the fields instead of changing single amounts. An amount that
// was cleared is thus missing from the new object, and the role is back to the built-in one.
void PayRatesScreen::save()
{
    JsonObject pay, travel;
    for (UserRole role : TravelAllowances::roles()) {
        JsonObject items;
        // Travel is left out here because it goes into its own object below, the setting shared
        // with the Travel tab.
        for (PayItem item : {PayItem::service, PayItem::duty}) {
            const QLineEdit* f = fields_.value(key(role) + u'.' + key(item));
            // A missing field or text without a number adds no key, which is different from a
            // typed 0: that is stored as an amount.
            if (const std::optional<double> v = f ? Numbers::parseReal(f->text()) : std::nullopt) items[key(item).toStdString()] = Number(*v).toJson();
        }
        // A role with no service or duty amount gets no entry. With 100 for service and an empty
        // duty field, its object holds the service amount alone.
        if (!items.empty()) pay[key(role).toStdString()] = items;
        const QLineEdit* t = fields_.value(key(role) + QStringLiteral(".travel"));
        if (const std::optional<double> v = t ? Numbers::parseReal(t->text()) : std::nullopt) travel[key(role).toStdString()] = Number(*v).toJson();
    }
    // Written even when the object is empty, so that clearing the last amount reaches the store
    // too.
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("payRates"), Json(pay)}});
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("travelAllowances"), Json(travel)}});
    showMessage(this, QStringLiteral("Pay saved. It applies to every month that is not accepted yet."));
}
