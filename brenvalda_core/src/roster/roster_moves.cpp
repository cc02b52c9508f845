#include "roster/roster_moves.h"

#include "line/line_swap.h"
#include "model/sort_keys.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

bool RosterTime::valid(QStringView text)
{
    // ^([01]\d|2[0-3]):[0-5]\d$
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (text.size() != 5 || text[2] != u':' || !digit(text[0]) || !digit(text[1]) || !digit(text[3]) || !digit(text[4]))
        return false;
    return (text[0] < u'2' || (text[0] == u'2' && text[1] <= u'3')) && text[3] <= u'5';
}

std::optional<RosterTime> RosterTime::parse(const Json& value)
{
    const auto text = jsonText(value);
    if (!text) return std::nullopt;
    const QStringList sides = text->split(u'-');
    if (sides.size() != 2) return std::nullopt;
    RosterTime t{valid(sides[0]) ? sides[0] : QString(), valid(sides[1]) ? sides[1] : QString()};
    if (t.from.isEmpty() && t.until.isEmpty()) return std::nullopt;
    return t;
}

QString RosterTime::label() const
{
    if (!from.isEmpty() && !until.isEmpty()) return from + u'-' + until;
    if (!from.isEmpty()) return QStringLiteral("from ") + from;
    return QStringLiteral("until ") + until;
}

std::optional<QString> RosterTime::stored() const
{
    if (from.isEmpty() && until.isEmpty()) return std::nullopt;
    return from + u'-' + until;
}

QString RosterPersonTimes::timeKey(const QString& personId) { return QStringLiteral("t.") + personId; }

std::optional<RosterTime> RosterPersonTimes::timeOf(const Roster& roster, const QString& personId)
{
    return RosterTime::parse(roster.record()[timeKey(personId)]);
}

QString HeliMove::key() const { return HeliMoves::shiftKey(date, shift); }

QString HeliMoves::shiftKey(const QString& date, Shift shift) { return date + u'|' + ::key(shift); }

namespace {

struct Stay {
    QString date;
    Shift shift;
    QString baseId;
};

// The shifts a move can start from, by each helicopter they name, in the order of their day; a
// date that is no plain ISO day counts before any. Whether a helicopter has such a shift before
// a day is then two searches, not a walk back through the years.
const RecordIndexSpec& shiftsByHelicopter()
{
    static const RecordIndexSpec spec(
        Roster::recordType, {"_deleted", "activityId", "extra", "date", "baseId", "helicopterId", "heliAt"},
        [](const SyncRecord& record, std::vector<std::string>& keys) {
            const Roster roster(record);
            if (roster.isDeleted() || roster.activityId().isEmpty() || roster.isExtra() || roster.date().isEmpty() ||
                roster.baseId().isEmpty())
                return;
            if (const auto own = roster.helicopterId()) keys.push_back(own->toStdString());
            for (const HeliTime& change : RosterHelicopterTimes::helicopterTimes(roster))
                keys.push_back(change.helicopterId.toStdString());
        },
        [](const SyncRecord& record) -> std::int64_t {
            const QString date = Roster(record).date();
            const QDate day = QDate::fromString(date, Qt::ISODate);
            return day.isValid() && day.toString(Qt::ISODate) == date ? day.toJulianDay() : std::numeric_limits<std::int64_t>::min();
        });
    return spec;
}

} // namespace

QList<HeliMove> HeliMoves::of(const RecordLookup& lookup, const QString& from, const QString& to)
{
    static const RecordIndexSpec& byDate = RecordIndexSpec::field(Roster::recordType, QStringLiteral("date"));
    QHash<QString, QList<Stay>> stays;
    // The regular shifts among the records with a date below `below` (all when null); only of
    // the helicopters in `only` when given. Gives the helicopters met.
    const auto collect = [&](const QList<const SyncRecord*>& records, const QString* below,
                             const QSet<QString>* only) {
        QSet<QString> met;
        for (const SyncRecord* rec : records) {
            const Roster roster(*rec);
            if (roster.isDeleted() || roster.activityId().isEmpty() || roster.isExtra()) continue;
            const QString date = roster.date();
            const QString baseId = roster.baseId();
            if (date.isEmpty() || baseId.isEmpty() || (below && date >= *below)) continue;

            QStringList helis;
            if (const auto own = roster.helicopterId()) helis.append(*own);
            for (const HeliTime& change : RosterHelicopterTimes::helicopterTimes(roster))
                if (!helis.contains(change.helicopterId)) helis.append(change.helicopterId);
            for (const QString& heli : helis) {
                if (only && !only->contains(heli)) continue;
                met.insert(heli);
                stays[heli].append(Stay{date, roster.shift(), baseId});
            }
        }
        return met;
    };

    // The shifts of the range, then for each of their helicopters its last shift before the
    // range: looked for in spans of days that double going back, the last span reaching the
    // earliest record. Shifts after the range change no move in it.
    const QSet<QString> inRange = collect(lookup.indexedIn(byDate, from, to), nullptr, nullptr);
    QSet<QString> wanted = inRange;
    QString below = from;
    const QDate first = QDate::fromString(from, Qt::ISODate);
    // Read through even with no helicopter to look for: built while the store holds few shifts,
    // the index is then kept up on the work threads as records arrive, not built whole on the
    // first look after a large synchronisation.
    if (wanted.isEmpty()) lookup.indexedCount(shiftsByHelicopter(), QString(), 0, 0);
    // A helicopter with no shift before the range (new in the fleet) is not looked for.
    if (first.isValid() && first.toString(Qt::ISODate) == from)
        wanted.removeIf([&](const QString& heli) {
            return lookup.indexedCount(shiftsByHelicopter(), heli, std::numeric_limits<std::int64_t>::min(), first.toJulianDay() - 1) == 0;
        });
    for (qint64 span = 7; !wanted.isEmpty(); span *= 2) {
        const QDate start = first.isValid() ? first.addDays(-span) : QDate();
        const bool last = !start.isValid() || start.year() < 1;
        const QString lowest = last ? QString() : start.toString(Qt::ISODate);
        wanted -= collect(lookup.indexedIn(byDate, lowest, below), &below, &wanted);
        if (last) break;
        below = lowest;
    }

    QList<HeliMove> moves;
    for (const QString& heli : inRange) {
        QList<Stay>& list = stays[heli];
        sortByKey(list, [](const Stay& s) { return std::pair(s.date, index(s.shift)); });
        const QString* previous = nullptr;
        for (const Stay& s : list) {
            if (previous && *previous != s.baseId && s.date >= from && s.date <= to)
                moves.append(HeliMove{heli, s.date, s.shift, *previous, s.baseId});
            previous = &s.baseId;
        }
    }
    sortByKey(moves, [](const HeliMove& m) { return std::tuple(m.date, index(m.shift), m.heliId); });
    return moves;
}

QList<ShiftMoves> HeliMoves::byShift(const QList<HeliMove>& moves)
{
    QList<ShiftMoves> out;
    QHash<QString, qsizetype> at;
    for (const HeliMove& m : moves) {
        const QString k = m.key();
        auto it = at.find(k);
        if (it == at.end()) {
            it = at.insert(k, out.size());
            out.append(ShiftMoves{k, {}});
        }
        out[*it].moves.append(m);
    }
    return out;
}
