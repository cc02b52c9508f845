/*
 * Draws an icon with an optional glow and a count badge or pulsing dot. updateGlow() runs the two
 * clocks to suit the marks, their steps ask for repaints, and paintEvent() turns the current
 * phases into glow size and dot opacity. The marks are placed from iconRect(), whose padding
 * leaves them room.
 */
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
    // t = 0.5 gives 0.625, 2.5 and 9. The last two add up to at most 4 + 14 = 18, the padding kept
    // for the glow.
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
    // The flash changes the padding and with it the size hint.
    updateGeometry();
    update();
}

void DecoratedIcon::updateGlow()
{
    // Each clock is made when its mark first shows, then kept and only stopped or started.
    if (marks_.flash && !glow_) {
        // The glow grows and fades over the whole icon: 36 pictures a cycle.
        glow_ = new PictureClock(this, glowMillis);
        glow_->setEvenSteps(36);
        connect(glow_, &PictureClock::stepped, this, qOverload<>(&QWidget::update));
    }
    if (glow_) glow_->setRunning(marks_.flash);
    // The dot pulses for as long as it shows (a badge hides it); only the dot is drawn again.
    const bool dot = marks_.dot && marks_.badge <= 0;
    if (dot && !pulse_) {
        pulse_ = new PictureClock(this, dotMillis);
        pulse_->setSteps(dotSteps());
        // The 1.5 wide outline reaches 0.75 outside the dot, hence the extra pixel all round.
        connect(pulse_, &PictureClock::stepped, this, [this] { update(dotRect().toAlignedRect().adjusted(-1, -1, 1, 1)); });
    }
    if (pulse_) pulse_->setRunning(dot);
}

double DecoratedIcon::dotOpacity(double t)
{
    // 1400 ms up, 1400 ms back, each eased in and out.
    const double phase = std::clamp(t, 0.0, 1.0);
    const double there = phase < 0.5 ? phase * 2 : 2 - phase * 2;
    // At t = 0.25 the eased value is 0.5 and the opacity 0.625.
    return 0.25 + 0.75 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(there);
}

const std::vector<double>& DecoratedIcon::dotSteps()
{
    // Sixteen levels of opacity each way, a change of under 5% at a time: the phases where the
    // eased rise crosses between two levels, and the same on the way back.
    static const std::vector<double> steps = [] {
        constexpr int levels = 16;
        const QEasingCurve ease(QEasingCurve::InOutCubic);
        std::vector<double> rise;
        for (int k = 0; k < levels; ++k) {
            const double level = (k + 0.5) / levels;
            double lo = 0, hi = 1;
            // Halves the interval 40 times, keeping hi where the curve has reached the level. For
            // k = 0 the level 1/32 is met at about 0.198 of the rise.
            for (int i = 0; i < 40; ++i) {
                const double mid = (lo + hi) / 2;
                (ease.valueForProgress(mid) < level ? lo : hi) = mid;
            }
            // The rise fills half the cycle, so 0.198 becomes phase 0.099.
            rise.push_back(hi / 2);
        }
        std::vector<double> out{0.0};
        out.insert(out.end(), rise.begin(), rise.end());
        // Read backwards, the mirrored phases still ascend, here up to about 0.901.
        for (auto it = rise.rbegin(); it != rise.rend(); ++it) out.push_back(1 - *it);
        return out;
    }();
    return steps;
}

namespace {
// Room around the icon for the marks, and more for the glow.
int padding(bool flash) { return flash ? 18 : 8; }
} // namespace

QSize DecoratedIcon::sizeHint() const
{
    // A 24 pixel icon asks for 40 by 40, or 60 by 60 with the flash.
    const int side = size_ + 2 * padding(marks_.flash);
    return {side, side};
}

QRectF DecoratedIcon::dotRect() const
{
    const QRect box = iconRect();
    // right() is the last pixel inside, so + 1 gives the edge. With a 24 pixel icon and padding 8
    // the dot starts at (26, 5).
    return {double(box.right() + 1 + 4 - kDot), double(box.top() - 3), double(kDot), double(kDot)};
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
        // Up over the first half of the cycle and back.
        const double t = glow_ ? glow_->phase() : 0.0;
        const GlowLook look = GlowLook::at(t < 0.5 ? 2 * t : 2 - 2 * t);
        const double inner = size_ / 2.0 + look.spread;
        const double outer = inner + look.blur;
        QColor red = kAlertRed;
        red.setAlphaF(static_cast<float>(look.opacity));
        QColor clear = red;
        clear.setAlphaF(0);
        QRadialGradient g(QRectF(box).center(), outer);
        g.setColorAt(0, red);
        // Solid red as far as inner, then fading to nothing at outer.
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
        // Wide text moves the pill left to stay inside: in a 40 wide widget with a 24 pixel icon,
        // a 16 wide pill starts at 24, not 25.
        const QRectF pill(qMin(box.right() - 6, width() - w), qMax(0, box.top() - 7), w, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ScreenColours::now().badge);
        p.drawRoundedRect(pill, 8, 8);
        p.setPen(ScreenColours::now().onFill);
        p.setFont(f);
        paintLabel(p, pill, Qt::AlignCenter, text);
    } else if (marks_.dot) {
        const DisplayTheme& theme = displayThemeOf(this);
        const QRectF dot = dotRect();
        // Without a clock, phase 0.5 draws the dot at full opacity.
        p.setOpacity(dotOpacity(pulse_ ? pulse_->phase() : 0.5));
        p.setPen(QPen(theme.scheme.surface, 1.5));
        p.setBrush(theme.look.ok);
        p.drawEllipse(dot);
        p.setOpacity(1);
    }
}
