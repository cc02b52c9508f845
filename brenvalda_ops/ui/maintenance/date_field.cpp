/*
 * Keeps an optional day, its text and the control at the right end of the row in step. Both a pick
 * and a clear go through setValue, which stores and redraws, and then report through onChanged_. A
 * direct call to setValue redraws without reporting, so the owner can load a day without being
 * called back.
 */
#include "ui/maintenance/date_field.h"

#include "ui/maintenance/mx_common.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

DateField::DateField(const QString& label, const std::optional<QString>& value,
                     std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new QLabel(label));
    valueLabel_ = new QLabel;
    valueLabel_->setObjectName(QStringLiteral("mx-date-value"));
    texts->addWidget(valueLabel_);
    row->addLayout(texts, 1);
    trailing_ = new QWidget;
    auto* t = new QHBoxLayout(trailing_);
    t->setContentsMargins(0, 0, 0, 0);
    row->addWidget(trailing_);
    setCursor(Qt::PointingHandCursor);
    // Must come last: refresh writes to valueLabel_ and empties the layout of trailing_, so both
    // have to exist by now.
    refresh();
}

void DateField::setValue(const std::optional<QString>& value)
{
    value_ = value;
    refresh();
}

void DateField::refresh()
{
    valueLabel_->setText(value_ ? formDate(*value_) : QStringLiteral("Not set"));
    QLayout* l = trailing_->layout();
    // Deleting a layout item does not delete the widget it manages, so each is deleted separately.
    while (QLayoutItem* item = l->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (value_) {
        auto* clear = new QToolButton;
        clear->setObjectName(QStringLiteral("mx-date-clear"));
        clear->setIcon(materialIcon(QStringLiteral("close")));
        clear->setToolTip(QStringLiteral("Clear"));
        connect(clear, &QToolButton::clicked, this, [this] {
            // Stored before reporting, so a callback that reads value() already gets the empty
            // day.
            setValue(std::nullopt);
            if (onChanged_) onChanged_(std::nullopt);
        });
        l->addWidget(clear);
    } else {
        l->addWidget(new IconLabel(QStringLiteral("calendar_today"), 20));
    }
}

void DateField::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // If the field is destroyed before a day is picked, this pointer turns null and the pick is
    // dropped.
    QPointer<DateField> self(this);
    pickIsoDate(this, value_, [self](const QString& day) {
        if (!self) return;
        self->setValue(day);
        if (self->onChanged_) self->onChanged_(day);
    });
}
