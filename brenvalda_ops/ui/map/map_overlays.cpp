#include "ui/map/map_overlays.h"

#include "ui/widgets/material_icon.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor hudAccent = QColor::fromRgba(0xFF38D6F5);
const QColor hudDark = QColor::fromRgba(0xFF0A1424);

} // namespace

HudButton::HudButton(const QString& key, const QString& icon, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), icon_(icon)
{
    setObjectName(key);
    setToolTip(tooltip);
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
}

void HudButton::setActive(bool on)
{
    if (active_ == on) return;
    active_ = on;
    update();
}

void HudButton::setDot(bool on)
{
    if (dot_ == on) return;
    dot_ = on;
    update();
}

void HudButton::setIconName(const QString& icon)
{
    icon_ = icon;
    update();
}

void HudButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(active_ ? hudAccent : QColor::fromRgba(0x5538D6F5), 1));
    p.setBrush(active_ ? hudAccent : QColor::fromRgba(0xE60A1424));
    p.drawEllipse(box);
    const QRectF iconBox(box.center().x() - 10, box.center().y() - 10, 20, 20);
    paintMaterialIcon(p, iconBox, icon_, active_ ? hudDark : hudAccent);
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFFFB547));
        p.drawEllipse(QRectF(width() - 8 - 8, 8, 8, 8));
    }
}

MapAttribution::MapAttribution(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("map-attribution"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    info_ = new QToolButton(this);
    info_->setObjectName(QStringLiteral("map-credits"));
    info_->setToolTip(QStringLiteral("Map data credits"));
    info_->setIcon(materialIcon(QStringLiteral("info_outline"), QColor::fromRgba(0xFF8DA2BF)));
    info_->setAutoRaise(true);
    info_->setIconSize(QSize(14, 14));
    text_ = new QLabel(this);
    // On a plate of its own: the credits must read over pale and dark map tiles alike.
    text_->setStyleSheet(QStringLiteral("color: #E6EDF7; font-size: 10px; background: rgba(10, 20, 36, 0.78);"
                                        " border-radius: 4px; padding: 1px 4px;"));
    row->addWidget(info_);
    row->addWidget(text_, 1);
    connect(info_, &QToolButton::clicked, this, &MapAttribution::openCredits);
    setSources(false, {});
}

QStringList MapAttribution::lines(bool baseMap, const QString& positionsAttribution)
{
    QStringList out;
    if (baseMap) out << QStringLiteral("© OpenStreetMap contributors");
    out << QStringLiteral("Regions: ISTAT (CC BY)");
    if (!positionsAttribution.isEmpty()) out << positionsAttribution;
    return out;
}

void MapAttribution::setSources(bool baseMap, const QString& positionsAttribution)
{
    baseMap_ = baseMap;
    lines_ = lines(baseMap, positionsAttribution);
    text_->setText(lines_.join(QStringLiteral(" · ")));
}

void MapAttribution::openCredits()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("map-data-dialog"));
    dialog->setWindowTitle(QStringLiteral("Map data"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Map data"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    for (const QString& line : lines_) column->addWidget(new QLabel(line, dialog));
    auto* buttons = new QDialogButtonBox(dialog);
    if (baseMap_) {
        auto* copyright = buttons->addButton(QStringLiteral("OpenStreetMap copyright"), QDialogButtonBox::ActionRole);
        copyright->setObjectName(QStringLiteral("map-data-copyright"));
        connect(copyright, &QPushButton::clicked, this, &MapAttribution::copyrightRequested);
    }
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("map-data-close"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog->open();
}

namespace MapOverlays {

void paintShade(QPainter& painter, const QRectF& area, bool day)
{
    const double radius = 1.1 * std::min(area.width(), area.height());
    QRadialGradient gradient(area.center(), radius);
    gradient.setColorAt(0, day ? QColor::fromRgba(0x000A1424) : QColor::fromRgba(0x330A1424));
    gradient.setColorAt(1, day ? QColor::fromRgba(0x330A1424) : QColor::fromRgba(0xAA0A1424));
    painter.fillRect(area, gradient);
}

QRectF atPoint(const QPointF& anchor, const QSizeF& layout, double width, double height)
{
    const double W = layout.width(), H = layout.height();
    const double h = std::clamp(height, 0.0, std::max(0.0, H - 24));
    double x = anchor.x() + 8;
    if (x + width > W - 12) x = anchor.x() - 8 - width;
    double y = anchor.y() + 8;
    if (y + h > H - 12) y = anchor.y() - 8 - h;
    x = std::clamp(x, 12.0, std::max(12.0, W - width - 12));
    y = std::clamp(y, 12.0, std::max(12.0, H - h - 12));
    return {x, y, width, h};
}

} // namespace MapOverlays
