#include "ui/people/chip_problem_dialog.h"

#include "eid_errors.h"
#include "icao_types.h"
#include "services/id_chip.h"
#include "ui/people/new_person_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/message_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

bool ChipProblemDialog::offersDates(std::exception_ptr error, bool usedDates)
{
    return !usedDates && NewPersonParts::is<IcaoAccessException>(NewPersonParts::causeOf(error));
}

ChipProblemDialog::ChipProblemDialog(std::exception_ptr error, bool usedDates, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("chip-problem"));
    setWindowTitle(QStringLiteral("The card could not be read"));
    setMinimumWidth(400);
    QStringList details{eidErrorText(error)};
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ChipReadException& e) {
        details << e.log();
    } catch (...) {
    }
    details_ = details.join(u'\n');
    auto* col = new QVBoxLayout(this);
    col->addLayout(NewPersonParts::titleRow(QStringLiteral("error"), QStringLiteral("The card could not be read"), ScreenColours::now().red));
    auto* text = new QLabel(IdChip::explain(error));
    text->setObjectName(QStringLiteral("chip-problem-text"));
    text->setWordWrap(true);
    col->addWidget(text);
    auto* copy = new QPushButton(QStringLiteral("Copy technical details"));
    copy->setObjectName(QStringLiteral("chip-problem-copy"));
    copy->setFlat(true);
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(details_);
        showMessage(this, QStringLiteral("Technical details copied"));
    });
    col->addWidget(copy, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("chip-problem-close"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    if (offersDates(error, usedDates)) {
        auto* dates = new QPushButton(QStringLiteral("Use card number and dates"));
        dates->setObjectName(QStringLiteral("chip-problem-dates"));
        dates->setAutoDefault(false);
        buttons->addWidget(dates);
        connect(dates, &QPushButton::clicked, this, [this] {
            answer_ = ChipKeyMode::dates;
            accept();
        });
    }
    auto* again = new QPushButton(QStringLiteral("Try again"));
    again->setObjectName(QStringLiteral("chip-problem-again"));
    again->setProperty("filled", true);
    again->setAutoDefault(false);
    buttons->addWidget(again);
    const ChipKeyMode failed = usedDates ? ChipKeyMode::dates : ChipKeyMode::can;
    connect(again, &QPushButton::clicked, this, [this, failed] {
        answer_ = failed;
        accept();
    });
    col->addLayout(buttons);
}
