/*
 * Lays out a scope chip beside one line of text and paints a faint wash of the scope's colour
 * behind them. Each resize cuts the text anew from the full copy in text_, so a wider banner gets
 * back the words that a narrow one lost.
 */
#include "ui/widgets/scope_banner.h"

#include "ui/widgets/paint_kit.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

ScopeBanner::ScopeBanner(DataScope scope, const QString& text, QWidget* parent)
    : QWidget(parent), scope_(scope), text_(text)
{
    setObjectName(QStringLiteral("scope-banner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* scopeMarksRow = new QHBoxLayout(this);
    scopeMarksRow->setContentsMargins(12, 6, 12, 6);
    scopeMarksRow->setSpacing(10);
    chip_ = new ScopeChip(scope, this);
    scopeMarksRow->addWidget(chip_);
    label_ = new QLabel(this);
    label_->setProperty("textStyle", QStringLiteral("bodySmall"));
    label_->setMinimumWidth(0);
    // Ignored keeps the text's own length out of the layout; otherwise a long text would widen the
    // banner instead of being cut.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scopeMarksRow->addWidget(label_, 1);
}

void ScopeBanner::resizeEvent(QResizeEvent*)
{
    // One line, cut with an ellipsis.
    label_->setText(label_->fontMetrics().elidedText(text_, Qt::ElideRight, std::max(0, label_->width())));
}

void ScopeBanner::paintEvent(QPaintEvent*)
{
    const QColor c = colour(scope_);
    QPainter p(this);
    p.fillRect(rect(), withOpacity(c, 0.08));
    p.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(c, 0.50));
}
