/*
 * Shows one helicopter as a card that opens its editor when clicked: the picture with its overlays
 * on top, a gauge and four figures below, and a line on mass and balance at the foot. The
 * constructor works out the mass-and-balance definition once and passes it as an optional to the
 * gauge, the tiles and the last line, which fall back to dashes and an amber notice without it.
 * Free functions build the parts and hand them over without keeping any state. The figures are set
 * during construction and no method here refreshes them, so changed data needs a new card.
 */
#include "ui/admin/helicopter_card.h"

#include "services/repo.h"
#include "ui/admin/helicopter_editor.h"
#include "ui/admin/helicopter_gauge.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/theme/hud.h"
#include "ui/widgets/base_logo.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// A zero counts as not known and gives the dash, as do a missing, infinite or NaN value. Other
// values are rounded to whole kilograms, halves away from zero, so 2.5 gives 3.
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

// Works on a converted copy, so the caller's image keeps its colours. The alpha of each pixel is
// carried over, which leaves transparent corners transparent.
QImage HelicopterCardLook::greyed(const QImage& image)
{
    // This format has 32 bits per pixel and colours not multiplied by alpha. The cast to QRgb
    // below relies on the first, and correct greys in half-transparent pixels on the second.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            // The weights add up to 1.03, so bright pixels overshoot: white comes to 262.65,
            // rounds to 263 and is clamped to 255. Without the clamp it would not fit the channel.
            // Pure red gives 84.
            const int grey = std::clamp(static_cast<int>(std::lround(0.33 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c))), 0, 255);
            line[x] = qRgba(grey, grey, grey, qAlpha(c));
        }
    }
    return out;
}

namespace {

// Draws what is under it through HelicopterCardLook::greyed.
class HeliCardGreyEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

protected:
    // Runs at each drawing of the effect and converts the picture anew, as nothing is cached here.
    void draw(QPainter* painter) override
    {
        QPoint offset;
        // The pixmap and its offset are in device coordinates, with the painter's transform
        // already applied. The transform is therefore reset while the image is drawn, or it would
        // count twice, and is put back afterwards for the painter's next user.
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset);
        if (source.isNull()) return;
        const QTransform was = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawImage(offset, HelicopterCardLook::greyed(source.toImage()));
        painter->setWorldTransform(was);
    }
};

// Text over the picture: on a dark translucent pill.
QFrame* helicopterCardPill(const QString& name)
{
    auto* pill = new QFrame;
    pill->setObjectName(name);
    pill->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame
    // selector would give each label inside the pill a background of its own. HexArgb keeps the
    // alpha in the colour text, without which the pill would be opaque.
    pill->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; }")
                            .arg(name, withOpacity(Hud::s().scrim, 0.55).name(QColor::HexArgb)));
    return pill;
}

// The font is set on the label and only the colours go through the style sheet, so a caller may
// replace the sheet without losing size and weight. An empty name leaves the object name unset.
QLabel* helicopterCardText(const QString& text, const QColor& colour, int pixels, int weight, const QString& name = {})
{
    auto* label = new QLabel(text);
    if (!name.isEmpty()) label->setObjectName(name);
    label->setFont(sizedFont(label->font(), pixels, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

// Darkens the top of the picture and runs its bottom into the panel.
class HeliCardShade : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The scrim fades from the top edge to nothing at 45 per cent of the height, and from there
    // the panel colour grows to almost opaque at the bottom. On a height of 200 the clear point
    // lies at 90.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, withOpacity(Hud::s().scrim, 0.45));
        shade.setColorAt(0.45, withOpacity(Hud::s().scrim, 0.0));
        shade.setColorAt(1, withOpacity(Hud::panel(), 0.95));
        p.fillRect(rect(), shade);
    }
};

} // namespace

// Gives nothing for a helicopter without a configuration.
std::optional<MbDefinition> HelicopterCard::definitionOf(const Helicopter& helicopter)
{
    const auto config = helicopter.config();
    if (!config) return std::nullopt;
    // The leading colons are needed: inside this method the plain name would find the method
    // itself, which hides the free function.
    return ::definitionOf(*config, helicopter.model());
}

namespace {

// The value label takes its object name from the tile's, with "-value" added, so the two can be
// looked up separately.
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
    // Value and unit become part of rich text, so callers must pass plain figures and words
    // without markup. Giving both to one arg call fills them in a single pass, and a percent sign
    // in the value is not taken for a placeholder.
    auto* v = new QLabel(QStringLiteral("<span style='font-size:18px;font-weight:700'>%1</span> <small>%2</small>").arg(value, unit));
    v->setObjectName(name + QStringLiteral("-value"));
    l->addWidget(v);
    // Without a sub text no label is made, so the tile keeps no blank line for it.
    if (!sub.isEmpty()) {
        auto* s = new QLabel(sub);
        s->setProperty("muted", true);
        l->addWidget(s);
    }
    return tile;
}

QWidget* helicopterCardStatusPill(bool active)
{
    auto* pill = helicopterCardPill(QStringLiteral("heli-card-status-pill"));
    auto* h = new QHBoxLayout(pill);
    h->setContentsMargins(8, 3, 10, 3);
    h->setSpacing(6);
    const QColor colour = active ? Hud::green() : Hud::amber();
    auto* dot = new QLabel;
    dot->setFixedSize(8, 8);
    // A radius of 4 on a square of 8 makes the dot round.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colour.name()));
    // A shadow without offset lies evenly around the dot and so reads as a glow.
    auto* glow = new QGraphicsDropShadowEffect(dot);
    glow->setColor(colour);
    glow->setBlurRadius(8);
    glow->setOffset(0, 0);
    dot->setGraphicsEffect(glow);
    h->addWidget(dot);
    h->addWidget(helicopterCardText(active ? QStringLiteral("IN SERVICE") : QStringLiteral("INACTIVE"), colour, 11, 800,
                                    QStringLiteral("heli-card-status")));
    return pill;
}

// The base with its logo (a pin without one) and its callsign.
QWidget* helicopterCardBasePill(Repo& repo, const Base& base)
{
    auto* pill = helicopterCardPill(QStringLiteral("heli-card-base"));
    auto* h = new QHBoxLayout(pill);
    h->setContentsMargins(6, 3, 10, 3);
    h->setSpacing(6);
    // A missing logo and an empty one are treated alike, and both lead to the pin.
    if (!base.record().str("logo").value_or(QString()).isEmpty()) {
        auto* logo = new BaseLogo(repo, base.record(), 20);
        logo->setObjectName(QStringLiteral("heli-card-base-logo"));
        // The ellipse has the same 20 by 20 as the size given to the logo, which cuts it to a
        // circle. The two sizes must change together.
        logo->setMask(QRegion(0, 0, 20, 20, QRegion::Ellipse));
        h->addWidget(logo);
    } else {
        auto* pin = new IconLabel(QStringLiteral("location_on"), 18, Hud::cyan());
        pin->setObjectName(QStringLiteral("heli-card-base-pin"));
        h->addWidget(pin);
    }
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(helicopterCardText(base.name().toUpper(), Hud::s().onSurface, 11, 700, QStringLiteral("heli-card-base-name")));
    // The callsign is trimmed before the test, so one made only of spaces adds no second line.
    if (const QString call = base.record().str("callsign").value_or(QString()).trimmed(); !call.isEmpty())
        names->addWidget(helicopterCardText(call, Hud::cyan(), 10, 600, QStringLiteral("heli-card-base-callsign")));
    h->addLayout(names);
    return pill;
}

QHBoxLayout* helicopterCardTypeRow(const Helicopter& heli)
{
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(8);
    // Trimmed first, so a model of blanks also shows the question mark instead of an empty red
    // badge.
    const QString model = heli.model().trimmed();
    const QColor onRed = readableOn(Hud::red());
    auto* type = helicopterCardText(model.isEmpty() ? QStringLiteral("TYPE ?") : model.toUpper(), onRed, 11, 800, QStringLiteral("heli-card-type"));
    // This replaces the whole style sheet set by helicopterCardText, which is why the text colour
    // is given again beside the background.
    type->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;").arg(onRed.name(), Hud::red().name()));
    typeRow->addWidget(type);
    auto* symbols = new ConfigSymbols(heli.configurationName(), {.size = 16, .colour = Hud::cyan(), .emptyText = QStringLiteral("Basic")});
    symbols->setObjectName(QStringLiteral("heli-card-equipment"));
    typeRow->addWidget(symbols);
    typeRow->addStretch();
    return typeRow;
}

// The picture, with the status, the base, the registration and the type laid over it.
QWidget* helicopterCardPictureArea(Repo& repo, const Helicopter& heli, const std::optional<Base>& base)
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("heli-card-area"));
    // Picture, shade and overlay share the one grid cell and cover each other in the order in
    // which they are added. Adding the shade last would darken the texts as well.
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* picture = new HelicopterPicture(repo, heli, {.height = 180});
    picture->setObjectName(QStringLiteral("heli-card-picture"));
    // The effect sits on the picture alone, so the status pill and the other overlays keep their
    // colours on an inactive helicopter.
    if (!heli.active()) picture->setGraphicsEffect(new HeliCardGreyEffect(picture));
    stack->addWidget(picture, 0, 0);
    auto* shade = new HeliCardShade;
    // The shade and the overlay cover the whole picture and would take the mouse for themselves.
    // With this attribute they and their children are passed over, and a click goes to what lies
    // beneath.
    shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(shade, 0, 0);
    auto* over = new QWidget;
    over->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* overCol = new QVBoxLayout(over);
    overCol->setContentsMargins(10, 10, 10, 8);
    overCol->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(helicopterCardStatusPill(heli.active()), 0, Qt::AlignTop);
    top->addStretch();
    if (base) top->addWidget(helicopterCardBasePill(repo, *base), 0, Qt::AlignTop);
    overCol->addLayout(top);
    // The stretch holds the pills at the top and pushes the duty mark, the registration and the
    // type row to the bottom edge.
    overCol->addStretch(1);
    if (DutyHeliLookup::dutyHelicopterId(repo) == heli.id()) {
        auto* mark = new DutyHeliMark(18, true);
        mark->setObjectName(QStringLiteral("heli-card-on-duty"));
        overCol->addWidget(mark, 0, Qt::AlignLeft);
    }
    // Over the picture's scrim, whatever the look.
    auto* reg = helicopterCardText(heli.registration().isEmpty() ? QStringLiteral("—") : heli.registration().toUpper(),
                                   readableOn(Hud::s().scrim), 26, 800,
                                   QStringLiteral("heli-card-registration"));
    overCol->addWidget(reg);
    overCol->addLayout(helicopterCardTypeRow(heli));
    stack->addWidget(over, 0, 0);
    return area;
}

// The empty mass against the MTOM, with the useful load in its middle.
QWidget* helicopterCardGauge(const std::optional<MbDefinition>& d, const QColor& accent)
{
    // The fraction exists only with an MTOM other than zero, which also avoids the division by
    // zero. An empty mass of 3200 and an MTOM of 4800 give about 0.67, with 1600 as the useful
    // load in the middle.
    const std::optional<double> fraction = d && d->mtom != 0 ? std::optional(d->emptyMass / d->mtom) : std::nullopt;
    auto* gauge = new HelicopterGauge(fraction, accent);
    gauge->setObjectName(QStringLiteral("heli-card-gauge"));
    // The layout belongs to the gauge itself, so the labels are its children and appear on top of
    // what it paints.
    auto* centre = new QVBoxLayout(gauge);
    const bool limits = d && d->mtom != 0;
    // The same condition as for the fraction, so the dash in the middle and a gauge without a
    // fraction go together. An empty mass equal to the MTOM also reads as a dash, because kg()
    // treats zero that way.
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
    return gauge;
}

// Arranges four tiles in two rows of two. Burn and MLM come from the definition and go blank
// together without it, while the fuel and the pilots do not depend on it.
QGridLayout* helicopterCardTiles(const std::optional<MbDefinition>& d, int pilots, const std::optional<FuelUplift>& lastUplift)
{
    auto* tiles = new QGridLayout;
    tiles->setSpacing(8);
    QString uplift = QStringLiteral("—");
    QString upliftTime;
    if (lastUplift) {
        // Amount and time are each optional, so an uplift may show a time under a dash or an
        // amount without a time. The amount is rounded here and not by kg(), so 250.4 becomes +250
        // and a recorded zero +0.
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
    return tiles;
}

// Whether loadsheets can be made; the card's own tap opens the editor where that is set.
QHBoxLayout* helicopterCardMbRow(const std::optional<MbDefinition>& d)
{
    // Colour, icon and text all follow from whether there is a definition, so they cannot
    // contradict each other.
    const QColor mbColour = d ? Hud::green() : Hud::amber();
    auto* mbRow = new QHBoxLayout;
    mbRow->setSpacing(6);
    mbRow->addWidget(new IconLabel(d ? QStringLiteral("check_circle") : QStringLiteral("warning_amber"), 16, mbColour));
    auto* mb = new QLabel(HelicopterCardText::mbStatus(d));
    mb->setObjectName(QStringLiteral("heli-card-mb"));
    mb->setStyleSheet(QStringLiteral("color: %1;").arg(mbColour.name()));
    // The stretch gives the text the spare width, which keeps the chevron at the right edge.
    mbRow->addWidget(mb, 1);
    mbRow->addWidget(new IconLabel(QStringLiteral("chevron_right"), 18, Hud::s().onSurfaceVariant));
    return mbRow;
}

} // namespace

// The helicopter is only read during construction and just its id is kept for the later click,
// whereas the repo is held by reference and must outlive the card. Without a base the pill is left
// out, and without an uplift its tile shows a dash.
HelicopterCard::HelicopterCard(Repo& repo, const Helicopter& heli, std::optional<Base> base, int pilots,
                               std::optional<FuelUplift> lastUplift, QWidget* parent)
    : QWidget(parent), repo_(repo), id_(heli.id())
{
    setObjectName(QStringLiteral("heli-card-") + heli.id());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // An inactive helicopter gets a subdued accent, so its gauge fades along with the grey
    // picture.
    const QColor accent = heli.active() ? Hud::cyan() : Hud::s().onSurfaceVariant;
    const auto d = definitionOf(heli);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(helicopterCardPictureArea(repo, heli, base));
    auto* panel = new QHBoxLayout;
    panel->addWidget(helicopterCardGauge(d, accent));
    // Only the tiles have a stretch, so they take up the extra width when the card grows.
    panel->addLayout(helicopterCardTiles(d, pilots, lastUplift), 1);
    layout->addLayout(panel);
    layout->addLayout(helicopterCardMbRow(d));
}

// Acts on release, and only if the pointer is still over the card, so dragging off before letting
// go cancels the click. The editor gets the id and not a copy of the helicopter the card was built
// from.
void HelicopterCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) pushPage(this, new HelicopterEditor(repo_, id_));
}

// The flag is set before update(), which only queues a repaint, so painting that follows already
// finds the new value.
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
