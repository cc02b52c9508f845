// The operation centre's day: a call comes in and she raises a mission where it happened from
// the map's point menu, writes with the crew in their base chat and looks up the frequencies.
#include "journey_harness.h"

#include "demo/demo_context.h"
#include "ui/map/map_view.h"

#include <QPlainTextEdit>
#include <QTabBar>

using namespace Journey;

namespace {

class OcJourney : public JourneyTest {
protected:
    // Her messages of one kind ("mission", "text"), in one chat or in any.
    std::vector<const SyncRecord*> sent(const QString& chatId, const QString& kind)
    {
        std::vector<const SyncRecord*> out;
        for (const SyncRecord* m : records(QStringLiteral("chatMessage")))
            if ((chatId.isEmpty() || m->str(QStringLiteral("chatId")) == chatId) &&
                m->str(QStringLiteral("from")) == QString::fromStdString(person().userId) &&
                m->str(QStringLiteral("kind")).value_or(QStringLiteral("text")) == kind)
                out.push_back(m);
        return out;
    }
};

} // namespace

TEST_P(OcJourney, AMissionRaisedFromTheMapAndTheCrewsChat)
{
    const DevServer::DemoUser gina = company("gina.coc");
    openProgram(gina);
    ASSERT_FALSE(HasFatalFailure());
    const QString north = DevServer::Demo::demoId("base-north");
    const QString baseChat = QStringLiteral("base:") + north;

    // A call: a hiker fell below the Sella pass. She finds the place on the map.
    go(QStringLiteral("map"));
    auto* view = find<MapView>(QStringLiteral("map-view"));
    ASSERT_NE(view, nullptr);
    view->setCamera({GeoPoint{46.5090, 11.7660}, 12});
    UiTest::pump();
    // Open ground south-east of the pass, away from every landing site.
    const QPoint spot(view->width() * 3 / 4, view->height() * 3 / 4);
    const GeoPoint fall = view->toGeo(spot);
    QTest::mouseClick(view, Qt::RightButton, {}, spot);
    screenshot(QStringLiteral("oc-point-menu"));
    click(QStringLiteral("map-point-mission-here"));
    ASSERT_NE(find(QStringLiteral("new-mission")), nullptr) << "no new mission at the point";
    afterFirstStep();

    // The mission to North Valley's crew.
    click(QStringLiteral("new-mission-base-") + north);
    screenshot(QStringLiteral("oc-new-mission"));
    const std::size_t missionsBefore = sent({}, QStringLiteral("mission")).size();
    click(QStringLiteral("new-mission-send"));
    ASSERT_TRUE(waitFor([&] { return sent({}, QStringLiteral("mission")).size() == missionsBefore + 1; })) << "no mission was sent";
    const SyncRecord* mission = nullptr;
    for (const SyncRecord* m : sent({}, QStringLiteral("mission")))
        if (!mission || m->str(QStringLiteral("at")) > mission->str(QStringLiteral("at"))) mission = m;
    EXPECT_FALSE(mission->list(QStringLiteral("recipients")).empty()) << "the mission rings no crew";
    const JsonObject details = mission->map(QStringLiteral("mission"));
    EXPECT_EQ(details.at("baseId"), boost::json::value(north.toStdString()));
    ASSERT_TRUE(details.contains("position")) << boost::json::serialize(details);
    EXPECT_NEAR(details.at("position").as_object().at("lat").to_number<double>(), fall.lat, 1e-3);

    midway();

    // She writes to the crew in their base chat.
    go(QStringLiteral("comms"));
    click(QStringLiteral("chat-row-") + baseChat);
    auto* text = find<QPlainTextEdit>(QStringLiteral("chat-text"));
    ASSERT_NE(text, nullptr) << "she cannot write in the base's chat";
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Ski patrol waits at the Sella pass car park"));
    click(QStringLiteral("chat-send"));
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* m : sent(baseChat, QStringLiteral("text")))
            if (m->str(QStringLiteral("text")) == QStringLiteral("Ski patrol waits at the Sella pass car park")) return true;
        return false;
    })) << "the message is not in the chat";
    screenshot(QStringLiteral("oc-base-chat"));

    // The frequencies of the bases.
    auto* tabs = find<QTabBar>(QStringLiteral("comms-tabs"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    ASSERT_NE(findStartingWith(QStringLiteral("frequency-row-")), nullptr) << "no frequency to call on";
    screenshot(QStringLiteral("oc-frequencies"));

    beforeLastStep();
    finish();
}

INSTANTIATE_TEST_SUITE_P(Journeys, OcJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
