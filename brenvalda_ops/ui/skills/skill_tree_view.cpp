/*
 * Draws one person's skills as a radial tree that can be zoomed, panned, opened and closed.
 * rebuild is the hub: it reduces the tree to the nodes under open branches, lays them out, creates
 * a canvas with one child widget per placed node and puts it into a new zoom view. The canvas
 * paints the rings and links behind those widgets, while the widgets paint themselves and report
 * clicks: a course calls onOpen_, a branch toggles and so rebuilds. Statuses and counts come from
 * the full tree_ and positions from layout_, so the layout must be set before the canvas is made.
 */
#include "ui/skills/skill_tree_view.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"
#include "util/dates.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

// Each outline starts at the middle of its top edge and runs clockwise. The course item strokes
// its ring along this path, so a share starts at the top and fills clockwise whatever the shape; a
// new kind has to keep both.
QPainterPath skillKindOutline(SkillKind kind, const QRectF& r)
{
    QPainterPath p;
    const double mx = r.center().x();
    p.moveTo(mx, r.top());
    switch (kind) {
    case SkillKind::licence: {
        const double k = 0.24 * r.width();
        p.lineTo(r.right() - k, r.top());
        p.quadTo(r.right(), r.top(), r.right(), r.top() + k);
        p.lineTo(r.right(), r.bottom() - k);
        p.quadTo(r.right(), r.bottom(), r.right() - k, r.bottom());
        p.lineTo(r.left() + k, r.bottom());
        p.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - k);
        p.lineTo(r.left(), r.top() + k);
        p.quadTo(r.left(), r.top(), r.left() + k, r.top());
        break;
    }
    case SkillKind::medical: {
        const double h = r.height();
        p.lineTo(r.right(), r.top() + h / 4);
        p.lineTo(r.right(), r.bottom() - h / 4);
        p.lineTo(mx, r.bottom());
        p.lineTo(r.left(), r.bottom() - h / 4);
        p.lineTo(r.left(), r.top() + h / 4);
        break;
    }
    case SkillKind::rank:
        p.lineTo(r.right(), r.center().y());
        p.lineTo(mx, r.bottom());
        p.lineTo(r.left(), r.center().y());
        break;
    case SkillKind::rating:
        // Qt's arcs run counter-clockwise for positive spans: from the top (90°) clockwise.
        p.arcTo(r, 90, -(360.0 - qRadiansToDegrees(0.0001)));
        break;
    }
    p.closeSubpath();
    return p;
}

// Share of the ring to draw, from 0 to 1. Without a holding or a remaining value a held skill
// counts as full; the lower bound keeps a sliver visible, so 0.005 left is drawn as 0.02. None and
// expired are dealt with first, since the clamp would give them that sliver too.
double skillRingShare(SkillStatus status, const std::optional<SkillHolding>& holding, const QString& date)
{
    if (status == SkillStatus::none || status == SkillStatus::expired) return 0;
    return std::clamp(holding ? holding->remaining(date).value_or(1.0) : 1.0, 0.02, 1.0);
}

namespace {

QString skillKindIcon(SkillKind k)
{
    switch (k) {
    case SkillKind::licence: return QStringLiteral("workspace_premium");
    case SkillKind::medical: return QStringLiteral("medical_services");
    case SkillKind::rank: return QStringLiteral("military_tech");
    case SkillKind::rating: break;
    }
    return QStringLiteral("verified");
}

QString skillBranchIcon(const QString& id)
{
    static const QHash<QString, QString> icons{{QStringLiteral("licenses"), QStringLiteral("badge")},
                                               {QStringLiteral("medical"), QStringLiteral("medical_services")},
                                               {QStringLiteral("ranks"), QStringLiteral("military_tech")},
                                               {QStringLiteral("extensions"), QStringLiteral("extension")},
                                               {QStringLiteral("activity"), QStringLiteral("flight_takeoff")},
                                               {QStringLiteral("addons"), QStringLiteral("add_circle_outline")},
                                               {QStringLiteral("secondary-addons"), QStringLiteral("library_add_check")}};
    return icons.value(id, QStringLiteral("account_tree"));
}

QLabel* skillTreeLabel(QWidget* parent, const QString& text, bool bold, bool faded, double size)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setMaximumWidth(140);
    const QColor fg = faded ? parent->palette().color(QPalette::PlaceholderText) : parent->palette().color(QPalette::WindowText);
    // A plate in the look's surface colour keeps the name readable over the links.
    QColor plate = parent->palette().color(QPalette::Window);
    plate.setAlphaF(0.9);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: %4; border-radius: 4px;")
                         .arg(fg.name())
                         .arg(size)
                         .arg(bold ? 700 : 600)
                         .arg(plate.name(QColor::HexArgb)));
    return l;
}

// A course on the tree: the ring of its kind with the share left, its name, via / needs notes.
class SkillCourseItem : public QWidget {
public:
    SkillCourseItem(QWidget* parent, SkillKind kind, const SkillNode& node, std::optional<SkillHolding> holding, SkillStatus status,
                    const QString& date, std::optional<QString> via, std::optional<QString> needs, std::function<void()> tap)
        : QWidget(parent), kind_(kind), status_(status), tap_(std::move(tap))
    {
        setObjectName(QStringLiteral("skill-") + node.id);
        setFixedWidth(140);
        setCursor(Qt::PointingHandCursor);
        colour_ = SkillColours::of(status);
        const bool held = isHeld(status);
        progress_ = skillRingShare(status, holding, date);
        // Names of up to six characters go inside the shape and then get no label beneath; a name
        // of seven gets the label, and an icon is painted inside.
        shortName_ = node.name.size() <= 6;
        name_ = node.name;
        QString tip = node.name + QStringLiteral(": ") + label(status);
        if (holding && holding->expires) tip += QStringLiteral(" until ") + formDate(*holding->expires);
        else if (held) tip += QStringLiteral(", no expiry");
        setToolTip(tip);
        held_ = held;
        auto* l = new QVBoxLayout(this);
        // The painted shape takes the top 68 of the 140 wide item, from x 36 to 104, so its centre
        // is at (70, 34). The paint code, both mouse handlers and the move in rebuild use the same
        // numbers and must change together.
        l->setContentsMargins(0, 68 + 2, 0, 0);
        l->setSpacing(1);
        if (!shortName_) l->addWidget(skillTreeLabel(this, node.name, false, !held, 12.5), 0, Qt::AlignHCenter);
        if (via) {
            auto* v = skillTreeLabel(this, QStringLiteral("via ") + *via, false, false, 11);
            v->setObjectName(QStringLiteral("skill-via"));
            v->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-style: italic; font-weight: 600;").arg(colour_.name()));
            l->addWidget(v, 0, Qt::AlignHCenter);
        }
        if (needs) {
            auto* n = skillTreeLabel(this, QStringLiteral("needs ") + *needs, false, true, 11);
            n->setObjectName(QStringLiteral("skill-needs"));
            l->addWidget(n, 0, Qt::AlignHCenter);
        }
        if (holding && holding->expires && status != SkillStatus::none) {
            auto* d = new QLabel(formDate(*holding->expires), this);
            d->setObjectName(QStringLiteral("skill-date"));
            d->setAlignment(Qt::AlignCenter);
            d->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 600;").arg(colour_.name()));
            l->addWidget(d, 0, Qt::AlignHCenter);
        }
        adjustSize();
    }
    double progress() const { return progress_; }
    bool dashed() const { return status_ == SkillStatus::expired; }
    bool nameInside() const { return shortName_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(36, 0, 68, 68);
        const QColor surface = palette().color(QPalette::Window);
        const QColor track = palette().color(QPalette::Mid);
        // A filled shape in the window colour comes first, so the links painted by the canvas end
        // at the outline instead of running on through the item.
        p.fillPath(skillKindOutline(kind_, box), surface);
        // Half of the pen's width of 5 is taken off each side, so the stroke stays within the box.
        const QPainterPath inner = skillKindOutline(kind_, box.adjusted(2.5, 2.5, -2.5, -2.5));
        p.strokePath(inner, QPen(track, 5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        const double length = inner.length();
        if (status_ == SkillStatus::expired) {
            QPen pen(colour_, 5, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
            // 18 dashes of 0.55 of each eighteenth, in pen widths.
            const double step = length / 18 / 5;
            // A round outline 63 across is about 198 long: step is then 2.2 pen widths, giving
            // dashes of about 6 pixels with gaps of 5.
            pen.setDashPattern({0.55 * step, 0.45 * step});
            p.strokePath(inner, pen);
        } else if (progress_ > 0) {
            QPen pen(colour_, 5, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
            const double on = progress_ * length / 5;
            // One dash and then a gap longer than the whole outline, so the pattern cannot begin
            // again. At a share of 0.5 and a length of 198 that is 19.8 pen widths drawn and 40.6
            // left out.
            pen.setDashPattern({std::max(on, 0.001), length / 5 + 1});
            p.strokePath(inner, pen);
        }
        const QRectF disc = box.adjusted(9, 9, -9, -9);
        if (kind_ == SkillKind::rating) {
            QColor fill = held_ ? colour_ : palette().color(QPalette::Button);
            fill.setAlphaF(held_ ? 0.12f : 0.6f);
            p.setPen(Qt::NoPen);
            p.setBrush(surface);
            p.drawEllipse(disc);
            p.setBrush(fill);
            p.drawEllipse(disc);
        }
        const QColor muted = palette().color(QPalette::PlaceholderText);
        if (shortName_) {
            QFont f = font();
            f.setWeight(QFont::ExtraBold);
            // Starts at 14 and shrinks pixel by pixel until the name fits the 50 wide disc less 6,
            // which is 44; at 6 it stops, whatever the width.
            f.setPixelSize(14);
            while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(name_) > disc.width() - 6) f.setPixelSize(f.pixelSize() - 1);
            p.setFont(f);
            p.setPen(held_ ? palette().color(QPalette::WindowText) : muted);
            paintLabel(p, disc, Qt::AlignCenter, name_);
        } else {
            QString icon;
            if (kind_ == SkillKind::rating) {
                switch (status_) {
                case SkillStatus::none: icon = QStringLiteral("lock_outline"); break;
                case SkillStatus::valid: icon = QStringLiteral("verified"); break;
                case SkillStatus::expiring: icon = QStringLiteral("schedule"); break;
                case SkillStatus::critical: icon = QStringLiteral("warning_amber"); break;
                case SkillStatus::expired: icon = QStringLiteral("history"); break;
                }
            } else {
                icon = held_ ? skillKindIcon(kind_) : QStringLiteral("lock_outline");
            }
            const QPixmap pm = materialIconPixmap(icon, 22, held_ ? colour_ : muted, devicePixelRatioF());
            p.drawPixmap(QPointF(disc.center().x() - 11, disc.center().y() - 11), pm);
        }
    }
    // The press is taken so that the release comes back here through the zoom view's scene;
    // an ignored press leaves the node deaf to clicks.
    void mousePressEvent(QMouseEvent* e) override
    {
        // Just the square around the shape takes clicks. Presses on the labels are ignored and so
        // travel on to the parent.
        if (e->button() == Qt::LeftButton && QRectF(36, 0, 68, 68).contains(e->position())) e->accept();
        else e->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && QRectF(36, 0, 68, 68).contains(e->position()) && tap_) tap_();
    }

private:
    SkillKind kind_;
    SkillStatus status_;
    std::function<void()> tap_;
    QColor colour_;
    double progress_ = 0;
    bool shortName_ = false;
    bool held_ = false;
    QString name_;
};

// A group on the tree: a circle with its icon, an open/close badge, its name and held/total.
class SkillBranchItem : public QWidget {
public:
    // A branch has no status of its own: it gets the figures counted in rebuild. The count, such
    // as 2/5, is shown only while the branch is closed and has courses, and takes the valid colour
    // once all of them are held.
    SkillBranchItem(QWidget* parent, const SkillNode& node, bool anyHeld, bool expanded, int held, int total, std::function<void()> tap)
        : QWidget(parent), id_(node.id), anyHeld_(anyHeld), expanded_(expanded), tap_(std::move(tap))
    {
        setObjectName(QStringLiteral("skill-") + node.id);
        setFixedWidth(140);
        setCursor(Qt::PointingHandCursor);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 54 + 4, 0, 0);
        l->setSpacing(1);
        l->addWidget(skillTreeLabel(this, node.name, true, false, 12.5), 0, Qt::AlignHCenter);
        if (!expanded && total > 0) {
            auto* count = new QLabel(QString::number(held) + u'/' + QString::number(total), this);
            count->setObjectName(QStringLiteral("skill-count-") + node.id);
            count->setAlignment(Qt::AlignCenter);
            const QColor c = held == total ? SkillColours::valid() : palette().color(QPalette::PlaceholderText);
            count->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 600;").arg(c.name()));
            l->addWidget(count, 0, Qt::AlignHCenter);
        }
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(43, 0, 54, 54);
        const QColor primary = palette().color(QPalette::Highlight);
        QColor fill = anyHeld_ ? primary.darker(180) : palette().color(QPalette::Button);
        p.setPen(QPen(anyHeld_ ? primary : palette().color(QPalette::Mid), expanded_ ? 2 : 3));
        p.setBrush(fill);
        p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
        const QColor iconColour = anyHeld_ ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::PlaceholderText);
        p.drawPixmap(QPointF(circle.center().x() - 12, circle.center().y() - 12),
                     materialIconPixmap(skillBranchIcon(id_), 24, iconColour, devicePixelRatioF()));
        // The badge reaches 4 beyond the circle to the right and below, down to y 58. The top
        // margin of the layout ends there too, so the badge does not cover the name.
        const QRectF badge(circle.right() - 14, circle.bottom() - 14, 18, 18);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(palette().color(QPalette::Window));
        p.drawEllipse(badge);
        p.drawPixmap(QPointF(badge.center().x() - 7, badge.center().y() - 7),
                     materialIconPixmap(expanded_ ? QStringLiteral("remove") : QStringLiteral("add"), 14,
                                        palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The whole item takes clicks, its name and count too, since plain labels pass mouse
        // events on to their parent.
        if (e->button() == Qt::LeftButton) e->accept();
        else e->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && tap_) tap_();
    }

private:
    QString id_;
    bool anyHeld_;
    bool expanded_;
    std::function<void()> tap_;
};

// An arrow from the higher to the lower node; held tells whether the higher one is held, which
// makes the arrow solid and thicker.
struct SkillViaLink {
    QString higher;
    QString lower;
    bool held = false;
};

// The canvas: ring guides, via arrows, tree links, then the items and the centre badge.
class SkillTreeCanvas : public QWidget {
public:
    // The layout is kept by reference and read at each paint, so it has to outlive the canvas. The
    // canvas takes the layout's size, so layout coordinates serve as widget coordinates and the
    // items can be placed by them.
    SkillTreeCanvas(const RadialLayout& layout, QSet<QString> heldSet, QList<SkillViaLink> via)
        : layout_(layout), held_(std::move(heldSet)), via_(std::move(via))
    {
        setObjectName(QStringLiteral("skill-tree-canvas"));
        setFixedSize(layout.size().toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = layout_.center();
        const double gap = layout_.ringGap();
        QColor ring = palette().color(QPalette::Mid);
        ring.setAlphaF(0.35f);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= layout_.maxRing(); ++i) p.drawEllipse(c, i * gap, i * gap);
        const QColor viaColour = ScreenColours::now().lilac;
        for (const SkillViaLink& v : via_) {
            const QPointF p1 = layout_.position(v.higher), p2 = layout_.position(v.lower);
            const double d = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
            // Two ends at the same point have no direction, and the division below needs a length
            // above zero.
            if (d < 1) continue;
            const QPointF u = (p2 - p1) / d;
            // Cuts the line back from both centres, past the 34 half-width of a course shape: 2
            // stay clear at the start and 3 at the tip.
            const QPointF s = p1 + 36 * u, e = p2 - 37 * u;
            QColor col = viaColour;
            col.setAlphaF(v.held ? 1.0f : 0.55f);
            QPen pen(col, v.held ? 4 : 2.5, Qt::SolidLine, Qt::RoundCap);
            if (!v.held) {
                pen.setStyle(Qt::CustomDashLine);
                pen.setDashPattern({5 / pen.widthF(), 4 / pen.widthF()});
            }
            p.setPen(pen);
            p.drawLine(s, e);
            const QPointF n(-u.y(), u.x());
            QPolygonF tri{e, e - 11 * u + 7 * n, e - 11 * u - 7 * n};
            p.setPen(Qt::NoPen);
            p.setBrush(col);
            p.drawPolygon(tri);
            p.setBrush(Qt::NoBrush);
        }
        QList<SkillNode> nodes;
        for (const SkillNode& n : layout_.tree().nodes())
            if (layout_.placed(n.id)) nodes.append(n);
        // Held nodes go last so that their links are painted over the others where they share a
        // stretch; the partition is stable, so the tree's order holds within each half.
        std::stable_partition(nodes.begin(), nodes.end(), [this](const SkillNode& n) { return !held_.contains(n.id); });
        const QColor link = palette().color(QPalette::Mid), heldColour = palette().color(QPalette::Highlight);
        for (const SkillNode& n : nodes) {
            const bool held = held_.contains(n.id);
            p.setPen(QPen(held ? heldColour : link, held ? 3.5 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF to = layout_.position(n.id);
            if (n.parent && layout_.placed(*n.parent)) {
                const double pa = layout_.angle(*n.parent), na = layout_.angle(n.id);
                // The link leaves the parent outwards to halfway between the rings, follows that
                // circle and goes outwards again to the node. For a parent on ring 1 with a gap of
                // 150 the circle has radius 225 and the node is at 300.
                const double r = (layout_.ring(*n.parent) + 0.5) * gap;
                QPainterPath path(layout_.position(*n.parent));
                path.lineTo(c + QPointF(std::cos(pa), std::sin(pa)) * r);
                // remainder brings the difference into -π to π, so the arc takes the short way
                // round: from -1.5 to 4.5 the sweep is about -0.28 and not 6. Both angles are
                // negated next, as the layout counts clockwise and Qt's arcs counter-clockwise.
                double sweep = std::remainder(na - pa, 2 * M_PI);
                path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -qRadiansToDegrees(pa), -qRadiansToDegrees(sweep));
                path.lineTo(to);
                p.drawPath(path);
            } else {
                p.drawLine(c, to);
            }
        }
    }

private:
    const RadialLayout& layout_;
    QSet<QString> held_;
    QList<SkillViaLink> via_;
};

} // namespace

SkillTreeView::SkillTreeView(Repo& repo, SkillTree tree, QString personId, QString date, Open onOpen, QWidget* parent)
    : QWidget(parent), repo_(repo), tree_(std::move(tree)), personId_(std::move(personId)), date_(std::move(date)), onOpen_(std::move(onOpen)),
      controller_(new ZoomPanController(this))
{
    setObjectName(QStringLiteral("skill-tree"));
    setCursor(Qt::OpenHandCursor);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The box layout must exist by now, as rebuild adds the zoom view to it. The widget is not
    // visible yet, so the first fit waits for showEvent.
    rebuild();
}

QWidget* SkillTreeView::item(const QString& id) const
{
    // Looks within the current canvas only, so an old view awaiting deletion is not searched. The
    // result is null for a node hidden under a closed branch.
    QWidget* canvas = view_ ? view_->child() : nullptr;
    return canvas ? canvas->findChild<QWidget*>(QStringLiteral("skill-") + id) : nullptr;
}

// expanded_ is left alone, so the same branches stay open with the new data.
void SkillTreeView::setData(SkillTree tree, QString personId, QString date)
{
    tree_ = std::move(tree);
    personId_ = std::move(personId);
    date_ = std::move(date);
    rebuild();
}

// Keeps the nodes whose ancestors are all open; one closed branch hides everything under it, even
// below branches that are still in expanded_. Closed branches thereby have no children in the
// result and are laid out like leaves, which is why rebuild asks tree_, not the layout's tree,
// whether a node is a course.
SkillTree SkillTreeView::shown() const
{
    QList<SkillNode> out;
    for (const SkillNode& n : tree_.nodes()) {
        bool visible = true;
        QSet<QString> met{n.id};
        for (std::optional<QString> p = n.parent; p;) {
            const std::optional<SkillNode> up = tree_.node(*p);
            // A missing parent or a loop ends the climb with the node still visible; rebuild later
            // passes over what the layout did not place.
            if (!up || met.contains(*p)) break;
            met.insert(*p);
            if (!expanded_.contains(*p)) {
                visible = false;
                break;
            }
            p = up->parent;
        }
        if (!visible) continue;
        SkillNode copy;
        copy.id = n.id;
        copy.name = n.name;
        copy.parent = n.parent;
        copy.order = n.order;
        out.append(copy);
    }
    return SkillTree(out);
}

// The kind follows from the id of the topmost ancestor, so a course deep under "medical" is drawn
// as medical. Any other top gives rating. met stops the climb in a loop of parents.
SkillKind SkillTreeView::kindOf(const SkillNode& node) const
{
    SkillNode top = node;
    QSet<QString> met{node.id};
    while (top.parent && !met.contains(*top.parent)) {
        const std::optional<SkillNode> up = tree_.node(*top.parent);
        if (!up) break;
        met.insert(up->id);
        top = *up;
    }
    if (top.id == QLatin1String("licenses")) return SkillKind::licence;
    if (top.id == QLatin1String("medical")) return SkillKind::medical;
    if (top.id == QLatin1String("ranks")) return SkillKind::rank;
    return SkillKind::rating;
}

void SkillTreeView::toggle(const QString& id)
{
    if (!expanded_.remove(id)) expanded_.insert(id);
    rebuild();
}

void SkillTreeView::rebuild()
{
    // An unknown person still gets a tree: every status is none, the centre name is empty and the
    // avatar gets a null record.
    const std::optional<Person> person = Lookups::person(repo_, personId_);
    layout_.emplace(shown());
    const RadialLayout& layout = *layout_;
    const auto statusOf = [&](const QString& id) { return person ? tree_.status(*person, id, date_) : SkillStatus::none; };
    QSet<QString> heldSet;
    for (const SkillNode& n : tree_.nodes()) {
        // Looks at the full tree, so a closed branch counts as held through courses that are not
        // on the canvas.
        const QList<SkillNode> under = tree_.coursesUnder(n.id);
        if (std::any_of(under.begin(), under.end(), [&](const SkillNode& c) { return isHeld(statusOf(c.id)); })) heldSet.insert(n.id);
    }
    // The pairs are fixed ids. An arrow needs both nodes placed, so closing a branch above either
    // one takes it away.
    QList<SkillViaLink> via;
    for (const auto& [hi, lo] : {std::pair{QStringLiteral("atpl"), QStringLiteral("cpl")}, std::pair{QStringLiteral("medical1"), QStringLiteral("medical2")}})
        if (layout.placed(hi) && layout.placed(lo)) via.append({hi, lo, isHeld(statusOf(hi))});
    auto* canvas = new SkillTreeCanvas(layout, heldSet, via);
    for (const SkillNode& n : tree_.nodes()) {
        if (!layout.placed(n.id)) continue;
        const QPointF at = layout.position(n.id);
        QWidget* item;
        if (tree_.isCourse(n.id)) {
            const std::optional<SkillHolding> holding = person ? tree_.holding(*person, n.id) : std::nullopt;
            const SkillStatus status = holding ? holding->status(date_) : SkillStatus::none;
            std::optional<QString> viaName;
            if (person)
                if (const std::optional<QString> hi = SkillTree::viaOf(*person, n.id))
                    if (const std::optional<SkillNode> hn = tree_.node(*hi)) viaName = hn->name;
            std::optional<QString> needs;
            // The note appears on "atpl" alone, for as long as "cpl" is not held; if the tree has
            // no "cpl" there is no name to show and so no note.
            if (n.id == QLatin1String("atpl") && !isHeld(statusOf(QStringLiteral("cpl"))))
                if (const std::optional<SkillNode> cpl = tree_.node(QStringLiteral("cpl"))) needs = cpl->name;
            item = new SkillCourseItem(canvas, kindOf(n), n, holding, status, date_, viaName, needs, [this, n] {
                if (onOpen_) onOpen_(n);
            });
            // Puts the centre of the shape, not of the widget, on the node's point; the labels
            // hang below it.
            item->move(int(at.x() - 70), int(at.y() - 34));
        } else {
            const QList<SkillNode> under = tree_.coursesUnder(n.id);
            const int held = int(std::count_if(under.begin(), under.end(), [&](const SkillNode& c) { return isHeld(statusOf(c.id)); }));
            // The toggle is queued so that it runs after the item's mouse release handler has
            // returned, because the rebuild replaces the view that holds the item.
            item = new SkillBranchItem(canvas, n, held > 0, expanded_.contains(n.id), held, int(under.size()),
                                       [this, id = n.id] { QMetaObject::invokeMethod(this, [this, id] { toggle(id); }, Qt::QueuedConnection); });
            item->move(int(at.x() - 70), int(at.y() - 27));
        }
    }
    auto* badge = new QWidget(canvas);
    badge->setObjectName(QStringLiteral("skill-centre"));
    badge->setGeometry(QRect(QPoint(int(layout.center().x() - 48), int(layout.center().y() - 48)), QSize(96, 96)));
    auto* bl = new QVBoxLayout(badge);
    bl->setContentsMargins(7, 7, 7, 7);
    bl->addWidget(PersonAvatar::withRadius(repo_, person ? &person->record() : nullptr, 41));
    badge->setStyleSheet(QStringLiteral("#skill-centre { border: 4px solid palette(highlight); border-radius: 48px; }"));
    auto* name = skillTreeLabel(canvas, person ? person->fullName() : QString(), true, false, 14);
    name->setObjectName(QStringLiteral("skill-centre-name"));
    name->setMaximumWidth(180);
    name->setFixedWidth(180);
    name->move(int(layout.center().x() - 90), int(layout.center().y() + 52));

    // The old view goes through deleteLater, since it may still be in the middle of handling an
    // event. Old and new views are given the same controller_, which fitIfNeeded sets again only
    // when its key or the viewport has changed.
    ZoomPanView* old = view_;
    view_ = new ZoomPanView(controller_, canvas, {.minScale = 0.2, .maxScale = 4, .onDoubleTap = [this] { recenter(); }});
    view_->setObjectName(QStringLiteral("skill-tree-zoom"));
    view_->setAccessibleName(QStringLiteral("Skill tree"));
    this->layout()->addWidget(view_);
    if (old) old->deleteLater();
    fitIfNeeded();
}

void SkillTreeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitIfNeeded();
}

void SkillTreeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitIfNeeded();
}

// Fits the tree when the viewport, the person, the number of nodes or the open branches have
// changed, and otherwise leaves the zoom and pan as the user set them; a new date by itself does
// not count.
void SkillTreeView::fitIfNeeded()
{
    if (!layout_ || width() <= 0 || height() <= 0) return;
    QStringList ids(expanded_.begin(), expanded_.end());
    // A set has no fixed order; sorting makes the same open branches give the same key, such as
    // "42:p7:licenses,ranks".
    ids.sort();
    const QString key = QString::number(tree_.nodes().size()) + u':' + personId_ + u':' + ids.join(u',');
    const QSizeF viewport = size();
    // Leaves before anything is recorded, so the fit is still due when showEvent calls again.
    if (!isVisible()) return;
    if (lastViewport_ != viewport || key != lastKey_) {
        lastViewport_ = viewport;
        lastKey_ = key;
        fit(viewport, layout_->size());
    }
}

void SkillTreeView::recenter()
{
    if (!layout_ || !lastViewport_) return;
    fit(*lastViewport_, layout_->size());
}

void SkillTreeView::fit(const QSizeF& viewport, const QSizeF& content)
{
    if (content.width() <= 0 || content.height() <= 0) return;
    double s = std::min(viewport.width() / content.width(), viewport.height() / content.height());
    // Leaves a 2% margin and never enlarges. An 800 x 600 viewport and 1000 x 1000 content give
    // 0.6, then 0.588, and an offset of (106, 6), which centres the tree.
    s = std::min(s * 0.98, 1.0);
    const QPointF t((viewport.width() - content.width() * s) / 2, (viewport.height() - content.height() * s) / 2);
    controller_->set(t, s);
}
