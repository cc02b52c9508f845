/*
 * Shows one segment per display mode and, in automatic mode, a note that names the look in force.
 * The constructor builds the widgets once; refresh() then styles them from the preferences, which
 * hold the choice. A click stores the mode and refreshes, and the same refresh runs when the
 * preferences, the style or the palette change and when the bar is shown. The segments stand in
 * the order of kDisplayModes, so one index serves both lists.
 */
#include "ui/display_mode/display_mode_bar.h"

#include "services/ui_prefs.h"
#include "ui/display_mode/display_mode_parts.h"
#include "ui/display_mode/display_scope.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/widgets/material_icon.h"
#include "ui/theme/screen_colours.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The scope supplies the place and clock in use; a widget outside any scope gets the default place
// and the system clock in UTC.
ResolvedDisplay automaticInForce(const QWidget* widget)
{
    if (const DisplayScope* scope = DisplayScope::of(widget)) return scope->automaticNow();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return DisplayModes::resolve(DisplayMode::automatic, kDefaultDisplayPlace, now);
}

} // namespace

QString DisplayModeTexts::autoNote(ResolvedDisplay inForce)
{
    return QStringLiteral("Auto: ") + (inForce == ResolvedDisplay::night ? QStringLiteral("night") : QStringLiteral("day"))
           + QStringLiteral(" look now, by the sun at your position or base. NVIS is chosen by hand.");
}

DisplayModeBar::DisplayModeBar(UiPrefs& prefs, QWidget* parent)
    : QWidget(parent), prefs_(prefs), row_(new QWidget(this)), note_(new QLabel(this))
{
    setObjectName(QStringLiteral("display-mode-bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row_->setObjectName(QStringLiteral("display-mode"));
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (DisplayMode mode : kDisplayModes) {
        auto* segment = new QToolButton(row_);
        segment->setObjectName(QStringLiteral("display-") + key(mode));
        segment->setText(label(mode));
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setIconSize(QSize(18, 18));
        // No button group ties the segments together, so each toggles on its own click until
        // refresh() sets the checked states from the preferences.
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segment->setFixedHeight(40);
        segment->setCursor(Qt::PointingHandCursor);
        connect(segment, &QToolButton::clicked, this, [this, mode] {
            prefs_.setDisplayMode(mode);
            refresh(); // also when the mode was already chosen: one segment stays selected
        });
        row->addWidget(segment, 1);
        segments_ << segment;
    }
    column->addWidget(row_);
    note_->setObjectName(QStringLiteral("display-auto-note"));
    note_->setWordWrap(true);
    column->addSpacing(4);
    column->addWidget(note_);
    connect(&prefs_, &UiPrefs::changed, this, &DisplayModeBar::refresh);
    refresh();
}

QToolButton* DisplayModeBar::segment(DisplayMode mode) const
{
    // A mode that kDisplayModes does not list gives nullptr.
    for (int i = 0; i < segments_.size(); ++i)
        if (kDisplayModes[i] == mode) return segments_[i];
    return nullptr;
}

void DisplayModeBar::refresh()
{
    // Changing styles and texts can raise further events; a call that comes in meanwhile returns
    // here instead of recursing.
    if (refreshing_) return;
    refreshing_ = true;
    const DisplayMode current = prefs_.displayMode();
    const QColor onPrimary = displayThemeOf(this).scheme.onPrimary;
    for (int i = 0; i < segments_.size(); ++i) {
        QToolButton* segment = segments_[i];
        const DisplayMode mode = kDisplayModes[i];
        const bool selected = mode == current;
        const QColor back = selected ? Hud::cyan() : Hud::panel2();
        const QColor fore = selected ? onPrimary : Hud::text();
        const bool first = i == 0, last = i == segments_.size() - 1;
        segment->setChecked(selected);
        segment->setIcon(materialIcon(iconName(mode), fore));
        // The four strings fill %1 to %4 in one step, then the two numbers fill %5 and %6. The
        // radius of 20 is half the fixed height of 40, which rounds the outer ends fully. Of three
        // segments the first would get 20 left and 0 right, the middle 0 and 0, the last 0 and 20.
        // Later segments drop their left border, so a shared edge is one pixel wide.
        segment->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; %4"
                           " border-top-left-radius: %5px; border-bottom-left-radius: %5px;"
                           " border-top-right-radius: %6px; border-bottom-right-radius: %6px;"
                           " padding: 0px 12px; font-size: 14px; font-weight: 500; }")
                .arg(cssColour(back), cssColour(fore), cssColour(Hud::line()),
                     first ? QString() : QStringLiteral("border-left: none;"))
                .arg(first ? 20 : 0)
                .arg(last ? 20 : 0));
    }
    const bool automatic = current == DisplayMode::automatic;
    note_->setVisible(automatic);
    if (automatic) note_->setText(DisplayModeTexts::autoNote(automaticInForce(this)));
    note_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColour(Hud::s().onSurfaceVariant)));
    refreshing_ = false;
}

void DisplayModeBar::changeEvent(QEvent* event)
{
    // The colours are written into style sheets and icons as fixed values, so a theme change
    // reaches them only through a new refresh.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(event);
}

void DisplayModeBar::showEvent(QShowEvent* event)
{
    refresh(); // the display scope can be found only once the bar is in its window
    QWidget::showEvent(event);
}
