#pragma once

// Finding people by name while the search field is typed: case, accents, partial words and a
// few typing errors are tolerated. Lower scores are better; no match is nullopt.

#include "model/person.h"

#include <QList>
#include <QString>

#include <optional>

namespace PeopleSearch {

// Lower case, with the accented Latin letters replaced by plain ones.
QString foldName(const QString& text);
// Optimal-string-alignment distance (neighbouring swaps count once), in UTF-16 units.
int editDistance(const QString& a, const QString& b);
// 0: the name begins with the query; 1: contains it; 2 + d: d typing errors from a word's
// beginning, a whole word or, for queries of several words, the whole name.
std::optional<double> nameScore(const QString& query, const QString& name);
// The five best, best first; equal scores by full name in code-unit order.
QList<Person> closestPeople(const QList<Person>& people, const QString& query);

} // namespace PeopleSearch
