#include "app_library.h"
#include "engine_window.h"
#include "host_arguments.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using HostArguments::utf8FromUtf16;
using HostArguments::withoutProgramName;

TEST(HostArguments, ConvertsStrictlyAndCutsLongText)
{
    EXPECT_EQ(utf8FromUtf16(static_cast<const char16_t*>(nullptr)), "");
    EXPECT_EQ(utf8FromUtf16(u"--signin=abc"), "--signin=abc");
    EXPECT_EQ(utf8FromUtf16(u"Z\u00fcrich \u2708 \U0001F681"), "Z\xC3\xBCrich \xE2\x9C\x88 \xF0\x9F\x9A\x81");

    const std::u16string longText(40000, u'x');
    EXPECT_EQ(utf8FromUtf16(longText.c_str()).size(), 32767u);
    EXPECT_EQ(utf8FromUtf16(std::u16string_view(longText)).size(), 32767u);

    const char16_t loneHigh[] = {u'a', 0xD83D, u'b', 0};
    const char16_t loneLow[] = {0xDE81, u'a', 0};
    const char16_t trailingHigh[] = {u'a', 0xD83D, 0};
    EXPECT_EQ(utf8FromUtf16(loneHigh), "");
    EXPECT_EQ(utf8FromUtf16(loneLow), "");
    EXPECT_EQ(utf8FromUtf16(trailingHigh), "");
}

TEST(HostArguments, DropsTheProgramNameAndKeepsEveryArgumentsPlace)
{
    EXPECT_TRUE(withoutProgramName(std::vector<std::u16string>{}).empty());
    EXPECT_TRUE(withoutProgramName(std::vector<std::u16string>{u"brenvalda_ops.exe"}).empty());
    const std::u16string bad{u'x', static_cast<char16_t>(0xDC00)};
    const auto args = withoutProgramName(std::vector<std::u16string>{u"prog", u"one", bad, u"three"});
    EXPECT_EQ(args, (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(withoutProgramName(std::vector<std::string>{"prog", "a"}), std::vector<std::string>{"a"});
}

TEST(EngineWindow, IsTitledAndPlacedBeforeItIsShown)
{
    EngineWindow window(QStringLiteral(FAKE_PROJECT_DIR), {});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brenvalda Ops"));
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
    EXPECT_FALSE(window.isVisible());
}

TEST(EngineWindow, LoadsTheApplicationAndPassesItsArguments)
{
    EngineWindow window(QStringLiteral(FAKE_PROJECT_DIR), {"--signin=tok", "", "z\xC3\xBC"});
    ASSERT_TRUE(window.create()) << window.errorText().toStdString();
    QWidget* content = window.centralWidget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->objectName(), QStringLiteral("fake-root"));
    EXPECT_EQ(content->property("arguments").toStringList(),
        (QStringList{"--signin=tok", "", QStringLiteral("z\u00fc")}));
    EXPECT_EQ(content->property("projectDir").toString(), QStringLiteral(FAKE_PROJECT_DIR));
    EXPECT_EQ(content->property("plugins").toStringList(),
        (QStringList{"audio_playback", "connectivity", "file_selector", "webrtc", "geolocation", "printing",
            "audio_recording", "url_launcher", "web_view", "main_window"}));
    EXPECT_FALSE(window.isVisible()) << "the window opens only after its first frame";
}

TEST(EngineWindow, StartsTheBuiltApplicationLibrary)
{
    // The application's database and caches go to the test locations, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    EngineWindow window(QStringLiteral(REAL_PROJECT_DIR), {});
    ASSERT_TRUE(window.create()) << window.errorText().toStdString();
    EXPECT_NE(window.centralWidget(), nullptr);
}

TEST(EngineWindow, FailsWhenTheLibraryIsMissingOrRefuses)
{
    QTemporaryDir empty;
    EngineWindow missing(empty.path(), {});
    EXPECT_FALSE(missing.create());
    EXPECT_FALSE(missing.errorText().isEmpty());

    EngineWindow refused(QStringLiteral(FAKE_PROJECT_DIR), {"--refuse"});
    EXPECT_FALSE(refused.create());
}

namespace {

// Runs a copy of the host program from a fresh folder whose "data" is `dataDir` (none when
// empty) and returns its exit code. Each run has its own folder, so runs may overlap.
int runHostWith(const QString& dataDir, const QStringList& arguments)
{
    QTemporaryDir dir;
    if (!dir.isValid()) return -99;
    const QString program = dir.filePath(QStringLiteral("brenvalda_ops"));
    if (!QFile::copy(QStringLiteral(HOST_PROGRAM), program)) return -100;
    if (!dataDir.isEmpty() && !QFile::link(dataDir, dir.filePath(QStringLiteral("data")))) return -103;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        return -101;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -102;
}

} // namespace

TEST(HostProgram, ExitsWithOneWhenTheApplicationCannotStart)
{
    EXPECT_EQ(runHostWith(QString(), {}), 1);
    EXPECT_EQ(runHostWith(QStringLiteral(FAKE_PROJECT_DIR), {"--refuse"}), 1);
}

TEST(HostProgram, ExitsWithZeroAfterANormalClose)
{
    EXPECT_EQ(runHostWith(QStringLiteral(FAKE_PROJECT_DIR), {"--quit-when-shown"}), 0);
}
