/*
 * Builds the editor for a single cost and reports each edit to its owner. Every handler starts
 * from the cost given to the constructor, changes one part in a copy and passes the whole copy to
 * onChange. The owner therefore has to store that copy and build a new row, because this one goes
 * on holding the old values. Photo and removal take longer than a click, so they hang on the page
 * and not on the row.
 */
#include "ui/paychecks/paycheck_cost_row.h"

#include "services/repo.h"
#include "ui/paychecks/paychecks_parts.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/photo_pick.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The cost and the callback are copies, so they outlast a row that is rebuilt while the photo is
// being picked. Without a stored photo, or once the page is gone, onChange is not called and the
// cost keeps the receipt it had.
QCoro::Task<> paycheckDayReceipt(QWidget* page, Repo& repo, PaycheckCost cost, std::function<void(const PaycheckCost&)> onChange)
{
    QPointer<QWidget> self(page);
    PhotoPickOptions photoOptions{.cameraLabel = QStringLiteral("Photograph the receipt")};
    const std::optional<QString> blob = co_await pickAndStorePhoto(page, repo, std::move(photoOptions));
    if (!blob || !self) co_return;
    cost.receipt = *blob;
    onChange(cost);
}

} // namespace

PaycheckCostRow::PaycheckCostRow(Repo& repo, PaycheckCost cost, bool editable, QWidget* page,
                                 std::function<void(const PaycheckCost&)> onChange, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paycheck-cost-") + cost.id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 12);
    auto* column = new QVBoxLayout;
    auto* fields = new QHBoxLayout;
    auto* what = new AutoField(cost.what, [cost, onChange](const QString& text) {
        PaycheckCost c = cost;
        c.what = text.trimmed();
        onChange(c);
    }, {.label = QStringLiteral("What"), .hint = QStringLiteral("Taxi, hotel, meal..."), .enabled = editable});
    what->setObjectName(QStringLiteral("paycheck-cost-what"));
    // A stored amount is shown with two decimals, 12.5 as "12.50"; a cost without an amount gives
    // an empty field, not "0.00".
    auto* amount = new AutoField(cost.amount ? QString::number(cost.amount->toDouble(), 'f', 2) : QString(),
                                 [cost, onChange](const QString& text) {
                                     PaycheckCost c = cost;
                                     c.amount = paycheckDayNumber(text);
                                     onChange(c);
                                 },
                                 {.label = QStringLiteral("Amount"), .unit = QStringLiteral("€"), .keyboard = KeyboardKind::decimal,
                                  .enabled = editable});
    amount->setObjectName(QStringLiteral("paycheck-cost-amount"));
    amount->setFixedWidth(110);
    fields->addWidget(what, 1);
    fields->addWidget(amount);
    column->addLayout(fields);
    // A read-only row gets no buttons at all, while its two fields stay visible but disabled.
    if (editable) {
        auto* actions = new QWidget;
        auto* flow = new FlowLayout(actions, 4, 4);
        auto* photo = new QPushButton(materialIcon(QStringLiteral("photo_camera")),
                                      cost.receipt ? QStringLiteral("New receipt photo") : QStringLiteral("Add receipt"));
        photo->setObjectName(QStringLiteral("paycheck-cost-photo"));
        photo->setFlat(true);
        connect(photo, &QPushButton::clicked, page, [page, &repo, cost, onChange] { paycheckDayReceipt(page, repo, cost, onChange); });
        flow->addWidget(photo);
        if (cost.receipt) {
            auto* drop = new QPushButton(QStringLiteral("Remove photo"));
            drop->setObjectName(QStringLiteral("paycheck-cost-drop-photo"));
            drop->setFlat(true);
            connect(drop, &QPushButton::clicked, this, [cost, onChange] {
                PaycheckCost c = cost;
                // Drops the cost's reference to the photo; the stored photo itself is not touched
                // here.
                c.receipt.reset();
                onChange(c);
            });
            flow->addWidget(drop);
        }
        auto* remove = new QPushButton(QStringLiteral("Remove cost"));
        remove->setObjectName(QStringLiteral("paycheck-cost-remove"));
        remove->setFlat(true);
        // The question belongs to the page, so it does not depend on this row. onRemove is handed
        // on and not called directly.
        connect(remove, &QPushButton::clicked, page, [page, onRemove] {
            paycheckDayAskRemove(page, QStringLiteral("this cost"), QStringLiteral("Its receipt photo goes too."), onRemove);
        });
        flow->addWidget(remove);
        column->addWidget(actions);
    }
    row->addLayout(column, 1);
}
