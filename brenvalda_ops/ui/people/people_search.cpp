/*
 * Ranks people against a typed name. closestPeople scores each full name with nameScore, drops
 * those without a score, sorts the rest and keeps the first five. nameScore compares folded text
 * and turns to editDistance for words that are close but not equal.
 */
#include "ui/people/people_search.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <vector>

namespace PeopleSearch {

QString foldName(const QString& text)
{
    // Both strings must keep the same length and order, since a letter's position in the first
    // picks its replacement in the second. Lower casing comes first because the table has no
    // capitals.
    static const QString accented = QStringLiteral("àáâãäåçèéêëìíîïñòóôõöùúûüýÿ");
    static const QString plain = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyy");
    QString out = text.toLower();
    for (QChar& c : out) {
        const qsizetype at = accented.indexOf(c);
        if (at >= 0) c = plain.at(at);
    }
    return out;
}

int editDistance(const QString& a, const QString& b)
{
    if (a == b) return 0;
    const qsizetype m = b.size();
    // Three rows are enough: the swap check looks two rows back. "matr" against "mart" costs 1
    // through that check and would cost 2 without it.
    std::vector<int> before(m + 1, 0), previous(m + 1), current(m + 1);
    for (qsizetype j = 0; j <= m; ++j) previous[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= m; ++j) {
            int best = std::min(previous[j] + 1, current[j - 1] + 1);
            best = std::min(best, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1));
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, before[j - 2] + 1);
            current[j] = best;
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[m];
}

std::optional<double> nameScore(const QString& query, const QString& name)
{
    const QString q = foldName(query).trimmed();
    if (q.isEmpty()) return std::nullopt;
    const QString n = foldName(name).trimmed();
    if (n.startsWith(q)) return 0.0;
    double s = n.contains(q) ? 1.0 : std::numeric_limits<double>::infinity();
    const qsizetype len = q.size();
    // Up to two letters allow no errors, three or four allow one, longer queries two. Otherwise a
    // very short query would match almost any word.
    const int allowance = len <= 2 ? 0 : len <= 4 ? 1 : 2;
    if (allowance > 0) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QString& w : n.split(blanks, Qt::SkipEmptyParts)) {
            const QString p = w.size() > len ? w.left(len) : w;
            // The cut word serves half-typed names: "matr" against "martina" is compared with
            // "mart" and scores 3. The whole word serves a left-out letter: "martna" is 2 away
            // from "martin" but 1 from "martina".
            const int d = std::min(editDistance(q, p), editDistance(q, w));
            if (d <= allowance) s = std::min(s, 2.0 + d);
        }
    }
    if (q.contains(QLatin1Char(' '))) {
        const int d = editDistance(q, n);
        if (d <= (len <= 5 ? 1 : 2)) s = std::min(s, 2.0 + d);
    }
    if (s == std::numeric_limits<double>::infinity()) return std::nullopt;
    return s;
}

QList<Person> closestPeople(const QList<Person>& people, const QString& query)
{
    struct Scored {
        double score;
        QString name;
        qsizetype at;
    };
    std::vector<Scored> found;
    for (qsizetype i = 0; i < people.size(); ++i) {
        const QString name = people[i].fullName();
        if (const std::optional<double> s = nameScore(query, name)) found.push_back({*s, name, i});
    }
    // People with equal score and equal name keep the order of the incoming list.
    std::stable_sort(found.begin(), found.end(), [](const Scored& x, const Scored& y) {
        if (x.score != y.score) return x.score < y.score;
        return x.name < y.name;
    });
    QList<Person> out;
    for (std::size_t i = 0; i < found.size() && i < 5; ++i) out.push_back(people[found[i].at]);
    return out;
}

} // namespace PeopleSearch
