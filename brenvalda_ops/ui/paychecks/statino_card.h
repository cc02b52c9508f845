#pragma once

// The pilot's monthly statement at the foot of a paycheck month: the card with its totals, the
// training given with the suggestions from the month's training missions and the PDF menu.

#include "personnel/statino_pdf.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class Repo;
class RecordLookup;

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
