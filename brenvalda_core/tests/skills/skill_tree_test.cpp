/*
 * Tests the skill tree as a value: reading it from the settings record, walking it, and editing
 * it. Stored JSON becomes a flat list of nodes linked by parent id, and the walks derive groups,
 * courses and depth from those links. Orders sort siblings, while the list itself keeps the stored
 * sequence. Edits return a new tree and leave the old one as it was, so calls can be chained. The
 * last test covers partner names that are shortened for display.
 */
#include "support/skills_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a node with only the basic fields set; a null parent leaves the optional empty, which
// makes the node top-level.
SkillNode node(const char* id, const char* name, const char* parent, int order)
{
    SkillNode n;
    n.id = id;
    n.name = name;
    if (parent) n.parent = QString::fromLatin1(parent);
    n.order = order;
    return n;
}

QList<int> orders(const QList<SkillNode>& nodes)
{
    QList<int> out;
    for (const SkillNode& n : nodes) out.append(n.order);
    return out;
}

} // namespace

TEST(SkillTreeDefaults, TreeAndCourseList)
{
    const SkillTree& tree = SkillTree::defaults();
    ASSERT_EQ(tree.nodes().size(), 18);
    EXPECT_EQ(nodeIds(tree.children(std::nullopt)), (QStringList{"licenses", "medical", "ranks", "extensions"}));
    EXPECT_EQ(nodeIds(tree.children(QStringLiteral("ranks"))),
              (QStringList{"rank-seconda", "rank-prima", "rank-fo", "rank-capt"}));
    EXPECT_EQ(tree.node("addons")->name, "Courses");
    EXPECT_EQ(tree.node("addons")->parent, "extensions");
    EXPECT_EQ(&SkillTree::defaults(), &tree) << "built once and shared";

    const SkillTree& courses = SkillTree::defaultCourses();
    ASSERT_EQ(courses.nodes().size(), 19);
    EXPECT_EQ(courses.nodes().first().id, "nvis");
    EXPECT_EQ(courses.nodes()[17].id, "psychoactive");
    EXPECT_EQ(courses.nodes()[17].order, 17);
    const SkillNode ca = courses.nodes().last();
    EXPECT_EQ(ca, SkillTree::caNode(18));
    EXPECT_EQ(ca.name, "Company certification (CA)");
    EXPECT_TRUE(ca.noExpiry);
    for (const SkillNode& n : tree.nodes() + courses.nodes()) {
        EXPECT_FALSE(n.generated || n.branch) << n.id.toStdString();
        EXPECT_TRUE(n.audience.isEmpty());
    }
    EXPECT_EQ(courses.courses().size(), 19);
    EXPECT_TRUE(SkillTree::newCourseId().startsWith("course-"));
    // 42 characters: 6 for the prefix and 36, the length of a UUID written with hyphens and no
    // braces.
    EXPECT_EQ(SkillTree::newSkillId().size(), 6 + 36);
}

TEST(SkillTreeDefaults, StoredFormOfTheSettingsRecord)
{
    SkillsFixture f;
    EXPECT_EQ(SkillTree::of(nullptr), SkillTree::defaults());
    EXPECT_EQ(SkillTree::coursesOf(nullptr), SkillTree::defaultCourses());

    f.settings({{"skillTree", nullptr}, {"other", 1}});
    // This pointer is fetched once and read again after later f.settings calls, so the test relies
    // on the store keeping the record at one address and updating it there.
    const SyncRecord* settings = f.store.get("settings");
    EXPECT_EQ(SkillTree::of(settings), SkillTree::defaults()) << "a null field reads as missing";
    EXPECT_EQ(SkillTree::coursesOf(settings), SkillTree::defaultCourses());

    f.settings({{"skillTree", "licenses"}, {"courses", JsonObject{}}});
    EXPECT_TRUE(SkillTree::of(settings).isEmpty()) << "a value that is no list gives an empty tree";
    EXPECT_TRUE(SkillTree::coursesOf(settings).isEmpty());

    // Of the five entries only a and b have a usable id; the empty id, the number and the entry
    // without an id are skipped, and the rest of the list is still read.
    f.settings({{"skillTree", JsonArray{JsonObject{{"id", "a"}, {"name", "A"}}, JsonObject{{"id", ""}}, 7,
                                        JsonObject{{"name", "no id"}}, JsonObject{{"id", "b"}, {"parent", "a"}}}},
                {"courses", JsonArray{JsonObject{{"id", "c1"}, {"parent", "a"}, {"order", 3}}}}});
    EXPECT_EQ(nodeIds(SkillTree::of(settings)), (QStringList{"a", "b"}));
    const SkillTree courses = SkillTree::coursesOf(settings);
    ASSERT_EQ(courses.nodes().size(), 1);
    EXPECT_EQ(courses.nodes()[0].parent, std::nullopt) << "parents of the course list are dropped";
    EXPECT_EQ(courses.nodes()[0].order, 3);
}

TEST(SkillTreeNodes, ReadsAndWritesJson)
{
    struct Case {
        const char* what;
        Json json;
        std::optional<SkillNode> expected;
    };
    SkillNode withAudience = node("n", "", nullptr, 0);
    withAudience.audience = {"role:nurse", "group:g"};
    SkillNode noExpiry = node("n", "N", nullptr, 0);
    noExpiry.noExpiry = true;
    // An unusable id loses the whole node, while a bad value in another field falls back to that
    // field's default. Order is cut toward zero, so -2.7 gives -2 and not -3, and the text "3"
    // gives 0. Audience entries that are not text are left out one by one.
    const Case cases[] = {
        {"no id", JsonObject{{"name", "x"}}, std::nullopt},
        {"empty id", JsonObject{{"id", ""}}, std::nullopt},
        {"id not text", JsonObject{{"id", 4}}, std::nullopt},
        {"not a map", JsonArray{}, std::nullopt},
        {"name as text of any value", JsonObject{{"id", "n"}, {"name", 12}}, node("n", "12", nullptr, 0)},
        {"empty parent", JsonObject{{"id", "n"}, {"parent", ""}}, node("n", "", nullptr, 0)},
        {"parent not text", JsonObject{{"id", "n"}, {"parent", 3}}, node("n", "", nullptr, 0)},
        {"order truncated", JsonObject{{"id", "n"}, {"order", -2.7}}, node("n", "", nullptr, -2)},
        {"order as text", JsonObject{{"id", "n"}, {"order", "3"}}, node("n", "", nullptr, 0)},
        {"noExpiry only when true", JsonObject{{"id", "n"}, {"name", "N"}, {"noExpiry", "true"}}, node("n", "N", nullptr, 0)},
        {"noExpiry true", JsonObject{{"id", "n"}, {"name", "N"}, {"noExpiry", true}}, noExpiry},
        {"audience texts", JsonObject{{"id", "n"}, {"for", JsonArray{"role:nurse", 5, "group:g", nullptr}}}, withAudience},
        {"generated and branch never read",
         JsonObject{{"id", "n"}, {"generated", true}, {"branch", true}}, node("n", "", nullptr, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(SkillNode::fromJson(c.json), c.expected) << c.what;

    SkillNode full = node("x", "X", "p", 2);
    full.noExpiry = true;
    full.audience = {"role:pilots"};
    // The parent, noExpiry and for fields are written only when set, whereas order is written even
    // at 0. The comparison is on text, so the sequence of the fields matters too.
    EXPECT_EQ(JsonText::serialize(full.toJson()),
              R"({"id":"x","name":"X","parent":"p","order":2,"noExpiry":true,"for":["role:pilots"]})");
    EXPECT_EQ(JsonText::serialize(node("x", "X", nullptr, 0).toJson()), R"({"id":"x","name":"X","order":0})");
    EXPECT_EQ(SkillNode::fromJson(full.toJson()), full);
    EXPECT_EQ(SkillTree::fromJson(SkillTree::defaults().toJson()), SkillTree::defaults());
}

TEST(SkillTreeStructure, ChildrenCoursesAndDepth)
{
    // The orphan names a parent that is not in the list, and the two loop nodes name each other.
    // Since both loop parents exist, neither node counts as top-level, and a walk down from the
    // top does not reach them.
    const SkillTree tree({
        node("g", "Group", nullptr, 1),
        node("b", "beta", "g", 0),
        node("a", "Alpha", "g", 0),
        node("c", "Gamma", "g", -1),
        node("orphan", "Orphan", "missing", 9),
        node("top", "Top", nullptr, 0),
        node("loop1", "L1", "loop2", 0),
        node("loop2", "L2", "loop1", 0),
    });
    EXPECT_EQ(nodeIds(tree.children(QStringLiteral("g"))), (QStringList{"c", "a", "b"}))
        << "by order, then by name in lower case";
    EXPECT_EQ(nodeIds(tree.children(std::nullopt)), (QStringList{"top", "g", "orphan"}))
        << "a node whose parent is missing is top-level";
    EXPECT_TRUE(tree.isCourse("a"));
    EXPECT_FALSE(tree.isCourse("g"));
    // A course is a node without children and without the branch flag, so an id that is not in the
    // tree passes as well.
    EXPECT_TRUE(tree.isCourse("unknown"));
    // courses keeps the list sequence, b before a, while coursesUnder follows the sorted children,
    // c, a, b. A leaf is its own only course.
    EXPECT_EQ(nodeIds(tree.courses()), (QStringList{"b", "a", "c", "orphan", "top"}));
    EXPECT_EQ(nodeIds(tree.coursesUnder("g")), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(nodeIds(tree.coursesUnder("a")), (QStringList{"a"}));
    EXPECT_TRUE(tree.coursesUnder("unknown").isEmpty());
    EXPECT_TRUE(tree.coursesUnder("loop1").isEmpty()) << "a loop of parent links ends the walk";
    EXPECT_TRUE(tree.licences().isEmpty());

    struct DepthCase {
        std::optional<QString> id;
        int depth;
    };
    // Depth counts the node and its ancestors. In the loop it counts loop1 and loop2, then stops
    // on coming back to loop1, which gives 2.
    const DepthCase depths[] = {{std::nullopt, 0}, {"g", 1}, {"a", 2}, {"orphan", 1}, {"unknown", 1}, {"loop1", 2}};
    for (const DepthCase& c : depths) EXPECT_EQ(tree.depth(c.id), c.depth) << c.id.value_or("none").toStdString();

    const SkillTree& defaults = SkillTree::defaults();
    EXPECT_EQ(defaults.depth(QStringLiteral("ppl")), 2);
    EXPECT_EQ(defaults.depth(QStringLiteral("hems")), 3);
    EXPECT_EQ(nodeIds(defaults.licences()), (QStringList{"ppl", "cpl", "atpl"}));
    EXPECT_EQ(nodeIds(defaults.coursesUnder("extensions")), (QStringList{"line", "hems", "offshore", "addons"}))
        << "an empty group counts as a course";

    // The branch flag keeps an empty group from being taken for a course, unlike the empty addons
    // group above.
    SkillNode branch = node("br", "Branch", nullptr, 5);
    branch.branch = true;
    const SkillTree withBranch({branch});
    EXPECT_FALSE(withBranch.isCourse("br"));
    EXPECT_TRUE(withBranch.courses().isEmpty());
}

TEST(SkillTreeEditing, MoveAmongSiblings)
{
    // The gaps 5, 7, 9 make renumbering visible, since a successful move writes 0, 1, 2.
    const SkillTree tree({
        node("g", "G", nullptr, 0),
        node("x", "X", "g", 5),
        node("y", "Y", "g", 7),
        node("z", "Z", "g", 9),
        node("other", "Other", nullptr, 3),
    });
    struct Case {
        const char* id;
        int by;
        QStringList order; // children of g afterwards
        bool unchanged;
    };
    // A target outside the siblings leaves the tree as it was instead of stopping at the edge: x
    // is at index 0, so 3 asks for index 3 of three siblings. A move by 0 has a valid target, so
    // it still renumbers.
    const Case cases[] = {
        {"x", -1, {"x", "y", "z"}, true},
        {"z", 1, {"x", "y", "z"}, true},
        {"x", 3, {"x", "y", "z"}, true},
        {"unknown", 1, {"x", "y", "z"}, true},
        {"x", 1, {"y", "x", "z"}, false},
        {"z", -2, {"z", "x", "y"}, false},
        {"y", 0, {"x", "y", "z"}, false},
    };
    for (const Case& c : cases) {
        const SkillTree moved = tree.move(c.id, c.by);
        const std::string what = std::string(c.id) + " by " + std::to_string(c.by);
        EXPECT_EQ(nodeIds(moved.children(QStringLiteral("g"))), c.order) << what;
        if (c.unchanged) {
            EXPECT_EQ(moved, tree) << what;
            continue;
        }
        EXPECT_EQ(orders(moved.children(QStringLiteral("g"))), (QList<int>{0, 1, 2})) << what;
        EXPECT_EQ(nodeIds(moved), nodeIds(tree)) << "every node keeps its place in the list";
        EXPECT_EQ(moved.node("other")->order, 3);
    }
    EXPECT_EQ(nodeIds(tree.move("other", -1).children(std::nullopt)), (QStringList{"other", "g"}));
}

TEST(SkillTreeEditing, AddRenameAudienceRemove)
{
    const SkillTree& defaults = SkillTree::defaults();
    const SkillTree added = defaults.add("skill-1", "Hoist", QStringLiteral("activity"))
                                .add("skill-2", "Top", std::nullopt)
                                .add("skill-3", "Below", QStringLiteral("skill-1"));
    // New nodes go after their siblings: activity already has three children and the top level
    // four groups, while skill-1 has none, hence 3, 4 and 0.
    EXPECT_EQ(added.node("skill-1")->order, 3);
    EXPECT_EQ(added.node("skill-2")->order, 4);
    EXPECT_EQ(added.node("skill-3")->order, 0);
    EXPECT_EQ(added.nodes().last().id, "skill-3") << "appended";
    EXPECT_FALSE(added.node("skill-1")->generated);

    const SkillTree dup({node("d", "One", nullptr, 0), node("e", "E", nullptr, 1), node("d", "Two", nullptr, 2)});
    // Edits by id apply to both nodes called d, not just the first, and each keeps its own order
    // and place.
    const SkillTree renamed = dup.rename("d", "Same").setNoExpiry("d", true).setAudience("d", {"role:coc"});
    EXPECT_EQ(nodeIds(renamed), (QStringList{"d", "e", "d"}));
    for (qsizetype i : {0, 2}) {
        EXPECT_EQ(renamed.nodes()[i].name, "Same");
        EXPECT_TRUE(renamed.nodes()[i].noExpiry);
        EXPECT_EQ(renamed.nodes()[i].audience, QStringList{"role:coc"});
    }
    EXPECT_EQ(renamed.nodes()[2].order, 2);
    EXPECT_EQ(renamed.nodes()[1], dup.nodes()[1]);
    EXPECT_EQ(dup.nodes()[0].name, "One") << "the original tree does not change";

    // Removal takes the whole subtree: skill-1 hangs under activity inside extensions, and skill-3
    // under skill-1, so both go. skill-2 is top-level and stays.
    const SkillTree removed = added.remove("extensions");
    EXPECT_EQ(nodeIds(removed), (QStringList{"licenses", "ppl", "cpl", "atpl", "medical", "medical1", "medical2", "ranks",
                                             "rank-seconda", "rank-prima", "rank-fo", "rank-capt", "skill-2"}));
    EXPECT_EQ(defaults.remove("unknown"), defaults);
}

TEST(SkillTreeEditing, PartnerDisplayName)
{
    // Spaces at the ends go, and the legal name is shortened wherever it stands as whole words in
    // exactly this case, twice in one text if need be.
    const std::pair<const char*, const char*> cases[] = {
        {"  Dorvik Aviation ", "Dorv Aviation"},
        {"The Dorvik Aviation Academy", "The Dorv Aviation Academy"},
        {"Dorvik Aviationx", "Dorvik Aviationx"},
        {"dorvik aviation", "dorvik aviation"},
        {"Dorvik Aviation & Dorvik Aviation", "Dorv Aviation & Dorv Aviation"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(partnerDisplayName(in), out) << in;
}
