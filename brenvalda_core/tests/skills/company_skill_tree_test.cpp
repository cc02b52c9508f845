/*
 * Checks how the company's skill tree is put together from stored settings, base records and
 * course information, and which part of it one person sees. Each test that needs stored data fills
 * a fresh fixture and lets SkillLookups build the tree from its store, so the data has to be in
 * place before the lookup. The lookup adds generated nodes for courses, partners and bases to the
 * stored ones, and writing the tree back leaves them out. The personal view then filters the
 * finished tree by audience, holdings and access details.
 */
#include "support/skills_fixture.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The "for" key is written only for a non-empty audience, so a course without one is stored as
// open to everybody.
JsonObject course(const char* id, const char* name, JsonArray audience = {})
{
    JsonObject c{{"id", id}, {"name", name}};
    if (!audience.empty()) c["for"] = audience;
    return c;
}

// A null parent leaves the key out, which makes a top-level node. The id also serves as the name.
JsonObject treeNode(const char* id, const char* parent, int order, JsonArray audience = {})
{
    JsonObject n{{"id", id}, {"name", id}, {"order", order}};
    if (parent) n["parent"] = parent;
    if (!audience.empty()) n["for"] = audience;
    return n;
}

} // namespace

TEST(CompanySkillTree, DefaultSettingsWithBases)
{
    SkillsFixture f;
    // Stored out of order and with one inactive base: the tree has to sort them by their order and
    // leave b3 out.
    f.put("base", "b2", {{"name", "Valle"}, {"order", 2}});
    f.put("base", "b1", {{"name", "Lago"}, {"order", 1}});
    f.put("base", "b3", {{"name", "Closed"}, {"active", false}});
    const SkillTree tree = SkillLookups::skillTree(f.store);

    // The comparison covers the sequence too: stored nodes, courses, the company and partner
    // branches, then each base followed directly by its own RAF course.
    QStringList expected = nodeIds(SkillTree::defaults());
    for (const SkillNode& c : SkillTree::defaultCourses().nodes()) expected.append(c.id);
    expected << "courses-brenvalda" << "partner-dorv-aviation" << "bases" << "base:b1" << "raf:b1" << "base:b2" << "raf:b2";
    EXPECT_EQ(nodeIds(tree), expected);

    const auto brenvalda = tree.node("courses-brenvalda");
    ASSERT_TRUE(brenvalda);
    EXPECT_EQ(brenvalda->name, "Brenvalda");
    EXPECT_EQ(brenvalda->parent, "addons");
    // The 19 default courses take the orders 0 to 18, so the two branches follow as 19 and 20.
    EXPECT_EQ(brenvalda->order, 19);
    EXPECT_TRUE(brenvalda->branch && brenvalda->generated);
    const auto dorv = tree.node("partner-dorv-aviation");
    EXPECT_EQ(dorv->name, "Dorv Aviation");
    EXPECT_EQ(dorv->order, 20);
    EXPECT_EQ(nodeIds(tree.children(QStringLiteral("addons"))), (QStringList{"courses-brenvalda", "partner-dorv-aviation"}));

    const QList<SkillNode> company = tree.children(QStringLiteral("courses-brenvalda"));
    ASSERT_EQ(company.size(), 19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(company[i].order, i);
        EXPECT_TRUE(company[i].generated);
    }
    EXPECT_TRUE(tree.node("ca")->noExpiry);
    EXPECT_TRUE(tree.isCourse("partner-dorv-aviation") == false) << "an empty branch is a group";

    EXPECT_EQ(tree.node("bases")->order, 4);
    // The order is the base's position among the active ones, counted from 0, and not its stored
    // order of 2.
    EXPECT_EQ(tree.node("base:b2")->order, 1);
    EXPECT_EQ(tree.node("raf:b1")->name, "RAF Lago");
    EXPECT_EQ(tree.node("raf:b1")->parent, "base:b1");
    EXPECT_TRUE(tree.isCourse("raf:b2"));

    EXPECT_EQ(JsonText::serialize(tree.toJson()), JsonText::serialize(SkillTree::defaults().toJson()))
        << "generated nodes are never written back";
    // Without a settings record the course list falls back to the defaults.
    EXPECT_EQ(SkillLookups::courseList(f.store), SkillTree::defaultCourses());
}

TEST(CompanySkillTree, StoredEmptyListsAndPartners)
{
    struct Case {
        const char* what;
        // A key left out here means the defaults, while a key with an empty list means that there
        // is nothing; the cases depend on this difference.
        JsonObject settings;
        // node id -> expected parent and order
        QList<std::tuple<const char*, const char*, int>> nodes;
        QStringList absent;
    };
    // Branches are numbered after the highest order in their group: with "own" at 6 they get 7 and
    // 8. In the partner case the courses keep their places 0 to 3 from the whole list even when
    // they land in different branches, and the branches follow as 4 to 6. The partner's name is
    // trimmed before it becomes an id, so b and d share one branch, and course information that
    // isn't a map counts as having no partner.
    const Case cases[] = {
        {"an empty stored tree puts the courses under a generated top-level group",
         {{"skillTree", JsonArray{}}, {"courses", JsonArray{course("c1", "C1"), course("c2", "C2")}}},
         {{"courses", nullptr, 0}, {"c1", "courses-brenvalda", 0}, {"c2", "courses-brenvalda", 1},
          {"courses-brenvalda", "courses", 2}, {"partner-dorv-aviation", "courses", 3}},
         {"licenses", "addons"}},
        {"an empty course list drops the empty addons group",
         {{"courses", JsonArray{}}},
         {{"courses", nullptr, 4}, {"courses-brenvalda", "courses", 0}, {"partner-dorv-aviation", "courses", 1}},
         {"addons", "nvis"}},
        {"an addons group with stored children stays",
         {{"skillTree", JsonArray{treeNode("extensions", nullptr, 0), treeNode("addons", "extensions", 0),
                                  treeNode("own", "addons", 6)}},
          {"courses", JsonArray{}}},
         {{"own", "courses-brenvalda", 6}, {"courses-brenvalda", "addons", 7}, {"partner-dorv-aviation", "addons", 8}},
         {"courses"}},
        {"partner courses move under their branch, Dorvik Aviation under the preset one",
         {{"courses", JsonArray{course("a", "A"), course("b", "B"), course("c", "C"), course("d", "D")}},
          {"courseInfo.a", JsonObject{{"partner", "Dorvik Aviation"}}},
          {"courseInfo.b", JsonObject{{"partner", " Alpine Training S.r.l. "}}},
          {"courseInfo.c", "not a map"},
          {"courseInfo.d", JsonObject{{"partner", "Alpine Training S.r.l."}}}},
         {{"a", "partner-dorv-aviation", 0}, {"b", "partner-alpine-training-s-r-l", 1}, {"c", "courses-brenvalda", 2},
          {"d", "partner-alpine-training-s-r-l", 3}, {"courses-brenvalda", "addons", 4},
          {"partner-dorv-aviation", "addons", 5}, {"partner-alpine-training-s-r-l", "addons", 6}},
         {"partner-dorvik-aviation"}},
    };
    for (const Case& c : cases) {
        // A new store for each case, so no settings carry over from the one before.
        SkillsFixture f;
        f.settings(c.settings);
        const SkillTree tree = SkillLookups::skillTree(f.store);
        for (const auto& [id, parent, order] : c.nodes) {
            const auto n = tree.node(id);
            ASSERT_TRUE(n) << c.what << ": " << id;
            // A null parent in the table stands for a top-level node, which has no parent at all.
            EXPECT_EQ(n->parent, parent ? std::optional(QString::fromLatin1(parent)) : std::nullopt) << c.what << ": " << id;
            EXPECT_EQ(n->order, order) << c.what << ": " << id;
        }
        for (const QString& id : c.absent) EXPECT_FALSE(tree.node(id)) << c.what << ": " << id.toStdString();
        // The preset partner branch is there exactly once, whether or not a course names that
        // partner.
        EXPECT_EQ(nodeIds(tree).count("partner-dorv-aviation"), 1) << c.what;
    }
}

TEST(CompanySkillTree, CoursesKeepTheirAudienceAndNoExpiry)
{
    JsonObject c = course("x", "X", JsonArray{"role:nurse"});
    c["noExpiry"] = true;
    // This order is dropped: the course becomes the first child of its group and gets 0.
    c["order"] = 9;
    const SkillTree courses = SkillTree::fromJson(JsonArray{c});
    const SkillTree tree = SkillTree::defaults().withCourses(courses);
    const auto x = tree.node("x");
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->generated && x->noExpiry);
    EXPECT_EQ(x->audience, QStringList{"role:nurse"});
    EXPECT_EQ(x->order, 0) << "course orders follow the group's children";
    // Without bases no "bases" group is added, so the tree stays equal to the defaults.
    EXPECT_EQ(SkillTree::defaults().withBases({}), SkillTree::defaults());
}

// What one person sees of the company tree.
TEST(CompanySkillTree, ForPerson)
{
    SkillsFixture f;
    JsonArray stored = SkillTree::defaults().toJson();
    stored.emplace_back(treeNode("rescue", nullptr, 4));
    // Only the child is limited here. The "rescue" group has no audience of its own, yet it has to
    // vanish for people who can't see "winch".
    stored.emplace_back(treeNode("winch", "rescue", 0, JsonArray{"role:alpineRescuer"}));
    stored.emplace_back(treeNode("heli-ext", "extensions", 2, JsonArray{"role:pilots"}));
    // The reverse case: the course has no audience itself and takes over the pilots' one from its
    // group.
    stored.emplace_back(treeNode("hoist-op", "heli-ext", 0));
    f.settings({{"skillTree", stored},
                {"courses", JsonArray{course("nvis", "NVIS", JsonArray{"role:pilots"}), course("dgr", "DGR"),
                                      course("medcourse", "Medical course", JsonArray{"role:nurse"}),
                                      course("grp", "Group course", JsonArray{"group:g1", "group:g2"})}}});
    // Membership depends on the stored value, not on the key alone: the nurse is listed with false
    // and so doesn't get the group course.
    f.put("peopleGroup", "g1", {{"name", "Team"}, {"p.member", true}, {"p.nurse", false}});
    // A deleted group no longer gives its members access, even though their entries are still
    // there.
    f.put("peopleGroup", "g2", {{"p.gone", true}, {"_deleted", true}});
    f.put("roster", "g3", {{"p.member", true}});
    const SkillTree tree = SkillLookups::skillTree(f.store);

    struct Case {
        const char* who;
        Person person;
        QStringList courses; // of the interesting ones, in list order (stored nodes, then course copies by name)
        QStringList groups;  // of "rescue" and "heli-ext"
    };
    // "dgr" has no audience and shows for everyone in the table. A readable holding or filled-in
    // access details show a course to somebody outside its audience, and bring back its group as
    // well, as with "hoist-op" and "heli-ext". A holding with an unreadable date or details of
    // blanks only change nothing.
    const Case cases[] = {
        {"pilot", f.person("pilot", {"pilot"}), {"hoist-op", "dgr", "nvis"}, {"heli-ext"}},
        {"nurse", f.person("nurse", {"nurse"}), {"dgr", "medcourse"}, {}},
        {"nurse holding a pilots' course", f.person("n2", {"nurse"}, {{"skill.nvis", SkillsFixture::holding("2024-01-01")}}),
         {"dgr", "medcourse", "nvis"}, {}},
        {"nurse holding a course of a pilots' group",
         f.person("n3", {"nurse"}, {{"skill.hoist-op", SkillsFixture::holding("2024-01-01")}}),
         {"hoist-op", "dgr", "medcourse"}, {"heli-ext"}},
        {"unreadable holding", f.person("n4", {"nurse"}, {{"skill.nvis", JsonObject{{"taken", "soon"}}}}),
         {"dgr", "medcourse"}, {}},
        {"access details", f.person("n5", {"nurse"}, {{"skillAccess.grp", JsonObject{{"username", "n5"}}}}),
         {"dgr", "grp", "medcourse"}, {}},
        {"blank access details", f.person("n6", {"nurse"}, {{"skillAccess.grp", JsonObject{{"notes", "  "}}}}),
         {"dgr", "medcourse"}, {}},
        {"custom group member", f.person("member", {"technician"}), {"dgr", "grp"}, {}},
        {"member of a deleted group", f.person("gone", {"technician"}), {"dgr"}, {}},
        {"alpine rescuer", f.person("ar", {"alpine_rescuer"}), {"winch", "dgr"}, {"rescue"}},
        {"creator", f.person("cr", {"creator"}), {"dgr"}, {}},
    };
    const QStringList interesting{"winch", "hoist-op", "nvis", "dgr", "medcourse", "grp"};
    for (const Case& c : cases) {
        const SkillTree seen = tree.forPerson(c.person, f.store);
        QStringList courses, groups;
        for (const SkillNode& n : seen.nodes()) {
            if (interesting.contains(n.id)) courses.append(n.id);
            if (n.id == u"rescue" || n.id == u"heli-ext") groups.append(n.id);
        }
        EXPECT_EQ(courses, c.courses) << c.who;
        EXPECT_EQ(groups, c.groups) << c.who;
        // These stay for each person, even the partner branch, which has no courses in this setup.
        // Only groups such as "rescue", whose children were all filtered out, disappear.
        for (const char* kept : {"courses-brenvalda", "partner-dorv-aviation", "addons", "extensions", "licenses", "ppl"})
            EXPECT_TRUE(seen.node(kept)) << c.who << ": " << kept;
        EXPECT_EQ(seen.node("grp").has_value(), c.courses.contains("grp")) << c.who;
    }

    // The holding would be enough to show a course to others, but for this role the whole tree is
    // empty, including the branches that otherwise stay.
    const Person oc = f.person("oc", {"coc"}, {{"skill.dgr", SkillsFixture::holding("2024-01-01")}});
    EXPECT_TRUE(tree.forPerson(oc, f.store).isEmpty()) << "operation-centre people hold no skills";

    EXPECT_FALSE(tree.isFor("hoist-op", f.person("nurse", {"nurse"}), f.store)) << "a group's audience covers its courses";
    // An id that isn't in the tree has no audience that could exclude anyone, so the answer is
    // yes.
    EXPECT_TRUE(tree.isFor("unknown", f.person("nurse", {"nurse"}), f.store));
}

TEST(CompanySkillTree, ForPersonSurvivesParentLoops)
{
    SkillsFixture f;
    // a and b name each other as parent, so a walk up from either one never reaches a top-level
    // node and has to stop by itself. Both drop out of the personal view, leaving c, while the
    // audience check still ends and finds no limit.
    const SkillTree tree({SkillNode{"a", "A", QString("b"), 0, false, false, false, {}},
                          SkillNode{"b", "B", QString("a"), 0, false, false, false, {}},
                          SkillNode{"c", "C", std::nullopt, 0, false, false, false, {}}});
    const Person p = f.person("p", {"pilot"});
    EXPECT_EQ(nodeIds(tree.forPerson(p, f.store)), (QStringList{"c"}));
    EXPECT_TRUE(tree.isFor("a", p, f.store));
}
