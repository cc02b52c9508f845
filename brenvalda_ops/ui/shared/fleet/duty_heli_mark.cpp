/*
 * Paints the mark of the duty helicopter, either as a bare icon or as a pill with icon and "ON
 * DUTY", and looks up that helicopter's id for the store's user. sizeHint() and paintEvent()
 * branch on the same flag and share labelFont() and their margins, so a change to one needs the
 * same in the other.
 */
#include "ui/shared/fleet/duty_heli_mark.h"

#include "duty/duty_helicopter.h"
#include "model/helicopter.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

std::optional<QString> DutyHeliLookup::dutyHelicopterId(const Repo& repo)
{
    return DutyHelicopter::idFor(repo.userId(), repo);
}

QColor DutyHeliMark::color()
{
    // The head-up green of the look in force when first read, kept from then on.
    static const QColor colour = displayThemeOf(nullptr).look.ok;
    return colour;
}

DutyHeliMark::DutyHeliMark(double size, bool labelled, QWidget* parent) : QWidget(parent), size_(size), labelled_(labelled)
{
    setObjectName(QStringLiteral("duty-heli-mark"));
    setToolTip(QStringLiteral("Helicopter of your duty"));
}

QFont DutyHeliMark::labelFont() const
{
    QFont f = sizedFont(font(), 0.55 * size_, 800);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return f;
}

QSize DutyHeliMark::sizeHint() const
{
    if (!labelled_) return {qCeil(size_), qCeil(size_)};
    const QFontMetricsF fm(labelFont());
    // At size 20 the icon is 16 wide, so the pill needs 6 + 16 + 4 + 6 = 32 plus the text.
    return {qCeil(6 + 0.8 * size_ + 4 + fm.horizontalAdvance(QStringLiteral("ON DUTY")) + 6),
            qCeil(std::max(0.8 * size_, fm.height()) + 4)};
}

void DutyHeliMark::paintEvent(QPaintEvent*)
{
    const QColor c = color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!labelled_) {
        paintMaterialIcon(p, QRectF(0, 0, size_, size_), QStringLiteral("verified"), c);
        return;
    }
    paintPill(p, rect(), withOpacity(c, 0.14), withOpacity(c, 0.70));
    const double icon = 0.8 * size_;
    const QColor ink = legibleText(c, displayThemeOf(this));
    paintMaterialIcon(p, QRectF(6, (height() - icon) / 2, icon, icon), QStringLiteral("verified"), ink);
    p.setFont(labelFont());
    p.setPen(ink);
    // The 16 taken off is the two margins of 6 and the gap of 4, which leaves just the text's
    // measured width.
    paintLabel(p, QRectF(6 + icon + 4, 0, width() - icon - 16, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ON DUTY"));
}
