/*
 * Draws tabs around a circle with a curve for each link between two of them. The constructor
 * collects the tab nodes of the graph and makes one label widget per tab; tabs_ and labels_ run in
 * parallel, and a tab's index in them sets its angle. A tap only emits selectRequested, and the
 * look changes when setSelected is called. That call restyles the labels through place and
 * repaints the curves, which paintEvent draws from the same selection.
 */
#include "ui/data_flow/tab_radial_chart.h"

#include "ui/data_flow/data_flow_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A tab's name on the chart, on the circle's side of its anchor.
class FlowScreenRadialLabel : public TapArea {
public:
    FlowScreenRadialLabel(const FlowNode& node, QColor color, bool leftToRight, QWidget* parent)
        : TapArea(parent), node_(node), color_(color), leftToRight_(leftToRight)
    {
        setHighlight(false);
        setObjectName(QStringLiteral("radial-") + node.id);
        setFixedSize(150, 24);
    }
    void setLook(bool selected, double opacity)
    {
        selected_ = selected;
        opacity_ = opacity;
        update();
    }
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        // Fills the label's whole box, so curves passing behind it do not run through the text.
        p.fillRect(rect(), selected_ ? withOpacity(color_, 0.3) : ScreenColours::now().flowCanvas);
        const QRectF icon = leftToRight_ ? QRectF(2, 4.5, 15, 15) : QRectF(width() - 17, 4.5, 15, 15);
        paintMaterialIcon(p, icon, node_.icon, color_);
        // The two sides mirror each other. At a width of 150 the text runs from 21 to 148 with the
        // icon on its left, or from 2 to 129 with the icon on its right.
        const QRectF textBox = leftToRight_ ? QRectF(21, 0, width() - 23, height()) : QRectF(2, 0, width() - 23, height());
        p.setPen(ScreenColours::now().flowNearWhite);
        DataFlowUi::fittedText(p, textBox, node_.label, sizedFont(font(), 13.5, selected_ ? 800 : 500),
                             leftToRight_ ? Qt::AlignLeft : Qt::AlignRight);
    }

private:
    FlowNode node_;
    QColor color_;
    bool leftToRight_;
    bool selected_ = false;
    double opacity_ = 1;
};

} // namespace

TabRadialChart::TabRadialChart(const FlowGraph& graph, const QList<TabLink>& links, QWidget* parent)
    : QWidget(parent), graph_(graph), links_(links)
{
    setObjectName(QStringLiteral("flow-radial"));
    setFixedSize(int(TabRadial::kSize), int(TabRadial::kSize));
    for (const FlowNode& n : graph_.nodes())
        if (n.column == FlowColumn::tab) tabs_.append(n.id);
    for (int k = 0; k < tabs_.size(); ++k) {
        const FlowNode* node = graph_.byId(tabs_[k]);
        const QPointF a = TabRadial::position(k, int(tabs_.size()), TabRadial::kLabelRadius);
        auto* label = new FlowScreenRadialLabel(*node, colorOf(node->id), a.x() >= 849, this);
        // The label grows away from its anchor and is centred on it vertically; 150 and 12 are its
        // width and half its height, and must follow setFixedSize. An anchor at (1000, 300) puts
        // the corner at (1000, 288), one at (700, 300) at (550, 288).
        label->move(int(std::lround(a.x() >= 849 ? a.x() : a.x() - 150)), int(std::lround(a.y() - 12)));
        connect(label, &TapArea::tapped, this, [this, id = node->id] { Q_EMIT selectRequested(id); });
        labels_.append(label);
    }
    place();
}

QColor TabRadialChart::colorOf(const QString& tabId) const
{
    const FlowNode* n = graph_.byId(tabId);
    return n && n->color ? *n->color : displayThemeOf(this).scheme.primary;
}

// The id has to be in tabs_, as an unknown one would pass index -1 on to the position.
QPointF TabRadialChart::anchor(const QString& tabId, double radius) const
{
    return TabRadial::position(int(tabs_.indexOf(tabId)), int(tabs_.size()), radius);
}

QWidget* TabRadialChart::label(const QString& tabId) const
{
    const qsizetype k = tabs_.indexOf(tabId);
    return k >= 0 ? labels_[k] : nullptr;
}

double TabRadialChart::labelOpacity(const QString& tabId) const
{
    // The cast holds because the constructor puts nothing but these labels into labels_. An
    // unknown id gives null and so an opacity of 0.
    auto* l = static_cast<FlowScreenRadialLabel*>(label(tabId));
    return l ? l->opacity() : 0;
}

void TabRadialChart::setSelected(const QString& id)
{
    // An empty id, or one that is not a tab, clears the selection.
    selection_ = tabs_.contains(id) ? id : QString();
    place();
    update();
}

// Keeps the selected tab and those linked to it, in either direction, at full opacity and dims the
// others to 0.3. With links A–B and C–D and A selected, A and B stay full while C and D fade. With
// no selection all are full.
void TabRadialChart::place()
{
    for (int k = 0; k < tabs_.size(); ++k) {
        const QString& id = tabs_[k];
        bool joined = false;
        for (const TabLink& l : links_)
            if ((l.a == id && l.b == selection_) || (l.b == id && l.a == selection_)) joined = true;
        const bool full = selection_.isEmpty() || selection_ == id || joined;
        static_cast<FlowScreenRadialLabel*>(labels_[k])->setLook(selection_ == id, full ? 1.0 : 0.3);
    }
}

void TabRadialChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(TabRadial::kSize / 2, TabRadial::kSize / 2);
    p.setPen(QPen(ScreenColours::now().flowGrid, 1));
    p.setBrush(Qt::NoBrush);
    for (double f : {1.0, 0.75, 0.5, 0.25}) p.drawEllipse(centre, TabRadial::kCurveRadius * f, TabRadial::kCurveRadius * f);
    const bool any = !selection_.isEmpty();
    // Inactive curves go first and active ones second, so the highlighted curves lie on top.
    // Without a selection every link counts as active and is drawn in the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        for (const TabLink& l : links_) {
            const bool active = !any || l.a == selection_ || l.b == selection_;
            if (active != (pass == 1)) continue;
            const QPointF a = anchor(l.a, TabRadial::kCurveRadius);
            const QPointF b = anchor(l.b, TabRadial::kCurveRadius);
            QPainterPath curve(a);
            curve.quadTo(TabRadial::control(a, b), b);
            // A selected tab's curves all take its colour, whichever end it is on; other curves
            // take that of end a.
            const QColor c = colorOf(l.b == selection_ ? l.b : l.a);
            p.setPen(QPen(withOpacity(c, TabRadial::curveAlpha(any, active)),
                          TabRadial::strokeWidth(int(l.records.size()), active, any)));
            p.drawPath(curve);
        }
    }
    p.setPen(Qt::NoPen);
    // The end dots come last to cover the curve ends. A tab without links gets none.
    for (const TabLink& l : links_) {
        for (const QString& id : {l.a, l.b}) {
            p.setBrush(colorOf(id));
            p.drawEllipse(anchor(id, TabRadial::kCurveRadius), 4, 4);
        }
    }
}
