// The final result of a poll: the pie's wedges, labels and separating lines, and the legend
// beside the pie on a wide card and below it on a narrow one.
#include "model/sync_record.h"
#include "ui/theme/display_theme.h"
#include "ui/voting/poll_pie.h"
#include "ui/voting/poll_result_chart.h"
#include "ui/widgets/paint_kit.h"
#include "ui_test_support.h"

#include <QImage>
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

namespace {

// The count at index i belongs to the answer "o" plus i, in both the options and the tally. The
// number of voters is given separately and need not equal the sum of the counts.
SyncRecord pollResultRecord(const QList<qint64>& counts, qint64 voters)
{
    SyncRecord r(QStringLiteral("poll:p"), QStringLiteral("poll"));
    JsonArray options;
    JsonObject tally;
    for (int i = 0; i < counts.size(); ++i) {
        const QString id = QStringLiteral("o") + QString::number(i);
        options.push_back(PollOption{id, QStringLiteral("Answer text ") + QString::number(i), std::nullopt}.toJson());
        tally[id.toStdString()] = counts[i];
    }
    const auto set = [&r](const char* key, Json value) { r.setField(QString::fromLatin1(key), FieldValue{std::move(value), {}, std::nullopt}); };
    set("question", toJson(QStringLiteral("Lunch?")));
    set("options", options);
    set("tally", tally);
    set("voterCount", voters);
    return r;
}

// What the pie paints: the labels it writes and the picture.
struct PollPiePicture {
    QStringList labels;
    QImage image;
};

// grab() paints at once, so the labels are complete when it returns. The listener must be in place
// before it and lives only for this function.
PollPiePicture paintPollPie(PollPie* pie)
{
    PollPiePicture out;
    const PaintedLabels::Listening listening([&](const PaintedLabels::Label& l) { out.labels << l.text; });
    out.image = pie->grab().toImage();
    return out;
}

} // namespace

TEST(PollResultChart, WedgesAreLabelledFromSixPercentAndSeparatedOnlyWhenThereAreTwo)
{
    const QColor ground = displayThemeOf(nullptr).scheme.surfaceContainerLow;
    struct Case {
        const char* what;
        QList<qint64> counts;
        QStringList labels;
        bool separated;
    } cases[] = {
        {"one answer took every vote: a whole disc", {0, 5, 0}, {"100%"}, false},
        {"a share under 6% gets no label", {1, 19}, {"95%"}, true},
        {"three shares", {2, 1, 1}, {"50%", "25%", "25%"}, true},
    };
    for (const Case& c : cases) {
        const SyncRecord record = pollResultRecord(c.counts, 5);
        PollResultChart chart{Poll(record)};
        chart.show();
        chart.resize(600, 400);
        auto* pie = chart.findChild<PollPie*>(QStringLiteral("poll-pie"));
        ASSERT_TRUE(pie) << c.what;
        const PollPiePicture painted = paintPollPie(pie);
        EXPECT_EQ(painted.labels, c.labels) << c.what;
        // The first wedge starts at the top: a line there shows the card's colour.
        const QPoint aboveCentre(pie->width() / 2, pie->height() / 4);
        const QColor top = painted.image.pixelColor(aboveCentre * painted.image.devicePixelRatio());
        EXPECT_EQ(top == ground, c.separated) << c.what << ": " << top.name().toStdString();
    }
}

TEST(PollResultChart, TheLegendStandsBesideThePieFrom480)
{
    const SyncRecord record = pollResultRecord({3, 2}, 5);
    PollResultChart chart{Poll(record)};
    chart.show();
    // The limit of 480 applies to the width inside the margins, so they are added to hit it
    // exactly: 479 inside still stacks the legend and 480 puts it beside the pie.
    const int margins = chart.layout()->contentsMargins().left() + chart.layout()->contentsMargins().right();
    for (const auto& [width, beside] : {std::pair{300, false}, std::pair{600, true}, std::pair{479 + margins, false}, std::pair{480 + margins, true}}) {
        chart.resize(width, 500);
        UiTest::pump();
        auto* pie = chart.findChild<PollPie*>(QStringLiteral("poll-pie"));
        EXPECT_EQ(chart.sideBySide(), beside) << width;
        // The pie keeps its 200 pixels in both arrangements; only the legend moves.
        EXPECT_EQ(pie->width(), 200) << width;
        auto* legend = chart.findChild<QWidget*>(QStringLiteral("poll-legend"));
        if (beside) EXPECT_GE(legend->x(), pie->geometry().right() + 24) << width;
        else EXPECT_GE(legend->y(), pie->geometry().bottom() + 14) << width;
    }
    // 3 of 5 votes are 60%. The summary counts people from the voter count, not from the votes.
    EXPECT_EQ(chart.findChild<QLabel*>(QStringLiteral("poll-legend-o0"))->text(), "3 · 60%");
    EXPECT_EQ(chart.findChild<QLabel*>(QStringLiteral("poll-result-summary"))->text(), "5 people voted");
}
