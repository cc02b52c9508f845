// The file store of the day folders: the office adds, replaces and removes PDFs and alone reads
// those it added; a document's PDF goes to the office and to those who may change its duty; a
// crew member changes nothing; paths outside a day folder are refused.
#include "server_fixture.h"

#include "store/record_store.h"
#include "store/schema.h"

#include <httplib.h>

using namespace DevServer::Testing;

namespace {

// Each test starts with one office user and one pilot already signed in. Their tokens are passed
// by hand to every helper, so a check says plainly on whose behalf it asks.
class DevServerDayFiles : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("olga", "olga's password", {}, {"secretary"});
        addUser("pia", "pia's password", {}, {"pilot"});
        olga = signIn("olga", "olga's password");
        pia = signIn("pia", "pia's password");
    }

    // The path must come already percent-encoded. The content type is application/pdf whatever the
    // body holds, so a refusal of a wrong body has to come from its bytes and not from the header.
    Answer put(const std::string& path, const std::string& body, const std::string& token)
    {
        httplib::Client c = client();
        return read(c.Put(path, headers(token), body, "application/pdf"));
    }
    Answer del(const std::string& path, const std::string& token)
    {
        httplib::Client c = client();
        return read(c.Delete(path, headers(token)));
    }
    // An answer other than 200 is recorded as a failure, but the helper goes on and may return an
    // empty list. An answer without "files" also gives an empty list.
    std::vector<std::string> listed(const std::string& encodedFolder, const std::string& token)
    {
        std::vector<std::string> names;
        const Answer answer = get("/api/files?path=" + encodedFolder, token);
        EXPECT_EQ(answer.status, 200) << answer.body;
        if (const Json* files = answer.json.if_contains("files"))
            for (const Json& f : files->as_array()) names.emplace_back(f.as_object().at("name").as_string());
        return names;
    }

    // A stored record whose fields are given plainly.
    void putRecord(const std::string& id, const std::string& type, const JsonObject& fields)
    {
        // The handle stays in use from taking the sequence number to saving the record that
        // carries it.
        auto db = server->database().lock();
        DevServer::StoredRecord record{id, type, DevServer::RecordStore::takeSeq(db), {}};
        // Each plain value is wrapped as the store keeps it: "Lake" becomes {"v": "Lake", "t":
        // stamp}. There is no author in it, and all fields share one stamp.
        for (const auto& field : fields) record.fields[field.key()] = JsonObject{{"v", field.value()}, {"t", "00000lvmtqo00-00000-test"}};
        DevServer::RecordStore::save(db, record, "test", startMillis);
    }

    std::string olga, pia;
};

// Enough to pass as a PDF: the opening line and the end mark, with no pages or objects between.
const std::string dayFilesPdf = "%PDF-1.4\nfirst\n%%EOF\n";
// "No base/HEMS North/2024-05-01", as the devices encode it.
const std::string dayFilesFolder = "/api/files/No%20base/HEMS%20North/2024-05-01/";
// The same folder for the query string, where the slashes between its pieces are written %2F.
const std::string dayFilesQueryFolder = "No%20base%2FHEMS%20North%2F2024-05-01";

} // namespace

TEST_F(DevServerDayFiles, TheOfficeKeepsTheFilesOfADayItAddedByHand)
{
    const std::string note = dayFilesFolder + "2024-05-01_101500_Briefing%20notes.pdf";
    EXPECT_EQ(get(note, olga).status, 404);
    EXPECT_EQ(get(note, pia).status, 403) << "whether the office added a file is not a crew member's to learn";
    EXPECT_EQ(put(note, dayFilesPdf, pia).status, 403) << "a crew member adds nothing";
    const Answer added = put(note, dayFilesPdf, olga);
    ASSERT_EQ(added.status, 200) << added.body;
    // The answer gives the decoded name: the %20 of the request has become a space.
    EXPECT_EQ(added.json.at("name"), "2024-05-01_101500_Briefing notes.pdf");
    EXPECT_EQ(get(note, olga).body, dayFilesPdf);
    EXPECT_EQ(get(note, pia).status, 403) << "a file added by hand belongs to no duty";
    // Without a token the answer is 401, which keeps a missing sign-in apart from the 403 of a
    // person without the right.
    EXPECT_EQ(get(note).status, 401);
    EXPECT_EQ(listed(dayFilesQueryFolder, olga), std::vector<std::string>{"2024-05-01_101500_Briefing notes.pdf"});
    EXPECT_TRUE(listed(dayFilesQueryFolder, pia).empty()) << "listed only to whom it is served";
    EXPECT_TRUE(listed("No%20base%2FHEMS%20North%2F2024-05-02", olga).empty()) << "another day";

    // A name in use is only replaced on purpose, and only an existing file is replaced.
    EXPECT_EQ(put(note, "%PDF-1.4\nsecond\n", olga).status, 409);
    EXPECT_EQ(put(note + "?replace=1", "%PDF-1.4\nsecond\n", olga).status, 200);
    EXPECT_EQ(get(note, olga).body, "%PDF-1.4\nsecond\n");
    EXPECT_EQ(put(dayFilesFolder + "2024-05-01_101501_Other.pdf?replace=1", dayFilesPdf, olga).status, 404);

    EXPECT_EQ(del(note, pia).status, 403) << "nor removes anything";
    EXPECT_EQ(del(note, olga).status, 200);
    EXPECT_EQ(get(note, olga).status, 404);
    // A second removal finds nothing and says so with 404, so the first 200 did take the file
    // away.
    EXPECT_EQ(del(note, olga).status, 404);
    EXPECT_TRUE(listed(dayFilesQueryFolder, olga).empty());
}

// A document's PDF goes where its duty goes: to the office and to whoever may change the duty.
TEST_F(DevServerDayFiles, ADocumentsPdfGoesToTheOfficeAndToThoseWhoMayChangeItsDuty)
{
    addUser("lena", "lena's password", {}, {"pilot"});
    addUser("otto", "otto's password", {}, {"other"});
    addUser("rita", "rita's password", {}, {"coc"});
    addUser("nobody", "nobody's password");
    putRecord("b-pass", "base", {{"name", "High Pass"}});
    putRecord("b-lake", "base", {{"name", "Lake"}});
    putRecord("region-south", "region", {{"name", "South"}, {"baseIds", JsonArray{"b-lake"}}});
    // Rita's region holds b-lake alone while the duty below is at b-pass. That mismatch is what
    // makes her 403 a matter of region and not of role.
    putRecord("u-rita", "user", {{"roles", JsonArray{"coc"}}, {"cocRegion", "region-south"}});
    putRecord("station-pass", "user", {{"roles", JsonArray{"station"}}, {"stationBaseId", "b-pass"}});
    {
        auto db = server->database().lock();
        // The station's login is tied to the record above by its id, station-pass; the name typed
        // at sign-in is station.pass.
        server->accounts().addAccount(db, "station-pass", "station.pass", {}, std::string("station's password"));
    }
    // The id repeats the activity, date and shift that the record's fields give, so the two must
    // be changed together.
    const std::string duty = "duty:a-pass:2024-05-01:day";
    putRecord(duty, "duty", {{"activityId", "a-pass"}, {"baseId", "b-pass"}, {"date", "2024-05-01"}, {"shift", "day"},
                             {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
    const std::string path = "No base/HEMS North/2024-05-01/alpine.pdf";
    // The form id ends in the duty's id, which ties the document to the duty. The path is stored
    // decoded, unlike the encoded one in the requests.
    putRecord("doc:form:alpine_report:" + duty, "document",
              {{"formId", "form:alpine_report:" + duty}, {"path", path}, {"fileName", "alpine.pdf"}, {"version", 1}});
    {
        auto db = server->database().lock();
        // The bytes are kept as base64 text under the path and version. The "#1" must match the
        // version 1 of the document record above.
        DevServer::writeMeta(db, "documentPdf:" + path + "#1", QByteArray::fromStdString(dayFilesPdf).toBase64().toStdString());
    }
    const struct {
        const char* who;
        std::string token;
        int status;
    } cases[] = {
        {"the duty's commander", pia, 200},
        {"the office", olga, 200},
        {"the station of the duty's base", signIn("station.pass", "station's password"), 200},
        {"a pilot not on the duty", signIn("lena", "lena's password"), 403},
        {"a person of role other", signIn("otto", "otto's password"), 403},
        {"the centre of another region", signIn("rita", "rita's password"), 403},
        {"a person without a role", signIn("nobody", "nobody's password"), 403},
    };
    // One status drives three checks: 200 means the PDF is served whole and listed, anything else
    // means it is refused and absent from the list.
    for (const auto& c : cases) {
        const Answer answer = get(dayFilesFolder + "alpine.pdf", c.token);
        EXPECT_EQ(answer.status, c.status) << c.who;
        if (c.status == 200) {
            EXPECT_EQ(answer.body, dayFilesPdf) << c.who;
        }
        // The listing itself answers 200 to everyone here, as listed() expects; a person without
        // the right gets an empty list.
        EXPECT_EQ(listed(dayFilesQueryFolder, c.token), c.status == 200 ? std::vector<std::string>{"alpine.pdf"} : std::vector<std::string>{})
            << c.who;
    }
}

TEST_F(DevServerDayFiles, OnlyPdfsInsideADayFolderAreTaken)
{
    struct Refused {
        const char* name;
        std::string path, body;
        int status;
    } refused[] = {
        {"not a PDF", dayFilesFolder + "a.pdf", "\xFF\xD8 a photo", 415},
        {"not named .pdf", dayFilesFolder + "a.txt", dayFilesPdf, 400},
        {"a step up", "/api/files/No%20base/HEMS/2024-05-01/..%2F..%2Fa.pdf", dayFilesPdf, 400},
        {"up as a piece", "/api/files/No%20base/../2024-05-01/a.pdf", dayFilesPdf, 400},
        {"no day", "/api/files/No%20base/HEMS/a.pdf", dayFilesPdf, 400},
        {"not a date", "/api/files/No%20base/HEMS/2024-13-01/a.pdf", dayFilesPdf, 400},
        {"deeper", "/api/files/No%20base/HEMS/2024-05-01/x/a.pdf", dayFilesPdf, 400},
        {"a character no file name has", "/api/files/No%20base/HEMS/2024-05-01/a%3Fb.pdf", dayFilesPdf, 400},
        {"blank piece", "/api/files/%20/HEMS/2024-05-01/a.pdf", dayFilesPdf, 400},
    };
    // The office sends them all, so the role cannot be the reason for a refusal. Only the path or
    // the bytes differ from an accepted upload.
    for (const Refused& r : refused) EXPECT_EQ(put(r.path, r.body, olga).status, r.status) << r.name;

    // The limit is 25 MiB: exactly that is taken, one byte more is not.
    std::string big = dayFilesPdf;
    // Resizing keeps the PDF opening and fills up with "x" to 25 × 1024 × 1024 = 26,214,400 bytes.
    big.resize(26'214'400, 'x');
    EXPECT_EQ(put(dayFilesFolder + "big.pdf", big, olga).status, 200);
    big.push_back('x');
    // A fresh name, so that 413 for the 26,214,401 bytes cannot be mixed up with 409 for a name in
    // use.
    EXPECT_EQ(put(dayFilesFolder + "bigger.pdf", big, olga).status, 413);
}

TEST_F(DevServerDayFiles, TheDocumentsOwnPdfsStayTheServersAndAreListedBeside)
{
    {
        auto db = server->database().lock();
        // Only the path is stored, without PDF bytes: the record alone reserves the name. The 0 is
        // filled in below, once a sequence number is taken.
        DevServer::StoredRecord doc{"doc:f1", "document", 0,
                         JsonText::parse(std::string_view(R"({"path":{"v":"No base/HEMS North/2024-05-01/atl.pdf","t":"00000lvmtqo00-00000-test"}})"))
                             .as_object()};
        doc.seq = DevServer::RecordStore::takeSeq(db);
        DevServer::RecordStore::save(db, doc, "test", startMillis);
    }
    EXPECT_EQ(put(dayFilesFolder + "atl.pdf", dayFilesPdf, olga).status, 409);
    // Even a replacement on purpose is refused for a name that belongs to a document.
    EXPECT_EQ(put(dayFilesFolder + "atl.pdf?replace=1", dayFilesPdf, olga).status, 409);
    ASSERT_EQ(put(dayFilesFolder + "hand.pdf", dayFilesPdf, olga).status, 200);
    std::vector<std::string> names = listed(dayFilesQueryFolder, olga);
    // Sorted first, so the check does not depend on the order in which the server lists documents
    // and added files.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"atl.pdf", "hand.pdf"}));
    EXPECT_TRUE(listed(dayFilesQueryFolder, pia).empty()) << "a document of no duty and a file added by hand are the office's";
}
