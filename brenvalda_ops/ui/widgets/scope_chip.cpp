/*
 * Maps each data scope to its key, wording, icon and colour through one table, and paints a scope
 * as a pill-shaped chip. The free functions look up the table row by the scope's value, and the
 * chip takes its tooltip, size and painting from them.
 */
#include "ui/widgets/scope_chip.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace {

struct Row {
    const char* key;
    const char* label;
    const char* description;
    const char* icon;
    // A pointer to a member rather than a colour, so colour() reads the value from the current
    // ScreenColours on each call.
    QColor ScreenColours::* colour;
};

// Rows must stand in the order of DataScope, because scopeMarksRow uses the enum value as the
// index: company is 1 and so takes the second row.
constexpr Row scopeMarksKRows[] = {
    {"mine", "Mine", "Only your own data", "person_outline", &ScreenColours::scopeMine},
    {"company", "Company", "The company's data - read only", "apartment_outlined", &ScreenColours::scopeCompany},
    {"editing", "Editing", "Changes are saved for everybody", "edit_outlined", &ScreenColours::scopeEditing},
};

const Row& scopeMarksRow(DataScope s) { return scopeMarksKRows[static_cast<int>(s)]; }

} // namespace

QString key(DataScope s) { return QString::fromLatin1(scopeMarksRow(s).key); }
QString label(DataScope s) { return QString::fromLatin1(scopeMarksRow(s).label); }
QString description(DataScope s) { return QString::fromLatin1(scopeMarksRow(s).description); }
QString iconName(DataScope s) { return QString::fromLatin1(scopeMarksRow(s).icon); }
QColor colour(DataScope s) { return ScreenColours::now().*scopeMarksRow(s).colour; }

std::optional<DataScope> tryParseDataScope(QStringView k)
{
    // The match is exact and case-sensitive: "mine" is found, while "Mine" or an empty key gives
    // nullopt.
    for (DataScope s : allDataScopes)
        if (k == QLatin1String(scopeMarksRow(s).key)) return s;
    return std::nullopt;
}

ScopeChip::ScopeChip(DataScope scope, QWidget* parent) : QWidget(parent), scope_(scope)
{
    setObjectName(QStringLiteral("scope-") + key(scope));
    setToolTip(description(scope));
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(withOpacity(colour(scope), 0.35));
    glow->setBlurRadius(8);
    // With no offset the shadow spreads evenly and reads as a glow.
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
}

// Shared by sizeHint and paintEvent, so that the measured width is that of the font painted.
QFont ScopeChip::labelFont() const
{
    QFont f = sizedFont(font(), 12, 700);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return f;
}

QSize ScopeChip::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    // Left padding 8, icon 14, gap 4, label, right padding 8: a label 40 wide gives 74. paintEvent
    // uses the same numbers, so change them together.
    return {8 + 14 + 4 + fm.horizontalAdvance(label(scope_)) + 8, std::max(14, fm.height()) + 6};
}

void ScopeChip::paintEvent(QPaintEvent*)
{
    const QColor c = colour(scope_);
    // The scope's pale colours are made for the dark looks: on the day's white the sign and its
    // name take a deeper shade of it.
    const QColor ink = legibleText(c, displayThemeOf(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPill(p, rect(), withOpacity(c, 0.14), withOpacity(c, 0.70));
    paintMaterialIcon(p, QRectF(8, (height() - 14) / 2.0, 14, 14), iconName(scope_), ink);
    p.setFont(labelFont());
    p.setPen(ink);
    // 26 is 8 + 14 + 4, the label's left edge; a chip 74 wide leaves 74 - 26 - 8 = 40 for the
    // label.
    paintLabel(p, QRectF(8 + 14 + 4, 0, width() - 26 - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, label(scope_));
}
