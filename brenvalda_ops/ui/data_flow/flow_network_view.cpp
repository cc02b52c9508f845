/*
 * Shows a fixed-size network diagram that can be zoomed and panned, with a scrolling strip of
 * notes beneath it. The canvas paints the headings, lines and line labels itself, while the nodes
 * are child widgets and so lie above the lines. Taps on a box or on empty canvas end in toggle,
 * which sets the selection, derives the highlight from it and passes the new look to the boxes;
 * the canvas reads both values back when it paints. A pulse animation supplied by the caller
 * drives the repaints of the lines. Resizing leads to refit, which sets the controller shared with
 * the zoom view.
 */
#include "ui/data_flow/flow_network_view.h"

#include "ui/data_flow/data_flow_parts.h"
#include "ui/data_flow/flow_geometry.h"
#include "ui/data_flow/flow_paint.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A box of the network canvas, fading when it is not next to the selection.
class FlowViewsNetBox : public TapArea {
public:
    FlowViewsNetBox(const NetNode& node, QWidget* parent) : TapArea(parent), node_(node)
    {
        setHighlight(false);
        setObjectName(QStringLiteral("net-") + node.key);
        setGeometry(node.rect.toRect());
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(150);
        QObject::connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacity_ = v.toDouble();
            update();
        });
    }
    // Selection changes the frame at once, while brightness fades over 150 ms. The early return
    // leaves a running fade alone when its goal has not changed.
    void setLook(bool bright, bool selected)
    {
        selected_ = selected;
        update();
        const double target = bright ? 1.0 : 0.25;
        if (target == target_) return;
        target_ = target;
        fade_->stop();
        // Starting from the current opacity avoids a jump when the goal changes in mid-fade: a box
        // caught at 0.6 on its way to 0.25 goes from 0.6 back to 1.
        fade_->setStartValue(opacity_);
        fade_->setEndValue(target);
        fade_->start();
    }
    double targetOpacity() const { return target_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DisplayTheme& theme = displayThemeOf(this);
        const QColor kind = netColor(node_.kind, theme);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Set on the painter before anything is drawn, so glow, frame, icon and text fade together
        // and the lines beneath show through a dimmed box.
        p.setOpacity(opacity_);
        // The 3 px margin leaves room for the widest glow ring, since painting is clipped to the
        // widget.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        // A soft glow of the kind's colour around the card.
        for (int i = 3; i >= 1; --i) {
            // Opacity falls outwards: 0.05 for the ring at 3 px, 0.10 at 2 px and 0.15 at 1 px.
            p.setPen(QPen(withOpacity(kind, 0.05 * (4 - i)), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(-i, -i, i, i), 14 + i, 14 + i);
        }
        p.setPen(QPen(withOpacity(kind, selected_ ? 1.0 : 0.7), selected_ ? 2 : 1));
        p.setBrush(theme.scheme.surfaceContainer);
        p.drawRoundedRect(box, 14, 14);
        const QRectF inner = box.adjusted(12, 10, -12, -8);
        paintMaterialIcon(p, QRectF(inner.left(), inner.top(), 20, 20), node_.icon, kind);
        QFont title = sizedFont(font(), 14, 700);
        p.setFont(title);
        p.setPen(kind);
        const QRectF titleBox(inner.left() + 26, inner.top(), inner.width() - 26, 20);
        paintLabel(p, titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(title).elidedText(node_.title, Qt::ElideRight, titleBox.width()));
        QFont small = sizedFont(font(), 11.5, 400);
        p.setFont(small);
        p.setPen(theme.scheme.onSurfaceVariant);
        const QFontMetricsF fm(small);
        // Text starts below the 20 px title row plus a 6 px gap.
        double y = inner.top() + 26;
        for (const QString& line : node_.lines) {
            // At most two lines each, the second cut with an ellipsis.
            QString rest = line;
            // Rows stop once the next one would pass the inner bottom by more than 2 px, so later
            // lines are left out of a full box.
            for (int row = 0; row < 2 && !rest.isEmpty() && y + fm.height() <= inner.bottom() + 2; ++row) {
                QString shown = rest;
                if (fm.horizontalAdvance(rest) > inner.width()) {
                    if (row == 1) {
                        shown = fm.elidedText(rest, Qt::ElideRight, inner.width());
                    } else {
                        // Steps back one space at a time until the text before it fits. Each
                        // search starts left of the last cut, so the loop ends. If no space leaves
                        // a fitting part, cut reaches 0 or -1 and the whole text goes on this row.
                        int cut = int(rest.size());
                        while (cut > 0 && fm.horizontalAdvance(rest.left(cut)) > inner.width()) cut = int(rest.lastIndexOf(u' ', cut - 1));
                        if (cut <= 0) cut = int(rest.size());
                        shown = rest.left(cut);
                    }
                }
                paintLabel(p, QRectF(inner.left(), y, inner.width(), fm.height()), Qt::AlignLeft | Qt::AlignTop, shown);
                // Trimming drops the space at the break, so the second row starts flush left.
                rest = rest.mid(shown.size()).trimmed();
                if (row == 1) rest.clear();
                y += fm.height();
            }
        }
    }

private:
    NetNode node_;
    QVariantAnimation* fade_;
    double opacity_ = 1;
    // Where the fade ends, as against opacity_, which is what is painted now. Both start at 1, so
    // a first call asking for a bright box starts no animation.
    double target_ = 1;
    bool selected_ = false;
};

} // namespace

// The network canvas: row headings, the animated lines beneath the boxes; a tap on its empty
// space clears the selection.
class FlowNetCanvas : public QWidget {
public:
    FlowNetCanvas(FlowNetworkView* view, QVariantAnimation* pulse) : view_(view), pulse_(pulse)
    {
        setObjectName(QStringLiteral("net-canvas"));
        setFixedSize(int(kNetWidth), int(kNetHeight));
        for (const NetNode& n : netNodes()) {
            auto* box = new FlowViewsNetBox(n, this);
            // The key is captured by value because n belongs to the loop and the lambda outlives
            // it.
            QObject::connect(box, &TapArea::tapped, view_, [this, key = n.key] { view_->toggle(key); });
            boxes.insert(n.key, box);
        }
        // The pulse may be null; the lines are then not repainted on a timer.
        if (pulse_) QObject::connect(pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    // Lookup by node key; the boxes are children of the canvas, which deletes them.
    QHash<QString, FlowViewsNetBox*> boxes;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DisplayTheme& theme = displayThemeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(sizedFont(font(), 11, 800));
        p.setPen(theme.scheme.onSurfaceVariant);
        const std::pair<double, const char*> headings[] = {
            {2, "WHO"}, {255, "WHAT THEY USE"}, {480, "WHERE THE DATA LIVES"}, {695, "WHAT THEY REACH"}};
        for (const auto& [top, text] : headings) paintLabel(p, QRectF(20, top, 600, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(text));
        const double phase = DataFlowUi::pulseOf(pulse_);
        const auto& highlight = view_->highlight();
        const QString& selected = view_->selected();
        for (const NetEdge& e : netEdges()) {
            const NetNode* a = netNode(e.from);
            const NetNode* b = netNode(e.to);
            // An edge that names an unknown node is skipped rather than drawn.
            if (!a || !b) continue;
            const bool lit = netEdgeLit(e, highlight, selected);
            const QColor base = e.hue.resolve(theme);
            const QPainterPath path = netEdgePath(a->rect, b->rect);
            // Lit lines are thickened only while something is selected.
            const double width = lit && highlight ? 2.6 : 1.8;
            paintFlow(p, path, withOpacity(base, lit ? 1.0 : 0.12), e.twoWay, phase, 3, width);
            if (!lit) continue;
            // Percent is not linear in length on a curved path, so half the length is converted
            // first to put the label at the true middle.
            const QPointF mid = path.pointAtPercent(path.percentAtLength(path.length() / 2));
            QFont f = sizedFont(font(), 10.5, 600);
            const QFontMetricsF fm(f);
            // The padding is 4 px at each side: a label 60 px wide gets a 68 px plate, which hides
            // the line behind the text.
            QRectF box(0, 0, fm.horizontalAdvance(e.label) + 8, fm.height() + 2);
            box.moveCenter(mid);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.scheme.surface);
            p.drawRoundedRect(box, 4, 4);
            p.setFont(f);
            p.setPen(base);
            paintLabel(p, box, Qt::AlignCenter, e.label);
        }
    }
    void mousePressEvent(QMouseEvent* event) override { down_ = event->position(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that moved 8 px or more counts as a drag: 5 across and 4 down gives 9, so the
        // selection stays. An empty key clears the selection in either branch of toggle.
        if (down_ && (event->position() - *down_).manhattanLength() < 8) view_->toggle(QString());
        down_.reset();
    }

private:
    FlowNetworkView* view_;
    QVariantAnimation* pulse_;
    std::optional<QPointF> down_;
};

FlowNetworkView::FlowNetworkView(QVariantAnimation* pulse, QWidget* parent) : QWidget(parent), pulse_(pulse)
{
    setObjectName(QStringLiteral("flow-network"));
    const DisplayTheme& theme = displayThemeOf(parent);
    zoom_ = new ZoomPanController(this);
    canvas_ = new FlowNetCanvas(this, pulse);
    ZoomPanOptions options;
    options.minScale = 0.2;
    options.maxScale = 2.5;
    options.onDoubleTap = [this] {
        // Forgetting the last size makes refit run although the size is unchanged; otherwise a
        // double tap would do nothing.
        lastSize_.reset();
        refit();
    };
    view_ = new ZoomPanView(zoom_, canvas_, options);
    view_->setObjectName(QStringLiteral("net-view"));
    view_->setStyleSheet(QStringLiteral("border: none;"));

    auto* notesBody = new QWidget;
    auto* notes = new FlowLayout(notesBody, 16, 10);
    notes->setContentsMargins(16, 8, 16, 8);
    for (const NetNote& n : netNotes()) {
        auto* note = new QWidget;
        note->setObjectName(QStringLiteral("net-note"));
        note->setFixedWidth(360);
        auto* row = new QHBoxLayout(note);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        const QColor c = n.hue.resolve(theme);
        row->addWidget(new IconLabel(n.icon, 20, c), 0, Qt::AlignTop);
        // The label is rich text, so title and text are escaped to keep characters such as < and &
        // from being read as markup.
        auto* text = new QLabel(QStringLiteral("<span style=\"color:%1; font-weight:700\">%2</span>&nbsp;&nbsp;%3")
                                    .arg(c.name(), n.title.toHtmlEscaped(), n.text.toHtmlEscaped()));
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        notes->addWidget(note);
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("net-notes"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(150);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(notesBody);
    notes_ = scroll;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The diagram takes the spare height, as the notes are capped at 150 px.
    column->addWidget(view_, 1);
    column->addWidget(scroll);
}

QWidget* FlowNetworkView::canvas() const { return canvas_; }

// Gives nullptr for an unknown key.
QWidget* FlowNetworkView::box(const QString& key) const { return canvas_->boxes.value(key); }

// Reports the opacity a box is heading for, not the one in mid-fade, so the answer is right
// straight after toggle. An unknown key gives 0.
double FlowNetworkView::boxOpacity(const QString& key) const
{
    const FlowViewsNetBox* b = canvas_->boxes.value(key);
    return b ? b->targetOpacity() : 0;
}

double FlowNetworkView::pulseValue() const { return DataFlowUi::pulseOf(pulse_); }

// Tapping A selects it, tapping A again clears it, and tapping B while A is selected moves
// straight to B.
void FlowNetworkView::toggle(const QString& key)
{
    selected_ = key == selected_ ? QString() : key;
    highlight_ = netHighlight(selected_);
    // Without a highlight every box is bright; with one, boxes outside it are dimmed.
    for (auto it = canvas_->boxes.cbegin(); it != canvas_->boxes.cend(); ++it)
        it.value()->setLook(!highlight_ || highlight_->contains(it.key()), it.key() == selected_);
    canvas_->update();
}

void FlowNetworkView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

void FlowNetworkView::refit()
{
    const QSize available = view_->size();
    // Keeps the user's zoom and pan when the view's size has not changed. Any real change, even in
    // height alone, resets the offset and fits the scale to the width.
    if (lastSize_ == available) return;
    lastSize_ = available;
    zoom_->set(QPointF(0, 0), netFitScale(available.width()));
}
