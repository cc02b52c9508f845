#pragma once

#include "personnel/statino.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

// The training row dialog: gives the edited row, none when cancelled.
class TngDialog : public QDialog {
    Q_OBJECT
public:
    TngDialog(QWidget* context, TngRow row, const QString& month);
    TngRow result() const;

private:
    TngRow row_;
    QComboBox* date_;
    QLineEdit* type_;
    QLineEdit* applicant_;
    QComboBox* category_;
    QLineEdit* hours_;
};
