// The people and duty lists over a store of the size of a large company: 2 000 people and
// 50 000 duties of realistic shape (crew seats, times and stamps on every field); and one
// day's duties of an activity over one year and over twenty years of stored duties; a person's
// unread count over one year and ten years of direct messages; filing the duties as they
// arrive packed from a synchronisation under the index of the people on them.
#include "comms/comms_lookups.h"
#include "model/lookups.h"
#include "model/duty.h"
#include "flight/flight_log.h"
#include "model/memory_lookup.h"
#include "model/record_index.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr int peopleCount = 2000;
constexpr int dutyCount = 50000;

// Field keys shared between records, as the store's decoder shares them.
const QString& key(const char* text)
{
    static QHash<QByteArray, QString> keys;
    auto it = keys.find(text);
    if (it == keys.end()) it = keys.insert(text, QString::fromLatin1(text));
    return *it;
}

FieldValue value(Json v)
{
    return FieldValue{std::move(v), QStringLiteral("00000m2k3x9qo-00000-k2f8d0a9qz"), QStringLiteral("user-1")};
}

void fill(MemoryLookup& m)
{
    std::mt19937 random(11);
    static const char* lastNames[] = {"Rossi", "bianchi", "Verdi", "Esposito", "colombo", "Ricci", "Marino", "Greco"};
    static const char* firstNames[] = {"Anna", "marco", "Luca", "giulia", "Sara", "Paolo"};
    for (int p = 0; p < peopleCount; ++p) {
        SyncRecord rec(QStringLiteral("user-%1").arg(p), QStringLiteral("user"));
        rec.setField(key("lastName"), value(toJson(QString::fromLatin1(lastNames[random() % 8]) + QString::number(random() % 300))));
        rec.setField(key("firstName"), value(toJson(QString::fromLatin1(firstNames[random() % 6]))));
        rec.setField(key("username"), value(toJson(rec.id)));
        rec.setField(key("roles"), value(JsonArray{p % 50 == 0 ? "station" : "pilot", "tcm"}));
        rec.setField(key("homeBaseId"), value("base-1"));
        rec.setField(key("phone"), value("+39 080 000000"));
        if (p % 20 == 0) rec.setField(key("active"), value(false));
        if (p % 97 == 0) rec.setField(key("_deleted"), value(true));
        m.put(rec);
    }
    const QDate first(2020, 1, 1);
    for (int d = 0; d < dutyCount; ++d) {
        const QString activity = QStringLiteral("act-%1").arg(d % 12);
        const QString date = first.addDays((d * 7919) % 1800).toString(Qt::ISODate);
        const QString shift = d % 3 ? QStringLiteral("day") : QStringLiteral("night");
        SyncRecord rec(QStringLiteral("duty:%1:%2:%3#%4").arg(activity, date, shift).arg(d), QStringLiteral("duty"));
        rec.setField(key("activityId"), value(toJson(activity)));
        rec.setField(key("baseId"), value("base-1"));
        rec.setField(key("date"), value(toJson(date)));
        rec.setField(key("shift"), value(toJson(shift)));
        rec.setField(key("helicopterId"), value("heli-1"));
        rec.setField(key("crew.commander"), value(JsonObject{{"userId", "user-1"}, {"weight", 80}}));
        rec.setField(key("crew.copilot"), value(JsonObject{{"userId", "user-2"}}));
        rec.setField(key("crew.tcm"), value(JsonObject{{"userId", "user-3"}}));
        rec.setField(key("finishedAt"), value("2024-03-05T19:30:00.000Z"));
        if (d % 10 == 0) rec.setField(key("archivedFrom"), value("duty:old"));
        if (d % 113 == 0) rec.setField(key("_deleted"), value(true));
        m.put(rec);
    }
}

const MemoryLookup& store()
{
    static MemoryLookup lookup;
    static const bool filled = (fill(lookup), true);
    (void)filled;
    return lookup;
}

void lookupsPeople(benchmark::State& state)
{
    const MemoryLookup& lookup = store();
    for (auto _ : state) benchmark::DoNotOptimize(Lookups::people(lookup));
    state.SetItemsProcessed(state.iterations() * peopleCount);
}
BENCHMARK(lookupsPeople)->Unit(benchmark::kMillisecond);

void lookupsDuties(benchmark::State& state)
{
    const MemoryLookup& lookup = store();
    for (auto _ : state) benchmark::DoNotOptimize(Lookups::duties(lookup));
    state.SetItemsProcessed(state.iterations() * dutyCount);
}
BENCHMARK(lookupsDuties)->Unit(benchmark::kMillisecond);

void lookupsDutiesOfActivityAndDate(benchmark::State& state)
{
    const MemoryLookup& lookup = store();
    const Lookups::DutiesOptions options{.activityId = QStringLiteral("act-3"), .date = QStringLiteral("2022-06-01"),
                                         .includeArchived = false};
    for (auto _ : state) benchmark::DoNotOptimize(Lookups::duties(lookup, options));
    state.SetItemsProcessed(state.iterations() * dutyCount);
}
BENCHMARK(lookupsDutiesOfActivityAndDate)->Unit(benchmark::kMillisecond);

// Six activities with a day and a night duty every day for the given years, crew in seats.
void fillYears(MemoryLookup& m, int years)
{
    const QDate first(2006, 1, 1);
    int n = 0;
    for (QDate day = first; day < first.addYears(years); day = day.addDays(1)) {
        const QString date = day.toString(Qt::ISODate);
        for (int a = 0; a < 6; ++a)
            for (const char* shift : {"day", "night"}) {
                const QString activity = QStringLiteral("act-%1").arg(a);
                SyncRecord rec(QStringLiteral("duty:%1:%2:%3").arg(activity, date, QString::fromLatin1(shift)), QStringLiteral("duty"));
                rec.setField(key("activityId"), value(toJson(activity)));
                rec.setField(key("date"), value(toJson(date)));
                rec.setField(key("shift"), value(shift));
                rec.setField(key("crew.commander"), value(JsonObject{{"userId", toJson(QStringLiteral("user-%1").arg(n++ % 40))}}));
                rec.setField(key("finishedAt"), value("2024-03-05T19:30:00.000Z"));
                m.put(rec);
            }
    }
}

// One day's duties of an activity with 1 and with 20 years stored: the same answer, and the
// cost must stay flat (ratio within the limit).
void dayOfActivityDutiesFlatInYears(benchmark::State& state)
{
    MemoryLookup few;
    MemoryLookup many;
    fillYears(few, 1);
    fillYears(many, 20);
    const Lookups::DutiesOptions options{.activityId = QStringLiteral("act-3"), .date = QStringLiteral("2006-06-01"),
                                         .includeArchived = false};
    constexpr int rounds = 200;
    using Clock = std::chrono::steady_clock;
    std::vector<double> fewTimes, manyTimes;
    qsizetype fewCount = 0, manyCount = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        for (int i = 0; i < rounds; ++i) fewCount = Lookups::duties(few, options).size();
        fewTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count() / rounds);
        started = Clock::now();
        for (int i = 0; i < rounds; ++i) manyCount = Lookups::duties(many, options).size();
        manyTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count() / rounds);
        state.SetIterationTime(manyTimes.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["duties_1y"] = static_cast<double>(fewCount);
    state.counters["duties_20y"] = static_cast<double>(manyCount);
    state.counters["us_1y"] = median(fewTimes) * 1e6;
    state.counters["us_20y"] = median(manyTimes) * 1e6;
    state.counters["ratio"] = median(manyTimes) / median(fewTimes);
    state.counters["ratio_limit"] = 1.5;
}
BENCHMARK(dayOfActivityDutiesFlatInYears)->Unit(benchmark::kMicrosecond)->Iterations(15)->UseManualTime();

// 200 people; the person writes with 40 of them, five messages a day over the years, all read
// to the last day but the last day's.
void fillDirectMessages(MemoryLookup& m, int years)
{
    for (int p = 0; p < 200; ++p) {
        SyncRecord rec(QStringLiteral("user-%1").arg(p), QStringLiteral("user"));
        rec.setField(key("firstName"), value(toJson(QStringLiteral("P%1").arg(p))));
        rec.setField(key("roles"), value(JsonArray{"pilot"}));
        m.put(rec);
    }
    const QDate last(2025, 12, 31);
    const QDate first = last.addYears(-years).addDays(1);
    int n = 0;
    for (QDate day = first; day <= last; day = day.addDays(1))
        for (int k = 0; k < 5; ++k, ++n) {
            const QString other = QStringLiteral("user-%1").arg(1 + n % 40);
            SyncRecord rec(QStringLiteral("msg-%1").arg(n), QStringLiteral("chatMessage"));
            rec.setField(key("chatId"), value(toJson(ChatIds::direct(QStringLiteral("user-0"), other))));
            rec.setField(key("from"), value(toJson(k % 2 ? QStringLiteral("user-0") : other)));
            rec.setField(key("at"), value(toJson(QDateTime(day, QTime(8 + k, 0), Qt::UTC).toString(Qt::ISODateWithMs))));
            rec.setField(key("text"), value("On my way"));
            m.put(rec);
        }
    SyncRecord read(ChatRead::idFor(QStringLiteral("user-0")), ChatRead::recordType);
    for (int o = 1; o <= 40; ++o)
        read.setField(ChatRead::key(ChatIds::direct(QStringLiteral("user-0"), QStringLiteral("user-%1").arg(o))),
                      value(toJson(QDateTime(last, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs))));
    m.put(read);
}

// The unread count with 1 and with 10 years of direct messages stored: the same answer, and
// the cost must stay flat (ratio within the limit). The first count builds the indexes.
void unreadCountFlatInDirectMessages(benchmark::State& state)
{
    MemoryLookup few;
    MemoryLookup many;
    fillDirectMessages(few, 1);
    fillDirectMessages(many, 10);
    const Person person(*few.get(QStringLiteral("user-0")));
    const Person samePerson(*many.get(QStringLiteral("user-0")));
    const QDateTime now(QDate(2025, 12, 31), QTime(20, 0), Qt::UTC);
    int fewCount = CommsLookups::unreadCount(few, person, now);
    int manyCount = CommsLookups::unreadCount(many, samePerson, now);
    if (fewCount != manyCount || fewCount == 0) state.SkipWithError("the counts differ or are zero");
    constexpr int rounds = 50;
    using Clock = std::chrono::steady_clock;
    std::vector<double> fewTimes, manyTimes;
    for (auto _ : state) {
        auto started = Clock::now();
        for (int i = 0; i < rounds; ++i) fewCount = CommsLookups::unreadCount(few, person, now);
        fewTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count() / rounds);
        started = Clock::now();
        for (int i = 0; i < rounds; ++i) manyCount = CommsLookups::unreadCount(many, samePerson, now);
        manyTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count() / rounds);
        state.SetIterationTime(manyTimes.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["unread"] = manyCount;
    state.counters["messages_10y"] = static_cast<double>(many.ofType(QStringLiteral("chatMessage")).size());
    state.counters["us_1y"] = median(fewTimes) * 1e6;
    state.counters["us_10y"] = median(manyTimes) * 1e6;
    state.counters["ratio"] = median(manyTimes) / median(fewTimes);
    state.counters["ratio_limit"] = 1.5;
}
BENCHMARK(unreadCountFlatInDirectMessages)->Unit(benchmark::kMicrosecond)->Iterations(9)->UseManualTime();

// A record in the packed form a synchronisation brings it in.
SyncRecord arriving(const SyncRecord& record)
{
    const QByteArray bytes = record.packedFields();
    return SyncRecord::fromPacked(record.id, record.type, record.seq, std::string_view(bytes.constData(), bytes.size()));
}

// Works out where each record goes under the index, as the work threads do with a screen's
// indexes built; the keys of one pass.
std::size_t fileEach(benchmark::State& state, const std::vector<SyncRecord>& packed, const RecordIndexSpec& index)
{
    const std::vector<const RecordIndexSpec*> specs{&index};
    std::size_t keys = 0;
    for (auto _ : state) {
        keys = 0;
        for (const SyncRecord& record : packed)
            for (const RecordIndex::Filing& filing : RecordIndex::filingsOf(record, specs)) keys += filing.keys.size();
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(packed.size()));
    return keys;
}

// The duties under the people index.
void fileArrivingDutiesByPerson(benchmark::State& state)
{
    std::vector<SyncRecord> packed;
    for (const SyncRecord* record : store().ofType(QStringLiteral("duty"))) packed.push_back(arriving(*record));
    if (fileEach(state, packed, Duty::byPerson()) == 0) state.SkipWithError("no duty was filed under a person");
}
BENCHMARK(fileArrivingDutiesByPerson)->Unit(benchmark::kMillisecond);

// Recorded flights under their local day, each flight's day taken from its first time: 20 000
// flights over five years.
void fileArrivingFlightsByDay(benchmark::State& state)
{
    std::vector<SyncRecord> packed;
    const QDateTime first(QDate(2021, 1, 1), QTime(6, 0), QTimeZone::utc());
    for (int f = 0; f < 20000; ++f) {
        SyncRecord rec(QStringLiteral("flight-%1").arg(f), FlightLog::recordType);
        const QDateTime on = first.addSecs(qint64(f) * 7919);
        const auto at = [&](int minutes) { return value(FlightTime::isoUtcJson(on.addSecs(minutes * 60))); };
        rec.setField(key("helicopterId"), value("heli-1"));
        rec.setField(key("t.engineOn"), at(0));
        rec.setField(key("t.takeoff"), at(4));
        rec.setField(key("t.landing"), at(52));
        rec.setField(key("t.engineOff"), at(55));
        rec.setField(key("recordedBy"), value("user-1"));
        packed.push_back(arriving(rec));
    }
    if (fileEach(state, packed, FlightLog::byDay()) != packed.size()) state.SkipWithError("a flight was not filed under its day");
}
BENCHMARK(fileArrivingFlightsByDay)->Unit(benchmark::kMillisecond);

// A screen's first read of an index after a synchronisation brought the records: every duty,
// packed as it arrived, filed under the people of its crew and under its day.
void firstBuildOverArrivedDuties(benchmark::State& state)
{
    std::vector<SyncRecord> packed;
    for (const SyncRecord* record : store().ofType(QStringLiteral("duty"))) packed.push_back(arriving(*record));
    QList<const SyncRecord*> records;
    for (const SyncRecord& record : packed) records.append(&record);
    const RecordIndexSpec& spec = state.range(0) == 0 ? Duty::byPerson() : RecordIndexSpec::field(Duty::recordType, QStringLiteral("date"));
    std::size_t found = 0;
    for (auto _ : state) {
        RecordIndex index([&](const QString&) { return records; });
        found = index.itemsIn(spec, "", "\xff").size();
    }
    if (found == 0) state.SkipWithError("nothing was filed");
    state.counters["filed"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(packed.size()));
}
BENCHMARK(firstBuildOverArrivedDuties)->ArgName("byDate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
