#pragma once

// What the company flew in a period: flight and block time, legs, duties, night flying,
// landings, passengers, crew and fuel, in total and split by base, helicopter, activity, kind
// of activity, destination, take-off hour and date. Computed from the local store in one pass
// over each record type; nothing here writes.

#include "model/activity.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/helicopter.h"
#include "model/leg.h"
#include "model/person.h"
#include "model/roles.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class RecordLookup;

struct StatsPeriod {
    // ISO dates, both included.
    QString from;
    QString to;
    // The preset's name; none for a range the user picked.
    std::optional<QString> name;

    // "01/03/2026 - 31/03/2026", or one date when both bounds are the same.
    QString label() const;
    // Plain text order, so anything that sorts between the bounds counts.
    bool contains(const QString& date) const;
    // Calendar days, both bounds included; 0 when a bound does not read as a date.
    int days() const;

    // The name is not compared.
    bool operator==(const StatsPeriod& other) const { return from == other.from && to == other.to; }

    static StatsPeriod thisMonth(const QDate& today);
    static StatsPeriod lastMonth(const QDate& today);
    static StatsPeriod thisYear(const QDate& today);
    static StatsPeriod last12Months(const QDate& today);
    // This month, last month, this year, the last 12 months, from the local date (today when
    // not given).
    static QList<StatsPeriod> presets(const std::optional<QDate>& today = std::nullopt);
};

enum class StatsStep { day, week, month };

// Each id unset means "any".
struct StatsFilter {
    std::optional<QString> baseId;
    std::optional<QString> activityId;
    std::optional<QString> helicopterId;
    bool operator==(const StatsFilter&) const = default;
};

// One counted leg (all four times read) with its context.
struct LegFact {
    LegFact(Leg leg, int pax, QString flightId, Duty duty, std::optional<Activity> activity, std::optional<Base> base,
            std::optional<Helicopter> helicopter);

    Leg leg;
    int pax = 0;
    QString flightId;
    Duty duty;
    std::optional<Activity> activity;
    std::optional<Base> base;
    std::optional<Helicopter> helicopter;

    // Take-off to landing; over midnight adds a day; 0 when a time does not read.
    int flightMinutes() const { return flightMinutes_; }
    int blockMinutes() const { return blockMinutes_; }
    // The leg's night flag, or a night duty.
    bool night() const { return night_; }
    std::optional<int> takeoffHour() const { return takeoffHour_; }
    // The activity's name trimmed and upper-cased, "OTHER" without one.
    const QString& kind() const { return kind_; }

private:
    // Read once: every sum a leg goes into asks for them.
    int flightMinutes_ = 0;
    int blockMinutes_ = 0;
    bool night_ = false;
    std::optional<int> takeoffHour_;
    QString kind_;
};

struct StatsBucket {
    QString key;
    QString label;
    QString sub;
    int legs = 0;
    int flightMinutes = 0;
    int blockMinutes = 0;
    int landings = 0;
    int pax = 0;
    QSet<QString> flights;
    QSet<QString> dutyIds;
    std::map<QString, int> minutesByKind;

    StatsBucket() = default;
    StatsBucket(QString key, QString label, QString sub = {})
        : key(std::move(key)), label(std::move(label)), sub(std::move(sub)) {}
    // newDuty / newFlight false: the fact's duty / flight was added to this bucket just before
    // (the legs of one duty come one after another), so its sets already hold it.
    void add(const LegFact& fact, bool newDuty = true, bool newFlight = true);
};

struct PersonStats {
    QString name;
    // None for a slot that holds only a typed name.
    std::optional<QString> userId;
    std::map<CrewRole, int> minutesByRole;
    std::map<CrewRole, int> legsByRole;
    int legs = 0;
    int flightMinutes = 0;
    int nightMinutes = 0;
    QSet<QString> dutyIds;
    // The duties among dutyIds with at least one counted leg.
    QSet<QString> flownDutyIds;
};

// A map that keeps its keys in the order they first occurred.
template <class T>
class FirstSeenMap
{
public:
    T* find(const QString& key)
    {
        const auto it = index_.constFind(key);
        return it == index_.constEnd() ? nullptr : &items_[*it].second;
    }
    const T* find(const QString& key) const { return const_cast<FirstSeenMap*>(this)->find(key); }
    // The value under the key, made by make() when the key is new.
    template <class Make>
    T& get(const QString& key, Make make)
    {
        return items_[std::size_t(place(key, make))].second;
    }
    // The same, as the value's place in first-seen order.
    template <class Make>
    qsizetype place(const QString& key, Make make)
    {
        if (const auto it = index_.constFind(key); it != index_.constEnd()) return *it;
        index_.insert(key, qsizetype(items_.size()));
        items_.emplace_back(key, make());
        return qsizetype(items_.size()) - 1;
    }
    T& at(qsizetype place) { return items_[std::size_t(place)].second; }
    qsizetype size() const { return qsizetype(items_.size()); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    QList<T> values() const
    {
        QList<T> out;
        for (const auto& item : items_) out.append(item.second);
        return out;
    }

private:
    std::vector<std::pair<QString, T>> items_;
    QHash<QString, qsizetype> index_;
};

class FlightStats
{
public:
    static FlightStats compute(const RecordLookup& lookup, const StatsPeriod& period, const StatsFilter& filter = {});

    StatsPeriod period;
    StatsFilter filter;
    QList<LegFact> facts;
    // Legs of matching flights left out because a time is missing or does not read.
    int incompleteLegs = 0;
    int duties = 0;
    int dutiesFlown = 0;
    int nightShifts = 0;
    StatsBucket total{QStringLiteral("all"), QStringLiteral("All")};
    int nightLegs = 0;
    int nightMinutes = 0;
    double fuelKg = 0;
    int uplifts = 0;
    // By helicopter id; "" for uplifts without one.
    FirstSeenMap<double> fuelByHelicopter;
    FirstSeenMap<StatsBucket> byBase;
    FirstSeenMap<StatsBucket> byHelicopter;
    FirstSeenMap<StatsBucket> byActivity;
    FirstSeenMap<StatsBucket> byKind;
    // By user id, or "name:" and the typed name in lower case.
    FirstSeenMap<PersonStats> crew;
    FirstSeenMap<int> destinations;
    QList<int> takeoffHours = QList<int>(24, 0);
    StatsStep step = StatsStep::day;
    // One bucket per step of the period, in date order.
    QList<StatsBucket> timeline;
    QHash<QString, qsizetype> timelineByKey;

    // Most flight minutes first, then most duties, then by name.
    QList<PersonStats> people() const;
    // Most flight minutes first, then most legs.
    static QList<StatsBucket> ranked(const FirstSeenMap<StatsBucket>& map);
    // Rounded, halves away from zero; 0 without legs.
    int averageLegMinutes() const;
    // The timeline key of a date for this object's step; the text itself when it is no date.
    QString bucketKey(const QString& date) const;

private:
    FlightStats() = default;
    void seedTimeline();
    // Where a fact goes: whether it is its duty's first (on its helicopter), its flight's first,
    // and its timeline bucket (-1 for none).
    struct FactPlace {
        bool newDuty;
        bool newDutyOnHelicopter;
        bool newFlight;
        qsizetype timeline;
    };
    // The flight and duty ids of one bucket's sets, each once: the sets are made at the end,
    // each at its size, rather than grown one id at a time.
    struct BucketIds {
        QStringList flights;
        QStringList duties;
        void add(const LegFact& fact, bool newDuty, bool newFlight);
        void fill(StatsBucket& bucket) const;
    };
    struct PendingIds {
        BucketIds total;
        std::vector<BucketIds> byBase, byHelicopter, byActivity, byKind, timeline;
    };
    void addFact(const LegFact& fact, const FactPlace& place, PendingIds& ids);
    void fillIds(const PendingIds& ids);
    // The duty ids of a crew member's sets, each once: the sets are made at the end, each at
    // its size, rather than grown one id at a time.
    struct CrewDuties {
        QStringList duties;
        QStringList flown;
    };
    // crewDuties by place in crew.
    void addCrew(const RecordLookup& lookup, const Duty& duty, const QList<CrewSeat>& crewSeats, const QList<LegFact>& dutyFacts,
                 QHash<QString, std::optional<QString>>& names, std::vector<CrewDuties>& crewDuties);
};

namespace FlightStatsRules {
// The company's flight report: the people managers (the shell's entry asks the page right
// first).
bool canSee(const std::optional<Person>& viewer);
} // namespace FlightStatsRules
