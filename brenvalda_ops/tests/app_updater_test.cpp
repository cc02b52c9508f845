/*
 * Takes an updater from check() to install() against a server whose download folder the tests fill
 * themselves. offer() writes a package and a descriptor whose digest, size, address and version
 * can each be made to disagree with it. check() reads the descriptor and decides whether there is
 * an offer; install() downloads the package, verifies it and passes it to an installer that just
 * records the call. Each updater() is new, but the installer and the download folder are shared
 * within a test.
 */
#include "devserver_support.h"
#include "services/app_updater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// An empty refusal means the installer has taken the package; other text ends the update as
// failed, with that text as the error.
class RecordingInstaller final : public UpdateInstaller {
public:
    QString install(const QString& verifiedPackage) override
    {
        packages << verifiedPackage;
        // Read during the call, because the file need not stay in the download folder afterwards.
        bytes = fileBytes(verifiedPackage);
        return refusal;
    }
    QStringList packages;
    QByteArray bytes;
    QString refusal;
};

// The stand-in server with an update package and its descriptor in its download folder.
class AppUpdaterTest : public DevServerTest {
protected:
    // The server is made over the data folder, so what offer() writes there is what it serves.
    void SetUp() override { server = makeServer(data->path().toStdString()); }

    // Digest and size are passed in rather than computed, so a test can make them contradict the
    // package. The file names and the build member stay the same whatever version is given, and a
    // new offer overwrites the last one.
    void offer(const QByteArray& package, const QString& sha256, std::int64_t size, const QString& url,
               const QString& version = "1.0.1+760")
    {
        QDir(data->path()).mkpath("download");
        writeFileBytes(data->filePath("download/brenvalda-ops-windows-1.0.1.exe"), package);
        JsonObject descriptor{{"version", toJson(version)}, {"build", 760}, {"minVersion", "1.0.0"},
                              {"url", toJson(url)}, {"size", size}, {"sha256", toJson(sha256)}, {"notes", ""}};
        writeFileBytes(data->filePath("download/brenvalda-ops-windows.version.json"), JsonText::serialize(descriptor));
    }

    // The hex digits come out in lower case, the form the updater accepts; the upper case one is
    // refused further down.
    static QString digest(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    std::unique_ptr<AppUpdater> updater(const QString& current = "1.0.0+752")
    {
        return std::make_unique<AppUpdater>(AppUpdaterOptions{.currentVersion = current,
                                                              .platformKey = "windows",
                                                              .network = network,
                                                              .clock = &clock,
                                                              .installer = &installer,
                                                              .downloadDir = downloads->path()});
    }

    std::unique_ptr<QTemporaryDir> data = makeTestDir();
    std::unique_ptr<QTemporaryDir> downloads = makeTestDir();
    RecordingInstaller installer;
    // 300,003 bytes with an ending unlike the rest, so a download cut short would not compare
    // equal.
    const QByteArray package = QByteArray(300'000, 'p') + "end";
    const QString url = "/download/brenvalda-ops-windows-1.0.1.exe";
};

} // namespace

TEST_F(AppUpdaterTest, RefusesAPackageWhoseDigestDoesNotMatch)
{
    // The size is right and just the digest is wrong, so the refusal can come from the digest
    // alone.
    offer(package, digest("something else"), package.size(), url);
    auto up = updater();
    finish(up->check(server->address()));
    ASSERT_EQ(up->state(), UpdateState::available);
    EXPECT_EQ(up->offeredVersion(), "1.0.1+760");

    finish(up->install());
    EXPECT_EQ(up->state(), UpdateState::failed);
    EXPECT_EQ(up->errorText(), UpdateTexts::mismatch);
    EXPECT_TRUE(installer.packages.isEmpty()) << "nothing unchecked is run";
    EXPECT_TRUE(QDir(downloads->path()).entryList(QDir::Files).isEmpty()) << "the download is thrown away";
}

TEST_F(AppUpdaterTest, HandsAVerifiedPackageToTheInstallerWithProgress)
{
    offer(package, digest(package), package.size(), url);
    auto up = updater();
    finish(up->check(server->address()));
    // Connected after the check, so the values come from the install. The progress is optional and
    // is read where it has a value.
    std::vector<double> seen;
    QObject::connect(up.get(), &AppUpdater::changed, [&] {
        if (up->state() == UpdateState::downloading && up->progress()) seen.push_back(*up->progress());
    });
    finish(up->install());
    ASSERT_EQ(installer.packages.size(), 1) << up->errorText().toStdString();
    EXPECT_EQ(installer.bytes, package);
    EXPECT_EQ(QFileInfo(installer.packages[0]).fileName(), "brenvalda-ops-windows-1.0.1.exe");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0.0);
    EXPECT_EQ(seen.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    EXPECT_EQ(up->state(), UpdateState::none) << "the installer has taken over";

    // The package is valid again, so this failure comes from the installer's answer and not from
    // the verification.
    installer.refusal = UpdateTexts::unsupported;
    auto other = updater();
    finish(other->check(server->address()));
    finish(other->install());
    EXPECT_EQ(other->state(), UpdateState::failed);
    EXPECT_EQ(other->errorText(), UpdateTexts::unsupported);
}

TEST_F(AppUpdaterTest, RefusesOffersThatCannotBeChecked)
{
    struct Case {
        QString sha;
        std::int64_t size;
        QString url;
        QString error;
    };
    // Each row spoils one thing: a size of 300,004 for 300,003 bytes, no digest, a digest in upper
    // case, a plain http address on another host, and a file the server does not have.
    const Case cases[] = {
        {digest(package), package.size() + 1, url, UpdateTexts::wrongSize},
        {"", package.size(), url, UpdateTexts::noChecksum},
        {digest(package).toUpper(), package.size(), url, UpdateTexts::noChecksum},
        {digest(package), package.size(), "http://downloads.example.com/x.exe", UpdateTexts::insecure},
        {digest(package), package.size(), "/download/missing.exe", "The update could not be downloaded: Server error 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString() + " " + c.error.toStdString());
        offer(package, c.sha, c.size, c.url);
        // A new updater for each row, since one that has just asked a server does not ask it again
        // for six hours.
        auto up = updater();
        finish(up->check(server->address()));
        // The check still reports an offer in each case; the refusal comes at the install.
        ASSERT_EQ(up->state(), UpdateState::available);
        finish(up->install());
        EXPECT_EQ(up->state(), UpdateState::failed);
        EXPECT_EQ(up->errorText(), c.error);
        EXPECT_TRUE(installer.packages.isEmpty());
    }
}

TEST_F(AppUpdaterTest, OffersOnlyNewerBuildsAndChecksEachServerAtMostEverySixHours)
{
    struct Case {
        QString current;
        QString offered;
        UpdateState state;
    };
    // The three numbers decide first, so 1.1.0+700 is not replaced by 1.0.1+760 although its build
    // is lower. The build decides between equal numbers.
    const Case cases[] = {
        {"1.0.0+752", "1.0.1+760", UpdateState::available},
        {"1.0.0+752", "1.0.0+760", UpdateState::available}, // same numbers, later build
        {"1.0.0+760", "1.0.0+760", UpdateState::none},
        {"1.1.0+700", "1.0.1+760", UpdateState::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current.toStdString() + " " + c.offered.toStdString());
        offer(package, digest(package), package.size(), url, c.offered);
        auto up = updater(c.current);
        finish(up->check(server->address()));
        EXPECT_EQ(up->state(), c.state);
    }

    offer(package, digest(package), package.size(), url);
    auto up = updater();
    finish(up->check(server->address()));
    ASSERT_EQ(up->state(), UpdateState::available);
    // With the descriptor gone, a new question would get a 404 and drop the offer, so the state
    // shows whether the server was asked.
    QFile::remove(data->filePath("download/brenvalda-ops-windows.version.json"));
    advance(AppUpdater::checkIntervalMillis - 1);
    finish(up->check(server->address()));
    EXPECT_EQ(up->state(), UpdateState::available) << "not asked again within 6 hours";
    advance(1);
    finish(up->check(server->address()));
    EXPECT_EQ(up->state(), UpdateState::none) << "the offer was withdrawn (404)";
}
