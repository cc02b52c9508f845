#pragma once

// The pilot's monthly statement at the foot of a paycheck month: the card with its totals, the
// training given with the suggestions from the month's training missions and the PDF menu, the
// dialog of one training row, and the per-diem switch of one day.

#include "personnel/statino_pdf.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class Repo;
class RecordLookup;
class QComboBox;
class QLineEdit;

namespace StatinoMonths {

// Whole minutes of a typed duration: "4:00", "1:30", "1,5", "1.5"; none for anything else.
std::optional<qint64> minutesOf(const QString& typed);

} // namespace StatinoMonths

// Builds the statement PDF (modern or company layout) and pushes the viewer.
QCoro::Task<> openStatino(QWidget* context, Repo& repo, QString userId, QString month, bool modern);

class StatinoCard : public QWidget {
    Q_OBJECT
public:
    StatinoCard(Repo& repo, const QString& userId, const QString& month, QWidget* parent = nullptr);

private:
    QWidget* pdfButton();
    QWidget* tngHead(bool editable);
    QWidget* tngEntry(const TngRow& row, bool editable);
    QWidget* offerEntry(const TngRow& offer);
    QCoro::Task<> edit(TngRow row);
    QCoro::Task<> removeRow(QString key);

    Repo& repo_;
    QString userId_;
    QString month_;
};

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

// The per-diem switch of one date; writes "dia." + date while editable.
class DiariaTile : public QWidget {
    Q_OBJECT
public:
    DiariaTile(Repo& repo, const QString& userId, const QString& date, bool editable, QWidget* parent = nullptr);
};
