// The company skill tree as the skills and roster screens ask for it: assembled from the
// settings (default tree, 40 courses with audiences and partners, 12 bases) and reduced to
// what each of 300 people sees, every person holding a dozen skills.
#include "model/memory_lookup.h"
#include "skills/skills.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int peopleCount = 300;
constexpr int courseCount = 40;
constexpr int baseCount = 12;

// Everything is derived from the loop indexes, with no randomness, so each run measures the same
// data. Course settings gather in one change and group members in another, each written with a
// single patch after its loop.
void fill(MemoryLookup& store)
{
    static const char* audiences[] = {"role:pilots", "role:nurse", "role:technician", "group:g1"};
    static const char* roles[] = {"pilot", "nurse", "technician", "tcm", "doctor"};
    JsonArray courses;
    FieldChanges settings;
    for (int c = 0; c < courseCount; ++c) {
        const QString id = QStringLiteral("course-%1").arg(c);
        JsonObject course{{"id", toJson(id)}, {"name", toJson(QStringLiteral("Course %1").arg(c))}, {"order", c}};
        // Courses 0, 3, 6 up to 39 get an audience, 14 of the 40; since 3 and 4 share no factor,
        // all four audiences occur, as course 9 takes index 1. The other 26 carry no "for" field.
        if (c % 3 == 0) course["for"] = JsonArray{audiences[c % 4]};
        courses.emplace_back(course);
        if (c % 5 == 0)
            settings.set(CourseBlueprint::key(id), JsonObject{{"mode", "online"}, {"partner", c % 10 ? "Dorvik Aviation" : "Alpine Academy"}});
    }
    settings.set(QStringLiteral("courses"), courses);
    store.patch("settings", "settings", settings);
    for (int b = 0; b < baseCount; ++b)
        store.patch("base", QStringLiteral("base-%1").arg(b), {{"name", toJson(QStringLiteral("Base %1").arg(b))}, {"order", b}});
    FieldChanges group{{"name", "Team"}};
    for (int p = 0; p < peopleCount; ++p) {
        const QString id = QStringLiteral("user-%1").arg(p);
        FieldChanges fields{{"roles", JsonArray{roles[p % 5]}}};
        // The twelve courses of a person are distinct because the largest offset, 33, stays below
        // courseCount: person 39 gets 39, 2, 5 and so on up to 32. Fewer courses or more skills
        // could repeat a key.
        for (int s = 0; s < 12; ++s)
            fields.set(SkillHolding::key(QStringLiteral("course-%1").arg((p + s * 3) % courseCount)),
                       JsonObject{{"taken", "2024-01-01"}, {"expires", "2026-01-01"}});
        store.patch("user", id, fields);
        // Every fourth person joins, 75 in all, spread over the five roles. The group's id below
        // must match the "group:g1" audience above.
        if (p % 4 == 0) group.set(QStringLiteral("p.") + id, true);
    }
    store.patch("peopleGroup", "g1", group);
}

void BM_SkillTreeAssembly(benchmark::State& state)
{
    MemoryLookup store;
    fill(store);
    // Filling stays outside the timed loop, so only the assembly counts.
    for (auto _ : state) benchmark::DoNotOptimize(SkillLookups::skillTree(store).nodes().size());
}
BENCHMARK(BM_SkillTreeAssembly);

// One company tree, then each person's view and the status of each visible course.
void BM_SkillTreeForEveryPerson(benchmark::State& state)
{
    MemoryLookup store;
    fill(store);
    QList<Person> people;
    for (const SyncRecord* rec : store.ofType("user")) people.append(Person(*rec));
    for (auto _ : state) {
        // Assembled anew in each iteration, so the time covers one assembly plus 300 personal
        // views.
        const SkillTree tree = SkillLookups::skillTree(store);
        qsizetype valid = 0;
        for (const Person& person : people) {
            const SkillTree seen = tree.forPerson(person, store);
            for (const SkillNode& course : seen.courses())
                valid += seen.isValidOn(person, course.id, QStringLiteral("2025-06-01"));
        }
        // Using the sum keeps the compiler from dropping the status checks.
        benchmark::DoNotOptimize(valid);
    }
}
BENCHMARK(BM_SkillTreeForEveryPerson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
