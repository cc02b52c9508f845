/*
 * Pins down the text form and ordering of Hlc stamps, and how an HlcClock issues them. A stamp is
 * a time in milliseconds, a counter and a node id, packed so that comparing two texts gives the
 * same order as comparing the stamps. Most clock tests pass a function as the wall clock, which
 * lets them hold time still or move it back. Stamps that come in through receive or restore can
 * raise the clock's last stamp, and now and nowPacked issue above it.
 */
#include "model/hlc.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

TEST(Hlc, PacksFixedWidthLowerCaseBase36)
{
    const Hlc stamp{1709626800000, 35, QStringLiteral("k2f8d0a9qz")};
    const QString packed = stamp.pack();
    // The time takes 13 digits and the counter 5, both zero-padded base 36, so the node starts at
    // offset 20. Counter 35 is the single digit z, hence 0000z.
    EXPECT_EQ(packed, "00000lte3nlhc-0000z-k2f8d0a9qz");
    EXPECT_EQ(Hlc::parse(packed), stamp);
    EXPECT_EQ((Hlc{0, 0, "n"}.pack()), "0000000000000-00000-n");
    // The largest time still has leading zeros, while the largest counter fills its five digits:
    // zzzzz is 36^5 - 1 = 60466175.
    const Hlc top{Hlc::maxMillis, Hlc::maxCounter, "n"};
    EXPECT_EQ(top.pack(), "0002htner8qnz-zzzzz-n");
    EXPECT_EQ(Hlc::parse(top.pack()), top);
}

TEST(Hlc, TextOrderIsTimeOrder)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random(3);
    std::uniform_int_distribution<qint64> millis(0, Hlc::maxMillis);
    std::uniform_int_distribution<qint64> counter(0, Hlc::maxCounter);
    std::vector<Hlc> stamps;
    for (int i = 0; i < 300; ++i) {
        // Mostly close neighbours, where a width or padding fault would show.
        const qint64 base = i % 3 == 0 ? millis(random) : 1709626800000 + i % 7;
        // Two thirds of the stamps fall in seven neighbouring milliseconds and half have a counter
        // below 5, so many pairs tie on time and are decided by the counter or the node.
        stamps.push_back(Hlc{base, i % 2 ? counter(random) : i % 5, i % 4 ? "a" : "b"});
    }
    for (const Hlc& a : stamps)
        for (const Hlc& b : stamps)
            ASSERT_EQ(a < b, a.pack() < b.pack()) << a.pack().toStdString() << " " << b.pack().toStdString();
}

TEST(Hlc, OnlyThePackedFormIsAStamp)
{
    const QString cases[] = {
        "",
        "00000lteqgdc0",
        "00000lteqgdc0-0000z",
        "0000000000000:00000:template",
        "00000lte_gdc0-0000z-n",
        "-0000z-n",
        "00000lteqgdc0--n",
        "zzzzzzzzzzzzzz-0-n",
        // Shorter or upper-case spellings sort above every real stamp or beside the wrong one.
        "z-0-evil",
        "1-2-n",
        "1-2-",
        "00000LTE3NLHC-0000Z-n",
        "00000lte3nlhc-0000Z-n",
        "00000lte3nlhc-0000z-Node",
        "00000lte3nlhc-0000z-",
        "00000lte3nlhc-0000z-a-b",
        "00000lte3nlhc-0000z-a b",
        "00000lte3nlhc-0000z-" + QString(33, 'n'),
        " 00000lte3nlhc-0000z-n",
        // Past 9999-12-31, up to the largest 64-bit time.
        "0002htner8qo0-00000-n",
        "1y2p0ij32e8e7-zzzzz-x",
        "zzzzzzzzzzzzz-zzzzz-x",
    };
    for (const QString& text : cases) {
        try {
            Hlc::parse(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const HlcFormatError& e) {
            // rfind with position 0 can match only at the start, so this checks the prefix of the
            // message.
            EXPECT_EQ(std::string(e.what()).rfind("Invalid HLC: \"", 0), 0u) << e.what();
        }
        EXPECT_FALSE(Hlc::isCanonical(text)) << text.toStdString();
        // A new clock for each text: last() staying empty then shows that this text left no trace.
        HlcClock clock("dev1", [] { return qint64(1000); });
        EXPECT_FALSE(clock.receive(text));
        EXPECT_FALSE(clock.last());
    }
    // 32 characters is the longest node id taken; the case with 33 above is refused.
    EXPECT_TRUE(Hlc::isCanonical("00000lte3nlhc-0000z-" + QString(32, 'n')));
}

TEST(HlcClock, RefusesAStampTooFarAheadOfItsWallClock)
{
    const qint64 wall = 1709626800000;
    // The third argument is how many milliseconds ahead of the wall clock a received stamp may be.
    // Exactly 60000 is accepted, 60001 is not.
    HlcClock clock("dev1", [&] { return wall; }, 60'000);
    EXPECT_FALSE(clock.receive(Hlc{wall + 60'001, 0, "far"}));
    EXPECT_FALSE(clock.receive(Hlc{Hlc::maxMillis, Hlc::maxCounter, "far"}));
    // Wall time with counter 0 shows that the two refused stamps did not move the clock.
    EXPECT_EQ(clock.now(), (Hlc{wall, 0, "dev1"}));
    EXPECT_TRUE(clock.receive(Hlc{wall + 60'000, 3, "near"}));
    // The clock keeps the received time, though the wall is behind it, and counts on from 3 to 4
    // under its own node id.
    EXPECT_EQ(clock.now(), (Hlc{wall + 60'000, 4, "dev1"}));

    // Its own saved stamp continues it, however far it ran ahead before.
    HlcClock restarted("dev1", [&] { return wall; }, 60'000);
    restarted.restore(Hlc{wall + 3'600'000, 0, "dev1"});
    EXPECT_EQ(restarted.now(), (Hlc{wall + 3'600'000, 1, "dev1"}));
}

TEST(HlcClock, StampsRiseThroughAWallClockGoingBackAndManyStampsPerMillisecond)
{
    qint64 wall = 1709626800000;
    HlcClock clock("dev1", [&] { return wall; });
    QString previous;
    auto next = [&] {
        // The packed texts are compared, so padding is tested too: counter 5000 is 003uw and must
        // sort above 0000z.
        const QString packed = clock.nowPacked();
        EXPECT_LT(previous, packed);
        previous = packed;
        return Hlc::parse(packed);
    };
    EXPECT_EQ(next().counter, 0);
    for (int i = 0; i < 5000; ++i) next(); // one millisecond
    wall -= 3'600'000;                     // the clock is set back an hour
    // While the wall is behind the last stamp, the time stays where it was and only the counter
    // rises.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(next().atMillis, 1709626800000);
    wall = 1709626800000 + 1;
    EXPECT_EQ(next().atMillis, 1709626800001);
    EXPECT_EQ(clock.last()->pack(), previous);
}

TEST(HlcClock, CarriesAFullCounterIntoTheNextMillisecond)
{
    HlcClock clock("dev1", [] { return qint64(1000); });
    // The wall also stands at 1000, so neither the time nor the counter has room left and the time
    // has to move ahead of the wall.
    clock.receive(Hlc{1000, Hlc::maxCounter, "other"});
    const Hlc next = clock.now();
    EXPECT_EQ(next.atMillis, 1001);
    EXPECT_EQ(next.counter, 0);
    EXPECT_EQ(next.pack().size(), QStringLiteral("0000000000000-00000-dev1").size());
}

TEST(HlcClock, IssuesAboveReceivedAndRestoredStamps)
{
    qint64 wall = 5000;
    HlcClock clock("aaa", [&] { return wall; });
    const QString remote = Hlc{9000, 7, "zzz"}.pack();
    EXPECT_TRUE(clock.receive(remote));
    EXPECT_FALSE(clock.receive(QStringLiteral("not a stamp")));
    // The counter is compared before the node, so 9000 with counter 8 sorts above counter 7
    // although aaa is below zzz.
    EXPECT_GT(clock.nowPacked(), remote);
    clock.receive(Hlc{100, 0, "old"}); // an older stamp changes nothing
    // Counter 8 went to nowPacked above, so this stamp gets 9.
    EXPECT_EQ(clock.now(), (Hlc{9000, 9, "aaa"}));

    HlcClock restarted("aaa", [&] { return wall; });
    EXPECT_FALSE(restarted.last().has_value());
    restarted.restore(*clock.last());
    EXPECT_EQ(restarted.now(), (Hlc{9000, 10, "aaa"}));
    wall = 9001;
    // Once the wall passes the last stamp's time it takes over, and the counter starts again at 0.
    EXPECT_EQ(restarted.now(), (Hlc{9001, 0, "aaa"}));
}

TEST(HlcClock, NodeIdsAreTenRandomBase36Digits)
{
    const QRegularExpression shape("^[0-9a-z]{10}$");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = newNodeId();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50);
}

TEST(HlcClock, NeverWrapsBelowTheLastStamp)
{
    // A wall clock past the last stamp time counts as that time.
    HlcClock clock("dev1", [] { return std::numeric_limits<qint64>::max(); });
    clock.restore(Hlc{Hlc::maxMillis, Hlc::maxCounter - 1, "x"});
    // This is the last stamp there is. After it now() throws instead of repeating or going back,
    // asking for an earlier time with nowAt(0) throws as well, and the failed calls leave last()
    // unchanged.
    EXPECT_EQ(clock.now(), (Hlc{Hlc::maxMillis, Hlc::maxCounter, "dev1"}));
    EXPECT_THROW(clock.now(), std::overflow_error);
    EXPECT_THROW(clock.nowAt(0), std::overflow_error);
    EXPECT_EQ(*clock.last(), (Hlc{Hlc::maxMillis, Hlc::maxCounter, "dev1"}));

    // The stamp at the largest 64-bit time is no stamp and leaves a clock where it was.
    HlcClock device("dev2", [] { return qint64(1000); });
    EXPECT_FALSE(device.receive(QStringLiteral("1y2p0ij32e8e7-zzzzz-x")));
    EXPECT_FALSE(device.receive(Hlc{std::numeric_limits<qint64>::max(), Hlc::maxCounter, "x"}));
    EXPECT_EQ(device.now(), (Hlc{1000, 0, "dev2"}));
}
