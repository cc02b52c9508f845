/*
 * Turns a mass and balance definition into lines of places, front to back, and shows them as child
 * tiles over a helicopter outline seen from above. The view derives its layout from the available
 * width in one geometry calculation, which size hints, tile placement and painting share, so tiles
 * and outline stay aligned. The constructor must build the lines before the column count, and
 * creates the tiles in line order, because placement later walks both in step. What a tile shows
 * comes from the owner's place callback whenever the view is refreshed. Taps and drops go back
 * through the owner's callbacks, and which of these are set decides what can be dragged and where
 * it can land.
 */
#include "ui/widgets/helicopter_top_view.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/cargo_drag.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/rich_tooltip.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Rows within this many millimetres of a group's first row share its line.
constexpr double kGroupSpan = 150;

// Pilot places can still be tapped, but they cannot be carried and take neither a dragged seat nor
// cargo.
bool isPilotSeat(const QString& key) { return key == u"pic" || key == u"sic"; }

// Baggage places are no part of seat dragging, neither as source nor as target, but they do accept
// cargo.
bool isBaggage(const QString& key) { return key == u"baggage" || HelicopterTopView::isBay(key); }

// One runner shared by every view, created on first use. The default blocks in exec until the drag
// ends; setDragRunner replaces it for all views at once.
HelicopterTopView::DragRunner& runnerSlot()
{
    static HelicopterTopView::DragRunner runner = [](QDrag* drag) { drag->exec(Qt::MoveAction); };
    return runner;
}

} // namespace

// Width of the line in cells: a stretcher counts as two, so one stretcher and two seats make 4.
int HelicopterTopView::Line::units() const
{
    int u = 0;
    for (const PlaceSpec& p : places) u += p.kind == MbStationKind::stretcher ? 2 : 1;
    return u;
}

bool HelicopterTopView::isBay(const QString& key) { return key == u"bay.front" || key == u"bay.rear"; }

QList<HelicopterTopView::Line> HelicopterTopView::linesOf(const MbDefinition& d, bool bays)
{
    QList<Line> lines;
    // Places are laid out from left to right, so "sic" is drawn on the left and "pic" on the
    // right. This line always exists, so the list is never empty.
    lines.append({{d.pilotArm}, {{QStringLiteral("sic"), MbStationKind::seat}, {QStringLiteral("pic"), MbStationKind::seat}}});

    QList<MbRow> rows;
    for (const MbRow& r : d.rows)
        if (!r.stations.isEmpty()) rows.append(r);
    // The grouping below compares neighbours only, so it needs ascending arms. A stable sort keeps
    // rows of equal arm in the definition's order.
    std::stable_sort(rows.begin(), rows.end(), [](const MbRow& a, const MbRow& b) { return a.arm < b.arm; });
    QList<QList<MbRow>> groups;
    for (const MbRow& r : rows) {
        // The distance is taken from the group's first row, not from the previous one, so a chain
        // of close rows cannot grow without limit: of the arms 4000, 4100 and 4200, the second
        // joins the first, but the third is 200 away and starts a new line.
        if (!groups.isEmpty() && r.arm - groups.last().first().arm <= kGroupSpan)
            groups.last().append(r);
        else
            groups.append({r});
    }
    for (const QList<MbRow>& group : groups) {
        Line line;
        QList<MbStation> stations;
        for (const MbRow& r : group) {
            line.arms.append(r.arm);
            stations.append(r.stations);
        }
        // One station with a lateral position is enough to order the whole line by it, smallest
        // first on the left. If all are 0 the order of rows and stations stands.
        const bool lateral = std::any_of(stations.begin(), stations.end(), [](const MbStation& s) { return s.bl != 0; });
        if (lateral)
            std::stable_sort(stations.begin(), stations.end(), [](const MbStation& a, const MbStation& b) { return a.bl < b.bl; });
        for (const MbStation& s : stations) line.places.append({s.id, s.kind});
        lines.append(line);
    }

    // Baggage gets one line at the mean of its two arms, 6500 for 6000 and 7000. With both arms 0
    // there is no baggage line.
    const double baggageArm = (d.baggageFrontArm + d.baggageRearArm) / 2;
    if (baggageArm > 0) {
        Line line{{baggageArm}, {}};
        // With bays the same line holds two separate drop targets instead of one place, so the
        // keys that exist depend on this flag.
        if (bays)
            line.places = {{QStringLiteral("bay.front"), MbStationKind::equipment},
                           {QStringLiteral("bay.rear"), MbStationKind::equipment}};
        else
            line.places = {{QStringLiteral("baggage"), MbStationKind::equipment}};
        lines.append(line);
    }
    return lines;
}

// Widest line in units, and at least 2, the width of the pilots' line.
int HelicopterTopView::columnsOf(const QList<Line>& lines)
{
    int c = 2;
    for (const Line& l : lines) c = std::max(c, l.units());
    return c;
}

// Side of a square cell: the width less a fixed 72 and the gaps of 6 between columns, shared out
// and held between 44 and 66. For 360 and 5 columns it is (360 - 72 - 24) / 5 = 52.8; for 4
// columns 67.5 is cut to 66. Below the lower limit the cells stop shrinking and the drawing no
// longer follows the width.
double HelicopterTopView::cellSize(double available, int columns, double maxWidth)
{
    const double w = std::min(available, maxWidth);
    return std::clamp((w - 72 - 6.0 * (columns - 1)) / columns, 44.0, 66.0);
}

// A line merged from several rows shows one rounded arm under the other; armLabelSize then picks
// the smaller type.
QString HelicopterTopView::armLabelText(const Line& line)
{
    QStringList parts;
    for (double arm : line.arms) parts << QString::number(std::llround(arm));
    return parts.join(QLatin1Char('\n'));
}

double HelicopterTopView::armLabelSize(const Line& line) { return line.arms.size() == 1 ? 9.5 : 8.5; }

void HelicopterTopView::setDragRunner(DragRunner runner) { runnerSlot() = std::move(runner); }

const HelicopterTopView::DragRunner& HelicopterTopView::dragRunner() { return runnerSlot(); }

HelicopterTopView::HelicopterTopView(MbDefinition definition, HelicopterTopViewOptions options, QWidget* parent)
    : QWidget(parent), definition_(std::move(definition)), options_(std::move(options))
{
    // Whether baggage is split into bays is settled here by the presence of the cargo callback.
    lines_ = linesOf(definition_, bool(options_.onCargoDrop));
    columns_ = columnsOf(lines_);
    cell_ = cellSize(options_.maxWidth, columns_, options_.maxWidth);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and the height would not follow the
    // cell size.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const QList<MbStation> stations = definition_.stations();
    for (const Line& line : lines_)
        for (const PlaceSpec& spec : line.places) {
            // The exit mark is looked up by station id, so a place whose key is no station's id,
            // as is usual for the pilots and baggage, gets none.
            const bool exit = std::any_of(stations.begin(), stations.end(),
                                          [&](const MbStation& s) { return s.id == spec.key && s.nearExit; });
            seats_.append(new TopViewSeat(this, spec, exit, this));
        }
    refresh();
    placeSeats();
}

// Asks the owner again for the content of each tile; call it after the data behind the callback
// has changed. Without a callback a tile gets a place made from its key alone.
void HelicopterTopView::refresh()
{
    for (TopViewSeat* s : seats_) s->setPlace(options_.place ? options_.place(s->key()) : TopViewPlace{s->key()});
}

// Null for a key that has no tile, such as "bay.front" in a view built without a cargo callback.
TopViewSeat* HelicopterTopView::seat(const QString& key) const
{
    for (TopViewSeat* s : seats_)
        if (s->key() == key) return s;
    return nullptr;
}

// All measures of the drawing for a given width, before centring. The first 36 hold the arm
// labels, then come the left bulge, the body with a margin of 10 on either side of the cells, and
// the right bulge. With 3 lines and a cell of 66 the pitch is 76 and the height 3 * 76 + 52 = 280.
HelicopterTopView::Geometry HelicopterTopView::geometryFor(double available) const
{
    Geometry g{};
    const int c = columns_;
    g.cell = cellSize(available, c, options_.maxWidth);
    g.pitch = g.cell + 10;
    g.bodyWidth = c * g.cell + 6.0 * (c - 1) + 20;
    g.sideWidth = 0.07 * g.bodyWidth;
    g.bodyLeft = 36 + g.sideWidth + 2;
    g.width = g.bodyLeft + g.bodyWidth + g.sideWidth + 2;
    const auto n = static_cast<double>(lines_.size());
    g.height = n * g.pitch + 52;
    // The sides bulge out from 5 above the last line but one: with 3 lines and a pitch of 76 that
    // is 109, while the second line starts at 114. The minimum of 1 keeps the bulge behind the
    // pilots when there are only one or two lines.
    g.bulgeTop = std::max(1.0, n - 2) * g.pitch + 33;
    return g;
}

QSizeF HelicopterTopView::drawingSize() const
{
    const Geometry g = geometryFor(width());
    return {g.width, g.height};
}

int HelicopterTopView::heightForWidth(int width) const { return static_cast<int>(std::ceil(geometryFor(width).height)); }

QSize HelicopterTopView::sizeHint() const
{
    const Geometry g = geometryFor(options_.maxWidth);
    return {static_cast<int>(std::ceil(g.width)), static_cast<int>(std::ceil(g.height))};
}

QSize HelicopterTopView::minimumSizeHint() const
{
    // A width of 0 drives the cell to its lower limit, which gives the smallest drawing.
    const Geometry g = geometryFor(0);
    return {static_cast<int>(std::ceil(g.width)), static_cast<int>(std::ceil(g.height))};
}

// Centres the drawing. The offset never goes below 0, so in a widget that is too small the right
// and bottom are cut off and the arm labels stay visible.
QPointF HelicopterTopView::origin() const
{
    const Geometry g = geometryFor(width());
    return {std::max(0.0, (width() - g.width) / 2), std::max(0.0, (height() - g.height) / 2)};
}

void HelicopterTopView::resizeEvent(QResizeEvent*) { placeSeats(); }

void HelicopterTopView::placeSeats()
{
    const Geometry g = geometryFor(width());
    cell_ = g.cell;
    const QPointF o = origin();
    const double s = g.cell;
    const int c = columns_;
    // Runs through seats_ in the order in which the constructor created them; a change to either
    // loop must be made in both.
    qsizetype next = 0;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const int u = line.units();
        // Centres a line narrower than the widest one. With 4 columns of 66 the full width is 282
        // and two seats take 138, so the line is moved in by 72.
        double x = g.bodyLeft + 10 + (c * s + 6.0 * (c - 1) - (u * s + 6.0 * (u - 1))) / 2;
        const double y = 38 + static_cast<double>(i) * g.pitch;
        for (const PlaceSpec& spec : line.places) {
            // A stretcher also covers the gap between its two cells, so it lines up with two seats
            // in another line.
            const double w = spec.kind == MbStationKind::stretcher ? 2 * s + 6 : s;
            seats_[next++]->setGeometry(QRectF(o.x() + x, o.y() + y, w, s).toRect());
            x += w + 6;
        }
    }
    update();
}

void HelicopterTopView::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const Geometry g = geometryFor(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin());
    // Only the outline and arm labels are painted here; the tiles are child widgets and paint
    // themselves on top. The 38 is the same top offset that placeSeats uses.
    paintAw169Outline(p, {.bodyLeft = g.bodyLeft,
                          .bodyWidth = g.bodyWidth,
                          .noseEnd = 30,
                          .pilotsBottom = g.cell + 38,
                          .bulgeTop = g.bulgeTop,
                          .bottom = g.height - 4,
                          .sideWidth = g.sideWidth,
                          .line = theme.scheme.onSurfaceVariant,
                          .fill = theme.scheme.surfaceContainerHigh,
                          .accent = ScreenColours::now().brand});
    p.setPen(theme.scheme.onSurfaceVariant);
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        p.setFont(sizedFont(font(), armLabelSize(lines_[i])));
        const QRectF box(0, 38 + static_cast<double>(i) * g.pitch, 32, g.cell);
        paintLabel(p, box, Qt::AlignRight | Qt::AlignVCenter, armLabelText(lines_[i]));
    }
}

// --- places ---

TopViewSeat::TopViewSeat(HelicopterTopView* view, const HelicopterTopView::PlaceSpec& spec, bool nearExit, QWidget* parent)
    : QWidget(parent), view_(view), key_(spec.key), kind_(spec.kind), nearExit_(nearExit)
{
    setObjectName(acceptsCargo() ? QStringLiteral("cargo-drop-") + key_ : QStringLiteral("place-") + key_);
    // Decided once, at construction. Qt sends no drag events to a widget that does not accept
    // drops, so the checks in the handlers only matter where this is true.
    setAcceptDrops(acceptsCargo() || (view->options_.onDrop && !isPilotSeat(key_) && !isBaggage(key_)));
    setCursor(Qt::PointingHandCursor);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(200);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.value<QColor>();
        update();
    });
}

void TopViewSeat::setPlace(const TopViewPlace& place)
{
    // No colour has been shown yet, so the first content appears at once instead of fading in.
    const bool first = !shown_.isValid();
    place_ = place;
    const QColor target = colour();
    if (first) {
        shown_ = target;
    } else if (shown_ != target) {
        fade_->stop();
        // Starts from the colour now on screen, so a change in the middle of a fade does not jump.
        fade_->setStartValue(shown_);
        fade_->setEndValue(target);
        fade_->start();
    }
    updateTooltip();
    update();
}

QColor TopViewSeat::colour() const
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    return place_.filled ? s.primary : s.outline;
}

QString TopViewSeat::iconName() const
{
    // Must come before the switch: baggage places have the equipment kind and would get the
    // medical icon.
    if (isBaggage(key_)) return QStringLiteral("luggage_outlined");
    switch (kind_) {
    case MbStationKind::seat: return QStringLiteral("event_seat_outlined");
    case MbStationKind::stretcher: return QStringLiteral("airline_seat_flat_outlined");
    case MbStationKind::equipment: return QStringLiteral("medical_services_outlined");
    }
    return QStringLiteral("event_seat_outlined");
}

// Rounded to whole kilograms, halves away from zero: 82.5 gives "83 kg". Empty without a mass.
QString TopViewSeat::massText() const
{
    if (!place_.kg) return {};
    return QString::number(std::llround(*place_.kg)) + QStringLiteral(" kg");
}

QString TopViewSeat::tooltipParts() const
{
    QStringList parts;
    if (nearExit_) parts << QStringLiteral("next to an exit");
    if (place_.detail) parts << *place_.detail;
    if (place_.kg) parts << massText();
    return parts.join(QStringLiteral(" · "));
}

// The tooltip as plain text, with the name on a line of its own. A name alone gives no tooltip;
// there must be an exit, a detail or a mass to tell.
QString TopViewSeat::tooltipText() const
{
    const QString parts = tooltipParts();
    if (parts.isEmpty()) return {};
    const QString line = place_.label + QStringLiteral(": ") + parts;
    return place_.name ? *place_.name + QLatin1Char('\n') + line : line;
}

bool TopViewSeat::hasRichTooltip() const { return place_.name && !tooltipParts().isEmpty(); }

void TopViewSeat::updateTooltip()
{
    // Both kinds of tooltip are cleared first, so that a place which loses its name or its details
    // does not keep the old one.
    RichTooltip::detach(this);
    setToolTip(QString());
    const QString parts = tooltipParts();
    if (parts.isEmpty()) return;
    const QString line = place_.label + QStringLiteral(": ") + parts;
    if (!place_.name) {
        setToolTip(line);
        return;
    }
    // This text is read as HTML, so names and details are escaped; otherwise a "<" or "&" in them
    // would be taken as markup.
    RichTooltip* tip = RichTooltip::attach(this, place_.name->toHtmlEscaped() + QStringLiteral("<br>") + line.toHtmlEscaped());
    if (place_.avatar) tip->setLeading(place_.avatar);
}

// Only a filled place can be carried, and only when the owner handles seat drops.
bool TopViewSeat::canBeDragged() const
{
    return view_ && view_->options_.onDrop && place_.filled && !isPilotSeat(key_) && !isBaggage(key_);
}

// The tile's own key is refused, so dropping a place on itself does nothing. Whether the target is
// filled is not checked, so the owner's callback must handle an occupied one.
bool TopViewSeat::acceptsSeat(const QString& key) const
{
    return view_ && view_->options_.onDrop && !isPilotSeat(key_) && !isBaggage(key_) && key != key_;
}

bool TopViewSeat::acceptsCargo() const { return view_ && view_->options_.onCargoDrop && !isPilotSeat(key_); }

// Marks a drag as a place of this view; the data is the place's key in UTF-8.
QString TopViewSeat::seatMimeType() { return QStringLiteral("application/x-brenvalda-top-view-place"); }

QPixmap TopViewSeat::dragImage() const
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels but drawn in logical ones: at a ratio of 2 the pixmap is 240 by
    // 56 and the code below still works in 120 by 28.
    QPixmap pixmap(QSize(120, 28) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(s.primaryContainer, 0.85));
    p.drawRoundedRect(QRectF(0, 0, 120, 28), 8, 8);
    const QFont f = sizedFont(font(), 12, 700);
    p.setFont(f);
    p.setPen(s.onPrimaryContainer);
    const QString text = place_.name && !place_.name->isEmpty() ? *place_.name : place_.label;
    paintLabel(p, QRectF(6, 0, 108, 28), Qt::AlignCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, 108));
    return pixmap;
}

void TopViewSeat::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = borderWidth();
    // A pen is centred on its path, so the box is inset by half the border to keep the stroke
    // inside the tile.
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(QPen(shown_, bw));
    p.setBrush(place_.filled ? blendOver(withOpacity(s.primary, 0.12), s.surface) : s.surface);
    p.drawRoundedRect(box, 3, 3);

    // Icon, label, then the mass or the detail, as one column centred vertically.
    const QFont labelFont = sizedFont(font(), 10, 700);
    const QFont massFont = sizedFont(font(), 10, 600);
    const QFont detailFont = sizedFont(font(), 9);
    const double labelHeight = 11;
    // There is room for one second line only, and a mass takes precedence over a detail.
    const bool mass = place_.kg.has_value();
    const bool detail = !mass && place_.detail.has_value();
    const double second = mass ? 11 : detail ? 9.9 : 0;
    // Height of the column: with a mass 14 + 11 + 11 = 36, so in a tile 66 high it starts at 15.
    const double total = 14 + labelHeight + second;
    double y = (height() - total) / 2;
    const double inner = width() - 6;
    paintMaterialIcon(p, QRectF((width() - 14) / 2.0, y, 14, 14), iconName(), shown_);
    y += 14;
    p.setFont(labelFont);
    // Icon, label and border share the animated colour and therefore fade together.
    p.setPen(shown_);
    paintLabel(p, QRectF(3, y, inner, labelHeight), Qt::AlignCenter,
               QFontMetrics(labelFont).elidedText(place_.label, Qt::ElideRight, static_cast<int>(inner)));
    y += labelHeight;
    if (mass) {
        p.setFont(massFont);
        p.setPen(s.onSurface);
        paintLabel(p, QRectF(3, y, inner, second), Qt::AlignCenter, massText());
    } else if (detail) {
        p.setFont(detailFont);
        p.setPen(s.onSurfaceVariant);
        paintLabel(p, QRectF(3, y, inner, second), Qt::AlignCenter,
                   QFontMetrics(detailFont).elidedText(*place_.detail, Qt::ElideRight, static_cast<int>(inner)));
    }
    if (nearExit_) paintMaterialIcon(p, QRectF(width() - 1 - 13, 1, 13, 13), QStringLiteral("exit_to_app"), ScreenColours::now().heliExit);
    if (hoverBorder_) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(*hoverBorder_, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void TopViewSeat::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressAt_ = e->position().toPoint();
    dragged_ = false;
}

void TopViewSeat::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressAt_ || dragged_ || !(e->buttons() & Qt::LeftButton)) return;
    if ((e->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Checked before dragged_ is set, so on a place that cannot be carried a slightly shaky press
    // still counts as a tap.
    if (!canBeDragged()) return;
    dragged_ = true;
    startDrag();
}

void TopViewSeat::mouseReleaseEvent(QMouseEvent* e)
{
    // A press that wandered off is no tap, even on a place that cannot be carried.
    const QPoint at = e->position().toPoint();
    // The release must be inside the tile and at most 18 from the press in a straight line: 12
    // across and 9 down is 15 and still a tap, provided no drag has begun.
    const bool tap = pressAt_ && !dragged_ && e->button() == Qt::LeftButton && rect().contains(at) &&
                     QLineF(at, *pressAt_).length() <= 18;
    pressAt_.reset();
    dragged_ = false;
    if (tap && view_ && view_->options_.onTap) view_->options_.onTap(key_);
}

void TopViewSeat::startDrag()
{
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(seatMimeType(), key_.toUtf8());
    drag->setMimeData(data);
    drag->setPixmap(dragImage());
    drag->setHotSpot(dragHotSpot());
    // The tile stays where it is, faded, while it is carried.
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(0.35);
    setGraphicsEffect(faded);
    // The runner may process events while the drag lasts, and the tile or the drag can be
    // destroyed meanwhile; both are checked before they are touched again.
    QPointer<TopViewSeat> self(this);
    QPointer<QDrag> guard(drag);
    HelicopterTopView::dragRunner()(drag);
    // Covers a runner that returns without the drag having been disposed of.
    if (guard) guard->deleteLater();
    if (self) {
        // Removing the effect also deletes it, as the widget owns it. The press is cleared here
        // because the release that ends a drag does not normally reach mouseReleaseEvent.
        setGraphicsEffect(nullptr);
        pressAt_.reset();
    }
}

// Answers two questions at once: a colour means the drop is accepted and is the colour of the
// border, no value means it is refused. Cargo is tested before seats, as in dropEvent.
std::optional<QColor> TopViewSeat::hoverFor(const QMimeData* data) const
{
    if (acceptsCargo() && CargoDrag::from(data)) return ScreenColours::now().brand;
    if (data && data->hasFormat(seatMimeType()) && acceptsSeat(QString::fromUtf8(data->data(seatMimeType()))))
        return displayThemeOf(this).scheme.primary;
    return std::nullopt;
}

void TopViewSeat::dragEnterEvent(QDragEnterEvent* e)
{
    hoverBorder_ = hoverFor(e->mimeData());
    if (hoverBorder_) e->acceptProposedAction();
    else e->ignore();
    update();
}

void TopViewSeat::dragMoveEvent(QDragMoveEvent* e)
{
    if (hoverFor(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

void TopViewSeat::dragLeaveEvent(QDragLeaveEvent*)
{
    hoverBorder_.reset();
    update();
}

void TopViewSeat::dropEvent(QDropEvent* e)
{
    // Qt sends no leave event after a drop, so the border has to be cleared here.
    hoverBorder_.reset();
    update();
    if (!view_) return;
    const QString target = key_;
    // The owner rebuilds on the callback; it runs once the drag is over, not inside it.
    if (acceptsCargo()) {
        if (const auto cargo = CargoDrag::from(e->mimeData())) {
            e->acceptProposedAction();
            // The callback and both keys are copied into the queued call, which therefore does not
            // need this tile any more. With the view as context, Qt discards the call if the view
            // is destroyed first.
            auto onCargoDrop = view_->options_.onCargoDrop;
            QMetaObject::invokeMethod(
                view_, [onCargoDrop, key = cargo->cargoKey, target] { onCargoDrop(key, target); }, Qt::QueuedConnection);
            return;
        }
    }
    const QMimeData* data = e->mimeData();
    // Reached also by a tile that accepts cargo when the data holds none, so a seat can still be
    // dropped there.
    if (!data || !data->hasFormat(seatMimeType())) return e->ignore();
    const QString dragged = QString::fromUtf8(data->data(seatMimeType()));
    if (!acceptsSeat(dragged)) return e->ignore();
    e->acceptProposedAction();
    auto onDrop = view_->options_.onDrop;
    QMetaObject::invokeMethod(view_, [onDrop, dragged, target] { onDrop(dragged, target); }, Qt::QueuedConnection);
}

// --- outline ---

void paintAw169Outline(QPainter& p, const Aw169Outline& o)
{
    const double l = o.bodyLeft, b = o.bodyWidth, g = o.sideWidth, t = o.bulgeTop, y = o.bottom;
    const double r = l + b;
    // The right side runs from nose to tail and the left from tail to nose, so the two lists
    // joined form one closed outline. With the body at 60 and 200 wide, the flat nose spans 104 to
    // 216.
    const QList<QPointF> right{{l + 0.78 * b, 2}, {r, o.noseEnd}, {r, t}, {r + g, t + 10},
                               {r + g, y - 18},  {r, y - 12},     {r, y}};
    const QList<QPointF> left{{l, y}, {l, y - 12}, {l - g, y - 18}, {l - g, t + 10}, {l, t}, {l, o.noseEnd},
                              {l + 0.22 * b, 2}};
    QPolygonF outline;
    for (const QPointF& pt : right) outline << pt;
    for (const QPointF& pt : left) outline << pt;

    p.save();
    // The fill is painted without a pen because the edges differ: the sides are solid, while the
    // nose and tail are dashed and drawn separately.
    p.setPen(Qt::NoPen);
    p.setBrush(o.fill);
    p.drawPolygon(outline);

    QPen side(o.line, 1.4);
    side.setJoinStyle(Qt::RoundJoin);
    p.setPen(side);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(right));
    p.drawPolyline(QPolygonF(left));
    QPen dashed = side;
    dashed.setStyle(Qt::DashLine);
    p.setPen(dashed);
    p.drawLine(left.last(), right.first()); // nose
    p.drawLine(right.last(), left.first()); // tail

    // Windscreen and the bulkhead behind the pilots.
    QPainterPath screen;
    screen.moveTo(l + 0.12 * b, o.noseEnd - 6);
    // The control point pulls the curve only halfway towards itself: with noseEnd 30 the ends lie
    // at 24 and the middle at 15, not 6.
    screen.quadTo(l + 0.5 * b, 6, l + 0.88 * b, o.noseEnd - 6);
    p.setPen(QPen(o.accent, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(screen);
    QPen bulkhead(o.line, 1, Qt::DotLine);
    p.setPen(bulkhead);
    // Lines are 10 apart, so 5 below the pilots' tiles is the middle of the gap before the next
    // line.
    p.drawLine(QPointF(l + 6, o.pilotsBottom + 5), QPointF(r - 6, o.pilotsBottom + 5));
    p.restore();
}
