// The data-flow guide's graph and document catalogue: the counts the guide states, the links and
// connected sets of telling nodes, and the sources each document kind takes its data from.
#include "ui/data_flow/flow_model.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Gathers every id that stands at either end of an edge, then walks the nodes and keeps those not
// in that set. The result follows the order of g.nodes(), not of the set, so callers can compare
// it with a fixed list.
QStringList dataFlowTestIsolated(const FlowGraph& g)
{
    QSet<QString> used;
    for (const FlowEdge& e : g.edges()) {
        used.insert(e.from);
        used.insert(e.to);
    }
    QStringList out;
    for (const FlowNode& n : g.nodes())
        if (!used.contains(n.id)) out.append(n.id);
    return out;
}

} // namespace

// Walks nodes and edges once each, tallying by column and by kind while checking every element.
// The tallies have to add up to the totals: 49 + 73 + 17 + 19 = 158 nodes and 97 + 148 + 69 = 314
// edges, so adding a node or edge means changing two numbers here.
TEST(FlowGraph, HasTheStatedNodesAndEdgesAndNoLooseEnds)
{
    const FlowGraph g = FlowGraph::build();
    QMap<FlowColumn, int> columns;
    QSet<QString> ids;
    for (const FlowNode& n : g.nodes()) {
        columns[n.column] += 1;
        // The lookup has to come before the insert below; the other way round every id would count
        // as a duplicate.
        EXPECT_FALSE(ids.contains(n.id)) << n.id.toStdString();
        ids.insert(n.id);
        // A colour is present exactly on tabs. Later tests dereference the colour of a tab without
        // checking it, which relies on this rule.
        EXPECT_EQ(n.color.has_value(), n.column == FlowColumn::tab) << n.id.toStdString();
    }
    EXPECT_EQ(g.nodes().size(), 158);
    EXPECT_EQ(columns[FlowColumn::tab], 49);
    EXPECT_EQ(columns[FlowColumn::record], 73);
    EXPECT_EQ(columns[FlowColumn::server], 17);
    EXPECT_EQ(columns[FlowColumn::output], 19);

    QMap<FlowKind, int> kinds;
    QList<FlowEdge> seen;
    for (const FlowEdge& e : g.edges()) {
        kinds[e.kind] += 1;
        EXPECT_NE(g.byId(e.from), nullptr) << e.from.toStdString();
        EXPECT_NE(g.byId(e.to), nullptr) << e.to.toStdString();
        // A plain list needs only equality on FlowEdge, no hash. The search is linear, about
        // 49,000 comparisons for 314 edges, which is fine in a test.
        EXPECT_FALSE(seen.contains(e)) << e.from.toStdString() << " -> " << e.to.toStdString();
        seen.append(e);
    }
    EXPECT_EQ(g.edges().size(), 314);
    EXPECT_EQ(kinds[FlowKind::writes], 97);
    EXPECT_EQ(kinds[FlowKind::reads], 148);
    EXPECT_EQ(kinds[FlowKind::feeds], 69);

    // The comparison is sensitive to order: the ids must stand as the graph lists its nodes, here
    // tabs, then records, then outputs. Connecting one of these nodes, or adding another without
    // edges, changes the list.
    EXPECT_EQ(dataFlowTestIsolated(g),
              (QStringList{"tab:mission", "tab:engine", "tab:settings", "tab:aw169-sim", "rec:formTemplate",
                           "rec:readingConfirm", "rec:medicalSheet", "rec:medicalSummary", "out:Statino Piloti"}));

    // Tabs take the palette by row, starting over after twelve.
    EXPECT_EQ(g.byId("tab:flight")->color, QColor::fromRgba(0xFF38D6F5));
    EXPECT_EQ(g.byId("tab:checklists")->color, QColor::fromRgba(0xFF3BE07A));
    // Row 12 gives 12 mod 12 = 0 and row 48 gives 48 mod 12 = 0, so both share the first palette
    // colour with tab:flight. Inserting a tab shifts the colours of all the rows after it.
    EXPECT_EQ(g.byId("tab:mx-programmed")->color, QColor::fromRgba(0xFF38D6F5)) << "row 12";
    EXPECT_EQ(g.byId("tab:server")->color, QColor::fromRgba(0xFF38D6F5)) << "row 48";
    EXPECT_EQ(g.byId("out:Loadsheet")->doc, 5);
    EXPECT_EQ(g.byId("out:pecMail")->doc, std::nullopt);
    EXPECT_EQ(g.byId("nothing"), nullptr);

    const FlowGraph again = FlowGraph::build();
    // Different addresses show that each build owns its node list instead of handing out a shared
    // one; equal edges, order included, show that building is repeatable.
    EXPECT_NE(&again.nodes(), &g.nodes());
    EXPECT_EQ(again.edges(), g.edges());
}

TEST(FlowGraph, LinksNameTheOtherEndsByLabel)
{
    const FlowGraph g = FlowGraph::build();
    // Links are given from the viewpoint of the node asked about and hold labels, not ids. A tab
    // may appear under both readBy and writtenBy, as "For you" does here, because each edge kind
    // is listed separately.
    const FlowLinks notification = g.links("rec:notification");
    EXPECT_EQ(notification.fedBy, QStringList{"Notifications"});
    EXPECT_EQ(notification.readBy, QStringList{"For you"});
    EXPECT_EQ(notification.writtenBy, (QStringList{"For you", "Roster"}));
    EXPECT_TRUE(notification.feeds.isEmpty() && notification.reads.isEmpty() && notification.writes.isEmpty());

    const FlowLinks pec = g.links("srv:pecSend");
    EXPECT_EQ(pec.fedBy, (QStringList{"Authority document", "Authority document (PDF)"}));
    EXPECT_EQ(pec.feeds, (QStringList{"Authority document", "PEC to the authority"}));

    const FlowLinks plates = g.links("tab:plates");
    // A reads edge runs from the data to the tab that shows it, so from the tab's side the source
    // is listed under reads although the edge points at the tab.
    EXPECT_EQ(plates.reads, QStringList{"AIP charts (ENAV)"});
    EXPECT_TRUE(plates.writes.isEmpty() && plates.fedBy.isEmpty() && plates.feeds.isEmpty() && plates.readBy.isEmpty() &&
                plates.writtenBy.isEmpty());
    // An unknown id and a known node without edges both give empty links, so a caller cannot tell
    // them apart by this result; byId can.
    EXPECT_TRUE(g.links("no such node").isEmpty());
    EXPECT_TRUE(g.links("tab:mission").isEmpty());
}

TEST(FlowGraph, ConnectedSetsWalkWritesAndFeedsButNotReads)
{
    const FlowGraph g = FlowGraph::build();
    // The only edge at tab:plates is a reads edge, and its other end is still in the set. Reads
    // edges at the starting tab therefore count; it is further out that they are not followed.
    EXPECT_EQ(g.connected("tab:plates"), (QStringList{"tab:plates", "srv:aipCharts"}));
    // The start is put into the set without being looked up, so an unknown id comes back alone
    // instead of giving an empty list.
    EXPECT_EQ(g.connected("no such node"), QStringList{"no such node"});
    EXPECT_EQ(g.connected("rec:medicalSheet"), QStringList{"rec:medicalSheet"});

    const QStringList authority = g.connected("tab:authority");
    for (const char* form : {"Start/End of Duty", "Passenger Briefing", "Pre/Post Daily Checklist", "Operational Flight Plan",
                             "Meteo e AIS", "Flight Crew Checklist", "Loadsheet", "ATL", "Scheda Operativa",
                             "Refuelling record", "Alpine Rescue Report"})
        EXPECT_TRUE(authority.contains(QStringLiteral("out:") + QString::fromUtf8(form))) << form;
    QStringList tabs;
    for (const QString& id : authority)
        if (id.startsWith("tab:")) tabs.append(id);
    // This is what keeps the set useful: if the walk went on through reads edges, every tab
    // showing one of the reached records would join, and from there its own records too.
    EXPECT_EQ(tabs, QStringList{"tab:authority"}) << "tabs that only show those records are not walked to";
    EXPECT_EQ(authority.first(), "tab:authority");
    // Turning the list into a set drops repeats, so equal sizes mean that no id was reached and
    // listed twice.
    EXPECT_EQ(QSet<QString>(authority.begin(), authority.end()).size(), authority.size());
}

// A kind's sources are the union of those of its parts. "Meteo e AIS" has four parts but only
// three sources, as a source used by several parts is listed once. The lists are compared in
// order.
TEST(DocKinds, SourcesComeOnceEachInSourceOrder)
{
    const std::pair<const char*, QList<DocSource>> cases[] = {
        {"Meteo e AIS", {DocSource::base, DocSource::weather, DocSource::typed}},
        {"Loadsheet", {DocSource::duty, DocSource::people, DocSource::helicopter, DocSource::legs, DocSource::fuel,
                       DocSource::typed, DocSource::signatures}},
        {"Documents added by hand", {DocSource::people, DocSource::typed}},
    };
    for (const auto& [title, expected] : cases) {
        const auto kind = docKind(QString::fromUtf8(title));
        // Stops the test here when the title is unknown, since the next line dereferences the
        // optional.
        ASSERT_TRUE(kind) << title;
        EXPECT_EQ(kind->sources(), expected) << title;
    }
    ASSERT_EQ(docKinds().size(), 14);
    QSet<QString> titles;
    for (const DocKind& k : docKinds()) {
        titles.insert(k.title);
        EXPECT_FALSE(k.parts.isEmpty()) << k.title.toStdString();
        for (const DocPart& p : k.parts) EXPECT_FALSE(p.sources.isEmpty()) << p.title.toStdString();
    }
    // Titles are the key that docKind looks up, so two kinds sharing one would leave one of them
    // out of reach.
    EXPECT_EQ(titles.size(), 14);
    EXPECT_EQ(docKind("Flight Crew Checklist")->subtitle, "Formerly \"Brogliaccio\"");
    EXPECT_EQ(DocSources::all().size(), 14);
    EXPECT_EQ(DocSources::color(DocSource::ocMission), QColor::fromRgba(0xFFFF5A5F));
    EXPECT_EQ(DocSources::label(DocSource::legs), "Flight log");
    EXPECT_FALSE(docKind("Nothing"));
}

// ---- Geometry of the guide's views -----------------------------------------------------------

#include "ui/data_flow/flow_geometry.h"
#include "ui/data_flow/flow_paint.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

// Dot i sits at the fractional part of i / dots + phase, times the length. The third case below
// adds the mirrored distance, length minus d, after each dot.
TEST(FlowPaint, DotsSpreadEvenlyAndMoveWithThePhase)
{
    struct Case {
        double length;
        double phase;
        int dots;
        bool twoWay;
        QList<double> at;
    };
    // Second row worked through: with length 300, phase 0.5 and three dots the fractions are 0.5,
    // 0.833 and 1.167, which wraps to 0.167, giving 150, 250 and 50. The order is by dot, not by
    // distance, so a wrapped dot stays in its place in the list.
    const Case cases[] = {
        {300, 0, 3, false, {0, 100, 200}},
        {300, 0.5, 3, false, {150, 250, 50}},
        {300, 0, 3, true, {0, 300, 100, 200, 200, 100}},
        {300, 1.0, 2, false, {0, 150}}, // a whole cycle comes back to the start
        {0, 0.3, 3, false, {}},
        {300, 0.3, 0, true, {}},
    };
    for (const Case& c : cases) {
        const QList<double> got = flowDotDistances(c.length, c.phase, c.dots, c.twoWay);
        // The sizes must match before the loop below, which indexes c.at by the size of got.
        ASSERT_EQ(got.size(), c.at.size()) << c.length << " " << c.phase;
        for (int i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.at[i], 1e-9) << i;
    }
}

TEST(FlowPaint, EachContourCarriesItsOwnDotsAndAZeroLengthLineHasNone)
{
    QPainterPath path;
    path.moveTo(10, 20);
    path.lineTo(210, 20);
    path.moveTo(10, 80);
    path.cubicTo(60, 80, 160, 80, 210, 80);
    const QList<QPainterPath> contours = flowContours(path);
    ASSERT_EQ(contours.size(), 2);
    EXPECT_NEAR(contours[0].length(), 200, 0.01);
    EXPECT_NEAR(contours[1].length(), 200, 0.5);

    // Paints on black, so whatever brightness a pixel has comes from paintFlow alone.
    const auto paint = [](const QPainterPath& p, int dots) {
        QImage image(220, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        paintFlow(painter, p, QColor(0, 200, 255), false, 0.25, dots);
        return image;
    };
    // Phase 0.25 with two dots: at 50 and 150 along each line; the white-ish core shows there.
    const QImage both = paint(path, 2);
    // Both lines start at x = 10, so distances 50 and 150 fall at x = 60 and 160. The flow colour
    // has no red at all, so a high red value can only come from the core of a dot.
    for (int y : {20, 80})
        for (int x : {60, 160}) EXPECT_GT(qRed(both.pixel(x, y)), 120) << x << "," << y;
    EXPECT_LT(qRed(both.pixel(110, 20)), 60); // between the dots only the faint line
    // With no dots the line itself is still drawn; the pixel that held a dot's core before must
    // now be dark in red.
    const QImage none = paint(path, 0);
    EXPECT_LT(qRed(none.pixel(60, 20)), 60);

    QPainterPath point;
    point.moveTo(100, 50);
    point.lineTo(100, 50);
    const QImage still = paint(point, 3);
    // Grey is measured here instead of red so that a spot in the flow colour would be noticed too:
    // full (0, 200, 255) has a grey value of 139, above the limit of 120.
    EXPECT_LT(qGray(still.pixel(100, 50)), 120);
}

TEST(FlowMapLayout, PlacesTheColumnsAsTheGuideDraws)
{
    const FlowGraph g = FlowGraph::build();
    const FlowMapLayout l = FlowMapLayout::of(g);
    EXPECT_EQ(l.size, QSizeF(3610, 1850));
    EXPECT_EQ(l.radialTop, 110);
    // One rectangle per node. This matters because value() returns an empty rectangle for a
    // missing id without any complaint.
    EXPECT_EQ(l.rects.size(), g.nodes().size());
    // Rectangles are written as top left and bottom right corners. Tabs are 150 wide and the
    // neighbour starts 162 further right, leaving a gap of 12; two of them side by side make the
    // heading width of 312 checked below.
    EXPECT_EQ(l.rects.value("tab:flight"), QRectF(QPointF(1800, 635), QPointF(1950, 657)));
    EXPECT_EQ(l.rects.value("tab:roster"), QRectF(QPointF(1962, 635), QPointF(2112, 657)));
    EXPECT_EQ(l.rects.value("rec:duty"), QRectF(QPointF(2370, 479), QPointF(2542, 501)));
    EXPECT_EQ(l.rects.value("srv:pdf"), QRectF(QPointF(2930, 739), QPointF(3130, 761)));
    const auto firstOutput = std::find_if(g.nodes().begin(), g.nodes().end(), [](const FlowNode& n) { return n.column == FlowColumn::output; });
    ASSERT_NE(firstOutput, g.nodes().end());
    EXPECT_EQ(l.rects.value(firstOutput->id), QRectF(QPointF(3370, 713), QPointF(3570, 735)));
    EXPECT_EQ(flowColumnGeometry(FlowColumn::tab).headingWidth(), 312);
    EXPECT_EQ(flowColumnGeometry(FlowColumn::record).headingWidth(), 356);
    EXPECT_EQ(flowColumnGeometry(FlowColumn::server).headingWidth(), 260);

    struct Fit {
        QSizeF viewport;
        double scale;
        double dx;
    };
    // The first case is bound by height: 0.3978 of 1850 is about 736, so some 64 of the 800 stay
    // free, and (3000 - 3610 * 0.3978) / 2 centres the map at 781.9. The second hits the lower
    // limit of 0.12, where the map is wider than the window and dx stays at 0 instead of going
    // negative. The third hits the upper limit of 1, with (4000 - 3610) / 2 = 195.
    for (const Fit& f : {Fit{{3000, 800}, 0.3978, 781.9}, Fit{{300, 300}, 0.12, 0}, Fit{{4000, 2100}, 1, 195}}) {
        const FlowMapFit got = fitFlowMap(f.viewport, l.size);
        EXPECT_NEAR(got.scale, f.scale, 5e-5) << f.viewport.width();
        EXPECT_NEAR(got.dx, f.dx, 0.05) << f.viewport.width();
    }
}

TEST(FlowMapLayout, EdgesLightOnlyAroundTheSelection)
{
    const FlowGraph g = FlowGraph::build();
    const FlowMapLayout l = FlowMapLayout::of(g);
    for (const FlowEdge& e : g.edges()) {
        // An absent lit set means that nothing is selected: every edge is active at a middle
        // opacity, between the 0.95 of a lit edge and the 0.06 of a faded one.
        const FlowEdgeLook look = flowEdgeLook(g, l, e, std::nullopt, QString());
        EXPECT_TRUE(look.active);
        EXPECT_EQ(look.opacity, 0.4);
        EXPECT_EQ(look.width, 1);
        EXPECT_EQ(look.dashed, e.kind == FlowKind::reads);
    }
    const QStringList ids = g.connected("tab:plates");
    const QSet<QString> lit(ids.begin(), ids.end());
    int active = 0;
    for (const FlowEdge& e : g.edges()) {
        const FlowEdgeLook look = flowEdgeLook(g, l, e, lit, "tab:plates");
        if (!look.active) {
            EXPECT_EQ(look.opacity, 0.06);
            EXPECT_EQ(look.width, 1);
            continue;
        }
        ++active;
        EXPECT_EQ(e.from, "srv:aipCharts");
        EXPECT_EQ(e.to, "tab:plates");
        EXPECT_EQ(look.opacity, 0.95);
        EXPECT_EQ(look.width, 2);
        EXPECT_TRUE(look.dashed);
        // A reads edge takes the colour of the tab it ends on and runs leftwards here.
        EXPECT_EQ(look.color, *g.byId("tab:plates")->color);
        EXPECT_EQ(look.path.elementAt(0).x, l.rects.value("srv:aipCharts").left());
        // The first point of the head is its tip, on the middle of the tab's right side. The next
        // point lies 8 back towards the source, which is to the right because servers are drawn
        // right of the tabs.
        EXPECT_EQ(look.head.first(), QPointF(l.rects.value("tab:plates").right(), l.rects.value("tab:plates").center().y()));
        EXPECT_EQ(look.head[1].x(), l.rects.value("tab:plates").right() + 8);
    }
    // Without this count the loop would also pass if no edge lit up at all, since its checks on
    // active edges would never run.
    EXPECT_EQ(active, 1);

    // A reads edge between two lit nodes stays faint unless it touches the selection itself.
    const QStringList around = g.connected("rec:form");
    const QSet<QString> form(around.begin(), around.end());
    const FlowEdge shown{"rec:duty", "tab:foryou", FlowKind::reads};
    // These two assertions make sure that the edge exists and that both its ends are lit, so the
    // inactive result below can only be due to the selection rule.
    ASSERT_TRUE(g.edges().contains(shown));
    ASSERT_TRUE(form.contains("rec:duty") && form.contains("tab:foryou"));
    EXPECT_FALSE(flowEdgeLook(g, l, shown, form, "rec:form").active);
    EXPECT_TRUE(flowEdgeLook(g, l, FlowEdge{"rec:form", "tab:foryou", FlowKind::reads}, form, "rec:form").active);
    // A writes edge takes the colour of the tab it starts from and runs rightwards, so its head is
    // on the record's left side and the second head point lies 8 to the left of that.
    const FlowEdge writes{"tab:flight", "rec:leg", FlowKind::writes};
    const FlowEdgeLook w = flowEdgeLook(g, l, writes, std::nullopt, QString());
    EXPECT_EQ(w.color, *g.byId("tab:flight")->color);
    EXPECT_EQ(w.head[1].x(), l.rects.value("rec:leg").left() - 8);
    // A feeds edge joins no tab here, so there is no tab colour to borrow and it gets a fixed one.
    EXPECT_EQ(flowEdgeLook(g, l, FlowEdge{"srv:pdf", "rec:document", FlowKind::feeds}, std::nullopt, {}).color,
              QColor::fromRgba(0xFFFFB547));
}

TEST(FlowMapLayout, ThePanelListsDistinctNamesAndLeavesEmptyLinesOut)
{
    const FlowGraph g = FlowGraph::build();
    const QList<TabLink> links = tabLinks(g);
    using Lines = QList<std::pair<QString, QStringList>>;
    // The lines come in a fixed order, writers before readers before sources, and a heading
    // without names is dropped. A node without edges therefore gives an empty list.
    EXPECT_EQ(flowInfoLines(g, links, "rec:notification"),
              (Lines{{"Saved by", {"For you", "Roster"}}, {"Shown in", {"For you"}}, {"Comes from", {"Notifications"}}}));
    EXPECT_EQ(flowInfoLines(g, links, "tab:plates"), (Lines{{"Shows", {"AIP charts (ENAV)"}}}));
    EXPECT_TRUE(flowInfoLines(g, links, "rec:medicalSheet").isEmpty());
    // A tab closes with the tabs it shares records with.
    const Lines voting = flowInfoLines(g, links, "tab:voting");
    ASSERT_FALSE(voting.isEmpty());
    EXPECT_EQ(voting.last().first, "Connected tabs");
    EXPECT_TRUE(voting.last().second.contains("For you")) << voting.last().second.join(",").toStdString();
}

TEST(TabLinks, NeedOneTabToSaveWhatTheOtherTouches)
{
    const FlowGraph g = FlowGraph::build();
    const QList<TabLink> links = tabLinks(g);
    // Matches the pair only in the order given and returns a pointer into links, which stays valid
    // as the list is const and outlives the lambda's use.
    const auto find = [&](const QString& a, const QString& b) -> const TabLink* {
        for (const TabLink& l : links)
            if (l.a == a && l.b == b) return &l;
        return nullptr;
    };
    // Activity and Backup only show people: no link.
    EXPECT_EQ(find("tab:activity", "tab:backup"), nullptr);
    EXPECT_EQ(find("tab:backup", "tab:activity"), nullptr);
    const TabLink* dutyForYou = find("tab:today", "tab:foryou");
    ASSERT_NE(dutyForYou, nullptr);
    // The shared records are named by label and sorted alphabetically, which the loop below checks
    // for every link.
    EXPECT_EQ(dutyForYou->records, (QStringList{"Duty", "Form", "Roster"}));
    for (const TabLink& l : links) {
        EXPECT_FALSE(l.records.isEmpty());
        QStringList sorted = l.records;
        sorted.sort();
        EXPECT_EQ(l.records, sorted);
        // byId returns a pointer into the graph's own node list, so subtracting data() gives the
        // node's index. Requiring a before b means a pair is stored in one order only and no tab
        // links to itself.
        EXPECT_LT(g.byId(l.a) - g.nodes().data(), g.byId(l.b) - g.nodes().data());
    }
    // Tabs without edges have no links at all.
    for (const TabLink& l : links) EXPECT_TRUE(l.a != "tab:engine" && l.b != "tab:engine" && l.a != "tab:plates" && l.b != "tab:plates");
}

TEST(TabLinks, TheRadialChartsGeometry)
{
    // Tab 0 sits at the top of a circle around (850, 850): with radius 640 that is y = 850 - 640 =
    // 210. Tab 2 of 4 is half a turn on, at 850 + 640 = 1490.
    EXPECT_EQ(TabRadial::position(0, 49, 640), QPointF(850, 210));
    EXPECT_NEAR(TabRadial::position(2, 4, 640).y(), 1490, 1e-9); // the bottom of an even circle
    EXPECT_NEAR(TabRadial::position(2, 4, 640).x(), 850, 1e-9);
    // Opposite tabs: a straight line through the centre; neighbours: near 0.8 of the way out.
    EXPECT_EQ(TabRadial::control(QPointF(850, 210), QPointF(850, 1490)), QPointF(850, 850));
    const QPointF p = TabRadial::position(0, 49, 640);
    const QPointF q = TabRadial::position(1, 49, 640);
    const QPointF c = TabRadial::control(p, q);
    const QPointF mid = (p + q) / 2;
    const double d = std::hypot(p.x() - q.x(), p.y() - q.y());
    // The control point is the chord's midpoint pulled towards the centre by 0.8 * (1 - d / 1280),
    // 1280 being the diameter. Opposite tabs have d = 1280 and the factor 0; neighbours among 49
    // have d of about 82, giving roughly 0.749.
    EXPECT_NEAR(std::hypot(c.x() - 850, c.y() - 850) / std::hypot(mid.x() - 850, mid.y() - 850), 0.8 * (1 - d / 1280), 1e-9);
    EXPECT_GT(0.8 * (1 - d / 1280), 0.74);
    // Five and seven shared records give the same width, so a pair with many records does not grow
    // an ever thicker line. With both flags set the width gains 0.6, from 3.5 to 4.1.
    EXPECT_DOUBLE_EQ(TabRadial::strokeWidth(7, true, false), 3.5);
    EXPECT_DOUBLE_EQ(TabRadial::strokeWidth(5, true, false), 3.5);
    EXPECT_DOUBLE_EQ(TabRadial::strokeWidth(7, true, true), 4.1);
    EXPECT_DOUBLE_EQ(TabRadial::strokeWidth(1, false, true), 1.5);
    EXPECT_EQ(TabRadial::curveAlpha(false, true), 0.35);
    EXPECT_EQ(TabRadial::curveAlpha(true, true), 0.95);
    EXPECT_EQ(TabRadial::curveAlpha(true, false), 0.05);
}

TEST(FlowNetwork, HighlightsTheSelectionWithItsNeighboursAndRoutesTheLines)
{
    EXPECT_EQ(netNodes().size(), 14);
    EXPECT_EQ(netEdges().size(), 14);
    EXPECT_EQ(netNotes().size(), 3);
    for (const NetEdge& e : netEdges()) {
        EXPECT_NE(netNode(e.from), nullptr);
        EXPECT_NE(netNode(e.to), nullptr);
    }
    // No selection gives no set at all rather than an empty one; netEdgeLit treats the absent set
    // as everything lit, as the loop below checks.
    EXPECT_FALSE(netHighlight(QString()));
    const auto app = netHighlight("app");
    ASSERT_TRUE(app);
    EXPECT_EQ(*app, (QSet<QString>{"app", "crew", "tech", "office", "oc", "admin", "cloud", "laptop"}));
    for (const NetEdge& e : netEdges()) {
        // An edge is lit only if the selected node is one of its ends. Two neighbours of app that
        // are joined to each other are both highlighted, yet the edge between them stays unlit.
        const bool touches = e.from == "app" || e.to == "app";
        EXPECT_EQ(netEdgeLit(e, app, "app"), touches) << e.label.toStdString();
        EXPECT_TRUE(netEdgeLit(e, std::nullopt, QString()));
    }

    // Stacked boxes are joined from bottom middle to top middle, here from y = 170 to 290 at x =
    // 200. Boxes side by side are joined from right edge to left edge, as cloud and laptop are
    // below.
    const QPainterPath down = netEdgePath(netNode("crew")->rect, netNode("app")->rect);
    EXPECT_EQ(down.elementAt(0).x, 200);
    EXPECT_EQ(down.elementAt(0).y, 170);
    EXPECT_EQ(down.currentPosition(), QPointF(200, 290));
    EXPECT_TRUE(netEdgeVertical(netNode("app")->rect, netNode("cloud")->rect));
    EXPECT_FALSE(netEdgeVertical(netNode("cloud")->rect, netNode("laptop")->rect));
    const QPainterPath across = netEdgePath(netNode("cloud")->rect, netNode("laptop")->rect);
    EXPECT_EQ(across.elementAt(0).x, 380);
    EXPECT_EQ(across.currentPosition(), QPointF(560, 595));
    // Upwards, from the lower box's top to the upper box's bottom.
    const QPainterPath up = netEdgePath(netNode("app")->rect, netNode("crew")->rect);
    EXPECT_EQ(up.elementAt(0).y, 290);
    EXPECT_EQ(up.currentPosition().y(), 170);

    // The scale shrinks the drawing to the width given but stops at 1, so a wide window does not
    // enlarge it.
    EXPECT_EQ(netFitScale(630), 0.5);
    EXPECT_EQ(netFitScale(2000), 1);
}

TEST(FlowStory, StagesPointAtNodesOfTheGraphAndTheColumnsFollowTheWindow)
{
    const FlowGraph g = FlowGraph::build();
    ASSERT_EQ(storyStages().size(), 6);
    EXPECT_EQ(storyHandOffs().size(), 5);
    QStringList coming;
    for (const StoryStage& s : storyStages())
        for (const StoryItem& item : s.items) {
            EXPECT_FALSE(item.ids.isEmpty());
            // Stages and loops refer to graph nodes by id only, so renaming a node in the graph
            // breaks them at run time, not when compiling; this lookup catches it.
            for (const QString& id : item.ids) EXPECT_NE(g.byId(id), nullptr) << id.toStdString();
            if (item.coming) coming.append(item.title);
        }
    EXPECT_EQ(coming, (QStringList{"3D map"})) << "the MEL tab is there";
    ASSERT_EQ(storyLoops().size(), 3);
    for (const StoryLoop& l : storyLoops())
        for (const QString& id : l.ids) EXPECT_NE(g.byId(id), nullptr) << id.toStdString();

    struct Width {
        double window;
        std::optional<double> column;
    };
    // The width is (window - 352) / 6, one share per stage, held between 168 and 260. 1360 gives
    // exactly 168, 1500 gives 191.3 and 1912 gives exactly 260. At 900 the share would be 91.3, so
    // the lower limit applies; below 900 there is no column width at all.
    for (const Width& w : {Width{899, std::nullopt}, Width{900, 168}, Width{1360, 168}, Width{1500, (1500.0 - 352) / 6},
                           Width{1912, 260}, Width{2500, 260}})
        EXPECT_EQ(storyColumnWidth(w.window), w.column) << w.window;
}

TEST(DocDiagramLinks, EndAlongThePartsLeftEdgeInTheirOwnOrder)
{
    const std::optional<DocKind> meteo = docKind("Meteo e AIS");
    ASSERT_TRUE(meteo);
    ASSERT_EQ(meteo->parts.size(), 4);
    QList<std::optional<QRectF>> parts;
    for (int i = 0; i < 4; ++i) parts.append(QRectF(300, 40 + i * 60, 200, 50));
    QHash<int, QRectF> sources;
    int row = 0;
    // Boxes are stacked in the order of sources(), with tops at 40, 90 and 140. The hash is keyed
    // by the enum's integer value, the same key docDiagramLinks looks up.
    for (DocSource s : meteo->sources()) sources.insert(int(s), QRectF(0, 40 + 50 * row++, 120, 40));
    const QList<DocLink> links = docDiagramLinks(*meteo, parts, sources);
    ASSERT_EQ(links.size(), 4);
    const QRectF base = sources.value(int(DocSource::base));
    const QRectF weather = sources.value(int(DocSource::weather));
    EXPECT_EQ(links[0].from, QPointF(base.right(), base.center().y()));
    EXPECT_EQ(links[1].from, QPointF(weather.right(), weather.center().y()));
    // The second and third parts both take from weather, so two arrows leave the same point.
    EXPECT_EQ(links[2].from, links[1].from);
    // A part with one source gets its arrow halfway down the left edge: the first part spans 40 to
    // 90, so its arrow ends at y = 65.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(links[i].to, QPointF(300, parts[i]->center().y())) << i;
    EXPECT_EQ(links[0].color, DocSources::color(DocSource::base));

    // A part of three sources: a quarter, a half and three quarters down, in the part's order.
    DocKind three{"T", "", "", "", "", {{"P", "", {DocSource::typed, DocSource::duty, DocSource::legs}}}};
    QHash<int, QRectF> s3{{int(DocSource::duty), QRectF(0, 0, 50, 20)}, {int(DocSource::legs), QRectF(0, 30, 50, 20)},
                          {int(DocSource::typed), QRectF(0, 60, 50, 20)}};
    // With n sources, arrow k ends at k / (n + 1) of the part's height: 80 * 1/4 = 20, then 40 and
    // 60. The boxes are deliberately stacked in another order than the part names its sources.
    const QList<DocLink> l3 = docDiagramLinks(three, {QRectF(100, 0, 100, 80)}, s3);
    ASSERT_EQ(l3.size(), 3);
    EXPECT_EQ(l3[0].to, QPointF(100, 20));
    EXPECT_EQ(l3[0].from, QPointF(50, 70)); // typed comes first in this part
    EXPECT_EQ(l3[1].to, QPointF(100, 40));
    EXPECT_EQ(l3[2].to, QPointF(100, 60));
    // A missing box leaves its arrows out, the count of the part's sources staying.
    s3.remove(int(DocSource::duty));
    const QList<DocLink> missing = docDiagramLinks(three, {QRectF(100, 0, 100, 80)}, s3);
    ASSERT_EQ(missing.size(), 2);
    // legs keeps its third slot at y = 60 although duty is gone; spacing the two remaining arrows
    // afresh would put it at about 53.
    EXPECT_EQ(missing[1].to, QPointF(100, 60));
    // A part without a rectangle yields no arrows, whatever source boxes exist.
    EXPECT_TRUE(docDiagramLinks(three, {std::nullopt}, s3).isEmpty());

    QList<DocLink> recoloured = l3;
    recoloured[0].color = Qt::red;
    // The comparison covers the end points and the number of links but not the colour, so a caller
    // relying on it will not notice a change of colour alone.
    EXPECT_TRUE(sameDocLinks(l3, recoloured));
    recoloured[0].to += QPointF(0, 1);
    EXPECT_FALSE(sameDocLinks(l3, recoloured));
    EXPECT_FALSE(sameDocLinks(l3, missing));
}
