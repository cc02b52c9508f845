#include "ui/display_mode/display_mode_bar.h"

#include "services/ui_prefs.h"
#include "ui/display_mode/display_scope.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

QString css(const QColor& c) { return c.name(QColor::HexArgb); }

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
    for (int i = 0; i < segments_.size(); ++i)
        if (kDisplayModes[i] == mode) return segments_[i];
    return nullptr;
}

void DisplayModeBar::refresh()
{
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
        segment->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; %4"
                           " border-top-left-radius: %5px; border-bottom-left-radius: %5px;"
                           " border-top-right-radius: %6px; border-bottom-right-radius: %6px;"
                           " padding: 0px 12px; font-size: 14px; font-weight: 500; }")
                .arg(css(back), css(fore), css(Hud::line()), first ? QString() : QStringLiteral("border-left: none;"))
                .arg(first ? 20 : 0)
                .arg(last ? 20 : 0));
    }
    const bool automatic = current == DisplayMode::automatic;
    note_->setVisible(automatic);
    if (automatic) note_->setText(DisplayModeTexts::autoNote(automaticInForce(this)));
    note_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(Hud::s().onSurfaceVariant)));
    refreshing_ = false;
}

void DisplayModeBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(event);
}

void DisplayModeBar::showEvent(QShowEvent* event)
{
    refresh(); // the display scope can be found only once the bar is in its window
    QWidget::showEvent(event);
}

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
        const QColor colour = current ? Hud::cyan() : Hud::text();
        row->addWidget(new IconLabel(iconName(mode), 18, colour, this));
        row->addSpacing(8);
        auto* text = new QLabel(label(mode), this);
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: %2; background: transparent;")
                                .arg(css(colour))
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
    refresh();
}

void DisplayModeMenu::refresh()
{
    if (refreshing_) return;
    refreshing_ = true;
    const DisplayMode current = prefs_.displayMode();
    icon_->setIcon(iconName(current));
    icon_->setColour(Hud::cyan());
    label_->setText(::label(current));
    label_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; font-weight: 700; background: transparent;").arg(css(Hud::text())));
    arrow_->setColour(Hud::text());
    update();
    refreshing_ = false;
}

void DisplayModeMenu::rebuildMenu()
{
    menu_->clear();
    menu_->setStyleSheet(QStringLiteral("QMenu { background: %1; border: none; padding: 4px 0px; }").arg(css(Hud::panel2())));
    const DisplayMode current = prefs_.displayMode();
    for (DisplayMode mode : kDisplayModes) {
        auto* action = new QWidgetAction(menu_);
        auto* entry = new MenuEntry(mode, mode == current, menu_);
        action->setDefaultWidget(entry);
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
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void DisplayModeMenu::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Hud::line(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    TapArea::paintEvent(event);
}

void DisplayModeMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) refresh();
    TapArea::changeEvent(event);
}
