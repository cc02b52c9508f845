/*
 * Tests the host from its smallest rules up to the whole program: argument conversion, the search
 * for the application library, the window's remembered place, exit codes, a second start and the
 * addresses a page may load. Window tests run in this process against the fake or the built
 * library, found through FAKE_PROJECT_DIR and REAL_PROJECT_DIR. Program tests copy HOST_PROGRAM
 * into a temporary folder, link a library folder beside it as "data" and judge the child process
 * by how it ends and what it prints. Scoped objects hold the changes to environment variables for
 * the length of one test.
 */
#include "app_library.h"
#include "engine_window.h"
#include "host_arguments.h"
#include "host_paths.h"
#include "local_page_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "services/platform/plugin_registry.h"

#include <gtest/gtest.h>

using HostArguments::utf8FromUtf16;
using HostArguments::withoutProgramName;

TEST(HostArguments, ConvertsStrictlyAndCutsLongText)
{
    // A null pointer counts as empty text.
    EXPECT_EQ(utf8FromUtf16(static_cast<const char16_t*>(nullptr)), "");
    EXPECT_EQ(utf8FromUtf16(u"--signin=abc"), "--signin=abc");
    // Covers each UTF-8 length: "Z" takes one byte, U+00FC two, U+2708 three and U+1F681 four. The
    // last is a surrogate pair in UTF-16, so two units must become one character.
    EXPECT_EQ(utf8FromUtf16(u"Z\u00fcrich \u2708 \U0001F681"), "Z\xC3\xBCrich \xE2\x9C\x88 \xF0\x9F\x9A\x81");

    // Both overloads cut at the same length. Each "x" is one byte in UTF-8, so 40000 units come
    // out as 32767 bytes.
    const std::u16string longText(40000, u'x');
    EXPECT_EQ(utf8FromUtf16(longText.c_str()).size(), 32767u);
    EXPECT_EQ(utf8FromUtf16(std::u16string_view(longText)).size(), 32767u);

    // Half a surrogate pair spoils the whole text, not just its own place: "a", a lone high half
    // and "b" give an empty string, not "ab". The three arrays put the stray half in the middle,
    // at the start and at the end.
    const char16_t loneHigh[] = {u'a', 0xD83D, u'b', 0};
    const char16_t loneLow[] = {0xDE81, u'a', 0};
    const char16_t trailingHigh[] = {u'a', 0xD83D, 0};
    EXPECT_EQ(utf8FromUtf16(loneHigh), "");
    EXPECT_EQ(utf8FromUtf16(loneLow), "");
    EXPECT_EQ(utf8FromUtf16(trailingHigh), "");
}

TEST(HostArguments, DropsTheProgramNameAndKeepsEveryArgumentsPlace)
{
    // With no program name to drop, an empty list stays empty.
    EXPECT_TRUE(withoutProgramName(std::vector<std::u16string>{}).empty());
    EXPECT_TRUE(withoutProgramName(std::vector<std::u16string>{u"brenvalda_ops.exe"}).empty());
    // A low half with no high half before it cannot be converted. It becomes an empty string in
    // the second place, so "three" is still the third argument.
    const std::u16string bad{u'x', static_cast<char16_t>(0xDC00)};
    const auto args = withoutProgramName(std::vector<std::u16string>{u"prog", u"one", bad, u"three"});
    EXPECT_EQ(args, (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(withoutProgramName(std::vector<std::string>{"prog", "a"}), std::vector<std::string>{"a"});
}

TEST(EngineWindow, IsTitledAndPlacedBeforeItIsShown)
{
    // Only the constructor runs here, so the title and the place cannot depend on the library
    // being loaded.
    EngineWindow window(QStringLiteral(FAKE_PROJECT_DIR), {});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brenvalda Ops"));
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
    EXPECT_FALSE(window.isVisible());
}

// The window opens where it was, as large as it was, maximized or not, as it last closed.
TEST(EngineWindow, RemembersItsSizeAndPlaceBetweenRuns)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    const auto open = [&](EngineWindow& window) {
        // The window need not be on screen when this call returns, so two rounds of events run
        // before its state is read.
        window.showAfterFirstFrame();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    {
        EngineWindow first(QStringLiteral(FAKE_PROJECT_DIR), {}, settings);
        open(first);
        EXPECT_TRUE(first.isMaximized()) << "the first time";
        // Back to normal first, so that the geometry set next is the normal window's and not that
        // of a maximized one.
        first.showNormal();
        first.setGeometry(120, 90, 900, 600);
        QCoreApplication::processEvents();
        // This run ends with close(); the second ends by destruction alone. Both ways must keep
        // the window's state.
        first.close();
    }
    {
        EngineWindow second(QStringLiteral(FAKE_PROJECT_DIR), {}, settings);
        open(second);
        EXPECT_TRUE(second.isVisible());
        EXPECT_FALSE(second.isMaximized());
        EXPECT_EQ(second.geometry(), QRect(120, 90, 900, 600));
        second.showMaximized();
        QCoreApplication::processEvents();
    } // closed by ending the program, maximized
    {
        EngineWindow third(QStringLiteral(FAKE_PROJECT_DIR), {}, settings);
        open(third);
        EXPECT_TRUE(third.isMaximized());
        // Leaving the maximized state must bring back the 900 by 600 of the first run, so the
        // normal geometry has to be kept apart from the maximized flag.
        third.showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(third.geometry(), QRect(120, 90, 900, 600)) << "the size it had before it was maximized";
    }

    // A window that never showed leaves what was kept.
    { EngineWindow unseen(QStringLiteral(FAKE_PROJECT_DIR), {}, settings); }
    // Had the unseen window saved itself, this one would open at the constructor's 1280 by 720
    // instead of the 900 by 600 that the third run left.
    EngineWindow fourth(QStringLiteral(FAKE_PROJECT_DIR), {}, settings);
    open(fourth);
    EXPECT_FALSE(fourth.isMaximized());
    EXPECT_EQ(fourth.geometry(), QRect(120, 90, 900, 600));
}

// Built, the library sits in "data" beside the program; installed, in the program's own library
// folder, which the host knows by its path from the program's folder.
TEST(HostPaths, FindsTheApplicationLibraryBesideTheProgramOrWhereItIsInstalled)
{
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("bin"));
    // Worked out from the program's folder, not looked up: nothing has been created under the root
    // yet.
    const QString installed = HostPaths::installedProjectDir(bin);
    ASSERT_FALSE(installed.isEmpty()) << "the build knows where it is installed";
    EXPECT_TRUE(installed.startsWith(root.path() + u'/')) << qPrintable(installed);
    EXPECT_TRUE(installed.endsWith(QStringLiteral("/brenvalda-ops"))) << qPrintable(installed);
    const QString data = bin + QStringLiteral("/data");
    // An empty file is enough, because the search only asks whether the library is there and does
    // not load it.
    const auto put = [](const QString& folder) {
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/libapp.so"));
        return file.open(QIODevice::WriteOnly);
    };

    // The three checks build on each other: no library anywhere gives "data", only the installed
    // one gives the installed folder, and both give "data" again. The files must therefore be put
    // in this order.
    EXPECT_EQ(HostPaths::projectDir(bin), data) << "neither: the failure names the usual place";
    ASSERT_TRUE(put(installed));
    EXPECT_EQ(HostPaths::projectDir(bin), installed);
    ASSERT_TRUE(put(data));
    EXPECT_EQ(HostPaths::projectDir(bin), data) << "a build beside an installed copy runs its own library";
}

TEST(EngineWindow, LoadsTheApplicationAndPassesItsArguments)
{
    // The empty argument must keep its place, and the bytes C3 BC must arrive as the single
    // character U+00FC.
    EngineWindow window(QStringLiteral(FAKE_PROJECT_DIR), {"--signin=tok", "", "z\xC3\xBC"});
    ASSERT_TRUE(window.create()) << window.errorText().toStdString();
    QWidget* content = window.centralWidget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->objectName(), QStringLiteral("fake-root"));
    EXPECT_EQ(content->property("arguments").toStringList(),
        (QStringList{"--signin=tok", "", QStringLiteral("z\u00fc")}));
    EXPECT_EQ(content->property("projectDir").toString(), QStringLiteral(FAKE_PROJECT_DIR));
    // Compared in order, so this list follows the add calls in registerPlatformPlugins.
    EXPECT_EQ(content->property("plugins").toStringList(),
        (QStringList{"audio_playback", "connectivity", "file_selector", "webrtc", "geolocation", "printing",
            "audio_recording", "url_launcher", "web_view", "main_window", "brenvalda/text"}));
    EXPECT_FALSE(window.isVisible()) << "the window opens only after its first frame";
}

TEST(EngineWindow, StartsTheBuiltApplicationLibrary)
{
    // The application's database and caches go to the test locations of a home of the test's
    // own, not the user's: the application takes one store per home, and another run of the
    // suite at the same time would otherwise hold it.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Locals are destroyed in reverse order: the window goes first, while HOME still names the
    // temporary folder, then HOME is put back, and the folder is removed last.
    struct HomeSwap {
        QByteArray before = qgetenv("HOME");
        explicit HomeSwap(const QString& path) { qputenv("HOME", QFile::encodeName(path)); }
        ~HomeSwap() { qputenv("HOME", before); }
    } swap(home.path());
    QStandardPaths::setTestModeEnabled(true);
    EngineWindow window(QStringLiteral(REAL_PROJECT_DIR), {});
    ASSERT_TRUE(window.create()) << window.errorText().toStdString();
    EXPECT_NE(window.centralWidget(), nullptr);
}

TEST(EngineWindow, FailsWhenTheLibraryIsMissingOrRefuses)
{
    QTemporaryDir empty;
    // The folder exists but holds no library, so loading fails and a text must say why.
    EngineWindow missing(empty.path(), {});
    EXPECT_FALSE(missing.create());
    EXPECT_FALSE(missing.errorText().isEmpty());

    // Here the library loads and its entry function returns 3; any result but success has to make
    // create() fail.
    EngineWindow refused(QStringLiteral(FAKE_PROJECT_DIR), {"--refuse"});
    EXPECT_FALSE(refused.create());
}

namespace {

// Runs a copy of the host program from a fresh folder whose "data" is `dataDir` (none when
// empty) and returns its exit code. Each run has its own folder, so runs may overlap.
int runHostWith(const QString& dataDir, const QStringList& arguments)
{
    QTemporaryDir dir;
    // The helper's own failures are negative numbers, outside the 0 to 255 of a program's exit
    // code on Unix, so a broken setup cannot pass for an answer of the program.
    if (!dir.isValid()) return -99;
    const QString program = dir.filePath(QStringLiteral("brenvalda_ops"));
    // A copy, since the program looks for "data" beside itself and each run needs its own.
    if (!QFile::copy(QStringLiteral(HOST_PROGRAM), program)) return -100;
    if (!dataDir.isEmpty() && !QFile::link(dataDir, dir.filePath(QStringLiteral("data")))) return -103;
    QProcess process;
    // What the program writes as errors appears in the test's own output, where it helps to
    // explain a wrong exit code.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its settings (the window's place) in the run's own folder, not the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started, so -101 stands for that as well as for a
    // run longer than a minute.
    if (!process.waitForFinished(60000)) {
        process.kill();
        return -101;
    }
    // An exit code means something only after a normal exit; a crash is reported as -102.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -102;
}

} // namespace

TEST(HostProgram, ExitsWithOneWhenTheApplicationCannotStart)
{
    // With no "data" folder there is no library to load. In the second run the library itself
    // returns 3, yet the program ends with 1: the library's code is not passed on.
    EXPECT_EQ(runHostWith(QString(), {}), 1);
    EXPECT_EQ(runHostWith(QStringLiteral(FAKE_PROJECT_DIR), {"--refuse"}), 1);
}

TEST(HostProgram, ExitsWithZeroAfterANormalClose)
{
    // The fake quits only once the window is visible and maximized. The run's fresh settings
    // folder makes this a first start, which opens maximized; with a smaller window remembered,
    // the run would time out.
    EXPECT_EQ(runHostWith(QStringLiteral(FAKE_PROJECT_DIR), {"--quit-when-shown"}), 0);
}

namespace {

// Counts the raises the application asks of the host.
class CountingRaise : public MainWindowControl {
public:
    explicit CountingRaise(int& count) : count_(count) {}
    void raiseAndAlert() override { ++count_; }

private:
    // The counter belongs to the test and must outlive the registry that holds this object.
    int& count_;
};

// Sets an environment variable for one test, and puts the old value back.
class ScopedEnv {
public:
    // The old value is read in the initialisers, before the body overwrites it. The name is kept
    // as a pointer, so it must outlive the object, as a string literal does.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    // qgetenv returns an empty value for an unset variable too, so this flag is what lets the
    // destructor unset it again instead of leaving it empty.
    bool had_;
    QByteArray old_;
};

} // namespace

// The program runs once per store: a second start on the same store does not open it, asks the
// running program to bring its window forward, says so and ends without an error.
TEST(HostProgram, ASecondStartOnTheSameStoreIsRefusedAndRaisesTheFirst)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Both programs find the store in the same fresh place, under the program's own names.
    const ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("share"))));
    // The child process inherits these variables, which is how it comes to the same folders as
    // this one.
    const ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    const ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    const QString appName = QCoreApplication::applicationName();
    const QString orgName = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName(QStringLiteral("Brenvalda Ops"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvalda"));
    // Test mode holds for this process only, and an earlier test turns it on. Left on, it would
    // send this process to other folders than the child, and the two would not meet on one store.
    QStandardPaths::setTestModeEnabled(false);

    int raises = 0;
    {
        QMainWindow window;
        PluginRegistry plugins;
        // The first program is played by this process with a plain window, so a counter can stand
        // where the real raise would be.
        plugins.add(std::make_unique<CountingRaise>(raises));
        HostContext context;
        context.window = &window;
        context.plugins = &plugins;
        AppLibrary first(QStringLiteral(REAL_PROJECT_DIR));
        ASSERT_TRUE(first.start(context, {})) << first.errorText().toStdString();
        ASSERT_NE(window.centralWidget(), nullptr);

        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("brenvalda_ops"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HOST_PROGRAM), program));
        ASSERT_TRUE(QFile::link(QStringLiteral(REAL_PROJECT_DIR), folder.filePath(QStringLiteral("data"))));
        QProcess second;
        second.start(program, {});
        ASSERT_TRUE(second.waitForStarted());
        // The first answers the second from its own event loop.
        QElapsedTimer timer;
        timer.start();
        // Waiting on the child alone would stall both: it needs an answer that only this thread's
        // event loop can give. The loop therefore switches between handling events and short
        // waits, for at most a minute.
        while (second.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            second.waitForFinished(20);
        }
        ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second start kept running";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << "nothing went wrong: the program runs";
        const QString said = QString::fromUtf8(second.readAllStandardError());
        EXPECT_TRUE(said.contains("Brenvalda Ops is already running: its window was brought to the front."))
            << said.toStdString();
        // The message for a second start must not come with the wording of a failed one.
        EXPECT_FALSE(said.contains("cannot start")) << said.toStdString();
        EXPECT_FALSE(said.contains("code")) << said.toStdString();
        // One more round, in case the raise is still queued when the child has ended.
        QCoreApplication::processEvents();
        EXPECT_EQ(raises, 1) << "and the first window is brought forward";
        // The widget comes from the application library, so it is deleted while the library
        // object, the context and the registry still exist, not later by the window's destructor.
        delete window.takeCentralWidget();
    }
    QCoreApplication::setApplicationName(appName);
    QCoreApplication::setOrganizationName(orgName);
}

TEST(LocalPageRules, APageShippedWithTheProgramLoadsOnlyItsOwnContent)
{
    // One flag serves both checks, because here a request and the first navigation follow the same
    // rule: data, about:blank and blob addresses pass, while network, file, qrc and javascript
    // addresses do not.
    const struct {
        const char* url;
        bool request;
    } cases[] = {
        {"data:text/html,<p>x</p>", true},
        {"about:blank", true},
        {"blob:null/1234", true},
        {"https://cdn.example/three.js", false},
        {"http://10.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"qrc:/assets/engine/page.html", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LocalPageRules::allowsRequest(QUrl(QString::fromLatin1(c.url))), c.request);
        // The second argument says whether this is the first load. Once it is false, even
        // about:blank is refused.
        EXPECT_EQ(LocalPageRules::allowsNavigation(QUrl(QString::fromLatin1(c.url)), true), c.request);
        EXPECT_FALSE(LocalPageRules::allowsNavigation(QUrl(QString::fromLatin1(c.url)), false)) << "nothing after the first load";
    }
}
