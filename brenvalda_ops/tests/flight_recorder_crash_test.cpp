// The recorder killed mid-flight: the restarted program resumes the same recording, airborne,
// and the track goes on in it.

#include "flight_recorder_support.h"

#include "model/lookups.h"

#include <QProcess>

using namespace FlightTest;

namespace {

// Runs the helper from that second; kills it once it reports `killAfter` (or lets it end).
QList<QByteArray> runChild(const QString& db, int from, std::optional<int> killAfter)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/flight_recorder_crash_child"),
                {db, QString::number(from)});
    QList<QByteArray> lines;
    if (!child.waitForStarted()) return lines;
    for (;;) {
        if (!child.canReadLine() && !child.waitForReadyRead(60000)) break;
        bool stop = false;
        while (child.canReadLine()) {
            lines << child.readLine().trimmed();
            if (killAfter && lines.back() == "fix " + QByteArray::number(*killAfter)) stop = true;
            if (lines.back() == "done") stop = true;
        }
        if (stop) break;
    }
    if (killAfter) {
        child.kill();
        child.waitForFinished();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    } else {
        child.waitForFinished(60000);
        EXPECT_EQ(child.exitCode(), 0);
    }
    return lines;
}

} // namespace

TEST(FlightRecorderCrash, AKillMidFlightResumesTheRecordingAndItsTrack)
{
    auto dir = makeTestDir();
    const QString db = dir->filePath(QStringLiteral("flight.db"));

    // Killed in the cruise, well after the take-off at 08:01:45.
    const QList<QByteArray> first = runChild(db, 0, 250);
    ASSERT_TRUE(first.contains("fix 250"));
    EXPECT_EQ(first.front(), "loaded - airborne 0 sensors 1");

    QString activeId;
    std::size_t rowsBefore = 0;
    int resumeAt = 0;
    {
        Repo repo(RepoOptions{.path = db, .wall = {}});
        const std::vector<FlightLog> flights = LandingSiteLookups::flightLogs(repo);
        ASSERT_EQ(flights.size(), 1u);
        activeId = flights.front().id();
        EXPECT_TRUE(flights.front().recorded(FlightEvent::takeoff));
        EXPECT_FALSE(flights.front().recorded(FlightEvent::landing));
        rowsBefore = flights.front().track().size();
        // The child may have run a few seconds past the report before the kill took; the
        // device's positions go on from the last one on disk.
        resumeAt = static_cast<int>(FlightReplay::missionStart().secsTo(flights.front().track().back().time)) + 1;
        EXPECT_GT(rowsBefore, 30u);
        EXPECT_EQ(repo.metaText(QStringLiteral("flight.active")), activeId);
    }

    const QList<QByteArray> second = runChild(db, resumeAt, std::nullopt);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(second.front(), "loaded " + activeId.toUtf8() + " airborne 1 sensors 1");
    ASSERT_EQ(second.back(), "done");

    Repo repo(RepoOptions{.path = db, .wall = {}});
    const std::vector<FlightLog> flights = LandingSiteLookups::flightLogs(repo);
    ASSERT_EQ(flights.size(), 1u) << "no second recording after the restart";
    const FlightLog& flight = flights.front();
    EXPECT_EQ(flight.id(), activeId);
    EXPECT_TRUE(flight.recorded(FlightEvent::landing));
    EXPECT_TRUE(flight.recorded(FlightEvent::engineOff));
    EXPECT_EQ(flight.siteId(FlightEvent::landing), QStringLiteral("site-base"));
    const std::vector<TrackPoint> track = flight.track();
    EXPECT_GT(track.size(), rowsBefore + 30);
    for (std::size_t i = 1; i < track.size(); ++i) EXPECT_LT(track[i - 1].time, track[i].time) << i;
    // The gap of the restart is a few seconds, not a lost stretch.
    qint64 widest = 0;
    for (std::size_t i = 1; i < track.size(); ++i) widest = std::max(widest, track[i - 1].time.secsTo(track[i].time));
    EXPECT_LE(widest, 30);
    const QList<Leg> legs = Lookups::legsOfDuty(repo, QStringLiteral("duty-1"));
    ASSERT_EQ(legs.size(), 1);
    EXPECT_EQ(legs.front().record().str("flightLogId"), activeId);
}
