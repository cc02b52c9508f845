/*
 * Puts a clickable header above a child widget and shows or hides that child. The open state is
 * held in one flag, and the header's text, its icon and the child's visibility are all derived
 * from it in a single step that must follow each change of the flag.
 */
#include "ui/checklists/hud_fold.h"

#include "ui/widgets/material_icon.h"

#include <QToolButton>
#include <QVBoxLayout>

HudFold::HudFold(const QString& title, const QString& summary, QWidget* child, bool startsOpen, QWidget* parent)
    : QFrame(parent), header_(new QToolButton), child_(child), title_(title), summary_(summary), open_(startsOpen)
{
    setObjectName(QStringLiteral("hud-fold"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    header_->setObjectName(QStringLiteral("fold-") + title);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right to left puts the arrow icon after the text instead of before it.
    header_->setLayoutDirection(Qt::RightToLeft);
    header_->setAutoRaise(true);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(header_);
    column->addWidget(child_);
    connect(header_, &QToolButton::clicked, this, [this] { setOpen(!open_); });
    refresh();
}

void HudFold::setOpen(bool open)
{
    // Setting the present state emits nothing, so a slot on toggled may call setOpen with the same
    // value without starting a loop.
    if (open == open_) return;
    open_ = open;
    refresh();
    Q_EMIT toggled(open_);
}

void HudFold::refresh()
{
    QString text = title_.toUpper();
    if (!open_ && !summary_.isEmpty()) text += QStringLiteral("   ") + summary_;
    // The summary stands last, so a text wider than 360 pixels loses its end first and keeps the
    // title.
    header_->setText(fontMetrics().elidedText(text, Qt::ElideRight, 360));
    header_->setIcon(materialIcon(open_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
    child_->setVisible(open_);
}
