/*
 * Builds the fleet picture once, in the constructor: spokes at the bottom, a node for each
 * helicopter above them, the pump in the middle and the base tanks underneath, all placed in a
 * zoom and pan view. Nothing is updated in place, so a change of data needs a new menu. What must
 * outlast one menu is kept as dynamic properties on the shared controller: which duty helicopter
 * has already pulsed, and the viewport and fleet size of the last fit. Resizes of the viewport
 * reach fitWhenChanged through an event filter, and that decides whether fit runs.
 */
#include "ui/fuel/fuel_radial.h"

#include "flight/flight_fuel.h"
#include "flight/fuel_tanks.h"
#include "flight/fuel_uplift_values.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/fuel/fuel_pulse.h"
#include "ui/fuel/fuel_ring.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/fuel/tank_row.h"
#include "ui/maintenance/mx_common.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The background is nearly opaque so the text stays readable where a spoke or circle passes behind
// it. The full text is also the tooltip, because the height is capped.
QLabel* fuelRadialLabel(QWidget* parent, const QString& text, bool bold, bool muted, double size)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setToolTip(text);
    const ColorScheme& s = displayThemeOf(parent).scheme;
    QColor bg = s.surface;
    bg.setAlphaF(0.9);
    // HexArgb keeps the 0.9 alpha in the colour name; the plain name() would drop it and give a
    // solid background.
    l->setStyleSheet(QStringLiteral("QLabel{font-size:%1px;font-weight:%2;color:%3;background:%4;border-radius:6px;padding:1px 5px;}")
                         .arg(size)
                         .arg(bold ? 700 : 600)
                         .arg((muted ? s.onSurfaceVariant : s.onSurface).name(), bg.name(QColor::HexArgb)));
    // Two lines plus 4 pixels: a line spacing of 15 gives a cap of 34, and longer text is cut.
    l->setMaximumHeight(l->fontMetrics().lineSpacing() * 2 + 4);
    return l;
}

// Draws the circles and one spoke per node. The set holds positions in the helicopter list, not
// ids, so it must be filled in the same order that g_.at(i) uses. Mouse events pass through, as
// the widget covers the whole area.
class FuelRadialSpokes : public QWidget {
public:
    FuelRadialSpokes(const FuelRadialGeometry& g, QSet<int> today, QWidget* parent) : QWidget(parent), g_(g), today_(std::move(today))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QSet<int>& today() const { return today_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = displayThemeOf(this).scheme;
        QColor ring = s.outlineVariant;
        ring.setAlphaF(0.35);
        p.setPen(QPen(ring, 1.5));
        for (double r : g_.radii) p.drawEllipse(g_.centre, r, r);
        for (int i = 0; i < g_.count; ++i) {
            const bool t = today_.contains(i);
            // A helicopter refuelled today gets a 3 pixel spoke in the primary colour, the others
            // a 2 pixel one in the outline colour.
            p.setPen(QPen(t ? s.primary : s.outlineVariant, t ? 3 : 2));
            p.drawLine(g_.centre, g_.at(i));
        }
    }

private:
    FuelRadialGeometry g_;
    QSet<int> today_;
};

// Builds one node with fixed coordinates instead of a layout. The glow, picture, ring and duty
// mark are siblings, so the order in which they join the node is also their stacking order, from
// bottom to top.
QWidget* fuelRadialNode(QWidget* area, Repo& repo, const Helicopter& heli, const QPointF& centre, bool today,
                        const std::optional<QString>& dutyHeli, bool pulse, std::function<void()> onTap)
{
    const ColorScheme& s = displayThemeOf(area).scheme;
    const QDateTime now = MxRepo::now(repo);
    const auto last = Lookups::lastFuelUplift(repo, heli.id());
    const auto left = FlightFuel::startFob(repo, heli.id(), std::nullopt, std::nullopt, now);
    // Arc length and band colour both come from this one level, so they cannot disagree.
    const auto level = FuelRadial::level(left ? std::optional<double>(double(*left)) : std::nullopt, FuelRadial::capacity(repo, heli));
    QColor fill;
    switch (FuelRadial::band(level)) {
    case FuelLevelBand::unknown: fill = s.outline; break;
    case FuelLevelBand::low: fill = s.error; break;
    case FuelLevelBand::middle: fill = ScreenColours::now().fuelMiddle; break;
    case FuelLevelBand::good: fill = DutyHeliMark::color(); break;
    }
    QColor track = s.primary;
    track.setAlphaF(0.5);
    if (!today) track = s.outlineVariant;
    // An empty optional never equals an id, so without a duty helicopter no node is marked.
    const bool duty = dutyHeli == heli.id();

    auto* node = new TapArea(area);
    node->setObjectName(QStringLiteral("fuel-heli-") + heli.id());
    node->setHighlight(false);
    // Places the ring's middle, (60, 69) inside the node, on the given centre. For a centre of
    // (300, 200) the node starts at (240, 131).
    node->setGeometry(int(centre.x() - 60), int(centre.y() - 45 - 24), 120, 90 + 24 + 60);
    // The pulse leaves room for its glow around the ring.
    auto* glow = new FuelPulse(duty && pulse, DutyHeliMark::color(), node);
    glow->setObjectName(QStringLiteral("fuel-pulse"));
    // The glow's size is already fixed by its constructor, so it can be centred here: x = 60 - 69
    // = -9 and y = 69 - 69 = 0.
    glow->move(60 - glow->width() / 2, 24 + 45 - glow->height() / 2);
    auto* picture = new HelicopterPicture(repo, heli, {.width = 76, .height = 76});
    picture->setParent(node);
    picture->setGeometry(60 - 38, 24 + 7, 76, 76);
    QPainterPath round;
    round.addEllipse(QRectF(0, 0, 76, 76));
    // Cuts the square picture to a circle of radius 38. The ring's 7 pixel stroke runs from radius
    // 38 to 45, so it starts right where the picture ends.
    picture->setMask(QRegion(round.toFillPolygon().toPolygon()));
    // Lets a tap on the picture reach the node; the glow and the ring set the same attribute
    // themselves.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* ring = new FuelRing(level, track, fill, node);
    ring->setObjectName(QStringLiteral("fuel-ring-") + heli.id());
    ring->move(15, 24);
    if (duty) {
        auto* mark = new DutyHeliMark(22, false, node);
        // No layout manages the node's children, so the mark needs its size before width() is used
        // to align its right edge at x = 107.
        mark->resize(mark->sizeHint());
        mark->move(15 + 90 + 2 - mark->width(), 24 - 2);
    }
    auto* reg = fuelRadialLabel(node, heli.registration(), true, false, 12.5);
    reg->setObjectName(QStringLiteral("fuel-heli-reg"));
    reg->setGeometry(0, 24 + 90 + 4, 120, reg->sizeHint().height());
    QString status;
    // An estimate wins and reads like "412 kg left", followed by the time of the last uplift if
    // there is one. Without an estimate the line falls back to the amount recorded after the last
    // uplift, or to its time alone when no amount is stored.
    if (left) {
        status = QString::number(*left) + QStringLiteral(" kg left");
        if (last) status += QStringLiteral(", ") + fuelTime(repo, *last);
    } else if (!last) {
        status = QStringLiteral("No uplift yet");
    } else {
        QStringList parts;
        if (const auto a = last->fobAfter()) parts << FuelUpliftTexts::wholeKg(*a) + QStringLiteral(" kg");
        parts << fuelTime(repo, *last);
        status = parts.join(QStringLiteral(", "));
    }
    auto* st = fuelRadialLabel(node, status, false, true, 11);
    st->setObjectName(QStringLiteral("fuel-heli-status"));
    // QRect::bottom() is the last row inside the rectangle, so adding 2 leaves a one pixel gap
    // under the registration.
    st->setGeometry(0, reg->geometry().bottom() + 2, 120, st->sizeHint().height() * 2);
    QObject::connect(node, &TapArea::tapped, node, std::move(onTap));
    return node;
}

// The box is created without a parent; the caller's layout takes it over. Bases without tanks are
// skipped, and the hint card appears only when no base has one.
QWidget* fuelRadialTanksBelow(Repo& repo, int width, std::function<void()> openTanks)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("fuel-tanks-below"));
    box->setFixedWidth(width);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(materialIcon(QStringLiteral("propane_tank")), QStringLiteral("Base tanks"));
    button->setObjectName(QStringLiteral("base-tanks-canvas"));
    QObject::connect(button, &QPushButton::clicked, box, std::move(openTanks));
    column->addWidget(button, 0, Qt::AlignHCenter);
    bool any = false;
    for (const Base& b : Lookups::bases(repo)) {
        const QList<FuelTank> tanks = FuelTankLookups::fuelTanks(repo, b.id());
        if (tanks.isEmpty()) continue;
        any = true;
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("canvas-tanks-") + b.id());
        card->setFrameShape(QFrame::StyledPanel);
        auto* l = new QVBoxLayout(card);
        auto* name = new QLabel(b.name());
        name->setStyleSheet(QStringLiteral("font-weight:700;"));
        l->addWidget(name);
        for (const FuelTank& t : tanks) l->addWidget(new TankRow(repo, FuelTankLookups::tankLevel(repo, t), false));
        column->addWidget(card);
    }
    if (!any) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("fuel-no-tanks"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* l = new QHBoxLayout(card);
        l->addWidget(new IconLabel(QStringLiteral("info"), 20));
        auto* t = new QLabel(QStringLiteral("No base tanks yet. The office adds them under Base tanks."));
        t->setWordWrap(true);
        l->addWidget(t, 1);
        column->addWidget(card);
    }
    return box;
}

} // namespace

// The controller is not owned here and must outlive the menu, since it carries state over to the
// next one. The callbacks are copied into the connections, so the actions argument need not stay
// alive.
FuelRadialMenu::FuelRadialMenu(Repo& repo, const QList<Helicopter>& helicopters, FuelRadialActions actions,
                               ZoomPanController* controller, QWidget* parent)
    : QWidget(parent), geometry_(FuelRadialGeometry::of(int(helicopters.size()))), controller_(controller)
{
    setObjectName(QStringLiteral("fuel-radial"));
    picture_ = new QWidget;
    picture_->setObjectName(QStringLiteral("fuel-radial-picture"));
    auto* column = new QVBoxLayout(picture_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("fuel-ring-area"));
    area->setFixedSize(geometry_.area.toSize());
    const QString today = MxRepo::today(repo);
    QSet<int> refuelled;
    // Only the latest uplift of each helicopter counts, and one without a time never marks a
    // spoke. Days are compared as ISO date strings.
    for (int i = 0; i < helicopters.size(); ++i)
        if (const auto last = Lookups::lastFuelUplift(repo, helicopters[i].id()))
            if (const auto t = last->time(); t && isoDate(*t) == today) refuelled.insert(i);
    // Created before the nodes and the pump, so that it lies beneath them.
    auto* spokes = new FuelRadialSpokes(geometry_, refuelled, area);
    spokes->setObjectName(QStringLiteral("fuel-spokes"));
    spokes->setGeometry(area->rect());
    const auto duty = DutyHeliLookup::dutyHelicopterId(repo);
    // The menu is built again on every store change: the duty node pulses when it first shows
    // as the duty node, not on every rebuild.
    const QString pulsedFor = controller->property("pulsedFor").toString();
    const bool pulse = duty && *duty != pulsedFor;
    controller->setProperty("pulsedFor", duty.value_or(QString()));
    int bottom = area->height();
    for (int i = 0; i < helicopters.size(); ++i) {
        const QString id = helicopters[i].id();
        // Every node receives the same pulse flag, but only the duty node acts on it. The tap
        // handler keeps its own copy of the id.
        QWidget* node = fuelRadialNode(area, repo, helicopters[i], geometry_.at(i), refuelled.contains(i), duty, pulse,
                                       [open = actions.openHelicopter, id] { if (open) open(id); });
        bottom = std::max(bottom, node->geometry().bottom() + 1);
    }
    // The lowest node's two status lines reach below the rings' margin: the area grows to hold
    // them, so that they are neither cut nor covered by what follows.
    area->setFixedHeight(bottom);
    auto* centre = new QWidget(area);
    // The pump is 104 wide at x = 28 in a box of 160, so its middle (80, 52) falls on the
    // geometry's centre. The label starts 4 pixels below it.
    centre->setGeometry(int(geometry_.centre.x() - 80), int(geometry_.centre.y() - 52), 160, 104 + 4 + 24);
    auto* pump = new QToolButton(centre);
    pump->setObjectName(QStringLiteral("fuel-pump"));
    pump->setToolTip(QStringLiteral("All fuel uplifts"));
    const ColorScheme& s = displayThemeOf(this).scheme;
    const QColor on = s.onPrimaryContainer.isValid() ? s.onPrimaryContainer : s.onPrimary;
    pump->setIcon(materialIcon(kFuelPumpIcon, on));
    pump->setIconSize(QSize(52, 52));
    pump->setGeometry(28, 0, 104, 104);
    // A radius of 52 is half the button's side, which turns the square into a circle.
    pump->setStyleSheet(QStringLiteral("QToolButton{border:4px solid %1;border-radius:52px;background:%2;}")
                            .arg(s.primary.name(), s.primaryContainer.name()));
    connect(pump, &QToolButton::clicked, this, [open = actions.openHistory] { if (open) open(); });
    auto* label = fuelRadialLabel(centre, QStringLiteral("Fuel"), true, false, 14);
    label->setGeometry(0, 108, 160, label->sizeHint().height());
    column->addWidget(area);
    auto* tankRow = new QHBoxLayout;
    tankRow->setContentsMargins(12, 0, 12, 24);
    // Leaves the 12 pixel margin on both sides: an area 600 wide gives tanks 576 wide, while 1000
    // is limited to 760.
    tankRow->addWidget(fuelRadialTanksBelow(repo, std::min(760, int(geometry_.area.width()) - 24), actions.openTanks), 0, Qt::AlignHCenter);
    column->addLayout(tankRow);
    picture_->setFixedWidth(int(geometry_.area.width()));

    view_ = new ZoomPanView(controller, picture_, {.minScale = 0.2, .maxScale = 3, .sizeToChild = false, .onDoubleTap = [this] { fit(); }});
    view_->setObjectName(QStringLiteral("fuel-radial-view"));
    view_->setAccessibleName(QStringLiteral("Fuel of the fleet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 80);
    layout->addWidget(view_);
    // Installed last, because eventFilter reads view_ and must not run before it is set.
    view_->viewport()->installEventFilter(this);
}

// Fits the rings' area alone; the tanks below are not part of the size. The viewport and the count
// are stored along with the fit, as fitWhenChanged compares against them.
void FuelRadialMenu::fit()
{
    const FuelRadialFit f = FuelRadialFit::of(QSizeF(view_->viewport()->size()), geometry_.area);
    controller_->set(f.offset, f.scale);
    controller_->setProperty("fitViewport", QSizeF(view_->viewport()->size()));
    controller_->setProperty("fitCount", geometry_.count);
}

bool FuelRadialMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport already has its new size when the event arrives. The event is never swallowed,
    // so the view still handles its own resize.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) fitWhenChanged();
    return QWidget::eventFilter(watched, event);
}

void FuelRadialMenu::fitWhenChanged()
{
    // Fit on the first layout and whenever the viewport or the fleet changed since the last fit.
    const QSizeF viewport(view_->viewport()->size());
    // An empty viewport has nothing to fit into, and storing it would record a meaningless last
    // fit.
    if (viewport.isEmpty()) return;
    // A rebuilt menu with the same viewport and still five helicopters keeps the user's zoom and
    // position; a sixth helicopter triggers a new fit.
    if (!controller_->property("fitCount").isValid() || controller_->property("fitViewport").toSizeF() != viewport ||
        controller_->property("fitCount").toInt() != geometry_.count)
        fit();
}
