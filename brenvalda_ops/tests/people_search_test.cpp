// Name search of the people screen: folding, the edit distance and the score levels.
#include "ui/people/people_search.h"

#include <gtest/gtest.h>

#include <list>

using namespace PeopleSearch;

namespace {

// Persons point into their records, so the records live in a list of their own.
std::list<SyncRecord> searchRecords;

Person personNamed(const QString& first, const QString& last)
{
    SyncRecord& r = searchRecords.emplace_back(QStringLiteral("u-") + first + last, QStringLiteral("user"));
    r.setField(QStringLiteral("firstName"), FieldValue{Json(std::string_view(first.toStdString())), QStringLiteral("t1"), {}});
    r.setField(QStringLiteral("lastName"), FieldValue{Json(std::string_view(last.toStdString())), QStringLiteral("t1"), {}});
    return Person(r);
}

struct ScoreCase {
    const char* query;
    const char* name;
    std::optional<double> score;
};

TEST(PeopleSearch, ScoresQueriesAgainstNames)
{
    const ScoreCase cases[] = {
        {"", "Anna Bianchi", std::nullopt},
        {"   ", "Anna Bianchi", std::nullopt},
        {"ann", "Anna Bianchi", 0},
        {"ANNA", "Anna Bianchi", 0},
        {"JOSÉ", "Jose Ortega", 0},
        {"jose", "José Ortega", 0},
        {"bia", "Anna Bianchi", 1},    // beginning of the last name only
        {"nch", "Anna Bianchi", 1},    // inside a word
        {"zx", "Anna Bianchi", std::nullopt},
        {"bx", "Anna Bianchi", std::nullopt},  // two letters: no typing errors allowed
        {"bxa", "Anna Bianchi", 3},    // one wrong letter
        {"bxx", "Anna Bianchi", std::nullopt},
        {"iba", "Anna Bianchi", 3},    // first two letters swapped count once
        {"anna bianchx", "Anna Bianchi", 1 + 2}, // whole-name rule, one error
        {"ana bianci", "Anna Bianchi", 4},       // two errors over the whole name
        {"an bi", "Anna Bianchi", std::nullopt}, // five characters: whole name allows one error
    };
    for (const ScoreCase& c : cases) {
        const std::optional<double> got = nameScore(QString::fromUtf8(c.query), QString::fromUtf8(c.name));
        EXPECT_EQ(got, c.score) << c.query << " / " << c.name;
    }
}

TEST(PeopleSearch, EditDistanceCountsOnlyNeighbourSwaps)
{
    EXPECT_EQ(editDistance("ab", "ba"), 1);
    EXPECT_EQ(editDistance("abc", "ca"), 3);
    EXPECT_EQ(editDistance("", "abc"), 3);
    EXPECT_EQ(editDistance("abc", ""), 3);
    EXPECT_EQ(editDistance("kitten", "sitting"), 3);
    EXPECT_EQ(foldName(QStringLiteral("ÀÉÎÕÜÇÑÝ ßøæ")), QStringLiteral("aeioucny ßøæ"));
}

TEST(PeopleSearch, OffersTheFiveBestByScoreThenName)
{
    QList<Person> people{personNamed("Marta", "Zeta"), personNamed("Mario", "Bassi"), personNamed("Mara", "Conti"),
                         personNamed("Marco", "Neri"), personNamed("Martin", "Alt"), personNamed("Mar", "Lo"),
                         personNamed("Anna", "Marini")};
    const QList<Person> best = closestPeople(people, QStringLiteral("mar"));
    QStringList names;
    for (const Person& p : best) names << p.fullName();
    // Six begin with "mar"; the last of them by name ("Martin Alt") is left out, and so is Anna
    // Marini, found only inside the name.
    EXPECT_EQ(names, (QStringList{"Mar Lo", "Mara Conti", "Marco Neri", "Mario Bassi", "Marta Zeta"}));
    EXPECT_TRUE(closestPeople(people, QStringLiteral("  ")).isEmpty());
}

} // namespace
