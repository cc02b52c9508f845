/*
 * Lays out a helicopter's seats, stretchers and baggage as seen from above, nose up, and draws the
 * fuselage around them. linesOf turns the definition into lines from front to rear, and the
 * constructor makes one TopViewSeat for each place in that order. geometryFor derives the
 * measurements from the width, and both placeSeats and paintEvent use it, so that seats, labels
 * and outline agree. refresh() fills the seats with what options_.place returns.
 */
#include "ui/shared/fleet/helicopter_top_view.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/shared/fleet/top_view_seat.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QDrag>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Rows within this many millimetres of a group's first row share its line.
constexpr double kGroupSpan = 150;

void topViewPlatformDrag(QDrag* drag) { drag->exec(Qt::MoveAction); }

// The drag function of one store, the platform's drag until another is assigned through
// dragRunner.
struct TopViewDragRunner {
    HelicopterTopView::DragRunner run = topViewPlatformDrag;
};

} // namespace

int HelicopterTopView::Line::units() const
{
    int u = 0;
    // A stretcher takes two columns, so a line with a stretcher and one seat has 3 units.
    for (const PlaceSpec& p : places) u += p.kind == MbStationKind::stretcher ? 2 : 1;
    return u;
}

bool HelicopterTopView::isBay(const QString& key) { return key == u"bay.front" || key == u"bay.rear"; }

QList<HelicopterTopView::Line> HelicopterTopView::linesOf(const MbDefinition& d, bool bays)
{
    QList<Line> lines;
    // The pilots' line comes first, whatever the rows hold. Its places run from left to right in
    // the drawing.
    lines.append({{d.pilotArm}, {{QStringLiteral("sic"), MbStationKind::seat}, {QStringLiteral("pic"), MbStationKind::seat}}});

    QList<MbRow> rows;
    // Rows without stations are left out before grouping, so they neither start a group nor add an
    // arm to a label.
    for (const MbRow& r : d.rows)
        if (!r.stations.isEmpty()) rows.append(r);
    // The grouping below compares each row with its group's first one, which needs ascending arms.
    std::stable_sort(rows.begin(), rows.end(), [](const MbRow& a, const MbRow& b) { return a.arm < b.arm; });
    QList<QList<MbRow>> groups;
    for (const MbRow& r : rows) {
        // The distance runs from the group's first row, not from the previous row. Arms of 3000,
        // 3100 and 3200 give one line for the first two and a new line for the third, which is 200
        // from the first.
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
        // One station off the centre line is enough to sort the whole line by bl. If all are 0,
        // the places keep the definition's order.
        const bool lateral = std::any_of(stations.begin(), stations.end(), [](const MbStation& s) { return s.bl != 0; });
        if (lateral)
            std::stable_sort(stations.begin(), stations.end(), [](const MbStation& a, const MbStation& b) { return a.bl < b.bl; });
        for (const MbStation& s : stations) line.places.append({s.id, s.kind});
        lines.append(line);
    }

    // The baggage line sits midway between the two arms: 6000 and 6400 give 6200. Without a
    // positive mean there is no baggage line.
    const double baggageArm = (d.baggageFrontArm + d.baggageRearArm) / 2;
    if (baggageArm > 0) {
        Line line{{baggageArm}, {}};
        if (bays)
            line.places = {{QStringLiteral("bay.front"), MbStationKind::equipment},
                           {QStringLiteral("bay.rear"), MbStationKind::equipment}};
        else
            line.places = {{QStringLiteral("baggage"), MbStationKind::equipment}};
        lines.append(line);
    }
    return lines;
}

int HelicopterTopView::columnsOf(const QList<Line>& lines)
{
    // The pilots' line needs two columns, so this is the least.
    int c = 2;
    for (const Line& l : lines) c = std::max(c, l.units());
    return c;
}

double HelicopterTopView::cellSize(double available, int columns, double maxWidth)
{
    const double w = std::min(available, maxWidth);
    // Four columns in a width of 320 give (320 - 72 - 18) / 4 = 57.5. The lower bound of 44 holds
    // even for a width of 0, which minimumSizeHint relies on.
    return std::clamp((w - 72 - 6.0 * (columns - 1)) / columns, 44.0, 66.0);
}

QString HelicopterTopView::armLabelText(const Line& line)
{
    QStringList parts;
    // A line made from several rows shows each arm, rounded, on its own text line, which is why
    // armLabelSize picks the smaller size for it.
    for (double arm : line.arms) parts << QString::number(std::llround(arm));
    return parts.join(QLatin1Char('\n'));
}

double HelicopterTopView::armLabelSize(const Line& line) { return line.arms.size() == 1 ? 9.5 : 8.5; }

HelicopterTopView::DragRunner& HelicopterTopView::dragRunner(const Repo& store) { return StoreState::of<TopViewDragRunner>(store).run; }

void HelicopterTopView::carry(QDrag* drag) const
{
    // Without a store in the options there is no replaceable function, and the platform's drag
    // runs.
    if (options_.store) dragRunner(*options_.store)(drag);
    else topViewPlatformDrag(drag);
}

HelicopterTopView::HelicopterTopView(MbDefinition definition, HelicopterTopViewOptions options, QWidget* parent)
    : QWidget(parent), definition_(std::move(definition)), options_(std::move(options))
{
    // The baggage line is split into front and rear bays only when there is a handler for cargo
    // drops. The lines come first, since the columns, cell and seats are derived from them.
    lines_ = linesOf(definition_, bool(options_.onCargoDrop));
    columns_ = columnsOf(lines_);
    cell_ = cellSize(options_.maxWidth, columns_, options_.maxWidth);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const QList<MbStation> stations = definition_.stations();
    for (const Line& line : lines_)
        for (const PlaceSpec& spec : line.places) {
            // A place whose key is no station's id does not count as near an exit.
            const bool exit = std::any_of(stations.begin(), stations.end(),
                                          [&](const MbStation& s) { return s.id == spec.key && s.nearExit; });
            // placeSeats finds the seats by counting, so they must be appended line by line and
            // place by place, as it walks them.
            seats_.append(new TopViewSeat(this, spec, exit, this));
        }
    refresh();
    placeSeats();
}

void HelicopterTopView::refresh()
{
    // Without a place function each seat gets a place that holds just its key.
    for (TopViewSeat* s : seats_) s->setPlace(options_.place ? options_.place(s->key()) : TopViewPlace{s->key()});
}

TopViewSeat* HelicopterTopView::seat(const QString& key) const
{
    for (TopViewSeat* s : seats_)
        if (s->key() == key) return s;
    return nullptr;
}

HelicopterTopView::Geometry HelicopterTopView::geometryFor(double available) const
{
    Geometry g{};
    const int c = columns_;
    g.cell = cellSize(available, c, options_.maxWidth);
    g.pitch = g.cell + 10;
    // Two columns of 66 make a body of 2 * 66 + 6 + 20 = 158: the cells, the gap of 6 between them
    // and 10 at either side.
    g.bodyWidth = c * g.cell + 6.0 * (c - 1) + 20;
    g.sideWidth = 0.07 * g.bodyWidth;
    g.bodyLeft = 36 + g.sideWidth + 2;
    g.width = g.bodyLeft + g.bodyWidth + g.sideWidth + 2;
    const auto n = static_cast<double>(lines_.size());
    g.height = n * g.pitch + 52;
    // The body widens 5 above the second last line, as line i starts at 38 + i * pitch. The lower
    // bound of 1 keeps the bulge below the pilots' line when there are fewer than three lines.
    g.bulgeTop = std::max(1.0, n - 2) * g.pitch + 33;
    return g;
}

QSizeF HelicopterTopView::drawingSize() const
{
    const Geometry g = geometryFor(width());
    return {g.width, g.height};
}

// Rounded up, so that the last fraction of a pixel is not cut off.
int HelicopterTopView::heightForWidth(int width) const { return static_cast<int>(std::ceil(geometryFor(width).height)); }

QSize HelicopterTopView::sizeHint() const
{
    const Geometry g = geometryFor(options_.maxWidth);
    return {static_cast<int>(std::ceil(g.width)), static_cast<int>(std::ceil(g.height))};
}

QSize HelicopterTopView::minimumSizeHint() const
{
    const Geometry g = geometryFor(0);
    return {static_cast<int>(std::ceil(g.width)), static_cast<int>(std::ceil(g.height))};
}

QPointF HelicopterTopView::origin() const
{
    const Geometry g = geometryFor(width());
    // Centres the drawing. One larger than the widget starts at 0 and runs over the right or
    // bottom edge.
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
    qsizetype next = 0;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const int u = line.units();
        // Centres the line within the columns. With 3 columns of 50 the full width is 162 and a
        // line of 2 units takes 106, so it starts 28 further in.
        double x = g.bodyLeft + 10 + (c * s + 6.0 * (c - 1) - (u * s + 6.0 * (u - 1))) / 2;
        const double y = 38 + static_cast<double>(i) * g.pitch;
        for (const PlaceSpec& spec : line.places) {
            // A stretcher also covers the gap between its two columns, so the places after it stay
            // in step with the grid.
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
    // The outline and labels are drawn from (0, 0), while placeSeats adds the same origin to each
    // seat itself.
    p.translate(origin());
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
        // The labels end at 32, left of the body, and share the top and height of their line's
        // seats.
        const QRectF box(0, 38 + static_cast<double>(i) * g.pitch, 32, g.cell);
        paintLabel(p, box, Qt::AlignRight | Qt::AlignVCenter, armLabelText(lines_[i]));
    }
}

void paintAw169Outline(QPainter& p, const Aw169Outline& o)
{
    const double l = o.bodyLeft, b = o.bodyWidth, g = o.sideWidth, t = o.bulgeTop, y = o.bottom;
    const double r = l + b;
    // The right side runs from nose to tail and the left side from tail to nose. Joined, they form
    // one closed shape, which the fill needs, and widen by g between t + 10 and y - 18.
    const QList<QPointF> right{{l + 0.78 * b, 2}, {r, o.noseEnd}, {r, t}, {r + g, t + 10},
                               {r + g, y - 18},  {r, y - 12},     {r, y}};
    const QList<QPointF> left{{l, y}, {l, y - 12}, {l - g, y - 18}, {l - g, t + 10}, {l, t}, {l, o.noseEnd},
                              {l + 0.22 * b, 2}};
    QPolygonF outline;
    for (const QPointF& pt : right) outline << pt;
    for (const QPointF& pt : left) outline << pt;

    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(o.fill);
    p.drawPolygon(outline);

    QPen side(o.line, 1.4);
    side.setJoinStyle(Qt::RoundJoin);
    p.setPen(side);
    p.setBrush(Qt::NoBrush);
    // The sides are drawn as open lines so that nose and tail can be closed with dashes below.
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
    // The curve reaches halfway to its control point: with noseEnd at 30 it runs from 24 up to 15
    // in the middle.
    screen.quadTo(l + 0.5 * b, 6, l + 0.88 * b, o.noseEnd - 6);
    p.setPen(QPen(o.accent, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(screen);
    QPen bulkhead(o.line, 1, Qt::DotLine);
    p.setPen(bulkhead);
    // Lines are 10 apart, so 5 below the pilots' seats is the middle of the gap before the next
    // line.
    p.drawLine(QPointF(l + 6, o.pilotsBottom + 5), QPointF(r - 6, o.pilotsBottom + 5));
    p.restore();
}
