/*
 * Draws the navigation entry shared by the shell's bars and works out the data behind the entries:
 * which sections are map pages, and which marks one section or several together carry. A NavButton
 * is selected or not for its whole life, while its marks and warning can change through
 * setMarks(). Colours go through applyColours(), which runs on construction, on a changed warning
 * and on a changed look; the pill takes its colour when painted.
 */
#include "ui/shell/nav_bars.h"

#include "ui/shell/nav_marks.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/decorated_icon.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace Shell {

NavButton::NavButton(const QString& icon, const QString& text, bool selected, DecoratedIcon::Marks marks, bool warn,
                     QWidget* parent)
    : TapArea(parent), selected_(selected), warn_(warn)
{
    setHighlight(false);
    // A tab of the page it opens, selected while that page shows; its marks are read out.
    setAccessibleRole(this, QAccessible::PageTab);
    setAccessibleSelected(this, selected);
    setAccessibleName(text);
    setAccessibleDescription(marksDescription(marks.badge, marks.dot, marks.flash));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 8, 2, 8);
    column->setSpacing(0);
    icon_ = tabIcon(icon, marks.badge, marks.dot, marks.flash, 24, this);
    // The icon's own margin holds the marks; the pill sits behind its middle.
    const int margin = (icon_->sizeHint().height() - 30) / 2;
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    // The icon is taller than the 30 pixel pill by one margin above and one below, which is taken
    // off the spacing here and off the top margin further down. With an icon 36 high the margin is
    // 3: the top becomes 5 and this gap 1, so the pill still has 8 pixels above it and 4 down to
    // the label.
    column->addSpacing(4 - margin);
    label_ = new QLabel(text, this);
    label_->setObjectName(QStringLiteral("nav-label"));
    label_->setAlignment(Qt::AlignHCenter);
    QFont f = label_->font();
    f.setPixelSize(11);
    f.setWeight(selected ? QFont::Bold : QFont::Medium);
    label_->setFont(f);
    column->addWidget(label_);
    if (margin > 0) column->setContentsMargins(2, 8 - margin, 2, 8);
    applyColours();
}

QString NavButton::text() const { return label_->text(); }

void NavButton::setMarks(DecoratedIcon::Marks marks, bool warn)
{
    icon_->setMarks(marks);
    setAccessibleDescription(marksDescription(marks.badge, marks.dot, marks.flash));
    // The description has to follow the marks on each call, but the colours depend on the warning
    // alone.
    if (warn == warn_) return;
    warn_ = warn;
    applyColours();
}

void NavButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) applyColours();
    TapArea::changeEvent(event);
}

void NavButton::paintEvent(QPaintEvent* event)
{
    // The pill is painted on the button itself, so the icon, a child widget, appears on top of it.
    // A radius of 15, half the height, makes the ends round.
    TapArea::paintEvent(event);
    if (!selected_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = displayThemeOf(this).scheme;
    const QPointF centre = QRectF(icon_->geometry()).center();
    p.setPen(Qt::NoPen);
    p.setBrush(s.secondaryContainer);
    p.drawRoundedRect(QRectF(centre.x() - 26, centre.y() - 15, 52, 30), 15, 15);
}

void NavButton::applyColours()
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    // A warning outranks the selection, so a selected entry with a warning has a red icon on its
    // pill.
    icon_->setColour(warn_ ? kAlertRed : selected_ ? s.onSecondaryContainer : s.onSurfaceVariant);
    // The label's colour comes from the look's style sheet (by the "selected" property).
    update();
}

QList<int> mapEntries(const QList<Section>& sections)
{
    QList<int> pages;
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].group == Group::map && sections[i].id != QLatin1String("map")) pages.append(i);
    // Equal labels, ignoring case, stay in section order.
    std::stable_sort(pages.begin(), pages.end(), [&](int a, int b) {
        return sections[a].label.toLower() < sections[b].label.toLower();
    });
    // The Map section is found by its id, whatever its group, and was left out above so that it is
    // not listed twice. Without one the pages stand alone.
    const int map = indexOf(sections, QStringLiteral("map"));
    if (map >= 0) pages.prepend(map);
    return pages;
}

DecoratedIcon::Marks marksOf(const Section& section)
{
    return {.badge = section.badge, .dot = section.dot, .flash = section.flash};
}

DecoratedIcon::Marks marksOf(const QList<Section>& sections, const QList<int>& members)
{
    // Badges add up, while one dot or flash is enough for the whole: badges 2 and 3, one with a
    // dot, give 5 with a dot. The members must be valid indexes into sections.
    DecoratedIcon::Marks out;
    for (int i : members) {
        out.badge += sections[i].badge;
        out.dot = out.dot || sections[i].dot;
        out.flash = out.flash || sections[i].flash;
    }
    return out;
}

// Qt does not paint a style sheet background on a plain QWidget subclass unless this attribute is
// set.
void fillSurface(QWidget* widget) { widget->setAttribute(Qt::WA_StyledBackground); }

} // namespace Shell
