/*
 * Checks the tree of branches that people are placed in: how it is read from the settings record,
 * where a person lands in it and what its edits return. An edit leaves the tree as it is and
 * returns a JSON array of nodes. That array becomes a tree again either by being stored under
 * "peopleChart" and read back, or by passing each node through ChartNode::fromJson. A person is
 * placed by the branch stored with them if the tree has it, else by role, else at the root
 * "company".
 */
#include "support/entity_fixture.h"
#include "model/person.h"
#include "roster/people_chart.h"

#include <gtest/gtest.h>

namespace {

Json parseJson(const char* text) { return JsonText::parse(std::string_view(text)); }

// Keeps the order of the nodes, so comparing the result checks their order as well as which ones
// there are.
QStringList ids(const QList<ChartNode>& nodes)
{
    QStringList out;
    for (const ChartNode& n : nodes) out.append(n.id);
    return out;
}

TEST(PeopleChartTreeOf, BuiltInStoredAndRootInserted)
{
    EntityFixture f;
    // Without a settings record the built-in chart of 17 nodes is used. A stored empty array is
    // not the same as none: it gives a chart of the root alone.
    EXPECT_EQ(PeopleChartLookups::peopleChart(f.store).nodes().size(), 17);
    f.put("settings", "settings", {{"peopleChart", JsonArray{}}});
    EXPECT_EQ(ids(PeopleChartLookups::peopleChart(f.store).nodes()), QStringList({"company"}));
    // Bad values are handled one by one: a node whose id is a number is dropped, a parent that is
    // a number reads as no parent, and the order 2.9 is cut to 2. "b" has no icon and gets
    // "groups", and the root missing from the array is put first.
    f.put("settings", "settings",
          {{"peopleChart", parseJson(R"([{"id":"b","name":"B","parent":"company"},{"id":3,"name":"x"},{"id":"a","name":"A","parent":7,"order":2.9}])")}});
    const PeopleChartTree tree = PeopleChartLookups::peopleChart(f.store);
    EXPECT_EQ(ids(tree.nodes()), QStringList({"company", "b", "a"}));
    EXPECT_EQ(tree.node("a")->parent, std::nullopt);
    EXPECT_EQ(tree.node("a")->order, 2);
    EXPECT_EQ(tree.node("b")->icon, "groups");

    const JsonObject root = PeopleChartTree::builtIn().first().toJson();
    EXPECT_FALSE(root.contains("parent") || root.contains("order"));
    // A node below the root must survive the way to JSON and back unchanged, or saving an edited
    // chart would alter branches nobody touched.
    EXPECT_EQ(ChartNode::fromJson(PeopleChartTree::builtIn()[3].toJson()), PeopleChartTree::builtIn()[3]);
}

TEST(PeopleChartTreePlace, StoredBranchThenRoleTableOrder)
{
    EntityFixture f;
    const PeopleChartTree tree = PeopleChartTree::of(nullptr);
    struct Case {
        const char* id;
        JsonObject fields;
        const char* place;
    };
    // u1 lists pilot first and still lands in management, so the order of the person's own roles
    // does not decide. The branch stored for u2 is not in the tree and is passed over, and a role
    // nobody knows leaves u4 at the root.
    const Case cases[] = {
        {"u1", {{"roles", JsonArray{"pilot", "management"}}}, "management"},
        {"u2", {{"roles", JsonArray{"pilot"}}, {"chartNode", "removed"}}, "captains"},
        {"u3", {{"roles", JsonArray{"nurse"}}, {"chartNode", "safety"}}, "safety"},
        {"u4", {{"roles", JsonArray{"nonsense"}}}, "company"},
        {"u5", {{"roles", JsonArray{"fuel_technician", "coc"}}}, "technicians"},
    };
    for (const Case& c : cases) EXPECT_EQ(tree.placeOf(Person(f.put("user", c.id, c.fields))), c.place) << c.id;
}

TEST(PeopleChartTreePlace, PeopleOfARemovedBranchFallBackToTheirRole)
{
    EntityFixture f;
    const PeopleChartTree tree = PeopleChartTree::of(nullptr);
    // The array is stored as the setting and read back, while tree keeps the branch, so the same
    // person can be placed in both.
    f.put("settings", "settings", {{"peopleChart", tree.without("safety")}});
    const PeopleChartTree edited = PeopleChartLookups::peopleChart(f.store);
    struct Case {
        const char* id;
        JsonObject fields;
        const char* before;
        const char* after;
    };
    // The stored branch stays with the person when it leaves the chart. The nurse goes from
    // "safety" to "nurses", a person without roles goes to the root, and one in another branch
    // does not move.
    const Case cases[] = {
        {"nurse", {{"roles", JsonArray{"nurse"}}, {"chartNode", "safety"}}, "safety", "nurses"},
        {"noRole", {{"roles", JsonArray{}}, {"chartNode", "safety"}}, "safety", "company"},
        {"elsewhere", {{"roles", JsonArray{"nurse"}}, {"chartNode", "software"}}, "software", "software"},
    };
    for (const Case& c : cases) {
        const Person person(f.put("user", c.id, c.fields));
        EXPECT_EQ(tree.placeOf(person), c.before) << c.id;
        EXPECT_EQ(edited.placeOf(person), c.after) << c.id;
    }
}

TEST(PeopleChartTreeEdits, RemoveRenameAdd)
{
    const PeopleChartTree tree = PeopleChartTree::of(nullptr);
    const PeopleChartTree withoutOffices(
        [&] {
            QList<ChartNode> out;
            // fromJson gives an optional that is dereferenced unchecked, so each node returned by
            // without() has to be readable.
            for (const Json& j : tree.without("offices")) out.append(*ChartNode::fromJson(j));
            return out;
        }());
    EXPECT_EQ(withoutOffices.nodes().size(), 16);
    EXPECT_EQ(ids(withoutOffices.childrenOf("company")), QStringList({"leadership", "operations", "safety", "crew", "software", "coc"}));
    // The root cannot be removed: the array still has all 17 nodes.
    EXPECT_EQ(tree.without("company").size(), 17u);
    // The name is kept as given, leading space included, and the node keeps its position in the
    // array.
    EXPECT_EQ(tree.withName("crew", " Flight crew").at(8).as_object().at("name"), Json(" Flight crew"));

    const JsonArray added = tree.withBranch("company", "New");
    // The new branch is appended, so back() is the one to look at. Its id is "n-" and eight more
    // characters, 10 in all.
    ASSERT_EQ(added.size(), 18u);
    const auto node = ChartNode::fromJson(added.back());
    EXPECT_EQ(node->order, 5);
    EXPECT_TRUE(node->id.startsWith("n-"));
    EXPECT_EQ(node->id.size(), 10);
    EXPECT_EQ(node->parent, "company");

    // Both children have order 1, so the name decides: "Alpha" (y) comes before "Zeta" (z)
    // although it is given later.
    const PeopleChartTree siblings({ChartNode{.id = "company", .name = "C", .parent = std::nullopt, .icon = "company", .order = 0},
                                    ChartNode{.id = "z", .name = "Zeta", .parent = "company", .icon = "groups", .order = 1},
                                    ChartNode{.id = "y", .name = "Alpha", .parent = "company", .icon = "groups", .order = 1}});
    EXPECT_EQ(ids(siblings.childrenOf("company")), QStringList({"y", "z"}));
}

} // namespace
