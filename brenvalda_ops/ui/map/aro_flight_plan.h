#pragma once

// The company's list of ATS reporting offices that flight plans are mailed to: its rows as
// plain data and the dialog that edits the whole list.

#include "planning/fpl.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QVBoxLayout;
class Repo;

struct AroOfficeRow {
    QString name;
    QString email;
    QStringList regions; // in the order they were chosen

    bool operator==(const AroOfficeRow&) const = default;
};

namespace AroOfficeList {

// One row per office of the list, in order.
QList<AroOfficeRow> rowsOf(const QList<AroOffice>& offices);
// Adds the region at the end, or takes it out.
void toggle(AroOfficeRow& row, const QString& region);
// One plain address: no characters that would add recipients or change the message of the
// mail link ("?", "&", "%", "/", blanks, controls).
bool isPlainAddress(const QString& email);

struct Saved {
    Json value;    // the "aroOffices" list; null when refused
    QString error; // why it was refused
};
// Rows without an e-mail are left out; names and addresses trimmed.
Saved value(const QList<AroOfficeRow>& rows);
// The list is the office's: people who manage people change it.
bool canEdit(const Repo& repo);

} // namespace AroOfficeList

class AroOfficesDialog : public QDialog {
    Q_OBJECT
public:
    AroOfficesDialog(Repo& repo, QWidget* parent = nullptr);

    const QList<AroOfficeRow>& rows() const { return rows_; }
    bool editable() const { return editable_; }

private:
    void rebuildRows();
    void save();

    Repo& repo_;
    bool editable_;
    QList<AroOfficeRow> rows_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QLabel* error_ = nullptr;
};

// Shows the dialog modally; completes when it closes.
QCoro::Task<> editAroOffices(QWidget* context, Repo& repo);
