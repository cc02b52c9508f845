/*
 * Shows the data-flow graph on a zoomable canvas, with a panel of details about the selected node.
 * Taps on boxes or empty canvas, requests from the radial chart and changes of the shared
 * FlowFocus lead to FlowMapView::select, which updates selected_ and lit_ and then refreshes the
 * boxes, the chart, the canvas and the panel. The boxes and the chart are children of the canvas
 * and zoom with it, while the fit button, the hint and the panel are children of the view and keep
 * their size.
 */
#include "ui/data_flow/flow_map_view.h"

#include "ui/data_flow/data_flow_parts.h"
#include "ui/data_flow/doc_diagram.h"
#include "ui/data_flow/flow_focus.h"
#include "ui/data_flow/flow_map_box.h"
#include "ui/data_flow/tab_radial_chart.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The heading takes 22 units from y and the subheading 18 units from y + 24, so a block placed at
// y 16 ends at 58.
void flowScreenHeading(QPainter& p, const QFont& base, double x, double y, double width, const QString& heading,
                       const QString& subheading)
{
    p.setPen(ScreenColours::now().cyan);
    p.setFont(sizedFont(base, 15, 800));
    paintLabel(p, QRectF(x, y, width, 22), Qt::AlignLeft | Qt::AlignVCenter, heading);
    p.setPen(ScreenColours::now().flowGreyBlue);
    p.setFont(sizedFont(base, 12, 400));
    paintLabel(p, QRectF(x, y + 24, width, 18), Qt::AlignLeft | Qt::AlignVCenter, subheading);
}

// A line sample of the legend: solid, or dashes of 3 every 6.
class FlowScreenKey : public QWidget {
public:
    FlowScreenKey(const QColor& color, bool dashed) : color_(color), dashed_(dashed) { setFixedSize(22, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::FlatCap));
        const double y = height() / 2.0;
        if (!dashed_) {
            p.drawLine(QPointF(0, y), QPointF(width(), y));
            return;
        }
        // At the fixed width of 22 the dashes run 0 to 3, 6 to 9, 12 to 15 and 18 to 21. The min
        // would cut a last dash at the edge if the width were changed.
        for (double x = 0; x < width(); x += 6) p.drawLine(QPointF(x, y), QPointF(std::min<double>(x + 3, width()), y));
    }

private:
    QColor color_;
    bool dashed_;
};

QWidget* flowScreenKeyEntry(const QColor& color, const QString& label, bool dashed, const QColor& textColor)
{
    auto* entry = new QWidget;
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new FlowScreenKey(color, dashed), 0, Qt::AlignVCenter);
    row->addWidget(DataFlowUi::text(label, 12, 400, textColor));
    return entry;
}

} // namespace

// The canvas of the full map: the edges and headings beneath the boxes; a tap on its empty
// space clears the selection.
class FlowMapCanvas : public QWidget {
public:
    // Reads the view's layout at once, so layout_ has to be filled before a canvas is made. The
    // fixed size is that of the unscaled map.
    explicit FlowMapCanvas(FlowMapView* view) : view_(view)
    {
        setObjectName(QStringLiteral("flow-canvas"));
        setFixedSize(view->mapLayout().size.toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), ScreenColours::now().flowCanvas);
        const FlowGraph& graph = view_->graph();
        QList<FlowEdgeLook> looks;
        // The looks are worked out afresh at each repaint from the view's lit set and selected id,
        // so select() needs just an update() of the canvas to change the edges.
        for (const FlowEdge& e : graph.edges()) looks.append(flowEdgeLook(graph, view_->mapLayout(), e, view_->lit(), view_->selected()));
        // Pass 0 draws the inactive edges and pass 1 the active ones, so that highlighted lines
        // lie on top where they cross faded ones.
        for (int pass = 0; pass < 2; ++pass) {
            for (const FlowEdgeLook& look : looks) {
                if (look.active != (pass == 1)) continue;
                const QColor c = withOpacity(look.color, look.opacity);
                QPen pen(c, look.width, Qt::SolidLine, Qt::FlatCap);
                // Qt counts dash lengths in pen widths, hence the division: at width 2 the pattern
                // is 2.5 and 2, which gives dashes of 5 and gaps of 4 at any line width.
                if (look.dashed) pen.setDashPattern({5.0 / look.width, 4.0 / look.width});
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawPath(look.path);
                // The head is filled without a pen; the edge's pen would outline it, making it
                // larger and, for a dashed edge, ragged.
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPolygon(look.head);
            }
        }
        for (FlowColumn c : {FlowColumn::tab, FlowColumn::record, FlowColumn::server, FlowColumn::output}) {
            const FlowColumnGeometry& g = flowColumnGeometry(c);
            flowScreenHeading(p, font(), g.x, 16, g.headingWidth(), g.heading, g.subheading);
        }
        flowScreenHeading(p, font(), 40, 16, 1700, QStringLiteral("TAB CONNECTIONS"),
                          QStringLiteral("A line joins two tabs that share data; thicker: more data"));
    }
    void mousePressEvent(QMouseEvent* event) override { down_ = event->position(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release counts as a tap when the pointer has moved less than 8 across and down
        // together: a move of 4 and 3 still clears the selection, 4 and 4 is a drag. Without a
        // recorded press nothing happens.
        if (down_ && (event->position() - *down_).manhattanLength() < 8) view_->select(QString());
        down_.reset();
    }

private:
    FlowMapView* view_;
    std::optional<QPointF> down_;
};

// layout_ and links_ are computed from graph_, and members are initialised in the order of their
// declaration, so graph_ must stay declared ahead of both.
FlowMapView::FlowMapView(FlowFocus* focus, QWidget* parent)
    : QWidget(parent), focus_(focus), graph_(FlowGraph::build()), layout_(FlowMapLayout::of(graph_)), links_(tabLinks(graph_))
{
    setObjectName(QStringLiteral("flow-map"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ScreenColours::now().flowCanvas);
    setPalette(pal);

    zoom_ = new ZoomPanController(this);
    canvas_ = new FlowMapCanvas(this);
    radial_ = new TabRadialChart(graph_, links_, canvas_);
    radial_->move(40, int(layout_.radialTop));
    connect(radial_, &TabRadialChart::selectRequested, this, &FlowMapView::select);
    for (const FlowNode& n : graph_.nodes()) {
        auto* box = new FlowMapBox(n, canvas_);
        box->setGeometry(layout_.rects.value(n.id).toRect());
        // The lambda copies the id, because n is a loop reference that ends with its iteration.
        connect(box, &TapArea::tapped, this, [this, id = n.id] { select(id); });
        boxes_.insert(n.id, box);
    }
    ZoomPanOptions options;
    options.minScale = 0.15;
    options.maxScale = 3;
    // refit() does nothing for a size it has already fitted, so lastSize_ is cleared first to
    // force it. The selection stays, unlike with the fit button, which clears it as well.
    options.onDoubleTap = [this] {
        lastSize_.reset();
        refit();
    };
    view_ = new ZoomPanView(zoom_, canvas_, options, this);
    view_->setObjectName(QStringLiteral("flow-map-view"));
    view_->viewport()->setCursor(Qt::OpenHandCursor);
    view_->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ScreenColours::now().flowCanvas.name()));

    fitButton_ = new QToolButton(this);
    fitButton_->setObjectName(QStringLiteral("flow-fit"));
    fitButton_->setToolTip(QStringLiteral("Show everything"));
    fitButton_->setIcon(materialIcon(QStringLiteral("fit_screen"), ScreenColours::now().flowNearWhite));
    fitButton_->setAutoRaise(true);
    connect(fitButton_, &QToolButton::clicked, this, [this] {
        select(QString());
        lastSize_.reset();
        refit();
    });

    const DisplayTheme& theme = displayThemeOf(parent);
    auto* hint = new QFrame(this);
    hint->setObjectName(QStringLiteral("flow-hint"));
    // Lets taps and drags that start on the hint reach the map beneath it.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->setStyleSheet(QStringLiteral("QFrame#flow-hint { background: %1; border-radius: 10px; }")
                            .arg(cssColour(withOpacity(theme.scheme.surfaceContainerHigh, 0.9))));
    auto* keys = new FlowLayout(hint, 14, 4);
    keys->setContentsMargins(10, 6, 10, 6);
    keys->addWidget(flowScreenKeyEntry(theme.scheme.primary, QStringLiteral("saves"), false, theme.scheme.onSurface));
    keys->addWidget(flowScreenKeyEntry(theme.scheme.primary, QStringLiteral("shows"), true, theme.scheme.onSurface));
    keys->addWidget(flowScreenKeyEntry(theme.look.warn, QStringLiteral("server uses / makes"), false, theme.scheme.onSurface));
    keys->addWidget(DataFlowUi::text(QStringLiteral("Tap a box · drag to pan · wheel or pinch to zoom"), 12, 400,
                                     theme.scheme.onSurfaceVariant));
    hint_ = hint;

    connect(focus_, &FlowFocus::changed, this, &FlowMapView::focused);
    // Takes up a focus that was set before this view existed, for which no changed signal will
    // come. It has to follow the creation of the boxes, the chart, the button and the hint, since
    // select() reaches them all.
    if (focus_->value() && graph_.byId(*focus_->value())) select(*focus_->value());
    rebuildInfo();
}

QWidget* FlowMapView::canvas() const { return canvas_; }

// Gives null for an id without a box.
FlowMapBox* FlowMapView::box(const QString& id) const { return boxes_.value(id); }

void FlowMapView::focused()
{
    const std::optional<QString>& id = focus_->value();
    // The test against selected_ matters because select() toggles: passing on the id already
    // selected would clear the selection. Ids the graph does not know are ignored.
    if (!id || !graph_.byId(*id) || *id == selected_) return;
    select(*id);
}

// Selecting the current id again clears the selection, and so does an empty id. lit_ is empty as
// an optional when nothing is selected, which means that no node is dimmed; otherwise it holds the
// ids connected to the selection.
void FlowMapView::select(const QString& id)
{
    selected_ = id == selected_ ? QString() : id;
    if (selected_.isEmpty()) {
        lit_.reset();
    } else {
        const QStringList ids = graph_.connected(selected_);
        lit_ = QSet<QString>(ids.begin(), ids.end());
    }
    for (FlowMapBox* b : std::as_const(boxes_)) b->setLook(!lit_ || lit_->contains(b->node().id), b->node().id == selected_);
    radial_->setSelected(selected_);
    canvas_->update();
    rebuildInfo();
}

void FlowMapView::resizeEvent(QResizeEvent*)
{
    view_->setGeometry(rect());
    refit();
    placeOverlays();
}

// Fits the map to the view once per size. A repeated call at the same size returns early and so
// keeps the user's own zoom and pan, while a real change of size replaces them.
void FlowMapView::refit()
{
    if (lastSize_ == size()) return;
    lastSize_ = size();
    const FlowMapFit fit = fitFlowMap(QSizeF(size()), layout_.size);
    zoom_->set(QPointF(fit.dx, 0), fit.scale);
}

void FlowMapView::rebuildInfo()
{
    // The panel is built anew for each selection instead of being updated. The pointer is cleared
    // straight away because placeOverlays() takes a non-null info_ as a panel to place.
    delete info_;
    info_ = nullptr;
    const FlowNode* node = selected_.isEmpty() ? nullptr : graph_.byId(selected_);
    // The hint and the panel share the bottom edge, so one is shown in place of the other.
    hint_->setVisible(!node);
    if (node) {
        const DisplayTheme& theme = displayThemeOf(this);
        const QColor color = flowNodeColor(*node);
        info_ = new QFrame(this);
        info_->setObjectName(QStringLiteral("flow-info"));
        // The selector names the frame because QLabel is a QFrame too: a bare QFrame rule would
        // give the labels inside a border and background of their own.
        info_->setStyleSheet(QStringLiteral("QFrame#flow-info { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                 .arg(cssColour(withOpacity(theme.scheme.surfaceContainerHigh, 0.96)),
                                      cssColour(withOpacity(color, 0.8))));
        auto* column = new QVBoxLayout(info_);
        column->setContentsMargins(14, 10, 10, 12);
        column->setSpacing(4);
        auto* header = new QHBoxLayout;
        header->addWidget(new IconLabel(node->icon, 20, color));
        QLabel* title = DataFlowUi::text(node->label, 15, 700, theme.scheme.onSurface);
        title->setObjectName(QStringLiteral("flow-info-title"));
        header->addWidget(title, 1);
        if (node->doc) {
            auto* doc = new QPushButton(materialIcon(QStringLiteral("schema"), theme.scheme.primary), QStringLiteral("Document diagram"));
            doc->setObjectName(QStringLiteral("flow-info-doc"));
            doc->setFlat(true);
            connect(doc, &QPushButton::clicked, this, [this, kind = *node->doc] { openDoc(kind); });
            header->addWidget(doc);
        }
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("flow-info-close"));
        close->setToolTip(QStringLiteral("Close"));
        close->setIcon(materialIcon(QStringLiteral("close"), theme.scheme.onSurface));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, [this] { select(QString()); });
        header->addWidget(close);
        column->addLayout(header);
        QLabel* about = DataFlowUi::text(node->about, 13, 400, theme.scheme.onSurfaceVariant, true);
        about->setObjectName(QStringLiteral("flow-info-about"));
        column->addWidget(about);
        for (const auto& [heading, names] : flowInfoLines(graph_, links_, node->id)) {
            // The texts are escaped since the label is rich text. They go into one arg() call,
            // which fills the places in a single pass, so a name containing something like %1 is
            // left as it is.
            auto* line = new QLabel(QStringLiteral("<span style=\"color:%1; font-weight:700\">%2</span>&nbsp;&nbsp;"
                                                   "<span style=\"color:%3\">%4</span>")
                                        .arg(theme.scheme.primary.name(), heading.toHtmlEscaped(), theme.scheme.onSurface.name(),
                                             names.join(QStringLiteral(" · ")).toHtmlEscaped()));
            line->setObjectName(QStringLiteral("flow-info-line"));
            // Keeps the plain heading and names on the label, readable without taking the HTML
            // apart.
            line->setProperty("heading", heading);
            line->setProperty("names", names);
            line->setTextFormat(Qt::RichText);
            line->setWordWrap(true);
            column->addWidget(line);
        }
        // A child added to a parent that is already visible stays hidden until it is shown.
        info_->show();
    }
    placeOverlays();
}

// Runs after a resize and after the panel is rebuilt, as both change the positions. Wrapped text
// makes the height depend on the width, so the width is settled first: in a view of 800 by 600, a
// panel 120 high gets x 12, y 468 and width 776.
void FlowMapView::placeOverlays()
{
    fitButton_->adjustSize();
    fitButton_->move(width() - fitButton_->width() - 8, 8);
    fitButton_->raise();
    if (info_) {
        const int w = std::max(0, width() - 24);
        const int h = info_->layout()->hasHeightForWidth() ? info_->layout()->heightForWidth(w) : info_->sizeHint().height();
        info_->setGeometry(12, height() - 12 - h, w, h);
        info_->raise();
    }
    const QSize hs = hint_->sizeHint();
    // The hint keeps its natural width while that fits and wraps its entries in a narrower view;
    // the max avoids a negative width.
    const int hw = std::min(hs.width(), std::max(0, width() - 24));
    const int hh = hint_->layout()->hasHeightForWidth() ? hint_->layout()->heightForWidth(hw) : hs.height();
    hint_->setGeometry(12, height() - 12 - hh, hw, hh);
    hint_->raise();
}

// Takes an index into docKinds(); one out of range opens nothing.
void FlowMapView::openDoc(int kindIndex)
{
    if (kindIndex < 0 || kindIndex >= docKinds().size()) return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("flow-doc-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(820);
    // Leaves 48 of the window free within fixed bounds: a window of 700 by 600 gives 652 by 552,
    // one of 1000 by 900 gives 820 by 760. The lower bounds are 360 and 300.
    dialog->resize(std::min(820, std::max(360, window()->width() - 48)), std::min(760, std::max(300, window()->height() - 48)));
    auto* column = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new DocDiagramCard(docKinds()[kindIndex], dialog));
    column->addWidget(scroll, 1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    column->addLayout(row);
    // open() returns at once, so the dialog must live on the heap; WA_DeleteOnClose frees it when
    // it is closed.
    dialog->open();
}
