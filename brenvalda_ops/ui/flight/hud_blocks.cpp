#include "ui/flight/hud_blocks.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QString hudBlocksRgba(const QColor& colour, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

} // namespace

HudNotice::HudNotice(const QString& symbol, const QString& text, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("hud-notice"));
    const QColor warn = displayThemeOf(parent).look.warn;
    setStyleSheet(QStringLiteral("#hud-notice { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(hudBlocksRgba(warn, 0.12), hudBlocksRgba(warn, 0.5)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(symbol, 20, warn, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("hud-notice-text"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(warn.name()));
    row->addWidget(label, 1);
}

HudSectionTitle::HudSectionTitle(const QString& symbol, const QString& text, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hud-section-title"));
    const QColor primary = displayThemeOf(parent).scheme.primary;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 2);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(symbol, 16, primary, devicePixelRatioF()));
    row->addWidget(icon);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("hud-section-text"));
    QFont font = label->font();
    font.setPointSizeF(12);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
    row->addWidget(label, 1);
}
