/*
 * Holds the guide's fixed contents and the pure calculations behind its drawings; no widget is
 * touched here. For the full map, FlowMapLayout::of places the nodes in four columns, and
 * flowEdgeLook draws each edge from those rectangles together with the current selection. tabLinks
 * derives tab pairs from the same graph for the radial chart and the info lines. The network part
 * pairs nodes and edges by key, the pipeline part supplies stages and widths, and docDiagramLinks
 * turns measured boxes into arrows. The content lists are built at the first call and returned by
 * reference, so pointers into them stay valid.
 */
#include "ui/data_flow/flow_geometry.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numbers>

// Looks the colour up at the time of use, so one constant table of hues serves each theme. Only
// the role tint reads the member pointer, which must then be set; the rows with other tints leave
// it null.
QColor FlowHue::resolve(const DisplayTheme& theme) const
{
    switch (tint) {
    case primary: return theme.scheme.primary;
    case good: return theme.look.ok;
    case warning: return theme.look.warn;
    case role: return ScreenColours::of(theme).*colour;
    }
    return theme.scheme.primary;
}

// ---- The full map ----------------------------------------------------------------------------

namespace {

// A pitch of 26 with boxes 22 high leaves 4 units between rows.
constexpr double kFlowRowPitch = 26;
constexpr double kFlowBoxHeight = 22;
constexpr double kFlowSideGap = 12;
constexpr double kFlowBandTop = 110;
constexpr double kFlowBottomMargin = 40;
constexpr double kFlowMinHeight = 1850;
constexpr double kFlowRightMargin = 40;

// Division rounded up: 7 boxes, 2 across, need 4 rows, and 0 boxes need none. across must be above
// zero.
int flowGeometryRows(int count, int across) { return (count + across - 1) / across; }

} // namespace

double FlowColumnGeometry::headingWidth() const
{
    // The tab column's boxes span 2 * 150 + 12 = 312, which its heading takes over; a single box
    // of 200 is widened to 260 to give the heading room.
    return std::max(260.0, across * boxWidth + (across - 1) * kFlowSideGap);
}

const FlowColumnGeometry& flowColumnGeometry(FlowColumn column)
{
    // The rows are picked by the enum's number, so they must stand in the order of FlowColumn.
    // Each starts with the left edge, the box width and the boxes across. A wider or additional
    // box must still end before the next column begins: the tabs end at 1800 + 312 = 2112, and the
    // records start at 2370.
    static const FlowColumnGeometry columns[] = {
        {1800, 150, 2, QStringLiteral("TABS"), QStringLiteral("Where people enter and see data")},
        {2370, 172, 2, QStringLiteral("SHARED RECORDS"), QStringLiteral("Synced between every device and the server")},
        {2930, 200, 1, QStringLiteral("SERVER"), QStringLiteral("Services that turn records into results")},
        {3370, 200, 1, QStringLiteral("DOCUMENTS"), QStringLiteral("The end points: PDFs, e-mails, manuals")},
    };
    return columns[static_cast<int>(column)];
}

FlowMapLayout FlowMapLayout::of(const FlowGraph& graph)
{
    QList<const FlowNode*> groups[4];
    // Boxes keep the graph's order within their column, so reordering the nodes there moves them
    // on the map.
    for (const FlowNode& n : graph.nodes()) groups[static_cast<int>(n.column)].append(&n);
    int maxRows = 0;
    for (int c = 0; c < 4; ++c)
        maxRows = std::max(maxRows, flowGeometryRows(int(groups[c].size()), flowColumnGeometry(FlowColumn(c)).across));
    FlowMapLayout out;
    // The tallest column sets the height once the minimum is too small: 65 rows need 65 * 26 + 150
    // = 1840 and fit in 1850, while 66 rows raise it to 1866.
    const double height = std::max(kFlowMinHeight, maxRows * kFlowRowPitch + kFlowBandTop + kFlowBottomMargin);
    // The 150 equals kFlowBandTop plus kFlowBottomMargin and has to follow them. It leaves a band
    // at least as high as the longest column, so the centring below does not go negative.
    const double band = height - 150;
    for (int c = 0; c < 4; ++c) {
        const FlowColumnGeometry& g = flowColumnGeometry(FlowColumn(c));
        const int rows = flowGeometryRows(int(groups[c].size()), g.across);
        for (int j = 0; j < groups[c].size(); ++j) {
            // Fills downwards first, then across: with 7 boxes in 4 rows, index 5 lands in slot 1,
            // row 1.
            const int slot = rows > 0 ? j / rows : 0;
            const int row = rows > 0 ? j % rows : 0;
            const double left = g.x + slot * (g.boxWidth + kFlowSideGap);
            // Centres each column by its own number of rows. In a band of 1700, ten rows start at
            // (1700 - 260) / 2 + 110 = 830, and the second row is at 856.
            const double top = (band - rows * kFlowRowPitch) / 2 + kFlowBandTop + row * kFlowRowPitch;
            out.rects.insert(groups[c][j]->id, QRectF(QPointF(left, top), QPointF(left + g.boxWidth, top + kFlowBoxHeight)));
        }
    }
    const FlowColumnGeometry& last = flowColumnGeometry(FlowColumn::output);
    // The output column is the rightmost, so it sets the width: 3370 + 200 + 40 = 3610.
    out.size = QSizeF(last.x + last.boxWidth + kFlowRightMargin, height);
    // Centres the radial chart in the same band; a chart taller than the band starts at the band's
    // top instead of above it.
    out.radialTop = std::max(0.0, (band - TabRadial::kSize) / 2) + kFlowBandTop;
    return out;
}

FlowMapFit fitFlowMap(const QSizeF& viewport, const QSizeF& canvas)
{
    FlowMapFit fit;
    // The tighter direction decides, with 64 units of the height held back. A canvas of 3610 by
    // 1850 in a view of 1600 by 804 gives 740 / 1850 = 0.4, and dx is then (1600 - 1444) / 2 = 78.
    // The scale stops at 0.12, so in a tiny view the map sticks out and dx stays 0. The canvas
    // must not have a zero side.
    fit.scale = std::clamp(std::min(viewport.width() / canvas.width(), (viewport.height() - 64) / canvas.height()), 0.12, 1.0);
    fit.dx = std::max(0.0, (viewport.width() - canvas.width() * fit.scale) / 2);
    return fit;
}

QColor flowNodeColor(const FlowNode& node)
{
    switch (node.column) {
    case FlowColumn::output: return ScreenColours::now().green;
    case FlowColumn::server: return ScreenColours::now().amber;
    case FlowColumn::record: return ScreenColours::now().flowNearWhite;
    case FlowColumn::tab: break;
    }
    return node.color.value_or(ScreenColours::now().cyan);
}

FlowEdgeLook flowEdgeLook(const FlowGraph& graph, const FlowMapLayout& layout, const FlowEdge& edge,
                          const std::optional<QSet<QString>>& lit, const QString& selected)
{
    FlowEdgeLook look;
    // With a selection, both ends must be lit. A reading edge must also touch the selected box
    // itself, or the edges between two lit neighbours would light up as well.
    if (lit)
        look.active = lit->contains(edge.from) && lit->contains(edge.to) &&
                      (edge.kind != FlowKind::reads || edge.from == selected || edge.to == selected);
    // Takes the colour from the reader of a reading edge and from the origin of the others.
    // Feeding edges are amber whatever their ends, and an unknown id falls back to cyan.
    const FlowNode* end = graph.byId(edge.kind == FlowKind::reads ? edge.to : edge.from);
    look.color = edge.kind == FlowKind::feeds ? ScreenColours::now().amber
                 : end                        ? flowNodeColor(*end)
                                              : ScreenColours::now().cyan;
    // Without a selection the edges share a middle strength; with one, the active edges stand out
    // and the rest fade almost away but stay visible.
    look.opacity = !lit ? 0.4 : look.active ? 0.95 : 0.06;
    look.width = lit && look.active ? 2 : 1;
    look.dashed = edge.kind == FlowKind::reads;
    // Both ids need a box in the layout: value() answers a missing one with an empty rectangle at
    // the origin.
    const QRectF a = layout.rects.value(edge.from);
    const QRectF b = layout.rects.value(edge.to);
    // An edge to a column further left leaves from the left side and enters from the right, so it
    // does not cross its own boxes.
    const bool backwards = b.left() < a.left();
    const double x1 = backwards ? a.left() : a.right();
    const double x2 = backwards ? b.right() : b.left();
    const double y1 = a.center().y();
    const double y2 = b.center().y();
    // Negative for a backwards edge, which mirrors the curve. From x 2112 to 2370 it is 129, and
    // both control points lie at 2241.
    const double h = (x2 - x1) / 2;
    look.path.moveTo(x1, y1);
    look.path.cubicTo(x1 + h, y1, x2 - h, y2, x2, y2);
    // The base of the head lies on the side the curve comes from, 8 units before the tip.
    const double back = backwards ? x2 + 8 : x2 - 8;
    look.head = QPolygonF({QPointF(x2, y2), QPointF(back, y2 - 4), QPointF(back, y2 + 4)});
    return look;
}

QList<std::pair<QString, QStringList>> flowInfoLines(const FlowGraph& graph, const QList<TabLink>& links, const QString& id)
{
    const auto distinct = [](const QStringList& names) {
        // Drops repeated names but keeps the first of each in its place; a set would lose the
        // order.
        QStringList out;
        for (const QString& n : names)
            if (!out.contains(n)) out.append(n);
        return out;
    };
    const FlowLinks l = graph.links(id);
    QList<std::pair<QString, QStringList>> out;
    const auto add = [&](const char* title, const QStringList& names) {
        // A group without names adds no line, so an unconnected node yields an empty list.
        if (!names.isEmpty()) out.append({QString::fromLatin1(title), distinct(names)});
    };
    add("Saves", l.writes);
    add("Shows", l.reads);
    add("Saved by", l.writtenBy);
    add("Shown in", l.readBy);
    add("Comes from", l.fedBy);
    add("Goes to", l.feeds);
    const FlowNode* node = graph.byId(id);
    if (node && node->column == FlowColumn::tab) {
        QStringList tabs;
        for (const TabLink& link : links) {
            // Each pair is listed once, with the tab on either side, so both ends have to be
            // compared.
            if (link.a != id && link.b != id) continue;
            const QString other = link.a == id ? link.b : link.a;
            const FlowNode* o = graph.byId(other);
            // An id without a node is shown as it is, so the connection does not vanish from the
            // list.
            tabs.append(o ? o->label : other);
        }
        add("Connected tabs", tabs);
    }
    return out;
}

// ---- Tab connections -------------------------------------------------------------------------

QList<TabLink> tabLinks(const FlowGraph& graph)
{
    // saves holds the records a tab writes; touches holds those it writes or reads, so saves is a
    // part of touches for each tab.
    QHash<QString, QSet<QString>> saves;
    QHash<QString, QSet<QString>> touches;
    const QString tab = QStringLiteral("tab:");
    const QString rec = QStringLiteral("rec:");
    for (const FlowEdge& e : graph.edges()) {
        if (e.kind == FlowKind::writes && e.from.startsWith(tab) && e.to.startsWith(rec)) {
            saves[e.from].insert(e.to);
            touches[e.from].insert(e.to);
        } else if (e.kind == FlowKind::reads && e.to.startsWith(tab) && e.from.startsWith(rec)) {
            // Reading edges run from the record to the tab, so the tab is at the far end here.
            // Feeding edges, and edges between other kinds of node, add nothing.
            touches[e.to].insert(e.from);
        }
    }
    QStringList tabs;
    for (const FlowNode& n : graph.nodes())
        if (n.column == FlowColumn::tab) tabs.append(n.id);
    QList<TabLink> out;
    for (int i = 0; i < tabs.size(); ++i) {
        // Starting after i gives each pair once, with the tab that comes earlier in the graph as
        // a, and pairs no tab with itself.
        for (int j = i + 1; j < tabs.size(); ++j) {
            const QString& a = tabs[i];
            const QString& b = tabs[j];
            // A link needs one tab to save what the other saves or reads. If one saves a record
            // and the other shows it, they are linked; two tabs that only show the same record are
            // not. The next line adds the opposite direction.
            QSet<QString> shared = saves.value(a) & touches.value(b);
            shared |= saves.value(b) & touches.value(a);
            if (shared.isEmpty()) continue;
            QStringList labels;
            for (const QString& r : shared) {
                const FlowNode* n = graph.byId(r);
                labels.append(n ? n->label : r);
            }
            // A QSet has no fixed order, so without sorting the labels could change places from
            // run to run.
            labels.sort();
            out.append(TabLink{a, b, labels});
        }
    }
    return out;
}

namespace TabRadial {

QPointF position(int k, int n, double radius)
{
    // Starts at the top and goes clockwise, as y grows downwards. With n = 4, k = 0 is the top and
    // k = 1 the right. For n = 0 the division is avoided and the top is returned.
    const double theta = n > 0 ? k * 2 * std::numbers::pi / n - std::numbers::pi / 2 : -std::numbers::pi / 2;
    return QPointF(kSize / 2 + radius * std::cos(theta), kSize / 2 + radius * std::sin(theta));
}

QPointF control(const QPointF& p, const QPointF& q)
{
    const QPointF centre(kSize / 2, kSize / 2);
    const QPointF d = p - q;
    // The closer two points are, the more of their midpoint's distance from the centre is kept. At
    // distance 320, s is 0.75 and the control point lies at 0.6 of the way out; from 1280 on it is
    // the centre itself. Neighbours thus bend gently near the rim and far pairs pass through the
    // middle.
    const double s = std::clamp(1 - std::hypot(d.x(), d.y()) / 1280, 0.0, 1.0);
    return centre + ((p + q) / 2 - centre) * s * 0.8;
}

double strokeWidth(int records, bool active, bool anySelected)
{
    // Half a unit per shared record, counted up to five: three records on an active curve give 1.6
    // + 1.5 = 3.1, and no curve exceeds 4.1.
    return (active && anySelected ? 1.6 : 1.0) + std::min(records, 5) * 0.5;
}

double curveAlpha(bool anySelected, bool active) { return !anySelected ? 0.35 : active ? 0.95 : 0.05; }

} // namespace TabRadial

// ---- Devices and servers ---------------------------------------------------------------------

namespace {

// Takes the right and bottom edges, where QRectF's own four-number constructor takes width and
// height.
QRectF flowGeometryRect(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

} // namespace

const QList<NetNode>& netNodes()
{
    // The first field is the key that netEdges() names, so a renamed node needs its edges changed
    // too. The rectangles are left, top, right and bottom on the unscaled drawing, and boxes of
    // one row share top and bottom, which makes the edges between them run sideways.
    static const QList<NetNode> nodes = {
        {"crew", NetKind::role, "Flight crew", "flight", {"Captain · Co-pilot", "Technical crew · Medic · Nurse · Rescuer", "Fly, tick checklists, fill forms, sign"}, flowGeometryRect(20, 20, 240, 170)},
        {"tech", NetKind::role, "Technicians", "build_circle", {"Mechanical · Fuel", "Daily check, fuel uplifts, MEL defects"}, flowGeometryRect(260, 20, 460, 170)},
        {"office", NetKind::role, "Company", "badge", {"Operations office · Safety office · Management", "Roster, people, bases, paychecks, authority, SMS"}, flowGeometryRect(480, 20, 730, 170)},
        {"oc", NetKind::role, "OC operators", "support_agent", {"Operations centres", "Chats and missions with the crews"}, flowGeometryRect(750, 20, 940, 170)},
        {"admin", NetKind::role, "Creator · Software", "admin_panel_settings", {"Server settings, activity log, backups", "Feedback answers"}, flowGeometryRect(960, 20, 1110, 170)},
        {"pax", NetKind::role, "Passengers · Terminal", "groups", {"Book line flights, give weights", "Terminal staff check them in"}, flowGeometryRect(1130, 20, 1240, 170)},
        {"app", NetKind::device, "The app", "devices", {"Phone · iPad · PC", "The same core code as the server", "Saves on the device first: local store and outbox", "Works offline; retries with back-off"}, flowGeometryRect(160, 290, 640, 430)},
        {"web", NetKind::device, "Passenger website", "public", {"Browser, no sign-in to the staff app", "Kept apart from staff data"}, flowGeometryRect(960, 290, 1230, 430)},
        {"cloud", NetKind::server, "Cloud server (Nordhost)", "cloud", {"Caddy HTTPS + the server in Docker", "Records, logins, files, PDFs", "Always on, reachable from anywhere"}, flowGeometryRect(40, 520, 380, 670)},
        {"laptop", NetKind::server, "Server ops-laptop", "laptop", {"The laptop, on the LAN and by public link", "Carries on alone when cut off", "Catches up at the next exchange"}, flowGeometryRect(560, 520, 860, 670)},
        {"weather", NetKind::outside, "Weather and charts", "thunderstorm", {"Aviation weather service: METAR, TAF", "ENAV eAIP: chart PDFs"}, flowGeometryRect(60, 730, 320, 840)},
        {"mail", NetKind::outside, "Mail", "mail", {"Flight report to the OC", "PEC to the authority, the licence returns"}, flowGeometryRect(380, 730, 680, 840)},
        {"disk", NetKind::outside, "External disk", "save", {"Backup zip, copied by the company", "Restore guide inside"}, flowGeometryRect(740, 730, 1000, 840)},
        {"docs", NetKind::outside, "PDFs and folders", "picture_as_pdf", {"Base / Activity / Day", "Opened from the Docs tab"}, flowGeometryRect(1020, 730, 1240, 840)},
    };
    return nodes;
}

const QList<NetEdge>& netEdges()
{
    // Both ends of a row must be keys in netNodes(). The flag is set on the two syncs with the app
    // and on the cluster exchange, the rows where data runs both ways. The hues are kept as roles,
    // so the list can be static although themes change.
    static const QList<NetEdge> edges = [] {
        const FlowHue primary{FlowHue::primary, {}};
        const FlowHue good{FlowHue::good, {}};
        const FlowHue warning{FlowHue::warning, {}};
        const FlowHue purple{FlowHue::role, &ScreenColours::flowPurple};
        const FlowHue orange{FlowHue::role, &ScreenColours::flowOrange};
        return QList<NetEdge>{
            {"crew", "app", "type, tick, sign", false, primary},
            {"tech", "app", "checks, fuel", false, primary},
            {"office", "app", "plan, manage", false, primary},
            {"oc", "app", "chats", false, primary},
            {"admin", "app", "settings", false, primary},
            {"pax", "web", "book, weigh", false, good},
            {"app", "cloud", QStringLiteral("sync: patches ⇄ changes"), true, primary},
            {"app", "laptop", "same sync on the LAN", true, primary},
            {"web", "laptop", "bookings, documents", false, good},
            {"cloud", "laptop", "cluster exchange every 2 s", true, warning},
            {"cloud", "weather", "fetch", false, purple},
            {"laptop", "mail", "send", false, purple},
            {"laptop", "disk", "backup", false, purple},
            {"laptop", "docs", "PDFs", false, orange},
        };
    }();
    return edges;
}

const QList<NetNote>& netNotes()
{
    static const QList<NetNote> notes = {
        {"swap_horiz", {FlowHue::warning, {}}, "Every server accepts work",
         "They exchange records, logins, crew alarms, positions, manuals and photos. The newest typed field wins, whichever server it reached."},
        {"flag", {FlowHue::warning, {}}, "One runner for once-only jobs",
         QStringLiteral("E-mails to the operation centres, \"Fly to\", online look-ups: the reachable server with the lowest rank runs them; another takes over by itself.")},
        {"wifi_off", {FlowHue::good, {}}, "Offline is normal",
         "The app saves on the device and sends later. Clock differences are corrected to server time, so a wrong phone clock never wins."},
    };
    return notes;
}

const NetNode* netNode(const QString& key)
{
    for (const NetNode& n : netNodes())
        if (n.key == key) return &n;
    // An unknown or empty key gives null, which the caller must check. A found pointer leads into
    // the static list and needs no owner.
    return nullptr;
}

// Reads the theme it is given, unlike flowNodeColor, which takes the colours in force at the call.
QColor netColor(NetKind kind, const DisplayTheme& theme)
{
    switch (kind) {
    case NetKind::role: return theme.scheme.primary;
    case NetKind::device: return theme.look.ok;
    case NetKind::server: return theme.look.warn;
    case NetKind::outside: return ScreenColours::of(theme).flowPurple;
    }
    return ScreenColours::of(theme).flowPurple;
}

std::optional<QSet<QString>> netHighlight(const QString& selected)
{
    // No selection is reported as no set at all, which netEdgeLit reads as everything lit; an
    // empty set would darken each edge instead.
    if (selected.isEmpty()) return std::nullopt;
    // Holds the chosen node and its direct neighbours: "web" gives web, pax and laptop. A key
    // without edges gives just itself.
    QSet<QString> out{selected};
    for (const NetEdge& e : netEdges()) {
        if (e.from != selected && e.to != selected) continue;
        out.insert(e.from);
        out.insert(e.to);
    }
    return out;
}

bool netEdgeLit(const NetEdge& edge, const std::optional<QSet<QString>>& highlight, const QString& selected)
{
    if (!highlight) return true;
    // The edge must touch the chosen node. With "app" chosen, cloud and laptop are both
    // highlighted, yet the exchange between them stays unlit.
    return highlight->contains(edge.from) && highlight->contains(edge.to) && (edge.from == selected || edge.to == selected);
}

bool netEdgeVertical(const QRectF& a, const QRectF& b)
{
    const double dy = std::abs(b.center().y() - a.center().y());
    const double dx = std::abs(b.center().x() - a.center().x());
    const bool overlap = b.top() < a.bottom() && b.bottom() > a.top();
    // Boxes whose heights overlap are joined sideways, as are those lying mostly beside each
    // other. From crew to app the centres differ by 270 across and 265 down; 265 is above 108 and
    // the heights do not overlap, so that edge is vertical.
    return dy > 0.4 * dx && !overlap;
}

QPainterPath netEdgePath(const QRectF& a, const QRectF& b)
{
    QPainterPath path;
    if (netEdgeVertical(a, b)) {
        const double l = std::max(a.left(), b.left());
        const double r = std::min(a.right(), b.right());
        // Where the boxes share more than 40 units of width, both ends use the middle of the
        // shared part and the line is straight. App and cloud share 160 to 380, so it runs at x
        // 270. Between oc and app nothing is shared, and the curve goes from centre to centre, x
        // 845 to 400.
        const bool shared = r - l > 40;
        const double sx = shared ? (l + r) / 2 : a.center().x();
        const double ex = shared ? (l + r) / 2 : b.center().x();
        const bool down = b.center().y() > a.center().y();
        // Starts and ends on the edges that face each other, so the line does not run beneath
        // either box.
        const double sy = down ? a.bottom() : a.top();
        const double ey = down ? b.top() : b.bottom();
        const double my = (sy + ey) / 2;
        path.moveTo(sx, sy);
        // Both control points lie at half height, so the curve leaves and enters the boxes
        // upright.
        path.cubicTo(sx, my, ex, my, ex, ey);
    } else {
        const bool right = b.center().x() > a.center().x();
        const double sx = right ? a.right() : a.left();
        const double ex = right ? b.left() : b.right();
        const double sy = a.center().y();
        const double ey = b.center().y();
        // The same curve turned sideways, with the control points at half width. Cloud to laptop
        // runs from x 380 to 560 at one height, 595, and so comes out straight.
        const double mx = (sx + ex) / 2;
        path.moveTo(sx, sy);
        path.cubicTo(mx, sy, mx, ey, ex, ey);
    }
    return path;
}

// Shrinks the drawing to a narrow view but does not enlarge it in a wide one.
double netFitScale(double viewportWidth) { return std::min(1.0, viewportWidth / kNetWidth); }

// ---- The pipeline ----------------------------------------------------------------------------

const QList<StoryStage>& storyStages()
{
    // The stages stand in the order of the day. Their number, six, is also the divisor in
    // storyColumnWidth, and storyHandOffs has a label for each gap between them, so a new stage
    // means changing both. The last list of a card holds graph ids with their prefix;
    // DataFlowScreen::showInMap selects the first id of the list it is given, so the order within
    // a list matters.
    static const QList<StoryStage> stages = [] {
        const FlowHue primary{FlowHue::primary, {}};
        const FlowHue good{FlowHue::good, {}};
        const FlowHue warning{FlowHue::warning, {}};
        return QList<StoryStage>{
            {"PLAN", "Who is where, on which day", "calendar_month", primary,
             {{"Roster", "calendar_month", "The automatic roster waits as a draft; the office reviews it. Result: who is at which base each day, plus off, standby, office and maintenance teams.", {"tab:roster", "rec:roster", "rec:rosterDraft", "rec:dayStatus"}},
              {"Activity", "location_city", "Each activity of a base says which documents it needs, which crew seats it has, its fuel plan and checklist items. Everything below follows it.", {"tab:base", "rec:activity"}},
              {"People & skills", "groups", "Roles, weights, signatures, licences and courses. A weight here is the weight on every loadsheet.", {"tab:people", "tab:skills", "rec:user"}},
              {"Line flights", "airplane_ticket", "Booking plans scheduled flights; passengers from the website and terminal staff add their weights.", {"tab:line", "rec:lineFlight"}}}},
            {"MISSION", "The duty of the day", "today", good,
             {{"Duty starts by itself", "play_circle", "The server starts each rostered duty at its start time with the rostered crew and helicopter.", {"srv:dutyStart", "rec:duty"}},
              {"Duty tab", "today", "Crew seats, weights and the document editors: briefing, checklists, OFP, loadsheet. The crew fills the same record together, field by field.", {"tab:today", "rec:duty", "rec:form"}},
              {"Checklists", "checklist", "The crew ticks the checklists of their helicopter together; power checks are kept per helicopter.", {"tab:checklists", "rec:checklistRun"}},
              {"Missions from the OC", "support_agent", "The operations centre sends a mission as a chat message; it opens the flight.", {"tab:comms", "tab:coc", "rec:chatMessage"}}}},
            {"FLIGHT", "Flying and recording", "flight_takeoff", warning,
             {{"Flight tab", "flight_takeoff", "Times and track recorded in the cockpit. A recorded flight fills the OFP legs.", {"tab:flight", "rec:flightLog", "rec:leg"}},
              {QStringLiteral("Map and \"Fly to\""), "map", "Points sent from the Map become OFP legs of the running duty (server). Positions and landing sites come from here too.", {"tab:map", "srv:taskingPlan", "rec:tasking", "rec:landingSite"}},
              {"KML layers", "layers", "Routes and waypoints from KML files, switched on from the Map tab (KML layers button).", {"tab:map"}},
              {"3D map", "view_in_ar", "A 3D view of the Map.", {"tab:map"}, true},
              {"Weather", "cloud", "The server fetches METAR, TAF, NOTAM and charts for the base stations before the briefing.", {"srv:weather", "rec:meteo"}},
              {"Fuel", "local_gas_station", "Technicians photograph the fuel loading report; its values go to the fuel plan and the ATL.", {"tab:fuel", "rec:fuel"}}}},
            {"LOGBOOK", "Every flight, per person", "auto_stories", {FlowHue::role, &ScreenColours::flowPurple},
             {{"Made by the app", "auto_awesome", "OFP legs and completed Flight recordings become logbook lines for each crew member, with every logbook column filled.", {"tab:logbook", "rec:leg", "rec:flightLog", "rec:form"}},
              {"Typed by hand", "edit_note", "Flights and simulator sessions typed by the pilot, and corrections of lines the app made.", {"rec:logEntry", "rec:simulator", "rec:aircraft"}},
              {"Previous experience", "history", "The totals from before the app; added to every total.", {"rec:logOpening"}},
              {"Totals", "functions", "Totals per column for the pilot; the company sees all logbooks.", {"tab:logbook"}}}},
            {"ATL & FORMS", "The aircraft and the school", "description", {FlowHue::role, &ScreenColours::flowPink},
             {{"ATL for every activity", "menu_book", "Flights and the first fuel are filled from the recorded legs. The daily check of the Maintenance tab shows on it.", {"out:ATL", "tab:maintenance", "rec:dailyCheck"}},
              {"MEL tab", "build", "Technicians record defects against the MEL; open defects show on the aircraft's ATL.", {"tab:maintenance"}},
              {"Authority form (ATO)", "school", "The ATO form is filled automatically from the logbook by the Authority tab template, so nobody types a flight twice.", {"tab:logbook", "tab:authority"}},
              {"Other documents", "checklist", "Passenger briefing, daily checklist, start/end of duty, OFP, loadsheet, meteo: ticks, notes and signatures per document.", {"rec:form", "out:Operational Flight Plan", "out:Loadsheet"}}}},
            {"PDFs & OUTPUT", "The paper that leaves the app", "picture_as_pdf", {FlowHue::role, &ScreenColours::flowOrange},
             {{"PDF generator", "picture_as_pdf", "As soon as a form is complete the server builds its PDF and files it in Base / Activity / Day; it rebuilds when the data changes.", {"srv:pdf", "rec:document"}},
              {"Docs tab", "folder", "The day folders with every PDF; the office adds documents by hand.", {"tab:documents", "srv:folders"}},
              {"E-mails", "forward_to_inbox", "The flight report goes to the operations centre when the commander confirms it.", {"srv:ocMail", "out:ocReport"}},
              {"Authority", "account_balance", "Documents for the authority are filled from the logbook, courses and licences, sent by PEC.", {"tab:authority", "srv:authorityPdf", "srv:pecSend"}},
              {"Paycheck", "receipt_long", "The month of each person becomes a paycheck PDF once the office accepts it.", {"tab:paychecks", "srv:paycheckPdf"}}}},
        };
    }();
    return stages;
}

const QList<StoryLoop>& storyLoops()
{
    static const QList<StoryLoop> loops = {
        {"Renewal loop", "autorenew", {FlowHue::role, &ScreenColours::flowPurple},
         QStringLiteral("Logbook → authority document → PEC → the licence that comes back goes into Skills and starts the next renewal."),
         {"srv:licenceBack", "tab:skills"}},
        {"Notification loop", "notifications_active", {FlowHue::warning, {}},
         "Someone else changes a value you typed (take-off time, fuel, a form field)? The server leaves a notification for you.",
         {"srv:notify", "rec:notification"}},
        {"Sync", "sync", {FlowHue::primary, {}},
         "Each device saves first, then syncs field by field; the newest typed value wins. Every other device and server catches up within seconds.",
         {"rec:form"}},
    };
    return loops;
}

const QStringList& storyHandOffs()
{
    // Five labels for the five gaps between six stages, in stage order: the first belongs between
    // PLAN and MISSION.
    static const QStringList labels = {"rostered days", "crew, helicopter, weights", "legs, times, fuel", "logbook lines",
                                       "ready forms"};
    return labels;
}

std::optional<double> storyColumnWidth(double windowWidth)
{
    // Below 900 there is no column width at all, so the caller has to handle the empty result with
    // another arrangement.
    if (windowWidth < 900) return std::nullopt;
    // After 352 units are taken off, six columns share the rest: 1400 gives about 174.7. At 900
    // the share of 91.3 is raised to 168, so six columns need 1008; at 2000 the share of 274.7 is
    // cut to 260.
    return std::clamp((windowWidth - 32 - 320) / 6, 168.0, 260.0);
}

// ---- Document diagrams -----------------------------------------------------------------------

QList<DocLink> docDiagramLinks(const DocKind& kind, const QList<std::optional<QRectF>>& parts, const QHash<int, QRectF>& sources)
{
    QList<DocLink> out;
    // Parts and rectangles are paired by index, and the shorter list ends the loop.
    for (int i = 0; i < kind.parts.size() && i < parts.size(); ++i) {
        // A part that has not been measured gets no arrows this time; the others keep theirs.
        if (!parts[i]) continue;
        const QRectF p = *parts[i];
        const QList<DocSource>& names = kind.parts[i].sources;
        const int m = int(names.size());
        for (int j = 1; j <= m; ++j) {
            const DocSource s = names[j - 1];
            const auto r = sources.constFind(static_cast<int>(s));
            // A source without a measured box is skipped, but j has counted it, so the remaining
            // arrows keep their places on the part's edge.
            if (r == sources.constEnd()) continue;
            // Spreads the arrow tips evenly down the part's left edge, clear of its corners. A
            // part with top 100, height 60 and two sources gets them at 120 and 140.
            out.append(DocLink{QPointF(r->right(), r->center().y()), QPointF(p.left(), p.top() + j * p.height() / (m + 1)),
                               DocSources::color(s)});
        }
    }
    return out;
}

bool sameDocLinks(const QList<DocLink>& a, const QList<DocLink>& b)
{
    // Different lengths settle the answer and keep the index below within both lists.
    if (a.size() != b.size()) return false;
    // Compares the end points only, so a change of colour alone counts as the same. QPointF
    // compares with a small tolerance, so rounding noise does not count as a move.
    for (int i = 0; i < a.size(); ++i)
        if (a[i].from != b[i].from || a[i].to != b[i].to) return false;
    return true;
}
