#include "ui/shell/nav_marks.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/small_marks.h"
#include "ui/widgets/tap_area.h"

#include <QDateTime>
#include <QPainter>
#include <QVBoxLayout>

namespace Shell {

QString marksDescription(int badge, bool dot, bool flash)
{
    QStringList words;
    if (badge > 0) words << QString::number(badge) + QStringLiteral(" waiting");
    if (dot || flash) words << QStringLiteral("needs attention");
    return words.join(QStringLiteral(", "));
}

DecoratedIcon* tabIcon(const QString& icon, int badge, bool dot, bool flash, int size, QWidget* parent)
{
    return new DecoratedIcon(icon, size, {}, {.badge = badge, .dot = dot, .flash = flash}, parent);
}

AutoMark::AutoMark(bool compact, QWidget* parent) : QWidget(parent), compact_(compact)
{
    setObjectName(QStringLiteral("auto-tab"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont AutoMark::markFont() const
{
    QFont f = font();
    f.setPixelSize(compact_ ? 7 : 9);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

QSize AutoMark::sizeHint() const
{
    const QFontMetrics fm(markFont());
    const int padX = compact_ ? 3 : 5;
    const int padY = compact_ ? 0 : 1;
    return {fm.horizontalAdvance(QStringLiteral("AUTO")) + 2 * padX + 2, fm.height() + 2 * padY};
}

void AutoMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = displayThemeOf(this).scheme.primary;
    QColor fill = primary;
    fill.setAlphaF(0.16f);
    QColor border = primary;
    border.setAlphaF(0.7f);
    p.setPen(QPen(border, 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
    p.setPen(primary);
    p.setFont(markFont());
    paintLabel(p, rect(), Qt::AlignCenter, QStringLiteral("AUTO"));
}

BrandMark::BrandMark(int size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(size, size);
}

void BrandMark::paintEvent(QPaintEvent*)
{
    static const QPixmap mark(assetPath(QStringLiteral("assets/branding/mark.png")));
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), mark);
}

TripleTapLogo::TripleTapLogo(std::function<void()> onTap, std::function<void()> onTripleTap, QWidget* parent,
                             std::function<qint64()> clock, std::shared_ptr<LogoTaps> memory)
    : QWidget(parent), onTap_(std::move(onTap)), onTripleTap_(std::move(onTripleTap)), clock_(std::move(clock)),
      taps_(memory ? std::move(memory) : std::make_shared<LogoTaps>()), area_(new TapArea(this))
{
    area_->setObjectName(QStringLiteral("logo-home"));
    area_->setToolTip(QStringLiteral("Home"));
    area_->setAccessibleName(QStringLiteral("Home"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    auto* inner = new QVBoxLayout(area_);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->addWidget(new BrandMark(36, area_), 0, Qt::AlignCenter);
    connect(area_, &TapArea::tapped, this, &TripleTapLogo::tap);
}

void TripleTapLogo::tap()
{
    const qint64 now = clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
    // The memory outlives this logo: onTap may build the side bar again.
    const std::shared_ptr<LogoTaps> taps = taps_;
    const std::function<void()> onTripleTap = onTripleTap_;
    taps->removeIf([now](qint64 t) { return now - t > 900; });
    const bool third = taps->size() >= 2;
    if (third) taps->clear();
    else taps->append(now);
    if (onTap_) onTap_();
    if (third && onTripleTap) onTripleTap();
}

} // namespace Shell
