/*
 * Lays a warning icon and the caution's text in one framed row; border, tint and icon take the
 * abnormal colour current at construction.
 */
#include "ui/checklists/caution_banner.h"

#include "ui/checklists/checklist_section_parts.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

CautionBanner::CautionBanner(const QString& text, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("caution-banner"));
    const QColor red = ScreenColours::now().abnormal;
    // The rule names this object, which keeps the border and tint off the labels inside, as a
    // QLabel is a QFrame too.
    setStyleSheet(QStringLiteral("#caution-banner { border: 2px solid %1; background: %2; border-radius: 6px; }")
                      .arg(red.name(), cssColour(red, 0.16)));
    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(QStringLiteral("warning"), 22, red));
    row->addWidget(icon);
    auto* label = checklistBold(text);
    label->setObjectName(QStringLiteral("caution-text"));
    row->addWidget(label, 1);
}
