/*
 * Edits a copy of one training row in a form limited to the days of a month. The constructor fills
 * the fields from the row, and result() reads them back over that row; the dialog itself stores
 * nothing in the repo. It deletes itself on closing, so a caller has to take the result while
 * handling the accepted signal.
 */
#include "ui/paychecks/tng_dialog.h"

#include "personnel/paycheck.h"
#include "ui/paychecks/statino_card.h"
#include "util/dates.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TngDialog::TngDialog(QWidget* context, TngRow row, const QString& month)
    : QDialog(context ? context->window() : nullptr), row_(std::move(row)), date_(new QComboBox), type_(new QLineEdit),
      applicant_(new QLineEdit), category_(new QComboBox), hours_(new QLineEdit)
{
    setObjectName(QStringLiteral("tng-dialog"));
    setWindowTitle(QStringLiteral("Training given"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const QStringList dates = Paycheck::datesOf(month);
    // Shows the formatted date but carries the plain one as data, which is what gets compared with
    // the row and read back by result().
    for (const QString& d : dates) date_->addItem(formDate(d), d);
    date_->setObjectName(QStringLiteral("tng-date"));
    // indexOf gives -1 for a date outside the month, and max turns that into 0, the first day.
    date_->setCurrentIndex(std::max(0, static_cast<int>(dates.indexOf(row_.date))));
    form->addRow(QStringLiteral("Date"), date_);
    type_->setObjectName(QStringLiteral("tng-type"));
    type_->setPlaceholderText(QStringLiteral("TRPC - AW169"));
    type_->setText(row_.type);
    form->addRow(QStringLiteral("Type of training"), type_);
    applicant_->setObjectName(QStringLiteral("tng-applicant"));
    applicant_->setPlaceholderText(QStringLiteral("ATO, OPERATIVO, names"));
    applicant_->setText(row_.applicant);
    form->addRow(QStringLiteral("Applicant"), applicant_);
    for (TngCategory c : {TngCategory::gi, TngCategory::fi, TngCategory::tri}) {
        category_->addItem(label(c), key(c));
        // The entry just added is the last one, hence count() - 1.
        category_->setItemData(category_->count() - 1, description(c), Qt::ToolTipRole);
    }
    category_->setObjectName(QStringLiteral("tng-category"));
    // Looks the category up by its key. One left out of the loop above would give -1 and an empty
    // choice.
    category_->setCurrentIndex(category_->findData(key(row_.category)));
    form->addRow(QStringLiteral("Category"), category_);
    hours_->setObjectName(QStringLiteral("tng-hours"));
    hours_->setPlaceholderText(QStringLiteral("4:00"));
    // Unset minutes leave the field empty, so the placeholder shows instead of a zero.
    if (row_.minutes) hours_->setText(hoursText(*row_.minutes));
    form->addRow(QStringLiteral("Hours (hh:mm)"), hours_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("tng-cancel"));
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("tng-save"));
    save->setProperty("filled", true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

// Starts from the original row so that what the form does not show, such as the key and the duty
// id, survives the edit. Hours that minutesOf cannot read come back as unset minutes, not as the
// former value.
TngRow TngDialog::result() const
{
    TngRow out = row_;
    out.date = date_->currentData().toString();
    out.type = type_->text().trimmed();
    out.applicant = applicant_->text().trimmed();
    out.category = parseTngCategory(category_->currentData().toString());
    out.minutes = StatinoMonths::minutesOf(hours_->text());
    return out;
}
