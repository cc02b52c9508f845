/*
 * Shows one amount field and one percentage field per pay item and writes what they hold to the
 * person's user record as payRates. The constructor fills the fields from the person's own rates,
 * with the role's rate in the label above them. Save then parses the same fields again, and the
 * patch goes out before the dialog closes; Cancel writes nothing.
 */
#include "ui/paychecks/person_pay_dialog.h"

#include "model/person.h"
#include "personnel/pay.h"
#include "services/repo.h"
#include "ui/paychecks/paychecks_parts.h"
#include "ui/widgets/dialogs.h"
#include "model/number.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Only the id is kept from person, so that reference need not outlive the constructor, while repo
// is held by reference and must outlive the dialog.
PersonPayDialog::PersonPayDialog(QWidget* context, Repo& repo, const Person& person)
    : QDialog(context ? context->window() : nullptr), repo_(repo), personId_(person.id())
{
    setObjectName(QStringLiteral("person-pay-dialog"));
    setWindowTitle(person.fullName());
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(person.fullName());
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("Leave empty to use the role's amount. A fixed amount replaces it; the percentage is added after."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    for (PayItem item : payRatesItems) {
        const PayPersonal own = PayLookups::payPersonal(person, item);
        layout->addWidget(new QLabel(label(item) + QStringLiteral(" (role: €") + payRatesPlain(PayLookups::payBase(repo, person, item)) + u')'));
        auto* row = new QHBoxLayout;
        // The test is on presence, not size: a stored rate of 0 is still a person's own rate and
        // is not treated as empty.
        auto* amount = new QLineEdit(own.amount ? payRatesPlain(own.amount->toDouble()) : QString());
        amount->setObjectName(QStringLiteral("person-pay-amount-") + key(item));
        amount->setPlaceholderText(QStringLiteral("Fixed"));
        auto* pct = new QLineEdit(own.pct ? payRatesPlain(own.pct->toDouble()) : QString());
        pct->setObjectName(QStringLiteral("person-pay-pct-") + key(item));
        pct->setPlaceholderText(QStringLiteral("More %"));
        // save() finds the fields by this same key and dereferences them unchecked, so both loops
        // must run over the same payRatesItems.
        amounts_[key(item)] = amount;
        percents_[key(item)] = pct;
        row->addWidget(amount, 1);
        row->addWidget(pct, 1);
        layout->addLayout(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("person-pay-cancel"));
    auto* ok = new QPushButton(QStringLiteral("Save"));
    ok->setObjectName(QStringLiteral("person-pay-save"));
    ok->setProperty("filled", true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        save();
        accept();
    });
}

void PersonPayDialog::save()
{
    // The object is built afresh from the fields, so a cleared field drops its key. With no amount
    // and a percentage of 5, an item becomes just {"pct": 5}.
    JsonObject all;
    for (PayItem item : payRatesItems) {
        JsonObject one;
        if (const std::optional<double> a = Numbers::parseReal(amounts_.value(key(item))->text())) one["amount"] = Number(*a).toJson();
        if (const std::optional<double> p = Numbers::parseReal(percents_.value(key(item))->text())) one["pct"] = Number(*p).toJson();
        if (!one.empty()) all[key(item).toStdString()] = one;
    }
    // When no item has a value, a default Json goes out in place of an empty object.
    repo_.patch(QStringLiteral("user"), personId_, {{QStringLiteral("payRates"), all.empty() ? Json() : Json(all)}});
}
