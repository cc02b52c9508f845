/*
 * Lays a page out inside the margins the system reserves and paints those margins itself.
 * setViewPadding() stores the margins, arrange() rebuilds the whole layout from them, and
 * paintEvent() fills the strips left around the page.
 */
#include "ui/widgets/bottom_system_inset.h"

#include "ui/theme/display_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

BottomSystemInset::BottomSystemInset(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    setObjectName(QStringLiteral("system-inset"));
    child_->setParent(this);
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("system-top-bar"));
    bar_->setAutoFillBackground(true);
    bar_->hide();
    arrange();
}

void BottomSystemInset::setViewPadding(const QMargins& padding)
{
    // Negative sides count as zero, so isNull() holds exactly when nothing is reserved.
    padding_ = QMargins(std::max(0, padding.left()), std::max(0, padding.top()), std::max(0, padding.right()),
                        std::max(0, padding.bottom()));
    arrange();
}

void BottomSystemInset::arrange()
{
    // A widget takes a new layout only once the old one is gone; deleting a layout leaves its
    // widgets alive.
    delete layout();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    if (padding_.isNull()) {
        column->setContentsMargins(0, 0, 0, 0);
        bar_->hide();
        column->addWidget(child_);
        update();
        return;
    }
    column->setContentsMargins(0, 0, 0, 0);
    if (padding_.top() > 0) {
        QPalette pal = bar_->palette();
        pal.setColor(QPalette::Window, displayThemeOf(this).scheme.surface);
        bar_->setPalette(pal);
        bar_->setFixedHeight(padding_.top());
        bar_->show();
        column->addWidget(bar_);
    } else {
        bar_->hide();
    }
    auto* inner = new QHBoxLayout;
    // The bar already takes the top: with 24 above and 48 below, the bar is 24 high and the page
    // ends 48 above the lower edge.
    inner->setContentsMargins(padding_.left(), 0, padding_.right(), padding_.bottom());
    inner->addWidget(child_);
    column->addLayout(inner, 1);
    update();
}

void BottomSystemInset::paintEvent(QPaintEvent*)
{
    if (padding_.isNull()) return;
    QPainter p(this);
    p.fillRect(rect(), displayThemeOf(this).scheme.surfaceContainer);
}
