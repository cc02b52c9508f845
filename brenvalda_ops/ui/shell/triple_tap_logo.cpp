/*
 * Each tap runs the ordinary action, and the third of three quick taps also runs the second one;
 * the remembered tap times sit in a shared list so the count survives when this widget is replaced
 * during a tap.
 */
#include "ui/shell/triple_tap_logo.h"

#include "ui/shell/brand_mark.h"
#include "ui/widgets/tap_area.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace Shell {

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
    // Copied like the memory, so that nothing after the onTap call reads a member.
    const std::function<void()> onTripleTap = onTripleTap_;
    // The limit is inclusive: with taps at 0 and 400, one at 900 still finds both and counts as
    // the third, while one at 901 finds only the tap at 400.
    taps->removeIf([now](qint64 t) { return now - t > 900; });
    const bool third = taps->size() >= 2;
    if (third) taps->clear();
    else taps->append(now);
    if (onTap_) onTap_();
    if (third && onTripleTap) onTripleTap();
}

} // namespace Shell
