/*
 * Draws a procedure as a turning 3D picture: a ground grid, legs with curtains down to the ground,
 * and labelled fixes. Each paint turns the fixes into local metres around the first positioned
 * fix, takes the extents to choose scale and height exaggeration, and sends each point through one
 * projection. Dragging changes just the yaw and pitch and asks for a repaint. The static caption()
 * and exaggeration() use the same helpers, so they can be called without a view.
 */
#include "ui/procedures/procedure_3d_view.h"

#include "ui/procedures/procedure_map.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// East, north and up in metres from the first positioned fix at ground level. The pointer refers
// into the list of fixes given to procProfileLocal(), which must outlive the points unchanged.
struct ProcProfilePoint {
    double x, y, z;
    const ProcFix* fix;
};

QList<ProcProfilePoint> procProfileLocal(const QList<ProcFix>& fixes, double groundFt)
{
    QList<ProcProfilePoint> out;
    double lat0 = 0, lon0 = 0;
    for (const ProcFix& f : fixes) {
        // Fixes without a position are left out, so the result can be shorter than the input and
        // its indexes do not match.
        if (!f.lat || !f.lon) continue;
        if (out.isEmpty()) {
            lat0 = *f.lat;
            lon0 = *f.lon;
        }
        // A degree of longitude shrinks with the cosine of the latitude, taken once at the first
        // fix: at 60 degrees north, 0.1 degree east gives 0.1 * 111320 * 0.5 = 5566 m. This flat
        // reckoning suits the short distances around an aerodrome.
        const double x = (*f.lon - lon0) * 111320 * std::cos(lat0 * M_PI / 180);
        const double y = (*f.lat - lat0) * 110540;
        // A fix without an altitude lies on the ground. With the ground at 1000 ft, 3000 ft gives
        // 2000 * 0.3048 = 609.6 m.
        const double z = (f.altFt.value_or(groundFt) - groundFt) * 0.3048;
        out.append({x, y, z, &f});
    }
    return out;
}

std::pair<double, double> procProfileExtents(const QList<ProcProfilePoint>& points)
{
    // Starting at 1 m keeps both extents above zero, so the divisions by them hold for a single
    // fix or a level path. Distances count from the first fix, not from the middle of the path.
    double e = 1, v = 1;
    for (const auto& p : points) {
        e = std::max({e, std::fabs(p.x), std::fabs(p.y)});
        v = std::max(v, std::fabs(p.z));
    }
    return {e, v};
}

// Screen position of a local point: turned by the yaw, tilted by the pitch, heights exaggerated.
struct ProcProfileProjection {
    double cx, cy, s, k;
    double cyaw, syaw, sp, cp;
    QPointF operator()(double x, double y, double z) const
    {
        // Screen y grows downwards, so north and height are subtracted. Height shifts a point only
        // up or down, by the cosine of the pitch, and fades as the view nears straight down.
        // Nothing is divided by depth, so parallel lines stay parallel and far legs are not drawn
        // smaller.
        return QPointF(cx + (x * cyaw - y * syaw) * s, cy - ((x * syaw + y * cyaw) * sp + z * k * cp) * s);
    }
};

// The ground grid and the north arrow; returns the arrow's tip for its label.
QPointF procProfilePaintGround(QPainter& painter, const ProcProfileProjection& project, double g, const QColor& grid, const QColor& muted)
{
    painter.setPen(QPen(grid, 1));
    // Five lines each way, at -g, -g/2, 0, g/2 and g, make a square of four by four cells centred
    // on the first fix.
    for (int i = -2; i <= 2; ++i) {
        painter.drawLine(project(-g, i * g / 2, 0), project(g, i * g / 2, 0));
        painter.drawLine(project(i * g / 2, -g, 0), project(i * g / 2, g, 0));
    }
    painter.setPen(QPen(muted, 1.5));
    const QPointF tip = project(0, 0.3 * g, 0);
    painter.drawLine(project(0, 0, 0), tip);
    return tip;
}

// A leg from p to q with the curtain under it: dashed when missed, else coloured by speed when
// both ends have one.
void procProfilePaintLeg(QPainter& painter, const ProcProfileProjection& project, const ProcProfilePoint& p, const ProcProfilePoint& q)
{
    // The fix at the end of the leg decides: a leg into a missed fix is drawn as missed, whatever
    // its start is.
    const QColor colour = q.fix->missed ? ProcedureColours::missed() : ProcedureColours::procedure();
    const QPointF a = project(p.x, p.y, p.z), b = project(q.x, q.y, q.z);
    QPainterPath curtain;
    curtain.moveTo(a);
    curtain.lineTo(b);
    curtain.lineTo(project(q.x, q.y, 0));
    curtain.lineTo(project(p.x, p.y, 0));
    curtain.closeSubpath();
    QColor fill = colour;
    fill.setAlphaF(0.14);
    painter.fillPath(curtain, fill);
    if (q.fix->missed) {
        QPen pen(colour, 3);
        pen.setDashPattern({3, 2}); // 9 on, 6 off at a width of 3
        painter.setPen(pen);
        painter.drawLine(a, b);
    } else if (p.fix->speedKt && q.fix->speedKt) {
        // The leg is cut into twelve parts, each in the colour of the speed at its middle. From
        // 240 to 180 kt the first part stands for 237.5 and the last for 182.5.
        for (int part = 0; part < 12; ++part) {
            const double t0 = part / 12.0, t1 = (part + 1) / 12.0, mid = (t0 + t1) / 2;
            const double kt = *p.fix->speedKt + (*q.fix->speedKt - *p.fix->speedKt) * mid;
            // Flat caps end each part exactly at its border; the default square caps would run
            // into the colour of the next.
            painter.setPen(QPen(speedColor(kt), 3, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(a + (b - a) * t0, a + (b - a) * t1);
        }
    } else {
        painter.setPen(QPen(colour, 3));
        painter.drawLine(a, b);
    }
}

// A fix: its drop line to the ground, its dot and its label.
void procProfilePaintFix(QPainter& painter, const ProcProfileProjection& project, const ProcProfilePoint& p, const QColor& muted,
                         const QColor& text, const QFontMetricsF& metrics)
{
    const QPointF at = project(p.x, p.y, p.z);
    QColor drop = muted;
    drop.setAlphaF(0.5);
    painter.setPen(QPen(drop, 1));
    painter.drawLine(at, project(p.x, p.y, 0));
    // Missed comes before speed, so a missed fix keeps its colour even when it has a speed.
    const QColor dot = p.fix->missed ? ProcedureColours::missed()
                       : p.fix->speedKt ? speedColor(*p.fix->speedKt)
                                        : ProcedureColours::procedure();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(at, 4, 4);
    // If the fix has no label text, the speed would start with a blank, which the trimming below
    // removes.
    QString label = fixLabel(*p.fix);
    if (p.fix->speedKt)
        label += QStringLiteral(" %1 kt").arg(static_cast<long long>(std::round(*p.fix->speedKt)));
    painter.setPen(text);
    paintLabel(painter, QRectF(at + QPointF(6, -14), QSizeF(220, metrics.height())), Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(label.trimmed(), Qt::ElideRight, 220));
}

} // namespace

Procedure3dView::Procedure3dView(QList<ProcFix> fixes, double groundFt, QWidget* parent)
    : QWidget(parent), fixes_(std::move(fixes)), ground_(groundFt)
{
    setObjectName(QStringLiteral("procedure-3d"));
    setMinimumSize(120, 120);
}

double Procedure3dView::exaggeration(const QList<ProcFix>& fixes, double groundFt)
{
    const auto [e, v] = procProfileExtents(procProfileLocal(fixes, groundFt));
    // 25 km across and 10 km high give 2.5; 20 km across and 1 km high would give 20 and are held
    // at 6. Heights are never flattened below true scale.
    return std::clamp(e / v, 1.0, 6.0);
}

QString Procedure3dView::caption(const QList<ProcFix>& fixes, double groundFt)
{
    if (procProfileLocal(fixes, groundFt).isEmpty()) return {};
    const double k = exaggeration(fixes, groundFt);
    // A whole factor is written without decimals, as "6", others with one, as "2.5".
    const QString shown = k == std::trunc(k) ? QString::number(static_cast<long long>(k)) : QString::number(k, 'f', 1);
    return QStringLiteral("Altitude x") + shown + QStringLiteral(", ground ")
           + QString::number(static_cast<long long>(std::round(groundFt))) + QStringLiteral(" ft");
}

// Sets the start of the drag; without it the first move would jump by the distance from the last
// one.
void Procedure3dView::mousePressEvent(QMouseEvent* event) { last_ = event->position(); }

void Procedure3dView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF d = event->position() - last_;
    last_ = event->position();
    yaw_ += d.x() * 0.01;
    // 100 pixels turn or tilt by one radian, about 57 degrees. The tilt stops short of 0, where
    // the ground would shrink to a line, and of a right angle, where heights would vanish.
    pitch_ = std::clamp(pitch_ - d.y() * 0.01, 0.1, 1.5);
    update();
}

void Procedure3dView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    const ScreenColours& colours = ScreenColours::now();
    painter.fillRect(rect(), colours.panel);
    const QList<ProcProfilePoint> points = procProfileLocal(fixes_, ground_);
    // Without a positioned fix just the panel background is painted.
    if (points.isEmpty()) return;
    const auto [e, v] = procProfileExtents(points);
    // Must stay the same formula as in exaggeration(), which feeds the caption, or the caption
    // would name another factor than the one drawn.
    const double k = std::clamp(e / v, 1.0, 6.0);
    const double w = width(), h = height();
    const double cx = w / 2, cy = 0.62 * h;
    const double g = 1.3 * e;
    // Half the grid spans 0.42 of the shorter side, whatever the length of the path: in 400 by 300
    // pixels that is 126, and the farthest extent of the fixes takes 126 / 1.3, about 97.
    const double s = 0.42 * std::min(w, h) / g;
    const ProcProfileProjection project{cx, cy, s, k, std::cos(yaw_), std::sin(yaw_), std::sin(pitch_), std::cos(pitch_)};
    const QColor grid = colours.panelLine, muted = colours.hint, text = colours.onPanel;
    const QPointF tip = procProfilePaintGround(painter, project, g, grid, muted);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    paintLabel(painter, tip + QPointF(-4, -14 + 11), QStringLiteral("N"));

    // Legs go first so that dots and labels lie on top of them. A leg joins neighbours in the
    // reduced list, so it passes straight over a fix without a position.
    for (int i = 1; i < points.size(); ++i) procProfilePaintLeg(painter, project, points[i - 1], points[i]);
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (const auto& p : points) procProfilePaintFix(painter, project, p, muted, text, metrics);
    painter.setPen(muted);
    paintLabel(painter, QRectF(8, 8, w - 16, metrics.height()), Qt::AlignLeft | Qt::AlignTop, caption(fixes_, ground_));
}
