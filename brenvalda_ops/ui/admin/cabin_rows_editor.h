#pragma once

// The cabin of a configuration: rows at an arm with their seats, stretchers and equipment
// stations, and the dialog of one station. The editor hands the complete new list of rows to
// its changed action; the order in which check-in fills the seats is cabin_seat_order.h.

#include "mb/mb_definition.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

using CabinRowsChanged = std::function<void(const QList<MbRow>&)>;

class CabinRowsEditor : public QWidget {
    Q_OBJECT
public:
    CabinRowsEditor(QList<MbRow> rows, CabinRowsChanged changed, const QString& key, QWidget* parent = nullptr);

    // The rows with one more row: "row <n + 1>" 600 mm behind the last (at 4000 for the first).
    static QList<MbRow> withRowAdded(const QList<MbRow>& rows);
    // The station proposed by "Seat or station": "S" + (stations in all rows + 1).
    static MbStation proposedStation(const QList<MbRow>& rows);
    // The text of a station chip.
    static QString chipText(const MbStation& station);

private:
    QList<MbRow> rows_;
    CabinRowsChanged changed_;
};

// The station dialog "Seat or station"; none when cancelled.
QCoro::Task<std::optional<MbStation>> editCabinStation(QWidget* context, MbStation station);
