#pragma once

// The order in which check-in fills the seats of a cabin, sorted by dragging; each new order
// reaches the changed action as the complete new list of rows.

#include "ui/admin/cabin_rows_editor.h"

class QListWidget;

class CabinSeatOrder : public QWidget {
    Q_OBJECT
public:
    // Shows nothing with fewer than two seats.
    CabinSeatOrder(QList<MbRow> rows, CabinRowsChanged changed, const QString& key, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }

private:
    QList<MbRow> rows_;
    CabinRowsChanged changed_;
    QListWidget* list_ = nullptr;
};
