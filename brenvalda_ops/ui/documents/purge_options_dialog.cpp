/*
 * Asks what a day's deletion should cover and turns the state of the buttons into a PurgeChoice. A
 * closing offers no scope or fuel question, only an explanation and the box for keeping PDFs.
 */
#include "ui/documents/purge_options_dialog.h"

#include "ui/documents/documents_parts.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

PurgeOptionsDialog::PurgeOptionsDialog(QWidget* context, const QString& activityName, const QString& date, bool closing)
    : AskDialog(context,
                (closing ? QStringLiteral("Close the duty of ") : QStringLiteral("Delete the data of ")) + formDate(date),
                QStringLiteral("Show what will be deleted"))
{
    setObjectName(QStringLiteral("purge-options"));
    auto* body = new QWidget(this);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    // This branch leaves all_ and fuel_ null, and choice() relies on that.
    if (closing) {
        l->addWidget(purgeDayText(activityName +
                                      QStringLiteral(": the checklists, forms, loadsheets and weather of the day are removed. The crew, the "
                                                     "flights and their legs stay, so the flight times stay in the logbooks."),
                                  body));
    } else {
        // The two radio buttons exclude each other because they share the parent body. Only all_
        // is kept as a member, as "Only" is simply its opposite.
        auto* only = new QRadioButton(QStringLiteral("Only ") + activityName, body);
        only->setObjectName(QStringLiteral("purge-only"));
        only->setChecked(true);
        all_ = new QRadioButton(QStringLiteral("All activities of all bases"), body);
        all_->setObjectName(QStringLiteral("purge-all"));
        fuel_ = new QCheckBox(QStringLiteral("Also the fuel uplifts of that day"), body);
        fuel_->setObjectName(QStringLiteral("purge-fuel"));
        l->addWidget(only);
        l->addWidget(all_);
        l->addWidget(fuel_);
    }
    keep_ = new QCheckBox(QStringLiteral("Keep the saved PDF documents"), body);
    keep_->setObjectName(QStringLiteral("purge-keep"));
    // The default differs: a closing keeps the PDFs unless the tick is removed, a deletion removes
    // them unless it is set.
    keep_->setChecked(closing);
    l->addWidget(keep_);
    setBody(body);
}

// A control that was not made reads as false. A closing accepted untouched therefore gives all
// false, fuel false, keepPdfs true. Must be called while the dialog still exists.
PurgeChoice PurgeOptionsDialog::choice() const
{
    return {.all = all_ && all_->isChecked(), .fuel = fuel_ && fuel_->isChecked(), .keepPdfs = keep_->isChecked()};
}
