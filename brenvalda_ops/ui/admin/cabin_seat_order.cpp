/*
 * Lists the seats in their present fill order and, after each drag, reads the codes from top to
 * bottom and passes them through MbRow::withFillOrder to the changed action. rows_ stays as given,
 * so every drag is applied to the original rows with the full list of codes.
 */
#include "ui/admin/cabin_seat_order.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CabinSeatOrder::CabinSeatOrder(QList<MbRow> rows, CabinRowsChanged changed, const QString& key, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), changed_(std::move(changed))
{
    setObjectName(key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QList<MbStation> seats = MbRow::fillOrder(rows_);
    // list_ stays null here, so callers of list() have to check it.
    if (seats.size() < 2) return;
    auto* heading = new QLabel(QStringLiteral("Seat fill order"));
    heading->setProperty("textStyle", QStringLiteral("titleSmall"));
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("Drag to sort: the first seat fills first, the last one last.")));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("seat-order"));
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < seats.size(); ++i) {
        const MbStation& s = seats[i];
        const QString title = s.label == s.id ? s.id : s.label + QStringLiteral(" (") + s.id + QStringLiteral(")");
        auto* item = new QListWidgetItem(QStringLiteral("%1  %2").arg(i + 1).arg(title));
        // The code travels with the item, since the title also holds a number and perhaps a name.
        item->setData(Qt::UserRole, s.id);
        list_->addItem(item);
    }
    // Needs the items in place, as the height is taken from the first row; with the scroll bar
    // off, all rows must fit.
    list_->setFixedHeight(list_->sizeHintForRow(0) * static_cast<int>(seats.size()) + 6);
    // Dragging S3 to the top of S1, S2, S3 yields the codes S3, S1, S2.
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QStringList codes;
        for (int i = 0; i < list_->count(); ++i) codes << list_->item(i)->data(Qt::UserRole).toString();
        changed_(MbRow::withFillOrder(rows_, codes));
    });
    layout->addWidget(list_);
}
