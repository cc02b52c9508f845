/*
 * Draws a rounded button that shows the current display mode and opens a list of the modes below
 * it. A tap runs open(), which builds the entries anew and pops the list up; a tap on an entry
 * closes the list and stores the mode. The button is not updated there: the change signal of the
 * preferences leads to refresh(), which also runs on a style or palette change.
 */
#include "ui/display_mode/display_mode_menu.h"

#include "services/display_mode.h"
#include "services/ui_prefs.h"
#include "ui/display_mode/display_mode_parts.h"
#include "ui/theme/hud.h"
#include "ui/widgets/material_icon.h"
#include "ui/theme/screen_colours.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QWidgetAction>

namespace {

// One mode of the compact menu, 48 high.
class MenuEntry : public TapArea {
public:
    MenuEntry(DisplayMode mode, bool current, QWidget* parent) : TapArea(parent)
    {
        setObjectName(QStringLiteral("display-") + key(mode));
        setFixedHeight(48);
        setMinimumWidth(160);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 16, 0);
        row->setSpacing(0);
        // Colour and weight are fixed when the entry is made, which is enough because the list is
        // rebuilt at each opening.
        const QColor colour = current ? Hud::cyan() : Hud::text();
        row->addWidget(new IconLabel(iconName(mode), 18, colour, this));
        row->addSpacing(8);
        auto* text = new QLabel(label(mode), this);
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: %2; background: transparent;")
                                .arg(cssColour(colour))
                                .arg(current ? 800 : 500));
        row->addWidget(text, 1);
    }
};

} // namespace

DisplayModeMenu::DisplayModeMenu(UiPrefs& prefs, QWidget* parent)
    : TapArea(parent), prefs_(prefs), icon_(new IconLabel(QString(), 18, {}, this)), label_(new QLabel(this)),
      arrow_(new IconLabel(QStringLiteral("arrow_drop_down"), 24, {}, this)), menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("display-mode-menu"));
    setToolTip(QStringLiteral("Display mode"));
    setHighlight(false);
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(0);
    row->addWidget(icon_);
    row->addSpacing(6);
    row->addWidget(label_);
    row->addWidget(arrow_);
    menu_->setObjectName(QStringLiteral("display-mode-list"));
    connect(this, &TapArea::tapped, this, &DisplayModeMenu::open);
    connect(&prefs_, &UiPrefs::changed, this, &DisplayModeMenu::refresh);
    // The icon starts without a name and the label without text; this first call fills them.
    refresh();
}

void DisplayModeMenu::refresh()
{
    if (refreshing_) return;
    refreshing_ = true;
    const DisplayMode current = prefs_.displayMode();
    icon_->setIcon(iconName(current));
    icon_->setColour(Hud::cyan());
    // The leading :: reaches the free function, because inside this class the name label means the
    // member that returns label_.
    label_->setText(::label(current));
    label_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; font-weight: 700; background: transparent;").arg(cssColour(Hud::text())));
    arrow_->setColour(Hud::text());
    update();
    refreshing_ = false;
}

void DisplayModeMenu::rebuildMenu()
{
    // This deletes the actions that menu_ owns, and with each action its entry widget.
    menu_->clear();
    menu_->setStyleSheet(QStringLiteral("QMenu { background: %1; border: none; padding: 4px 0px; }").arg(cssColour(Hud::panel2())));
    const DisplayMode current = prefs_.displayMode();
    for (DisplayMode mode : kDisplayModes) {
        auto* action = new QWidgetAction(menu_);
        auto* entry = new MenuEntry(mode, mode == current, menu_);
        action->setDefaultWidget(entry);
        // The queued call runs after the entry's tap handler has returned, so closing the menu and
        // changing the mode cannot disturb a widget that is still handling its event.
        connect(entry, &TapArea::tapped, this, [this, mode] {
            menu_->close();
            prefs_.setDisplayMode(mode);
        }, Qt::QueuedConnection);
        menu_->addAction(action);
        if (mode == current) menu_->setActiveAction(action);
    }
}

void DisplayModeMenu::open()
{
    // Built at each opening: an entry must not go while its own tap is being handled.
    rebuildMenu();
    // popup() returns at once, so the choice arrives later through the connections of the entries.
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void DisplayModeMenu::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Hud::line(), 1));
    p.setBrush(Qt::NoBrush);
    // Moving each edge in by half a pixel puts the one-pixel line on whole pixels: a height of 40
    // gives edges at 0.5 and 39.5, so nothing is cut off at the border.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    TapArea::paintEvent(event);
}

void DisplayModeMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) refresh();
    TapArea::changeEvent(event);
}
