// GET /api/positions from the recordings the devices synchronise.

#include "sync_device.h"

#include "store/activity_log.h"

#include "flight/position_fusion.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace DevServer::Testing;

// The flights go up through a device's sync and the answer is read with FleetPositions, so what
// the server writes and what that class parses are held to each other.
TEST_F(ServerTest, FleetPositionsComeFromTheRunningRecordingsAndStayLiveForThreeMinutes)
{
    addUser("pia", "pia's password", {}, {"pilot"});
    const std::string token = signIn("pia", "pia's password");
    EXPECT_EQ(get("/api/positions").status, 401);

    // Only administrators write the fleet.
    addUser("cora", "cora's password", {}, {"creator"});
    // The helicopters must be on the server before positions are asked for: a flight log carries
    // only a helicopterId, while a fix is looked up by registration, so h-1 has to lead to I-BREN.
    Device office(*this, signIn("cora", "cora's password"), QStringLiteral("cora00001"));
    office.patch("helicopter", "h-1", {{"registration", "I-BREN"}});
    office.patch("helicopter", "h-2", {{"registration", "I-DONE"}});
    ASSERT_EQ(office.sync().status, 200);
    // A track row begins with the seconds since startedAt, then latitude, longitude and metres,
    // then the speed where there is one. 07:29:00 plus 60 seconds is 07:30:00, the time at which
    // the test's clock starts.
    Device device(*this, token, QStringLiteral("pia000001"));
    // A row at 07:30:00: 300 m high at 25.7 m/s (50 kt).
    device.patch("flightLog", "flightLog:a", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"},
                                              {"startedAt", "2024-05-01T07:29:00.000Z"},
                                              {"t.takeoff", "2024-05-01T07:29:30.000Z"},
                                              {"trk.0000", JsonArray{JsonArray{10, 46.0, 11.0, 200, 0}, JsonArray{60, 46.1, 11.1, 300, 25.7, 90}}}});
    // Its t.engineOff marks this flight as over, so I-DONE must be left out although its log holds
    // a track row.
    device.patch("flightLog", "flightLog:b", {{"recordedBy", "u-pia"}, {"helicopterId", "h-2"},
                                              {"startedAt", "2024-05-01T07:00:00.000Z"},
                                              {"t.engineOff", "2024-05-01T07:20:00.000Z"},
                                              {"trk.0000", JsonArray{JsonArray{10, 46.0, 11.0, 200}}}});
    ASSERT_EQ(device.sync().status, 200);

    const Answer answer = get("/api/positions", token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const FleetPositions positions = FleetPositions::fromJson(Json(answer.json));
    // The count also shows that the two rows of flightLog:a give one fix, not two.
    ASSERT_EQ(positions.fixes().size(), 1u) << "a shut-down flight gives no position";
    const AircraftFix* fix = positions.fixOf(QStringLiteral("I-BREN"));
    // fixOf gives a pointer, so the test stops here rather than read through null below.
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->at, QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::UTC));
    // 300 m / 0.3048 is 984.25 ft, given in whole feet.
    EXPECT_EQ(fix->altitudeFt, 984);
    // 25.7 m/s is about 49.96 kt. A fix without a speed would read as 0 here and fail.
    EXPECT_NEAR(fix->speedKt.value_or(0), 50, 0.1);
    EXPECT_FALSE(fix->onGround);
    EXPECT_TRUE(positions.isLive(QStringLiteral("I-BREN")));

    // The row dates from the moment the clock starts, so 181 seconds make it one second older than
    // three minutes. A new answer is fetched because the first was written before the clock moved.
    clock.advance(181'000);
    const FleetPositions later = FleetPositions::fromJson(Json(get("/api/positions", token).json));
    // Age takes away the live mark, not the fix.
    EXPECT_TRUE(later.fixOf(QStringLiteral("I-BREN")));
    EXPECT_FALSE(later.isLive(QStringLiteral("I-BREN")));
}

// Follows one folder from the sync that creates it to the requests of a browser, which carry a
// ticket in the query instead of the session token.
TEST_F(ServerTest, AFinishedFlightGetsAFolderThatABrowserOpensWithAShortLivedTicket)
{
    addUser("pia", "pia's password", {}, {"pilot"});
    const std::string token = signIn("pia", "pia's password");
    Device device(*this, token, QStringLiteral("pia000001"));
    device.patch("flightLog", "flightLog:f1", {{"recordedBy", "u-pia"}, {"startedAt", "2024-05-01T07:00:00.000Z"},
                                               {"t.engineOff", "2024-05-01T07:20:00.000Z"},
                                               {"trk.0000", JsonArray{JsonArray{10, 46.0, 11.0, 200}, JsonArray{20, 46.01, 11.0, 260}}}});
    // The first sync hands the flight to the server, and the second makes sure the device has the
    // folder field that the server added to the record.
    ASSERT_EQ(device.sync().status, 200);
    ASSERT_EQ(device.sync().status, 200);
    const std::optional<QString> folder = device.records.at(QStringLiteral("flightLog:f1")).str(u"folder");
    // The path is made of the flight's date and the record's id without its prefix: flightLog:f1
    // gives 2024-05-01/f1.
    ASSERT_EQ(folder, QStringLiteral("flights/2024-05-01/f1")) << "the server wrote the folder and the device has it";

    const auto ticketFor = [&](const std::string& path) {
        JsonObject body;
        body["folder"] = path;
        return post("/api/flights/folder-ticket", body, token);
    };
    EXPECT_EQ(post("/api/flights/folder-ticket", JsonObject{{"folder", "flights/2024-05-01/f1"}}).status, 401);
    // Each path breaks one rule of form: a parent step, an empty part, a current-folder step, a
    // question mark. Bad form is a 400, while a well-formed path that leads to no folder, as
    // below, is a 404.
    for (const char* bad : {"flights/../secrets", "flights//f1", "./f1", "flights/f1?x"})
        EXPECT_EQ(ticketFor(bad).status, 400) << bad;
    EXPECT_EQ(ticketFor("flights/2024-05-01/none").status, 404);

    const Answer ticket = ticketFor(folder->toStdString());
    ASSERT_EQ(ticket.status, 200) << ticket.body;
    const std::string t = std::string(ticket.json.at("ticket").as_string());
    EXPECT_NE(t, token);
    // From here the requests go without the session token, as a browser following a link sends
    // them; the ticket alone opens the page.
    const Answer page = get("/browse/flights/2024-05-01/f1/?ticket=" + t);
    ASSERT_EQ(page.status, 200);
    // The page has to put the ticket into its own links, or a click on a file would arrive with
    // nothing to let it in.
    EXPECT_NE(page.body.find("/files/flights/2024-05-01/f1/track.gpx?ticket=" + t), std::string::npos);
    EXPECT_EQ(page.body.find(token), std::string::npos) << "the session token never reaches the browser";
    const Answer csv = get("/files/flights/2024-05-01/f1/track.csv?ticket=" + t);
    ASSERT_EQ(csv.status, 200);
    // This is the second row: 20 seconds after 07:00:00, with six decimals for the coordinates and
    // one for the altitude.
    EXPECT_NE(csv.body.find("2024-05-01T07:00:20.000Z,46.010000,11.000000,260.0"), std::string::npos) << csv.body;
    EXPECT_EQ(get("/files/flights/2024-05-01/f1/track.gpx?ticket=" + t).status, 200);
    // With a good ticket a file that is not there is a 404; the requests below, whose ticket is
    // not accepted, get 403.
    EXPECT_EQ(get("/files/flights/2024-05-01/f1/other.txt?ticket=" + t).status, 404);
    EXPECT_EQ(get("/files/flights/2024-05-01/f1/track.csv?ticket=wrong").status, 403);
    EXPECT_EQ(get("/files/flights/2024-05-01/f1/track.csv?ticket=" + token).status, 403) << "not with the session token";

    // What the browser opened is in the activity log under the person who asked for the ticket.
    {
        // The block gives up the database lock before the next request, so that no handler has to
        // wait for this test.
        DevServer::ActivityQuery opened;
        opened.kinds = {"opened"};
        auto db = server->database().lock();
        const JsonObject log = DevServer::ActivityLog::page(db, opened);
        std::vector<std::string> lines;
        for (const Json& e : log.at("events").as_array())
            lines.push_back(std::string(e.as_object().at("userId").as_string()) + " " + std::string(e.as_object().at("text").as_string()));
        // Newest first: the requests ran folder, track.csv, track.gpx. Those answered 404 or 403
        // above leave no line.
        EXPECT_EQ(lines, (std::vector<std::string>{"u-pia Opened flights/2024-05-01/f1/track.gpx",
                                                   "u-pia Opened flights/2024-05-01/f1/track.csv",
                                                   "u-pia Opened the folder flights/2024-05-01/f1"}));
    }

    // The same link answered 200 before the clock moved, so its age ends it, and at exactly five
    // minutes it is already over.
    clock.advance(5 * 60 * 1000);
    EXPECT_EQ(get("/files/flights/2024-05-01/f1/track.csv?ticket=" + t).status, 403) << "five minutes only";
}

// A folder ticket ends with the session that asked for it: signing out, or "sign out
// everywhere" from another device, ends its links too.
TEST_F(ServerTest, AFolderTicketEndsWithTheSessionThatAskedForIt)
{
    addUser("olga", "olga's password", {}, {"secretary"});
    // EXPECT is used because a failing ASSERT returns without a value, which a lambda that returns
    // a string does not allow.
    const auto ticketOf = [&](const std::string& token) {
        const Answer answer = post("/api/documents/folder-ticket", "{}", token);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return std::string(answer.json.at("ticket").as_string());
    };
    // Two sign-ins of one person give two sessions, so the test can end one and keep the other.
    const std::string laptop = signIn("olga", "olga's password");
    const std::string phone = signIn("olga", "olga's password");
    const std::string fromLaptop = ticketOf(laptop);
    const std::string fromPhone = ticketOf(phone);
    // Both tickets are shown to work first; otherwise the 403s below could have another cause.
    ASSERT_EQ(get("/browse/?ticket=" + fromLaptop).status, 200);
    ASSERT_EQ(get("/browse/?ticket=" + fromPhone).status, 200);

    ASSERT_EQ(post("/api/logout", "{}", laptop).status, 200);
    EXPECT_EQ(get("/browse/?ticket=" + fromLaptop).status, 403) << "signed out";
    EXPECT_EQ(get("/browse/?ticket=" + fromPhone).status, 200) << "another session's ticket goes on";

    // The call comes from a third session, so that the phone's is one of the others. The laptop's
    // has already ended.
    const std::string desk = signIn("olga", "olga's password");
    ASSERT_EQ(post("/api/me/sessions/logout-others", "{}", desk).status, 200);
    EXPECT_EQ(get("/browse/?ticket=" + fromPhone).status, 403) << "signed out everywhere else";
}

TEST_F(ServerTest, ChartsComeFromTheDataFolderWithAnEntityTagAndBriefsSayThereIsNoWeatherSource)
{
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("plates-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data / "plates" / "LIPB");
    // Both streams are temporaries, closed at the end of their statement, so the files are written
    // out before the server reads them.
    std::ofstream(data / "plates" / "LIPB" / "ADC_1.pdf", std::ios::binary) << "%PDF-1.4 chart";
    std::ofstream(data / "plates" / "LIPB" / "notes.txt") << "not a chart";
    DevServer::ServerOptions options;
    options.dataDir = data.string();
    // The account and its sign-in come after start, on the server that has this folder.
    start(options);
    addUser("pia", "pia's password", {}, {"pilot"});
    const std::string token = signIn("pia", "pia's password");

    const Answer list = get("/api/plates/LIPB", token);
    ASSERT_EQ(list.status, 200) << list.body;
    const JsonArray& charts = list.json.at("charts").as_array();
    // notes.txt lies beside the chart and is not counted.
    ASSERT_EQ(charts.size(), 1u);
    // The id is the file name without .pdf; the title is the same with a space for the underscore.
    EXPECT_EQ(charts[0].as_object().at("id").as_string(), "ADC_1");
    EXPECT_EQ(charts[0].as_object().at("title").as_string(), "ADC 1");

    auto c = client();
    httplib::Headers again = headers(token);
    const auto first = c.Get("/api/plates/LIPB", headers(token));
    ASSERT_TRUE(first);
    // Sends back the tag of the first answer. The files have not changed in between, so the server
    // can answer 304 instead of the list.
    again.emplace("if-none-match", first->get_header_value("ETag"));
    EXPECT_EQ(c.Get("/api/plates/LIPB", again)->status, 304);

    const Answer pdf = get("/api/plates/LIPB/ADC_1", token);
    EXPECT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.body, "%PDF-1.4 chart");
    // 400 is for a name of the wrong form (two dots, a code in small letters), 404 for a
    // well-formed name with no chart behind it. notes is a 404 although notes.txt exists.
    EXPECT_EQ(get("/api/plates/LIPB/..", token).status, 400);
    EXPECT_EQ(get("/api/plates/LIPB/notes", token).status, 404);
    EXPECT_EQ(get("/api/plates/lipb", token).status, 400);
    EXPECT_EQ(get("/api/plates/LIRF", token).status, 404);

    JsonObject body{{"points", JsonArray{JsonObject{{"lat", 46.1}, {"lon", 11.1}}}}, {"at", "2024-05-01T08:00:00.000Z"}};
    // Having no weather source is not an error: the request succeeds and the verdict says unknown.
    // An empty list of points, however, is refused.
    const Answer brief = post("/api/wx/brief", body, token);
    ASSERT_EQ(brief.status, 200) << brief.body;
    EXPECT_EQ(brief.json.at("brief").as_object().at("verdict").as_string(), "unknown");
    EXPECT_EQ(post("/api/wx/brief", JsonObject{{"points", JsonArray{}}, {"at", "2024-05-01T08:00:00.000Z"}}, token).status, 400);
    std::filesystem::remove_all(data);
}
