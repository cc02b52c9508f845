#include "ui/admin/helicopter_card.h"

#include "services/repo.h"
#include "ui/admin/helicopter_editor.h"
#include "ui/theme/hud.h"
#include "ui/widgets/helicopter_pictures.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"

#include <QConicalGradient>
#include <QGraphicsColorizeEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

QString HelicopterCardText::kg(const std::optional<double>& value)
{
    if (!value || *value == 0 || !std::isfinite(*value)) return QStringLiteral("—");
    return QString::number(static_cast<qint64>(std::round(*value)));
}

QString HelicopterCardText::mbStatus(const std::optional<MbDefinition>& d)
{
    if (!d) return QStringLiteral("No mass & balance data · loadsheets unavailable");
    return QStringLiteral("Mass & balance ready · empty %1 kg").arg(static_cast<qint64>(std::round(d->emptyMass)));
}

HelicopterGauge::HelicopterGauge(std::optional<double> fraction, QColor colour, QWidget* parent)
    : QWidget(parent), fraction_(fraction), colour_(std::move(colour))
{
    setFixedSize(118, 118);
}

void HelicopterGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = s / 2 - 6;
    const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt counts angles counter-clockwise from 3 o'clock in 1/16 degrees.
    QPen track(Hud::line(), 7, Qt::SolidLine, Qt::RoundCap);
    p.setPen(track);
    p.drawArc(arc, -135 * 16, -270 * 16);
    QColor tick = palette().color(QPalette::PlaceholderText);
    tick.setAlphaF(0.7);
    for (int k = 0; k <= 10; ++k) {
        const double a = (135 + k * 27) * M_PI / 180;
        const bool major = k % 5 == 0;
        p.setPen(QPen(tick, major ? 2 : 1));
        const double inner = r - (major ? 17 : 13);
        p.drawLine(QPointF(c.x() + (r - 10) * std::cos(a), c.y() + (r - 10) * std::sin(a)),
                   QPointF(c.x() + inner * std::cos(a), c.y() + inner * std::sin(a)));
    }
    if (!fraction_) return;
    const double f = std::clamp(*fraction_, 0.0, 1.0);
    QConicalGradient sweep(c, -135);
    QColor faint = colour_;
    faint.setAlphaF(0.35);
    sweep.setColorAt(0, faint);
    sweep.setColorAt(0.75, colour_);
    p.setPen(QPen(QBrush(sweep), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(arc, -135 * 16, static_cast<int>(-f * 270 * 16));
    const double end = (135 + f * 270) * M_PI / 180;
    const QPointF dot(c.x() + r * std::cos(end), c.y() + r * std::sin(end));
    p.setPen(Qt::NoPen);
    QColor halo = colour_;
    halo.setAlphaF(0.25);
    p.setBrush(halo);
    p.drawEllipse(dot, 9, 9);
    p.setBrush(colour_);
    p.drawEllipse(dot, 5, 5);
}

std::optional<MbDefinition> HelicopterCard::definitionOf(const Helicopter& helicopter)
{
    const auto config = helicopter.config();
    if (!config) return std::nullopt;
    return ::definitionOf(*config, helicopter.model());
}

namespace {

QWidget* helicopterCardTile(const QString& icon, const QString& label, const QString& value, const QString& unit, const QString& sub,
                            const QString& name)
{
    auto* tile = new QFrame;
    tile->setObjectName(name);
    tile->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(tile);
    l->setContentsMargins(8, 6, 8, 6);
    l->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(icon, 14));
    auto* caption = new QLabel(label.toUpper());
    caption->setProperty("muted", true);
    head->addWidget(caption, 1);
    l->addLayout(head);
    auto* v = new QLabel(QStringLiteral("<span style='font-size:18px;font-weight:700'>%1</span> <small>%2</small>").arg(value, unit));
    v->setObjectName(name + QStringLiteral("-value"));
    l->addWidget(v);
    if (!sub.isEmpty()) {
        auto* s = new QLabel(sub);
        s->setProperty("muted", true);
        l->addWidget(s);
    }
    return tile;
}

} // namespace

HelicopterCard::HelicopterCard(Repo& repo, const Helicopter& heli, std::optional<Base> base, int pilots,
                               std::optional<FuelUplift> lastUplift, QWidget* parent)
    : QWidget(parent), repo_(repo), id_(heli.id())
{
    setObjectName(QStringLiteral("heli-card-") + heli.id());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const bool active = heli.active();
    const QColor accent = active ? Hud::cyan() : palette().color(QPalette::PlaceholderText);
    const auto d = definitionOf(heli);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* picture = new HelicopterPicture(repo, heli, {.height = 160});
    picture->setObjectName(QStringLiteral("heli-card-picture"));
    if (!active) {
        // Out of service: the picture in grey.
        auto* grey = new QGraphicsColorizeEffect(picture);
        grey->setColor(Qt::gray);
        grey->setStrength(1.0);
        picture->setGraphicsEffect(grey);
    }
    layout->addWidget(picture);
    auto* status = new QLabel(active ? QStringLiteral("IN SERVICE") : QStringLiteral("INACTIVE"));
    status->setObjectName(QStringLiteral("heli-card-status"));
    status->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg((active ? Hud::green() : Hud::amber()).name()));
    auto* top = new QHBoxLayout;
    top->addWidget(status);
    top->addStretch();
    if (base) {
        auto* badge = new QLabel(base->name().toUpper());
        badge->setObjectName(QStringLiteral("heli-card-base"));
        top->addWidget(badge);
    }
    layout->addLayout(top);
    if (DutyHeliLookup::dutyHelicopterId(repo) == heli.id()) layout->addWidget(new QLabel(QStringLiteral("ON DUTY")));
    auto* reg = new QLabel(heli.registration().isEmpty() ? QStringLiteral("—") : heli.registration().toUpper());
    reg->setObjectName(QStringLiteral("heli-card-registration"));
    reg->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800;"));
    layout->addWidget(reg);
    const QString model = heli.model().trimmed();
    QStringList symbols;
    for (const auto& [icon, group] : configSymbols(heli.configurationName())) symbols << group;
    auto* typeLine = new QLabel((model.isEmpty() ? QStringLiteral("TYPE ?") : model.toUpper()) + QStringLiteral("   ")
                                + (symbols.isEmpty() ? QStringLiteral("Basic") : symbols.join(QStringLiteral(" · "))));
    typeLine->setObjectName(QStringLiteral("heli-card-type"));
    layout->addWidget(typeLine);

    auto* panel = new QHBoxLayout;
    const std::optional<double> fraction = d && d->mtom != 0 ? std::optional(d->emptyMass / d->mtom) : std::nullopt;
    auto* gauge = new HelicopterGauge(fraction, accent);
    gauge->setObjectName(QStringLiteral("heli-card-gauge"));
    auto* centre = new QVBoxLayout(gauge);
    const bool limits = d && d->mtom != 0;
    auto* useful = new QLabel(limits ? HelicopterCardText::kg(d->mtom - d->emptyMass) : QStringLiteral("—"));
    useful->setObjectName(QStringLiteral("heli-card-useful"));
    useful->setAlignment(Qt::AlignCenter);
    useful->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    auto* usefulLabel = new QLabel(QStringLiteral("kg useful"));
    usefulLabel->setAlignment(Qt::AlignCenter);
    auto* mtom = new QLabel(QStringLiteral("MTOM ") + (d ? HelicopterCardText::kg(d->mtom) : QStringLiteral("—")));
    mtom->setObjectName(QStringLiteral("heli-card-mtom"));
    mtom->setAlignment(Qt::AlignCenter);
    mtom->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    centre->addStretch();
    centre->addWidget(useful);
    centre->addWidget(usefulLabel);
    centre->addWidget(mtom);
    centre->addStretch();
    panel->addWidget(gauge);
    auto* tiles = new QGridLayout;
    tiles->setSpacing(8);
    QString uplift = QStringLiteral("—");
    QString upliftTime;
    if (lastUplift) {
        if (const auto kg = lastUplift->kg()) uplift = QStringLiteral("+") + QString::number(static_cast<qint64>(std::round(*kg)));
        if (const auto t = lastUplift->time()) upliftTime = formDate(isoDate(t->date())) + QLatin1Char(' ') + hhmm(*t);
    }
    tiles->addWidget(helicopterCardTile(QStringLiteral("local_fire_department"), QStringLiteral("Burn"),
                                        d ? HelicopterCardText::kg(d->fuelConsumptionKgH) : QStringLiteral("—"), QStringLiteral("kg/h"), {},
                                        QStringLiteral("heli-card-burn")),
                     0, 0);
    tiles->addWidget(helicopterCardTile(QStringLiteral("local_gas_station"), QStringLiteral("Last fuel"), uplift, QStringLiteral("kg"), upliftTime,
                                        QStringLiteral("heli-card-fuel")),
                     0, 1);
    tiles->addWidget(helicopterCardTile(QStringLiteral("groups"), QStringLiteral("Pilots"), QString::number(pilots), QStringLiteral("on type"), {},
                                        QStringLiteral("heli-card-pilots")),
                     1, 0);
    tiles->addWidget(helicopterCardTile(QStringLiteral("flight_land"), QStringLiteral("MLM"), d ? HelicopterCardText::kg(d->mlm) : QStringLiteral("—"),
                                        QStringLiteral("kg"), {}, QStringLiteral("heli-card-mlm")),
                     1, 1);
    panel->addLayout(tiles, 1);
    layout->addLayout(panel);
    auto* mb = new QLabel(HelicopterCardText::mbStatus(d));
    mb->setObjectName(QStringLiteral("heli-card-mb"));
    mb->setStyleSheet(QStringLiteral("color: %1;").arg((d ? Hud::green() : Hud::amber()).name()));
    layout->addWidget(mb);
}

void HelicopterCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) pushPage(this, new HelicopterEditor(repo_, id_));
}

void HelicopterCard::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void HelicopterCard::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}
