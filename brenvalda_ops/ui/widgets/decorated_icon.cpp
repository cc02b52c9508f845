#include "ui/widgets/decorated_icon.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/count_badge.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QEasingCurve>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace {
constexpr int kDot = 10;
} // namespace

GlowLook GlowLook::at(double t)
{
    t = qBound(0.0, t, 1.0);
    return {0.35 + (0.90 - 0.35) * t, 1 + 3 * t, 4 + 10 * t};
}

DecoratedIcon::DecoratedIcon(const QString& icon, int size, const QColor& colour, Marks marks, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(size), colour_(colour), marks_(marks)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGlow();
}

void DecoratedIcon::setIcon(const QString& icon)
{
    icon_ = icon;
    update();
}

void DecoratedIcon::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void DecoratedIcon::setMarks(Marks marks)
{
    if (marks == marks_) return;
    marks_ = marks;
    updateGlow();
    updateGeometry();
    update();
}

void DecoratedIcon::updateGlow()
{
    if (marks_.flash && !glow_) {
        glow_ = new QVariantAnimation(this);
        glow_->setDuration(1800);
        glow_->setStartValue(0.0);
        glow_->setKeyValueAt(0.5, 1.0);
        glow_->setEndValue(0.0);
        glow_->setLoopCount(-1);
        connect(glow_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    if (glow_) {
        if (marks_.flash && glow_->state() != QAbstractAnimation::Running) glow_->start();
        if (!marks_.flash) glow_->stop();
    }
    // The dot pulses for as long as it shows (a badge hides it).
    const bool dot = marks_.dot && marks_.badge <= 0;
    if (dot && !pulse_) {
        pulse_ = new QVariantAnimation(this);
        pulse_->setDuration(2800);
        pulse_->setStartValue(0.0);
        pulse_->setEndValue(1.0);
        pulse_->setLoopCount(-1);
        connect(pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    if (pulse_) {
        if (dot && pulse_->state() != QAbstractAnimation::Running) pulse_->start();
        if (!dot) pulse_->stop();
    }
}

double DecoratedIcon::dotOpacity(double t)
{
    // 1400 ms up, 1400 ms back, each eased in and out.
    const double phase = std::clamp(t, 0.0, 1.0);
    const double there = phase < 0.5 ? phase * 2 : 2 - phase * 2;
    return 0.25 + 0.75 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(there);
}

namespace {
// Room around the icon for the marks, and more for the glow.
int padding(bool flash) { return flash ? 18 : 8; }
} // namespace

QSize DecoratedIcon::sizeHint() const
{
    const int side = size_ + 2 * padding(marks_.flash);
    return {side, side};
}

QRect DecoratedIcon::iconRect() const
{
    const int pad = padding(marks_.flash);
    return {pad, pad, size_, size_};
}

void DecoratedIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = iconRect();
    QColor colour = colour_.isValid() ? colour_ : palette().color(QPalette::WindowText);
    if (marks_.flash) {
        const GlowLook look = GlowLook::at(glow_ ? glow_->currentValue().toDouble() : 0.0);
        const double inner = size_ / 2.0 + look.spread;
        const double outer = inner + look.blur;
        QColor red = kAlertRed;
        red.setAlphaF(static_cast<float>(look.opacity));
        QColor clear = red;
        clear.setAlphaF(0);
        QRadialGradient g(QRectF(box).center(), outer);
        g.setColorAt(0, red);
        g.setColorAt(inner / outer, red);
        g.setColorAt(1, clear);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(box).center(), outer, outer);
        colour = kAlertRed;
    }
    paintMaterialIcon(p, box, icon_, colour);
    if (marks_.badge > 0) {
        const QString text = CountBadge::countText(marks_.badge);
        QFont f = font();
        f.setPixelSize(10);
        f.setWeight(QFont::DemiBold);
        const int w = qMax(16, QFontMetrics(f).horizontalAdvance(text) + 8);
        const QRectF pill(qMin(box.right() - 6, width() - w), qMax(0, box.top() - 7), w, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ScreenColours::now().badge);
        p.drawRoundedRect(pill, 8, 8);
        p.setPen(ScreenColours::now().onFill);
        p.setFont(f);
        paintLabel(p, pill, Qt::AlignCenter, text);
    } else if (marks_.dot) {
        const DisplayTheme& theme = displayThemeOf(this);
        const QRectF dot(box.right() + 1 + 4 - kDot, box.top() - 3, kDot, kDot);
        p.setOpacity(dotOpacity(pulse_ ? pulse_->currentValue().toDouble() : 0.5));
        p.setPen(QPen(theme.scheme.surface, 1.5));
        p.setBrush(theme.look.ok);
        p.drawEllipse(dot);
        p.setOpacity(1);
    }
}
