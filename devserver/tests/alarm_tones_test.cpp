// The company's alarm tones on the stand-in server: the five built-in tones listed, a tone
// replaced by a people manager and put back, refused to anybody else and for files that are
// not sounds or too large.
#include "server_fixture.h"

#include "duty/alarm_tones.h"

using namespace DevServer::Testing;

namespace {

// Takes one tone through its whole cycle over HTTP: listed as built in, refused replacements,
// replaced, put back, replaced again. The steps share one server and build on each other, so the
// expected names and versions depend on their order. Changes go through send, and tone picks an
// entry out of a freshly fetched list to see what they did. Pia, a pilot, reads and is refused
// changes, while Olga, a secretary, may make them.
class DevServerAlarmTones : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("pia", "pia's password", {}, {"pilot"});
        addUser("olga", "olga's password", {}, {"secretary"});
        pia = signIn("pia", "pia's password");
        olga = signIn("olga", "olga's password");
    }

    // Any method other than "PUT" is sent as DELETE, and body is then ignored.
    Answer send(const char* method, const std::string& path, const std::string& body, const std::string& token)
    {
        httplib::Client c = client();
        const httplib::Headers h = headers(token);
        if (std::string_view(method) == "PUT") return read(c.Put(path, h, body, "application/octet-stream"));
        return read(c.Delete(path, h));
    }

    // Returns a copy, since callers often pass a temporary answer that is gone after the
    // statement.
    JsonObject tone(const Answer& list, const char* id)
    {
        for (const Json& t : list.json.at("tones").as_array())
            if (t.as_object().at("id").as_string() == id) return t.as_object();
        // An id that is not listed yields an empty object, so at() on it throws and the test
        // fails.
        return {};
    }

    std::string pia, olga;
};

} // namespace

TEST_F(DevServerAlarmTones, APeopleManagerReplacesAToneAndPutsItBack)
{
    const Answer list = get("/api/alarm-tones", pia);
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.json.at("tones").as_array().size(), 5u);
    EXPECT_EQ(tone(list, "tone3").at("name"), "Rapid");
    EXPECT_EQ(tone(list, "tone3").at("custom"), false);

    const std::string sound = "RIFF....WAVEfmt fake sound";
    // Apart from the pilot's, each request is Olga's, so rights cannot be the reason for refusal.
    // The path-like names still end in .wav: "..%2F..%2Fx.wav" decodes to ../../x.wav, leaving the
    // rest of the name as the cause. The large body has 5 * 1,048,576 + 1 = 5,242,881 bytes, one
    // more than 5 MiB.
    struct Case {
        const char* name;
        const std::string* token;
        std::string path;
        std::string body;
        int status;
    } refused[] = {
        {"a pilot", &pia, "/api/alarm-tones/tone3?file=horn.wav", sound, 403},
        {"not a sound", &olga, "/api/alarm-tones/tone3?file=horn.exe", sound, 400},
        {"a path for a name", &olga, "/api/alarm-tones/tone3?file=..%2F..%2Fx.wav", sound, 400},
        {"a hidden name", &olga, "/api/alarm-tones/tone3?file=.horn.wav", sound, 400},
        {"a Windows path", &olga, "/api/alarm-tones/tone3?file=C%3A%5Cx.wav", sound, 400},
        {"an empty file", &olga, "/api/alarm-tones/tone3?file=horn.wav", "", 400},
        {"too large", &olga, "/api/alarm-tones/tone3?file=horn.wav", std::string((5u << 20) + 1, 'x'), 413},
        {"no such tone", &olga, "/api/alarm-tones/tone9?file=horn.wav", sound, 404},
    };
    for (const Case& c : refused) EXPECT_EQ(send("PUT", c.path, c.body, *c.token).status, c.status) << c.name;
    EXPECT_EQ(tone(get("/api/alarm-tones", pia), "tone3").at("custom"), false) << "nothing changed";

    // The ending is accepted in capitals too, and the list then shows the name exactly as sent.
    ASSERT_EQ(send("PUT", "/api/alarm-tones/tone3?file=Horn.WAV", sound, olga).status, 200);
    const JsonObject replaced = tone(get("/api/alarm-tones", pia), "tone3");
    EXPECT_EQ(replaced.at("name"), "Horn.WAV");
    EXPECT_EQ(replaced.at("custom"), true);
    // The refused uploads above used up no version number.
    EXPECT_EQ(replaced.at("version"), 1);
    EXPECT_EQ(get("/api/alarm-tones/tone3", pia).body, sound) << "every device downloads the company's file";

    // Has to fail without effect, as Olga's delete on the next line needs the replacement to be
    // there still.
    EXPECT_EQ(send("DELETE", "/api/alarm-tones/tone3", "", pia).status, 403);
    ASSERT_EQ(send("DELETE", "/api/alarm-tones/tone3", "", olga).status, 200);
    EXPECT_EQ(tone(get("/api/alarm-tones", pia), "tone3").at("name"), "Rapid");
    const Answer builtIn = get("/api/alarm-tones/tone3", pia);
    EXPECT_EQ(builtIn.status, 200);
    EXPECT_EQ(builtIn.body, AlarmTones::wav(QStringLiteral("tone3")).toStdString()) << "the built-in sound again";

    // A second replacement takes a new version: devices that kept the first file fetch again.
    ASSERT_EQ(send("PUT", "/api/alarm-tones/tone3?file=Bell.wav", sound + " bell", olga).status, 200);
    // Counting goes on across the delete. Starting again at 1 would give Bell.wav the version
    // Horn.WAV had, and a device holding that file could not tell them apart.
    EXPECT_EQ(tone(get("/api/alarm-tones", pia), "tone3").at("version"), 2);
    EXPECT_EQ(get("/api/alarm-tones/tone3", pia).body, sound + " bell");
}
