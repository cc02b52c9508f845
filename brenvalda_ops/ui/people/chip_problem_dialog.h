#pragma once

#include "ui/people/new_person.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <optional>

// "The card could not be read": what went wrong, its technical details to copy, and the ways on.
class ChipProblemDialog : public QDialog {
    Q_OBJECT
public:
    ChipProblemDialog(std::exception_ptr error, bool usedDates, QWidget* parent = nullptr);
    // The mode to try next; none for "Close".
    std::optional<ChipKeyMode> answer() const { return answer_; }
    QString technicalDetails() const { return details_; }
    // "Use card number and dates" is offered after a card access number the chip refused.
    static bool offersDates(std::exception_ptr error, bool usedDates);

private:
    std::optional<ChipKeyMode> answer_;
    QString details_;
};
