// Identity and health cards on the stand-in server: a person stores, reads and removes their
// own card; the office sees it, a colleague does not; only JPEG photos are taken. What a card
// says is read off pictures of cards with known texts.
#include "server_fixture.h"

#include "card_pictures.h"

using namespace DevServer::Testing;

namespace {

std::string idCardTestJpeg(const QImage& picture) { return CardPictures::jpeg(picture).toStdString(); }

// A photo without any text.
std::string idCardBlankJpeg()
{
    QImage blank(320, 200, QImage::Format_RGB32);
    blank.fill(QColor(40, 90, 160));
    return idCardTestJpeg(blank);
}

class DevServerIdCards : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("pia", "pia's password", {}, {"pilot"});
        addUser("otto", "otto's password", {}, {"pilot"});
        addUser("olga", "olga's password", {}, {"secretary"});
        pia = signIn("pia", "pia's password");
        otto = signIn("otto", "otto's password");
        olga = signIn("olga", "olga's password");
    }

    // The content type is the caller's, because the same helper sends photos as image/jpeg and the
    // typed number as application/json.
    Answer put(const std::string& path, const std::string& body, const std::string& type, const std::string& token)
    {
        httplib::Client c = client();
        return read(c.Put(path, headers(token), body, type));
    }
    Answer del(const std::string& path, const std::string& token)
    {
        httplib::Client c = client();
        return read(c.Delete(path, headers(token)));
    }

    // Sign-in tokens, not user ids: the paths name a person by id, such as "u-pia".
    std::string pia, otto, olga;
};

} // namespace

TEST_F(DevServerIdCards, APersonKeepsTheirOwnCardAndTheOfficeSeesIt)
{
    // A person who has stored nothing still gets a 200 with a full set of false flags, not a 404.
    const Answer empty = get("/api/id-card/me", pia);
    ASSERT_EQ(empty.status, 200);
    for (const char* flag : {"front", "rear", "complete", "health", "numberAuto"}) EXPECT_EQ(empty.json.at(flag), false) << flag;
    EXPECT_EQ(empty.json.at("number"), "");

    const std::string front = idCardTestJpeg(CardPictures::electronicFront());
    // Each row is sent as image/jpeg, so the 415 for the PNG bytes has to come from the content
    // and not from the declared type. The rows run before a photo is stored, and none of them may
    // leave one behind, or the 404 expected next would not come.
    struct Refused {
        const char* name;
        std::string path, body;
        int status;
    } refused[] = {
        {"not a JPEG", "/api/id-card/me/front", "\x89PNG....", 415},
        {"empty", "/api/id-card/me/front", "", 400},
        {"another person's card", "/api/id-card/u-otto/front", front, 405},
        {"no such side", "/api/id-card/me/back", front, 404},
    };
    for (const Refused& r : refused) EXPECT_EQ(put(r.path, r.body, "image/jpeg", pia).status, r.status) << r.name;
    EXPECT_EQ(post("/api/id-card/me/read-number", std::string(), pia).status, 404) << "no front photo yet";
    // A valid JPEG is stored even with nothing printed on it, which separates "no photo" (404)
    // from "a photo without a number" (422).
    ASSERT_EQ(put("/api/id-card/me/front", idCardBlankJpeg(), "image/jpeg", pia).status, 200);
    EXPECT_EQ(post("/api/id-card/me/read-number", std::string(), pia).status, 422) << "nothing printed on it";

    // A second upload to the same side replaces the blank one.
    ASSERT_EQ(put("/api/id-card/me/front", front, "image/jpeg", pia).status, 200);
    const Answer read = post("/api/id-card/me/read-number", std::string(), pia);
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.json.at("number"), "CA12345AB");
    EXPECT_EQ(read.json.at("numberAuto"), true);
    // Front and rear together make a card complete: false here with the front alone, true once the
    // rear is stored below.
    EXPECT_EQ(read.json.at("complete"), false) << "the rear is missing";
    const Answer rear = put("/api/id-card/me/rear", idCardTestJpeg(CardPictures::electronicBack()), "image/jpeg", pia);
    EXPECT_EQ(rear.json.at("complete"), true);
    // The spaces around the number are part of the case: " CA99999ZZ " is to be kept as
    // "CA99999ZZ".
    const Answer typed = put("/api/id-card/me/number", R"({"number":" CA99999ZZ "})", "application/json", pia);
    EXPECT_EQ(typed.json.at("number"), "CA99999ZZ");
    EXPECT_EQ(typed.json.at("numberAuto"), false) << "a typed number is no longer the photo's";

    EXPECT_EQ(get("/api/id-card/u-pia", otto).status, 403) << "a colleague";
    EXPECT_EQ(get("/api/id-card/u-pia/front", otto).status, 403);
    EXPECT_EQ(get("/api/id-card/u-pia", olga).json.at("number"), "CA99999ZZ") << "the office";
    // The office gets back the very bytes that were uploaded, not a re-encoded picture.
    EXPECT_EQ(get("/api/id-card/u-pia/front", olga).body, front);
    EXPECT_EQ(get("/api/id-card/u-otto/front", olga).status, 404) << "no photo";

    const Answer removed = del("/api/id-card/me", pia);
    for (const char* flag : {"front", "rear", "complete"}) EXPECT_EQ(removed.json.at(flag), false) << flag;
    EXPECT_EQ(removed.json.at("number"), "");
    EXPECT_EQ(get("/api/id-card/me/front", pia).status, 404);
}

TEST_F(DevServerIdCards, TheHealthCardGivesItsTaxCodeAndGoesOnItsOwn)
{
    CardPictures::Holder mario;
    mario.surname = QStringLiteral("ROSSI");
    mario.names = QStringLiteral("MARIO");
    mario.taxCode = QStringLiteral("RSSMRA85M01H501Q");
    // The blank front is there for the end of the test, where removing the health card must leave
    // it in place.
    ASSERT_EQ(put("/api/id-card/me/front", idCardBlankJpeg(), "image/jpeg", pia).status, 200);
    ASSERT_EQ(put("/api/id-card/me/health", idCardTestJpeg(CardPictures::healthCard(mario)), "image/jpeg", pia).status, 200);
    const Answer read = post("/api/id-card/me/read-tax-code", std::string(), pia);
    EXPECT_EQ(read.json.at("health"), true);
    EXPECT_EQ(read.json.at("taxCodeRead"), "RSSMRA85M01H501Q");

    mario.taxCode = QStringLiteral("NOT A CODE");
    ASSERT_EQ(put("/api/id-card/me/health", idCardTestJpeg(CardPictures::healthCard(mario)), "image/jpeg", pia).status, 200);
    // The new photo holds no code, and the one read from the earlier photo must not linger in the
    // answer.
    EXPECT_EQ(post("/api/id-card/me/read-tax-code", std::string(), pia).json.at("taxCodeRead"), "") << "only a code's shape is taken";

    const Answer removed = del("/api/id-card/me/health", pia);
    EXPECT_EQ(removed.json.at("health"), false);
    EXPECT_EQ(removed.json.at("front"), true) << "the identity card stays";
}

TEST_F(DevServerIdCards, TheOfficeReadsANewPersonsCardFromItsPhoto)
{
    CardPictures::Holder marta;
    marta.surname = QStringLiteral("GALLI");
    marta.names = QStringLiteral("MARTA");
    marta.birthPlace = QStringLiteral("TORINO (TO)");
    marta.birthDate = QStringLiteral("04.07.1990");
    const std::string card = idCardTestJpeg(CardPictures::electronicFront(marta));
    // The same picture is refused to the pilot and read for the secretary, so the role decides and
    // not the photo.
    EXPECT_EQ(post("/api/office/id-card", card, pia).status, 403) << "a pilot";
    const Answer read = post("/api/office/id-card", card, olga);
    ASSERT_EQ(read.status, 200) << read.body;
    const JsonObject& data = read.json.at("data").as_object();
    // The card's print is put into record form: capitals become "Marta", the day-first 04.07.1990
    // becomes 1990-07-04, and "TORINO (TO)" loses its province.
    EXPECT_EQ(data.at("firstName"), "Marta");
    EXPECT_EQ(data.at("lastName"), "Galli");
    EXPECT_EQ(data.at("birthDate"), "1990-07-04");
    EXPECT_EQ(data.at("birthPlace"), "Torino");
    EXPECT_EQ(data.at("documentNumber"), "CA12345AB");
    // Unlike read-number on a person's own card, which answers 422, this route answers 200 with
    // empty fields when it finds no text.
    const Answer blank = post("/api/office/id-card", idCardBlankJpeg(), olga);
    ASSERT_EQ(blank.status, 200);
    EXPECT_EQ(blank.json.at("data").at("firstName"), "") << "nothing printed, nothing read";
    EXPECT_EQ(post("/api/office/id-card", std::string("\x89PNG...."), olga).status, 415);
    EXPECT_EQ(get("/api/id-card/me", olga).json.at("front"), false) << "the photo is not kept";
}
