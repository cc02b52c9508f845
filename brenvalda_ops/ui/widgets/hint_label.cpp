/*
 * Shows an icon with text, or just a marked icon when the text is too wide. Both forms are built
 * once, and each resize lets choose() show exactly one of them.
 */
#include "ui/widgets/hint_label.h"

#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

HintLabel::HintLabel(const QString& icon, const QString& text, const QString& textStyle, const QColor& colour,
                     double iconSize, const std::optional<QString>& hint, QWidget* parent)
    : QWidget(parent), text_(text), iconSize_(iconSize)
{
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    full_ = new QWidget(this);
    auto* row = new QHBoxLayout(full_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconLabel(icon, static_cast<int>(std::lround(iconSize)), colour, full_), 0, Qt::AlignVCenter);
    label_ = new QLabel(text, full_);
    if (!textStyle.isEmpty()) label_->setProperty("textStyle", textStyle);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, colour);
    label_->setPalette(pal);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (hint) full_->setToolTip(*hint);

    // Without a hint the compact icon's tooltip tells the label's own text, which would otherwise
    // be lost when it is hidden.
    compact_ = new HintIcon(icon, hint.value_or(text), iconSize + 2, colour, this);
    stack->addWidget(full_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    stack->addWidget(compact_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    stack->addStretch(0);
    compact_->hide();
}

bool HintLabel::isCompact() const { return !compact_->isHidden(); }

// Stays the full form's size even while compact, so a layout can give the text its room back.
QSize HintLabel::sizeHint() const { return full_->sizeHint(); }

QSize HintLabel::minimumSizeHint() const { return compact_->sizeHint(); }

void HintLabel::resizeEvent(QResizeEvent*) { choose(); }

void HintLabel::choose()
{
    // The style must be applied before measuring, as it can change the font.
    label_->ensurePolished();
    const double needed = label_->fontMetrics().horizontalAdvance(text_);
    // 6 is the row's spacing: with a 16 icon and a width of 120, text up to 98 wide still fits.
    const bool compact = needed > width() - iconSize_ - 6;
    full_->setVisible(!compact);
    compact_->setVisible(compact);
}
