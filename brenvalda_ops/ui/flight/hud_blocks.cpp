/*
 * Builds the small display pieces of the flight screens: a notice, a section title, two status
 * pills and a glow round another widget. The notice, the title and the APU pill are fixed once
 * their constructors have run. The recording pill fades through an opacity effect whose animation
 * exists only between show and hide. The glow instead runs a timer from construction on, shown or
 * not, and each tick starts a new fade.
 */
#include "ui/flight/hud_blocks.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Writes a style sheet colour with an opacity of its own: red 255, green 160, blue 0 and alpha
// 0.12 give "rgba(255,160,0,0.12)". The alpha of the colour passed in is ignored.
QString hudBlocksRgba(const QColor& colour, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

} // namespace

HudNotice::HudNotice(const QString& symbol, const QString& text, QWidget* parent) : QFrame(parent)
{
    // The style below selects by this name, so the border and background stay off the labels
    // inside, which are QFrames too.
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

RecordingDot::RecordingDot(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("flight-recording-dot"));
    const QColor red = ScreenColours::now().red;
    setStyleSheet(QStringLiteral("#flight-recording-dot { background: %1; border-radius: 12px; }").arg(hudBlocksRgba(red, 0.2)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 10, 2);
    row->setSpacing(4);
    auto* dot = new QLabel;
    dot->setPixmap(materialIconPixmap(QStringLiteral("fiber_manual_record"), 12, red, devicePixelRatioF()));
    row->addWidget(dot);
    auto* text = new QLabel(QStringLiteral("REC"));
    text->setObjectName(QStringLiteral("flight-recording-text"));
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 900; font-size: 12pt;").arg(red.name()));
    row->addWidget(text);
    // The effect covers the whole pill, so dot, text and background fade together.
    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(1.0);
    setGraphicsEffect(effect_);
}

void RecordingDot::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A second show without a hide in between keeps the running animation.
    if (fade_) return;
    fade_ = new QVariantAnimation(this);
    // One loop is both ways, 2400 ms: 0.35 at the start, 1.0 at 1200 ms and 0.35 again at the end,
    // so the endless loop has no jump. At 600 ms the opacity is 0.675.
    fade_->setDuration(2 * fadeMillis);
    fade_->setKeyValueAt(0.0, 0.35);
    fade_->setKeyValueAt(0.5, 1.0);
    fade_->setKeyValueAt(1.0, 0.35);
    fade_->setLoopCount(-1);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { effect_->setOpacity(v.toDouble()); });
    fade_->start();
    // The first value is no change to the animation, so it sends none.
    effect_->setOpacity(fade_->currentValue().toDouble());
}

void RecordingDot::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Deleting the animation ends its ticks while the pill is hidden; the null lets the next
    // showEvent build a new one that begins at 0.35.
    delete fade_;
    fade_ = nullptr;
}

double RecordingDot::opacity() const { return effect_->opacity(); }

ApuBadge::ApuBadge(const std::optional<QDateTime>& since, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("flight-apu-active"));
    const QColor warn = displayThemeOf(parent).look.warn;
    setStyleSheet(QStringLiteral("#flight-apu-active { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(hudBlocksRgba(warn, 0.18), warn.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 10, 2);
    row->setSpacing(4);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(QStringLiteral("power_settings_new"), 14, warn, devicePixelRatioF()));
    row->addWidget(icon);
    // An unknown start leaves the plain label; a known one is turned to local time first, as in
    // "APU 14:05".
    auto* text = new QLabel(since ? QStringLiteral("APU ") + toLocal(*since).toString(QStringLiteral("HH:mm")) : QStringLiteral("APU"));
    text->setObjectName(QStringLiteral("flight-apu-text"));
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 900; font-size: 12pt;").arg(warn.name()));
    row->addWidget(text);
}

NextFlightGlow::NextFlightGlow(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flight-new-glow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(child);
    shadow_ = new QGraphicsDropShadowEffect(this);
    shadow_->setOffset(0, 0);
    // The shadow has no spread of its own: the margin round the child stands in for it.
    shadow_->setBlurRadius(18 + 3);
    // The child owns the effect from here on. Giving the child another effect would delete this
    // one, which setIntensity still writes to.
    child->setGraphicsEffect(shadow_);
    move_ = new QVariantAnimation(this);
    move_->setDuration(pulseMillis);
    move_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setIntensity(v.toDouble()); });
    timer_.setInterval(pulseMillis);
    connect(&timer_, &QTimer::timeout, this, &NextFlightGlow::flip);
    // on_ starts true at full intensity, so the first tick, 1800 ms from now, begins a fade down.
    timer_.start();
    setIntensity(1.0);
}

void NextFlightGlow::flip()
{
    on_ = !on_;
    move_->stop();
    // Starting from the current intensity avoids a jump if the tick comes before the last fade has
    // ended.
    move_->setStartValue(intensity_);
    move_->setEndValue(on_ ? 1.0 : 0.15);
    move_->start();
}

void NextFlightGlow::setIntensity(double value)
{
    intensity_ = value;
    QColor glow = ScreenColours::now().green;
    // The alpha swings between 0.75 at full intensity and about 0.11 at 0.15.
    glow.setAlphaF(0.75 * value);
    shadow_->setColor(glow);
}
