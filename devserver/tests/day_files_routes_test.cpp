// The file store of the day folders: the office adds, replaces and removes PDFs, everyone signed
// in lists and reads them; a crew member changes nothing; paths outside a day folder are refused.
#include "server_fixture.h"

#include "record_store.h"

#include <httplib.h>

using namespace DevServer::Testing;

namespace {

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
    std::vector<std::string> listed(const std::string& encodedFolder)
    {
        std::vector<std::string> names;
        const Answer answer = get("/api/files?path=" + encodedFolder, pia);
        EXPECT_EQ(answer.status, 200) << answer.body;
        if (const Json* files = answer.json.if_contains("files"))
            for (const Json& f : files->as_array()) names.emplace_back(f.as_object().at("name").as_string());
        return names;
    }

    std::string olga, pia;
};

const std::string dayFilesPdf = "%PDF-1.4\nfirst\n%%EOF\n";
// "No base/HEMS North/2024-05-01", as the devices encode it.
const std::string dayFilesFolder = "/api/files/No%20base/HEMS%20North/2024-05-01/";
const std::string dayFilesQueryFolder = "No%20base%2FHEMS%20North%2F2024-05-01";

} // namespace

TEST_F(DevServerDayFiles, TheOfficeKeepsTheFilesOfADayAndEveryoneReadsThem)
{
    const std::string note = dayFilesFolder + "2024-05-01_101500_Briefing%20notes.pdf";
    EXPECT_EQ(get(note, pia).status, 404);
    EXPECT_EQ(put(note, dayFilesPdf, pia).status, 403) << "a crew member adds nothing";
    const Answer added = put(note, dayFilesPdf, olga);
    ASSERT_EQ(added.status, 200) << added.body;
    EXPECT_EQ(added.json.at("name"), "2024-05-01_101500_Briefing notes.pdf");
    EXPECT_EQ(get(note, pia).body, dayFilesPdf) << "read by anyone signed in";
    EXPECT_EQ(get(note).status, 401);
    EXPECT_EQ(listed(dayFilesQueryFolder), std::vector<std::string>{"2024-05-01_101500_Briefing notes.pdf"});
    EXPECT_TRUE(listed("No%20base%2FHEMS%20North%2F2024-05-02").empty()) << "another day";

    // A name in use is only replaced on purpose, and only an existing file is replaced.
    EXPECT_EQ(put(note, "%PDF-1.4\nsecond\n", olga).status, 409);
    EXPECT_EQ(put(note + "?replace=1", "%PDF-1.4\nsecond\n", olga).status, 200);
    EXPECT_EQ(get(note, pia).body, "%PDF-1.4\nsecond\n");
    EXPECT_EQ(put(dayFilesFolder + "2024-05-01_101501_Other.pdf?replace=1", dayFilesPdf, olga).status, 404);

    EXPECT_EQ(del(note, pia).status, 403) << "nor removes anything";
    EXPECT_EQ(del(note, olga).status, 200);
    EXPECT_EQ(get(note, pia).status, 404);
    EXPECT_EQ(del(note, olga).status, 404);
    EXPECT_TRUE(listed(dayFilesQueryFolder).empty());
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
    for (const Refused& r : refused) EXPECT_EQ(put(r.path, r.body, olga).status, r.status) << r.name;

    // The limit is 25 MiB: exactly that is taken, one byte more is not.
    std::string big = dayFilesPdf;
    big.resize(26'214'400, 'x');
    EXPECT_EQ(put(dayFilesFolder + "big.pdf", big, olga).status, 200);
    big.push_back('x');
    EXPECT_EQ(put(dayFilesFolder + "bigger.pdf", big, olga).status, 413);
}

TEST_F(DevServerDayFiles, TheDocumentsOwnPdfsStayTheServersAndAreListedBeside)
{
    {
        auto db = server->database().lock();
        DevServer::StoredRecord doc{"doc:f1", "document", 0,
                         JsonText::parse(std::string_view(R"({"path":{"v":"No base/HEMS North/2024-05-01/atl.pdf","t":"00000lvmtqo00-00000-test"}})"))
                             .as_object()};
        doc.seq = DevServer::RecordStore::takeSeq(db);
        DevServer::RecordStore::save(db, doc, "test", startMillis);
    }
    EXPECT_EQ(put(dayFilesFolder + "atl.pdf", dayFilesPdf, olga).status, 409);
    EXPECT_EQ(put(dayFilesFolder + "atl.pdf?replace=1", dayFilesPdf, olga).status, 409);
    ASSERT_EQ(put(dayFilesFolder + "hand.pdf", dayFilesPdf, olga).status, 200);
    std::vector<std::string> names = listed(dayFilesQueryFolder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"atl.pdf", "hand.pdf"}));
}
