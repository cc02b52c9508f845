/*
 * Builds a panel whose header button folds and unfolds a body of lines. No separate flag is kept:
 * the body's own hidden state tells whether the panel is open, and both the click and
 * setExpanded() act on it.
 */
#include "ui/ato/ato_section.h"

#include "ui/ato/ato_licence.h"
#include "ui/ato/ato_pill.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

AtoSection::AtoSection(const QString& icon, const QString& title, int count, bool expanded, QWidget* parent)
    : QFrame(parent), body_(new QWidget), lines_(new QVBoxLayout(body_)), count_(count)
{
    setObjectName(QStringLiteral("ato-section"));
    setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(this);
    auto* header = new QToolButton;
    header->setObjectName(QStringLiteral("ato-section-header"));
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setIcon(materialIcon(icon, AtoColours::neutral()));
    header->setText(title);
    header->setAutoRaise(true);
    header->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* row = new QHBoxLayout;
    row->addWidget(header, 1);
    // A count of 0 gets no badge, so a section with nothing missing shows only its title.
    if (count >= 1) row->addWidget(new AtoPill(QString::number(count), AtoColours::missing()));
    l->addLayout(row);
    lines_->setContentsMargins(8, 0, 8, 4);
    l->addWidget(body_);
    body_->setVisible(expanded);
    connect(header, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
}

void AtoSection::addLine(QWidget* line) { lines_->addWidget(line); }

// Asks isHidden() because isVisible() is also false while a parent isn't shown yet, which would
// report an open section as closed.
bool AtoSection::isExpanded() const { return !body_->isHidden(); }

void AtoSection::setExpanded(bool expanded) { body_->setVisible(expanded); }
