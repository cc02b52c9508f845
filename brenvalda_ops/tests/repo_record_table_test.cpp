// The store's table of records by id, against a plain map doing the same: adding, finding and
// taking records in long mixed runs, on tables small enough that runs of neighbouring slots
// wrap around the end, and through growth.
#include "services/repo_record_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

std::unique_ptr<SyncRecord> recordOf(const QString& id) { return std::make_unique<SyncRecord>(id, QStringLiteral("duty")); }

// Every id the model holds is found, as the very record added, and no other id is.
void expectSame(const RepoRecordTable& table, const std::map<QString, const SyncRecord*>& model, int ids,
                const std::string& step)
{
    ASSERT_EQ(table.size(), model.size()) << step;
    for (int i = 0; i < ids; ++i) {
        const QString id = QStringLiteral("rec-%1").arg(i);
        const auto found = model.find(id);
        EXPECT_EQ(table.find(id), found == model.end() ? nullptr : found->second) << step << ": " << id.toStdString();
    }
    std::set<const SyncRecord*> seen;
    for (const SyncRecord* record : table) seen.insert(record);
    std::set<const SyncRecord*> expected;
    for (const auto& [id, record] : model) expected.insert(record);
    EXPECT_EQ(seen, expected) << step << ": iteration";
}

TEST(RepoRecordTable, MixedRunsAgreeWithAMap)
{
    struct Case {
        const char* name;
        int ids;         // distinct ids drawn from
        int steps;
        int addPercent;  // the rest take
        std::size_t reserve;
    };
    const Case cases[] = {
        // Ten of sixteen slots at most: every run wraps and every take shifts entries back.
        {"crowded small table", 12, 4000, 55, 0},
        {"growing from empty", 3000, 12000, 75, 0},
        {"reserved up front", 2000, 8000, 60, 2000},
    };
    for (const Case& c : cases) {
        RepoRecordTable table;
        table.reserve(c.reserve);
        std::map<QString, const SyncRecord*> model;
        std::mt19937 random(7);
        for (int step = 0; step < c.steps; ++step) {
            const QString id = QStringLiteral("rec-%1").arg(static_cast<int>(random() % static_cast<unsigned>(c.ids)));
            if (static_cast<int>(random() % 100) < c.addPercent) {
                const SyncRecord* added = table.add(recordOf(id));
                if (model.contains(id)) {
                    EXPECT_EQ(added, nullptr) << c.name << ": a second " << id.toStdString();
                } else {
                    ASSERT_NE(added, nullptr) << c.name;
                    EXPECT_EQ(added->id, id);
                    model.emplace(id, added);
                }
            } else {
                const std::unique_ptr<SyncRecord> taken = table.take(id);
                const auto found = model.find(id);
                EXPECT_EQ(taken.get(), found == model.end() ? nullptr : found->second) << c.name << ": take " << id.toStdString();
                if (found != model.end()) model.erase(found);
            }
            if (step % 97 == 0) expectSame(table, model, c.ids, std::string(c.name) + " step " + std::to_string(step));
        }
        expectSame(table, model, c.ids, std::string(c.name) + " at the end");
    }
}

TEST(RepoRecordTable, EmptyTableFindsAndTakesNothing)
{
    RepoRecordTable table;
    EXPECT_EQ(table.find(QStringLiteral("a")), nullptr);
    EXPECT_EQ(table.take(QStringLiteral("a")), nullptr);
    EXPECT_TRUE(table.begin() == table.end());
    table.add(recordOf(QStringLiteral("a")));
    EXPECT_NE(table.take(QStringLiteral("a")), nullptr);
    EXPECT_EQ(table.find(QStringLiteral("a")), nullptr);
    EXPECT_TRUE(table.begin() == table.end());
}

} // namespace
