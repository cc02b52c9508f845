#pragma once

// The geometry and the built-in content of the data-flow guide's views, apart from any widget:
// the full map's layout, fit and edge looks, the links between tabs and the radial chart's
// curves, the devices-and-servers canvas, the pipeline's stages and loops, and the arrows of a
// document diagram.

#include "ui/data_flow/flow_model.h"

#include "ui/theme/screen_colours.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

struct DisplayTheme;

// A colour that follows the look: the scheme's primary, the look's good or warning colour, or
// a role of the screens' colours.
struct FlowHue {
    enum Tint { primary, good, warning, role } tint = primary;
    QColor ScreenColours::* colour = nullptr;
    QColor resolve(const DisplayTheme& theme) const;
};

// ---- The full map ----------------------------------------------------------------------------

struct FlowColumnGeometry {
    double x = 0;
    double boxWidth = 0;
    int across = 1;
    QString heading;
    QString subheading;
    // As wide as the boxes side by side with their gaps, at least 260.
    double headingWidth() const;
};
const FlowColumnGeometry& flowColumnGeometry(FlowColumn column);

struct FlowMapLayout {
    QHash<QString, QRectF> rects;
    QSizeF size;
    double radialTop = 0;
    static FlowMapLayout of(const FlowGraph& graph);
};

struct FlowMapFit {
    double scale = 1;
    double dx = 0;
};
// Centred across and top-aligned, the scale within 0.12 … 1.
FlowMapFit fitFlowMap(const QSizeF& viewport, const QSizeF& canvas);

// Output green, server amber, record near white, a tab its palette colour (cyan without one).
QColor flowNodeColor(const FlowNode& node);

struct FlowEdgeLook {
    bool active = true;
    QColor color;
    double opacity = 0.4;
    double width = 1;
    bool dashed = false;
    QPainterPath path;
    QPolygonF head;
};
// lit: the connected set of the selected node, none when nothing is selected.
FlowEdgeLook flowEdgeLook(const FlowGraph& graph, const FlowMapLayout& layout, const FlowEdge& edge,
                          const std::optional<QSet<QString>>& lit, const QString& selected);

// ---- Tab connections -------------------------------------------------------------------------

struct TabLink {
    QString a;
    QString b;
    QStringList records; // labels, sorted
};
// Two tabs are linked when one saves a record the other saves or shows.
QList<TabLink> tabLinks(const FlowGraph& graph);

// The lines of the selected node's panel, titled, each with its distinct names in first-seen
// order; empty lists left out, "Connected tabs" last for a tab.
QList<std::pair<QString, QStringList>> flowInfoLines(const FlowGraph& graph, const QList<TabLink>& links,
                                                     const QString& id);

namespace TabRadial {
inline constexpr double kSize = 1700;
inline constexpr double kCurveRadius = 640;
inline constexpr double kLabelRadius = 658;
QPointF position(int k, int n, double radius);
QPointF control(const QPointF& p, const QPointF& q);
double strokeWidth(int records, bool active, bool anySelected);
double curveAlpha(bool anySelected, bool active);
} // namespace TabRadial

// ---- Devices and servers ---------------------------------------------------------------------

enum class NetKind { role, device, server, outside };

struct NetNode {
    QString key;
    NetKind kind = NetKind::role;
    QString title;
    QString icon;
    QStringList lines;
    QRectF rect;
};

struct NetEdge {
    QString from;
    QString to;
    QString label;
    bool twoWay = false;
    FlowHue hue;
};

struct NetNote {
    QString icon;
    FlowHue hue;
    QString title;
    QString text;
};

inline constexpr double kNetWidth = 1260;
inline constexpr double kNetHeight = 860;

const QList<NetNode>& netNodes();
const QList<NetEdge>& netEdges();
const QList<NetNote>& netNotes();
const NetNode* netNode(const QString& key);
QColor netColor(NetKind kind, const DisplayTheme& theme);
// The selected key with its direct neighbours; none when nothing is selected.
std::optional<QSet<QString>> netHighlight(const QString& selected);
bool netEdgeLit(const NetEdge& edge, const std::optional<QSet<QString>>& highlight, const QString& selected);
bool netEdgeVertical(const QRectF& a, const QRectF& b);
QPainterPath netEdgePath(const QRectF& a, const QRectF& b);
// The pure scale that shows the canvas in a viewport of the width, never enlarged.
double netFitScale(double viewportWidth);

// ---- The pipeline ----------------------------------------------------------------------------

struct StoryItem {
    QString title;
    QString icon;
    QString text;
    QStringList ids;
    bool coming = false;
};

struct StoryStage {
    QString title;
    QString subtitle;
    QString icon;
    FlowHue hue;
    QList<StoryItem> items;
};

struct StoryLoop {
    QString title;
    QString icon;
    FlowHue hue;
    QString text;
    QStringList ids;
};

const QList<StoryStage>& storyStages();
const QList<StoryLoop>& storyLoops();
// The labels of the hand-offs between stage k and k + 1.
const QStringList& storyHandOffs();
// The width of a stage column side by side for a window width; none when the stages stack.
std::optional<double> storyColumnWidth(double windowWidth);

// ---- Document diagrams -----------------------------------------------------------------------

inline constexpr int kDocDiagramWideFrom = 520;

struct DocLink {
    QPointF from;
    QPointF to;
    QColor color;
};
// From each source box's right edge to the part box's left edge, the j-th source of a part of m
// ending at j / (m + 1) of its height. A part or source without a box is left out.
QList<DocLink> docDiagramLinks(const DocKind& kind, const QList<std::optional<QRectF>>& parts,
                               const QHash<int, QRectF>& sources);
// Equal points (colours not compared).
bool sameDocLinks(const QList<DocLink>& a, const QList<DocLink>& b);
