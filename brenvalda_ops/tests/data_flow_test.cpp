// The data-flow guide's graph and document catalogue: the counts the guide states, the links and
// connected sets of telling nodes, and the sources each document kind takes its data from.
#include "ui/data_flow/flow_model.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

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

TEST(FlowGraph, HasTheStatedNodesAndEdgesAndNoLooseEnds)
{
    const FlowGraph g = FlowGraph::build();
    QMap<FlowColumn, int> columns;
    QSet<QString> ids;
    for (const FlowNode& n : g.nodes()) {
        columns[n.column] += 1;
        EXPECT_FALSE(ids.contains(n.id)) << n.id.toStdString();
        ids.insert(n.id);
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
        EXPECT_FALSE(seen.contains(e)) << e.from.toStdString() << " -> " << e.to.toStdString();
        seen.append(e);
    }
    EXPECT_EQ(g.edges().size(), 314);
    EXPECT_EQ(kinds[FlowKind::writes], 97);
    EXPECT_EQ(kinds[FlowKind::reads], 148);
    EXPECT_EQ(kinds[FlowKind::feeds], 69);

    EXPECT_EQ(dataFlowTestIsolated(g),
              (QStringList{"tab:mission", "tab:engine", "tab:settings", "tab:aw169-sim", "rec:formTemplate",
                           "rec:readingConfirm", "rec:medicalSheet", "rec:medicalSummary", "out:Statino Piloti"}));

    // Tabs take the palette by row, starting over after twelve.
    EXPECT_EQ(g.byId("tab:flight")->color, QColor::fromRgba(0xFF38D6F5));
    EXPECT_EQ(g.byId("tab:checklists")->color, QColor::fromRgba(0xFF3BE07A));
    EXPECT_EQ(g.byId("tab:mx-programmed")->color, QColor::fromRgba(0xFF38D6F5)) << "row 12";
    EXPECT_EQ(g.byId("tab:server")->color, QColor::fromRgba(0xFF38D6F5)) << "row 48";
    EXPECT_EQ(g.byId("out:Loadsheet")->doc, 5);
    EXPECT_EQ(g.byId("out:pecMail")->doc, std::nullopt);
    EXPECT_EQ(g.byId("nothing"), nullptr);

    const FlowGraph again = FlowGraph::build();
    EXPECT_NE(&again.nodes(), &g.nodes());
    EXPECT_EQ(again.edges(), g.edges());
}

TEST(FlowGraph, LinksNameTheOtherEndsByLabel)
{
    const FlowGraph g = FlowGraph::build();
    const FlowLinks notification = g.links("rec:notification");
    EXPECT_EQ(notification.fedBy, QStringList{"Notifications"});
    EXPECT_EQ(notification.readBy, QStringList{"For you"});
    EXPECT_EQ(notification.writtenBy, (QStringList{"For you", "Roster"}));
    EXPECT_TRUE(notification.feeds.isEmpty() && notification.reads.isEmpty() && notification.writes.isEmpty());

    const FlowLinks pec = g.links("srv:pecSend");
    EXPECT_EQ(pec.fedBy, (QStringList{"Authority document", "Authority document (PDF)"}));
    EXPECT_EQ(pec.feeds, (QStringList{"Authority document", "PEC to the authority"}));

    const FlowLinks plates = g.links("tab:plates");
    EXPECT_EQ(plates.reads, QStringList{"AIP charts (ENAV)"});
    EXPECT_TRUE(plates.writes.isEmpty() && plates.fedBy.isEmpty() && plates.feeds.isEmpty() && plates.readBy.isEmpty() &&
                plates.writtenBy.isEmpty());
    EXPECT_TRUE(g.links("no such node").isEmpty());
    EXPECT_TRUE(g.links("tab:mission").isEmpty());
}

TEST(FlowGraph, ConnectedSetsWalkWritesAndFeedsButNotReads)
{
    const FlowGraph g = FlowGraph::build();
    EXPECT_EQ(g.connected("tab:plates"), (QStringList{"tab:plates", "srv:aipCharts"}));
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
    EXPECT_EQ(tabs, QStringList{"tab:authority"}) << "tabs that only show those records are not walked to";
    EXPECT_EQ(authority.first(), "tab:authority");
    EXPECT_EQ(QSet<QString>(authority.begin(), authority.end()).size(), authority.size());
}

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
    EXPECT_EQ(titles.size(), 14);
    EXPECT_EQ(docKind("Flight Crew Checklist")->subtitle, "Formerly \"Brogliaccio\"");
    EXPECT_EQ(DocSources::all().size(), 14);
    EXPECT_EQ(DocSources::color(DocSource::ocMission), QColor::fromRgba(0xFFFF5A5F));
    EXPECT_EQ(DocSources::label(DocSource::legs), "Flight log");
    EXPECT_FALSE(docKind("Nothing"));
}
