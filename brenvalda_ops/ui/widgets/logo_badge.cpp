/*
 * Builds a rounded plate in the theme's surface colour around a BaseLogo and hangs a shadow effect
 * on the whole widget.
 */
#include "ui/widgets/logo_badge.h"

#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>

LogoBadge::LogoBadge(Repo& repo, const SyncRecord& base, int size, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logo-badge"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme& s = displayThemeOf(parent).scheme;
    setStyleSheet(QStringLiteral("QWidget#logo-badge { background: %1; border-radius: %2px; }").arg(s.surface.name()).arg(size * 0.26));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    logo_ = new BaseLogo(repo, base, size, this);
    l->addWidget(logo_);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(withOpacity(displayThemeOf(nullptr).scheme.shadow, 0.2));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    // Must agree with the margins above: a size of 40 gives 48, less 4 per side.
    setFixedSize(size + 8, size + 8);
}
