#include "ui/data_flow/data_flow_screen.h"

#include "ui/data_flow/doc_diagram.h"
#include "ui/data_flow/flow_views.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/zoom_pan.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

void FlowFocus::set(std::optional<QString> value)
{
    value_ = std::move(value);
    Q_EMIT changed();
}

namespace {

// Draws a one-line text scaled down (never up) to fit the width.
void flowScreenFittedText(QPainter& p, const QRectF& box, const QString& text, QFont font, Qt::Alignment align)
{
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural > box.width() && natural > 0) font.setPixelSize(std::max(6, int(font.pixelSize() * box.width() / natural)));
    p.setFont(font);
    paintLabel(p, box, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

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
        p.fillRect(rect(), selected_ ? withOpacity(color_, 0.3) : ScreenColours::now().flowCanvas);
        const QRectF icon = leftToRight_ ? QRectF(2, 4.5, 15, 15) : QRectF(width() - 17, 4.5, 15, 15);
        paintMaterialIcon(p, icon, node_.icon, color_);
        const QRectF textBox = leftToRight_ ? QRectF(21, 0, width() - 23, height()) : QRectF(2, 0, width() - 23, height());
        p.setPen(ScreenColours::now().flowNearWhite);
        flowScreenFittedText(p, textBox, node_.label, sizedFont(font(), 13.5, selected_ ? 800 : 500),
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

// The canvas of the full map: the edges and headings beneath the boxes; a tap on its empty
// space clears the selection.
class FlowMapCanvas : public QWidget {
public:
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
        for (const FlowEdge& e : graph.edges()) looks.append(flowEdgeLook(graph, view_->mapLayout(), e, view_->lit(), view_->selected()));
        for (int pass = 0; pass < 2; ++pass) {
            for (const FlowEdgeLook& look : looks) {
                if (look.active != (pass == 1)) continue;
                const QColor c = withOpacity(look.color, look.opacity);
                QPen pen(c, look.width, Qt::SolidLine, Qt::FlatCap);
                if (look.dashed) pen.setDashPattern({5.0 / look.width, 4.0 / look.width});
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawPath(look.path);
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
        if (down_ && (event->position() - *down_).manhattanLength() < 8) view_->select(QString());
        down_.reset();
    }

private:
    FlowMapView* view_;
    std::optional<QPointF> down_;
};

// ---- Boxes -----------------------------------------------------------------------------------

FlowMapBox::FlowMapBox(const FlowNode& node, QWidget* parent) : TapArea(parent), node_(node)
{
    setHighlight(false);
    setObjectName(QStringLiteral("flow-") + node.id);
    setToolTip(node.about);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(150);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        update();
    });
}

void FlowMapBox::setLook(bool lit, bool selected)
{
    const double target = lit ? 1.0 : 0.25;
    if (selected != selected_) {
        selected_ = selected;
        update();
    }
    if (target == target_) return;
    target_ = target;
    fade_->stop();
    fade_->setStartValue(opacity_);
    fade_->setEndValue(target);
    fade_->start();
}

void FlowMapBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QColor color = flowNodeColor(node_);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(color, 0.7), 1));
    p.setBrush(selected_ ? withOpacity(color, 0.3) : ScreenColours::now().flowCanvas);
    p.drawRoundedRect(box, 4, 4);
    paintMaterialIcon(p, QRectF(4, 3, 16, 16), node_.icon, color);
    const double right = node_.doc ? width() - 18 : width() - 4;
    p.setPen(ScreenColours::now().flowNearWhite);
    flowScreenFittedText(p, QRectF(24, 0, right - 24, height()), node_.label, sizedFont(font(), 12, selected_ ? 700 : 400),
                         Qt::AlignLeft);
    if (node_.doc) paintMaterialIcon(p, QRectF(width() - 16, 5, 12, 12), QStringLiteral("open_in_full"), withOpacity(color, 0.8));
}

// ---- Tab connections -------------------------------------------------------------------------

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
    auto* l = static_cast<FlowScreenRadialLabel*>(label(tabId));
    return l ? l->opacity() : 0;
}

void TabRadialChart::setSelected(const QString& id)
{
    selection_ = tabs_.contains(id) ? id : QString();
    place();
    update();
}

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
    for (int pass = 0; pass < 2; ++pass) {
        for (const TabLink& l : links_) {
            const bool active = !any || l.a == selection_ || l.b == selection_;
            if (active != (pass == 1)) continue;
            const QPointF a = anchor(l.a, TabRadial::kCurveRadius);
            const QPointF b = anchor(l.b, TabRadial::kCurveRadius);
            QPainterPath curve(a);
            curve.quadTo(TabRadial::control(a, b), b);
            const QColor c = colorOf(l.b == selection_ ? l.b : l.a);
            p.setPen(QPen(withOpacity(c, TabRadial::curveAlpha(any, active)),
                          TabRadial::strokeWidth(int(l.records.size()), active, any)));
            p.drawPath(curve);
        }
    }
    p.setPen(Qt::NoPen);
    for (const TabLink& l : links_) {
        for (const QString& id : {l.a, l.b}) {
            p.setBrush(colorOf(id));
            p.drawEllipse(anchor(id, TabRadial::kCurveRadius), 4, 4);
        }
    }
}

// ---- The full map ----------------------------------------------------------------------------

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
        connect(box, &TapArea::tapped, this, [this, id = n.id] { select(id); });
        boxes_.insert(n.id, box);
    }
    ZoomPanOptions options;
    options.minScale = 0.15;
    options.maxScale = 3;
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
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->setStyleSheet(QStringLiteral("QFrame#flow-hint { background: %1; border-radius: 10px; }")
                            .arg(DataFlowUi::rgba(withOpacity(theme.scheme.surfaceContainerHigh, 0.9))));
    auto* keys = new FlowLayout(hint, 14, 4);
    keys->setContentsMargins(10, 6, 10, 6);
    keys->addWidget(flowScreenKeyEntry(theme.scheme.primary, QStringLiteral("saves"), false, theme.scheme.onSurface));
    keys->addWidget(flowScreenKeyEntry(theme.scheme.primary, QStringLiteral("shows"), true, theme.scheme.onSurface));
    keys->addWidget(flowScreenKeyEntry(theme.look.warn, QStringLiteral("server uses / makes"), false, theme.scheme.onSurface));
    keys->addWidget(DataFlowUi::text(QStringLiteral("Tap a box · drag to pan · wheel or pinch to zoom"), 12, 400,
                                     theme.scheme.onSurfaceVariant));
    hint_ = hint;

    connect(focus_, &FlowFocus::changed, this, &FlowMapView::focused);
    if (focus_->value() && graph_.byId(*focus_->value())) select(*focus_->value());
    rebuildInfo();
}

QWidget* FlowMapView::canvas() const { return canvas_; }

FlowMapBox* FlowMapView::box(const QString& id) const { return boxes_.value(id); }

void FlowMapView::focused()
{
    const std::optional<QString>& id = focus_->value();
    if (!id || !graph_.byId(*id) || *id == selected_) return;
    select(*id);
}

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

void FlowMapView::refit()
{
    if (lastSize_ == size()) return;
    lastSize_ = size();
    const FlowMapFit fit = fitFlowMap(QSizeF(size()), layout_.size);
    zoom_->set(QPointF(fit.dx, 0), fit.scale);
}

void FlowMapView::rebuildInfo()
{
    delete info_;
    info_ = nullptr;
    const FlowNode* node = selected_.isEmpty() ? nullptr : graph_.byId(selected_);
    hint_->setVisible(!node);
    if (node) {
        const DisplayTheme& theme = displayThemeOf(this);
        const QColor color = flowNodeColor(*node);
        info_ = new QFrame(this);
        info_->setObjectName(QStringLiteral("flow-info"));
        info_->setStyleSheet(QStringLiteral("QFrame#flow-info { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                 .arg(DataFlowUi::rgba(withOpacity(theme.scheme.surfaceContainerHigh, 0.96)),
                                      DataFlowUi::rgba(withOpacity(color, 0.8))));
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
            auto* line = new QLabel(QStringLiteral("<span style=\"color:%1; font-weight:700\">%2</span>&nbsp;&nbsp;"
                                                   "<span style=\"color:%3\">%4</span>")
                                        .arg(theme.scheme.primary.name(), heading.toHtmlEscaped(), theme.scheme.onSurface.name(),
                                             names.join(QStringLiteral(" · ")).toHtmlEscaped()));
            line->setObjectName(QStringLiteral("flow-info-line"));
            line->setProperty("heading", heading);
            line->setProperty("names", names);
            line->setTextFormat(Qt::RichText);
            line->setWordWrap(true);
            column->addWidget(line);
        }
        info_->show();
    }
    placeOverlays();
}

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
    const int hw = std::min(hs.width(), std::max(0, width() - 24));
    const int hh = hint_->layout()->hasHeightForWidth() ? hint_->layout()->heightForWidth(hw) : hs.height();
    hint_->setGeometry(12, height() - 12 - hh, hw, hh);
    hint_->raise();
}

void FlowMapView::openDoc(int kindIndex)
{
    if (kindIndex < 0 || kindIndex >= docKinds().size()) return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("flow-doc-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(820);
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
    dialog->open();
}

// ---- The screen ------------------------------------------------------------------------------

DataFlowScreen::DataFlowScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("data-flow"));
    focus_ = new FlowFocus(this);
    pulse_ = new QVariantAnimation(this);
    pulse_->setStartValue(0.0);
    pulse_->setEndValue(1.0);
    pulse_->setDuration(3000);
    pulse_->setLoopCount(-1);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("flow-tabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    styleFromLook(tabs_, [](const DisplayTheme& theme) {
        return QStringLiteral("QTabBar::tab { color: %1; } QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
            .arg(theme.scheme.onSurfaceVariant.name(), theme.scheme.primary.name());
    });
    struct FlowScreenTab {
        const char* key;
        const char* text;
        const char* icon;
    };
    static const FlowScreenTab tabRows[] = {{"flow-tab-story", "Pipeline", "timeline"},
                                            {"flow-tab-network", "Devices && servers", "hub"}, // "&&" shows one "&"
                                            {"flow-tab-map", "Full map", "account_tree"}};
    for (const FlowScreenTab& t : tabRows) {
        const int i = tabs_->addTab(materialIcon(QString::fromLatin1(t.icon)), QString::fromLatin1(t.text));
        tabs_->setTabData(i, QString::fromLatin1(t.key));
    }
    column->addWidget(tabs_);
    views_ = new QStackedWidget;
    buildViews();
    column->addWidget(views_, 1);
    connect(tabs_, &QTabBar::currentChanged, views_, &QStackedWidget::setCurrentIndex);
    // The views take the look's colours as they are built: a new look builds them again, on the
    // same tab and with the same box chosen.
    onLookChange(this, [this] {
        const QString selected = map_->selected();
        while (views_->count() > 0) delete views_->widget(0);
        buildViews();
        views_->setCurrentIndex(tabs_->currentIndex());
        // The new map takes the focus as it was last set; the person may have chosen since.
        if (map_->selected() != selected) map_->select(selected.isEmpty() ? map_->selected() : selected);
    });

    auto* scaffold = new PageScaffold(QStringLiteral("Data Flow"), body);
    auto* helpButton = new QToolButton;
    helpButton->setObjectName(QStringLiteral("flow-help"));
    helpButton->setToolTip(QStringLiteral("How documents are made"));
    helpButton->setIcon(materialIcon(QStringLiteral("help_outline")));
    helpButton->setAutoRaise(true);
    connect(helpButton, &QToolButton::clicked, this, &DataFlowScreen::help);
    scaffold->addAction(helpButton);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    pulse_->start();
}

void DataFlowScreen::buildViews()
{
    views_->addWidget(new FlowStoryView(pulse_, [this](const QStringList& ids) { showInMap(ids); }));
    views_->addWidget(new FlowNetworkView(pulse_));
    map_ = new FlowMapView(focus_);
    views_->addWidget(map_);
}

DataFlowScreen::~DataFlowScreen()
{
    // The views hold the pulse and the focus: they go first.
    pulse_->stop();
    delete views_;
    delete pulse_;
    delete focus_;
}

QWidget* DataFlowScreen::currentView() const { return views_->currentWidget(); }

void DataFlowScreen::showInMap(const QStringList& ids)
{
    if (ids.isEmpty()) return;
    // Through none, so a repeated id is announced again after the selection was cleared.
    focus_->set(std::nullopt);
    focus_->set(ids.first());
    tabs_->setCurrentIndex(2);
}

void DataFlowScreen::help()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("flow-help-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(720);
    dialog->resize(std::min(720, std::max(360, window()->width() - 48)), std::min(720, std::max(300, window()->height() - 48)));
    auto* column = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new DocCreationHelp(dialog));
    column->addWidget(scroll, 1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("flow-help-close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    column->addLayout(row);
    dialog->open();
}
