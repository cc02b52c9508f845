/*
 * Stacks an icon, a muted text and an optional action in the middle of the space it is given. The
 * icon's colour is taken from the display theme, once at the end of construction and again on each
 * palette or style change.
 */
#include "ui/widgets/empty_hint.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

EmptyHint::EmptyHint(const QString& icon, const QString& text, QWidget* action, QWidget* parent)
    : QWidget(parent), icon_(new IconLabel(icon, 44, {}, this)), text_(new QLabel(text, this))
{
    setObjectName(QStringLiteral("empty-hint"));
    text_->setObjectName(QStringLiteral("empty-hint-text"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    text_->setProperty("muted", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(28, 28, 28, 28);
    // Equal stretches above and below keep the column centred vertically at any height.
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(text_);
    if (action) {
        column->addSpacing(14);
        // The layout makes the action a child of this widget, which then owns it.
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    outer->addLayout(column);
    outer->addStretch(1);
    applyColours();
}

QString EmptyHint::text() const { return text_->text(); }

// Sets the icon's colour explicitly from the theme, so a theme change reaches it only through this
// call.
void EmptyHint::applyColours() { icon_->setColour(displayThemeOf(this).scheme.outline); }

void EmptyHint::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyColours();
    QWidget::changeEvent(event);
}
