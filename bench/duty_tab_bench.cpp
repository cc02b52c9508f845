// One patch to the shown duty plus the queries the Duty tab makes when it refreshes, over a
// device store of 50 000 duties (ten activities, a day and a night duty each day for seven
// years) with their rosters, OFP flights and legs: the time must stay under a millisecond.
// Reported as the median beside the limit.
#include "duty/duty_helicopter.h"
#include "model/hlc.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "util/dates.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Times one edit of a duty together with the lookups that follow it, on a large store. The store
// is filled and flushed once, and queried once before the rounds begin. Each round then patches
// the notes of the same duty and repeats the same lookups at once, so whatever the patch makes
// them redo falls inside the measured span. The times are sorted for a median, reported as a ratio
// to one millisecond.
constexpr int kDuties = 50000;
constexpr int kActivities = 10;
const QDate kFirstDay(2018, 1, 1);

// All filled fields carry the same stamp and author. That is enough because no record is filled
// twice, so no two values compete.
FieldValue benchField(Json v, qint64 at)
{
    return FieldValue{std::move(v), Hlc{at, 0, QStringLiteral("server")}.pack(), QStringLiteral("u-1")};
}

// Spreads the duties over 60 people. Duty n takes persons n and n + 7, who always differ: n = 55
// gives u-55 and u-2.
QString personOf(int n) { return QStringLiteral("u-%1").arg(n % 60); }

// The records as a first sync brings them, merged in batches.
void fillDutyStore(Repo& repo)
{
    const qint64 at = 1'700'000'000'000;
    std::vector<SyncRecord> batch;
    const auto flush = [&] {
        repo.mergeRemote(batch);
        batch.clear();
    };
    int n = 0;
    for (int day = 0; n < kDuties; ++day) {
        const QString date = isoDate(kFirstDay.addDays(day));
        for (int a = 0; a < kActivities && n < kDuties; ++a)
            for (const char* shiftName : {"day", "night"}) {
                // Leaves the shift loop only; the conditions of the outer loops then end those. It
                // matters for an odd kDuties, where the filling stops between day and night.
                if (n >= kDuties) break;
                const QString activity = QStringLiteral("act-%1").arg(a);
                const QString shift = QString::fromLatin1(shiftName);
                // The benchmark finds the shown duty by building its id with the same call, so
                // activity, date text and shift name must keep the same form in both places.
                const QString dutyId = Ids::duty(activity, date, shift);
                SyncRecord duty(dutyId, QStringLiteral("duty"));
                duty.setField(QStringLiteral("activityId"), benchField(toJson(activity), at));
                duty.setField(QStringLiteral("date"), benchField(toJson(date), at));
                duty.setField(QStringLiteral("shift"), benchField(toJson(shift), at));
                duty.setField(QStringLiteral("helicopterId"), benchField("heli-1", at));
                duty.setField(QStringLiteral("crew.commander"), benchField(JsonObject{{"userId", toJson(personOf(n))}}, at));
                duty.setField(QStringLiteral("crew.tcm"), benchField(JsonObject{{"userId", toJson(personOf(n + 7))}}, at));
                batch.push_back(std::move(duty));

                SyncRecord roster(Ids::roster(activity, date, shift), QStringLiteral("roster"));
                roster.setField(QStringLiteral("activityId"), benchField(toJson(activity), at));
                roster.setField(QStringLiteral("baseId"), benchField("base-1", at));
                roster.setField(QStringLiteral("date"), benchField(toJson(date), at));
                roster.setField(QStringLiteral("shift"), benchField(toJson(shift), at));
                roster.setField(Roster::personKey(personOf(n)), benchField(true, at));
                roster.setField(Roster::personKey(personOf(n + 7)), benchField(true, at));
                batch.push_back(std::move(roster));

                // Flight and leg ids are built from the duty's id, so they are as unique as the
                // duty and need no counter.
                const QString flightId = dutyId + QStringLiteral(":ofp");
                SyncRecord flight(flightId, QStringLiteral("form"));
                flight.setField(QStringLiteral("formType"), benchField("ofp", at));
                flight.setField(QStringLiteral("dutyId"), benchField(toJson(dutyId), at));
                flight.setField(QStringLiteral("createdAt"), benchField(toJson(date + QStringLiteral("T08:00:00.000Z")), at));
                batch.push_back(std::move(flight));
                for (int i = 0; i < 2; ++i) {
                    SyncRecord leg(flightId + QStringLiteral(":leg%1").arg(i), QStringLiteral("leg"));
                    leg.setField(QStringLiteral("flightId"), benchField(toJson(flightId), at));
                    leg.setField(QStringLiteral("dutyId"), benchField(toJson(dutyId), at));
                    leg.setField(QStringLiteral("index"), benchField(i + 1, at));
                    leg.setField(QStringLiteral("from"), benchField("BASE", at));
                    leg.setField(QStringLiteral("to"), benchField("HOSP", at));
                    batch.push_back(std::move(leg));
                }
                ++n;
                // Checked after a complete duty, so its five records share a batch. 5000 records
                // are 1000 duties, and the whole store takes 50 batches.
                if (batch.size() >= 5000) flush();
            }
    }
    // Merges a last batch of fewer than 5000 records. With 50 000 duties the loop has already
    // merged everything and this batch is empty.
    flush();
}

// What the Duty tab reads for the shown day, activity and shift, and for the signed-in person.
std::size_t dutyTabQueries(const Repo& repo, const QString& date, const QString& activity, const QString& dutyId,
                           const QString& person, const QDateTime& now)
{
    // Sizes and hits are added up so that every lookup's result is used.
    std::size_t seen = 0;
    seen += static_cast<std::size_t>(Lookups::duties(repo, {.activityId = activity, .date = date, .includeArchived = false}).size());
    seen += static_cast<std::size_t>(Lookups::rostersOn(repo, date).size());
    seen += static_cast<std::size_t>(Lookups::rostersOf(repo, person, date).size());
    seen += static_cast<std::size_t>(Lookups::extrasOn(repo, date, activity).size());
    seen += Lookups::roster(repo, activity, date, Shift::day) ? 1 : 0;
    seen += DutyHelicopter::currentDutyOf(person, repo, now) ? 1 : 0;
    seen += Lookups::duty(repo, dutyId) ? 1 : 0;
    seen += static_cast<std::size_t>(Lookups::flightsOf(repo, dutyId).size());
    seen += static_cast<std::size_t>(Lookups::legsOfDuty(repo, dutyId).size());
    return seen;
}

void BM_DutyTabPatchAndQueries(benchmark::State& state)
{
    QTemporaryDir dir;
    // dir is declared before repo, so the store is closed before its directory is removed.
    Repo repo(RepoOptions{.path = dir.filePath(QStringLiteral("brenvalda_ops.db")), .wall = {},
                          .blobCacheBytes = BlobCache::kDefaultMaxBytes});
    fillDutyStore(repo);
    // Lets the writes of the filling finish first, so that they do not weigh on the timed rounds.
    repo.flush();
    // Day 1200 of 2500 lies well inside the store. Its first duty has n = 1200 * 20 = 24000, and
    // 24000 % 60 = 0, so person u-0 is commander of the day duty of act-0 on that date, not of the
    // shown act-4 duty.
    const QDate shown = kFirstDay.addDays(1200);
    const QString date = isoDate(shown);
    const QString activity = QStringLiteral("act-4");
    const QString dutyId = Ids::duty(activity, date, QStringLiteral("day"));
    const QString person = personOf(0);
    // A fixed time on the shown day keeps the result independent of when the benchmark runs.
    const QDateTime now(shown, QTime(10, 0), QTimeZone::systemTimeZone());
    // The first refresh builds the indexes; the screen's later ones are what is measured.
    dutyTabQueries(repo, date, activity, dutyId, person, now);

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    std::size_t seen = 0;
    qint64 round = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        // The rising number makes each note differ from the one before, so every round patches in
        // a new value.
        repo.patch(QStringLiteral("duty"), dutyId, {{"notes", toJson(QStringLiteral("note %1").arg(++round))}});
        seen = dutyTabQueries(repo, date, activity, dutyId, person, now);
        times.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        state.SetIterationTime(times.back());
        // Events waiting after the patch are handled here, after the round's time was taken, so
        // they neither count nor pile up over the rounds.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    repo.flush();
    std::sort(times.begin(), times.end());
    // With 500 rounds this is element 250, the upper of the two middle values.
    const double median = times[times.size() / 2];
    state.counters["duties"] = static_cast<double>(repo.ofType(QStringLiteral("duty")).size());
    state.counters["answers"] = static_cast<double>(seen);
    state.counters["median_ms"] = median * 1e3;
    state.counters["limit_ms"] = 1.0;
    // The median is in seconds, so 0.0004 gives 0.4; a ratio below 1 is within the limit.
    state.counters["ratio"] = median / 1e-3;
    state.counters["ratio_limit"] = 1.0;
}
// With a fixed count the library makes no trial runs to find one, each of which would fill the
// store again.
BENCHMARK(BM_DutyTabPatchAndQueries)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing a store of %d duties with their rosters, flights and legs...\n", kDuties);
    // Pushes the line out before the long filling starts, even when stdout is buffered.
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
