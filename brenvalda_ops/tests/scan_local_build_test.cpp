// Building a scan's model on this computer: the photogrammetry program's console read as
// progress, its options checked against its help, the two attempts with a stand-in program
// that places as many photos as told, a release archive installed only when its digest
// matches and it stays in its folder, the whole local build against a stand-in scan server,
// and the real program (where installed) on photos rendered from a textured scene.
#include "service_test_support.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/base/scans/local_build.h"
#include "ui/base/scans/scan_detail_screen.h"
#include "ui/base/scans/native_colmap.h"
#include "services/scan_api.h"
#include "ui/widgets/dialogs.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace ServiceTest;

namespace {

// Turns the error a task ended with into text that a test can compare in one line. A null pointer,
// meaning success, gives an empty text, so comparing with "" checks that nothing failed. A
// LocalBuildException gives its bare message; the other two catches add a prefix, so an error of
// the wrong type cannot pass for an expected one even when its wording is the same.
QString localBuildTestMessage(const std::exception_ptr& error)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const LocalBuildException& e) {
        return e.message();
    } catch (const ApiException& e) {
        return QStringLiteral("ApiException: ") + e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    return {};
}

// Creates the parent folders and replaces what the file held before. ASSERT_TRUE needs a function
// that returns void, and when it fails it leaves just this helper: the calling test carries on
// with the failure recorded.
void localBuildTestWrite(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// A missing file reads as empty bytes, so a caller that has to tell a missing file from an empty
// one must check for its existence itself.
QByteArray localBuildTestRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in for the photogrammetry program. Its folder tells it what to do: help-<command>.txt
// is its help text, place-<attempt> how many photos its mapper places, mapper-exit the
// mapper's exit code, extract-fails makes feature extraction complain and fail. Every call is
// written to calls.log.
const QByteArray kLocalBuildFakeColmap = R"SH(#!/bin/bash
dir="$(dirname "$0")"
echo "$*" >> "$dir/calls.log"
cmd="$1"; shift
if [ "$1" = "-h" ]; then cat "$dir/help-$cmd.txt" 2>/dev/null; exit 0; fi
if [ -z "$cmd" ]; then exit 0; fi
declare -A opt
while [ $# -gt 1 ]; do opt["${1#--}"]="$2"; shift 2; done
try=1; [ -n "${opt[Mapper.init_min_num_inliers]}" ] && try=2
case "$cmd" in
  feature_extractor)
    for i in 1 2 3 4; do echo "Processed file [$i/4]"; done
    if [ -f "$dir/extract-fails" ]; then echo "  E1216 error: $(cat "$dir/extract-fails")  " >&2; exit 3; fi ;;
  exhaustive_matcher|sequential_matcher)
    echo "Matching block [2/3, 1/4]"; echo "Matching block [2/3, 1/4]" ;;
  mapper)
    n=$(cat "$dir/place-$try" 2>/dev/null || echo 0); echo "$n" > "$dir/placed"
    [ "$n" -gt 0 ] && mkdir -p "${opt[output_path]}/0"
    echo "Registering image #1 ($n)"
    exit "$(cat "$dir/mapper-exit" 2>/dev/null || echo 0)" ;;
  model_converter)
    if [ "${opt[output_type]}" = TXT ]; then
      n=$(cat "$dir/placed")
      { echo "# Image list with two lines of data per image:"; echo "#"
        for i in $(seq 1 "$n"); do echo "$i 1 0 0 0 0 0 0 1 $i.jpg"; echo "10 20 -1"; done; } > "${opt[output_path]}/images.txt"
    else echo "ply" > "${opt[output_path]}"; fi ;;
esac
exit 0
)SH";

// Help texts of a newer program: feature options under their newer names, no first octave.
void localBuildTestHelp(const QString& dir)
{
    localBuildTestWrite(dir + "/help-feature_extractor.txt",
                        "  --database_path arg\n  --image_path arg\n  --ImageReader.single_camera arg\n"
                        "  --ImageReader.camera_model arg\n  --FeatureExtraction.use_gpu arg\n"
                        "  --FeatureExtraction.max_image_size arg\n  --FeatureExtraction.max_num_features arg\n"
                        "  --SiftExtraction.peak_threshold arg\n");
    // Both matchers share one text, so the exhaustive one also claims to know the sequential
    // options. When a test finds them absent from an exhaustive call, they were therefore not
    // asked for, rather than dropped as unknown.
    const QByteArray matching = "  --database_path arg\n  --SiftMatching.use_gpu arg\n  --SiftMatching.guided_matching arg\n"
                                "  --SiftMatching.max_ratio arg\n  --SiftMatching.max_distance arg\n"
                                "  --TwoViewGeometry.min_num_inliers arg\n  --SequentialMatching.overlap arg\n"
                                "  --SequentialMatching.quadratic_overlap arg\n";
    localBuildTestWrite(dir + "/help-exhaustive_matcher.txt", matching);
    localBuildTestWrite(dir + "/help-sequential_matcher.txt", matching);
    localBuildTestWrite(dir + "/help-mapper.txt",
                        "  --database_path arg\n  --image_path arg\n  --output_path arg\n  --Mapper.init_min_num_inliers arg\n"
                        "  --Mapper.init_min_tri_angle arg\n  --Mapper.abs_pose_min_num_inliers arg\n"
                        "  --Mapper.abs_pose_min_inlier_ratio arg\n  --Mapper.min_num_matches arg\n"
                        "  --Mapper.init_max_forward_motion arg\n  --Mapper.ba_use_gpu arg\n");
}

struct LocalBuildTestBench {
    QTemporaryDir root;
    QString program = root.filePath("bin/colmap");
    QString photos = root.filePath("photos");
    QString work = root.filePath("work");

    // The photos are named 0001.jpg, 0002.jpg and so on. The extra notes.JPG must not be counted
    // as one: with 100 photos it would make 101 and switch the matcher, and the failure messages
    // for 30 photos would name 31. A count of 0 suits tests that take their photos from the
    // server.
    explicit LocalBuildTestBench(int photoCount)
    {
        localBuildTestWrite(program, kLocalBuildFakeColmap, true);
        localBuildTestHelp(root.filePath("bin"));
        QDir().mkpath(work);
        for (int i = 1; i <= photoCount; ++i) localBuildTestWrite(photos + QStringLiteral("/%1.jpg").arg(i, 4, 10, QLatin1Char('0')), "x");
        localBuildTestWrite(photos + "/notes.JPG", "not a photo by its name");
    }
    // The setting goes beside the program, since the script looks for its files in the folder it
    // was started from. It must be written before the run that is to read it.
    void set(const QString& name, const QByteArray& value) { localBuildTestWrite(root.filePath("bin/" + name), value); }
    // One entry for each start of the program, with its arguments joined by blanks, in the order
    // of the calls. Help requests are logged too, as "mapper -h", so the tests filter on a command
    // followed by " --" to get the real runs. Before the first start the list is empty.
    QStringList calls() const { return QString::fromUtf8(localBuildTestRead(root.filePath("bin/calls.log"))).split('\n', Qt::SkipEmptyParts); }
};

using LocalBuildTestReports = QList<std::pair<QString, double>>;

// Runs one whole reconstruction on the bench and returns its error, null when it succeeded. The
// task uses the local colmap and progress objects, so it has to be finished before this function
// returns; the check on done guards that. Without a list the reports are thrown away, and the
// default stop function lets the run go to its end.
std::exception_ptr localBuildTestReconstruct(LocalBuildTestBench& bench, LocalBuildTestReports* reports = nullptr,
                                             std::function<bool()> stop = [] { return false; })
{
    NativeColmap colmap(std::move(stop));
    const NativeColmap::Progress progress = [reports](const QString& text, double f) {
        if (reports) reports->append({text, f});
    };
    auto outcome = finish(colmap.reconstruct(bench.program, progress, bench.photos, bench.work));
    EXPECT_TRUE(outcome->done);
    return outcome->error;
}

TEST(NativeColmapConsole, LinesGiveFractionsAndComplaints)
{
    // An empty fraction means that the line says nothing about progress.
    struct Case {
        const char* line;
        int photos;
        std::optional<double> fraction;
    };
    // Worked values: [3/12] is 3 / 12 = 0.25. In block [2/3, 1/4] one of three rows is complete
    // and a quarter of the second is done, so (1 + 1/4) / 3 = 5/12. A registering line is measured
    // against the photo count: 12 of 30 is 0.4, and 45 of 30 is held at 1.0. With no photos there
    // is nothing to divide by and no fraction comes back. The words are matched with their
    // capitals, so "processed file" is ignored.
    const Case cases[] = {
        {"I1216 Processed file [3/12]", 30, 0.25},
        {"Matching block [2/3, 1/4]", 30, 5.0 / 12.0},
        {"Matching image [5/20] in 0.2s", 30, 0.25},
        {"Registering image #7 (12)", 30, 0.4},
        {"Registering image #7 (45)", 30, 1.0},
        {"Registering image #7 (12)", 0, std::nullopt},
        {"processed file [3/12]", 30, std::nullopt},
        {"Elapsed time: 0.01 [minutes]", 30, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = NativeColmap::fraction(QString::fromUtf8(c.line), c.photos);
        // This must stop the test on a mismatch, because the comparison below reads both optionals
        // once the result has a value.
        ASSERT_EQ(got.has_value(), c.fraction.has_value()) << c.line;
        if (got) {
            EXPECT_NEAR(*got, *c.fraction, 1e-9) << c.line;
        }
    }

    // Both spellings of "unrecognised" count as a complaint, and so does "error" in capitals or
    // small letters.
    for (const char* line : {"Unrecognised option", "unrecognized option", "Failed to parse", "ERROR: x", "Check failed: a"})
        EXPECT_TRUE(NativeColmap::complains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(NativeColmap::complains("Processed file [1/2]"));
    // The complaining lines are trimmed and joined with a blank, and the list ends after two:
    // "error: three" is left out. The lines between them that do not complain are skipped.
    EXPECT_EQ(NativeColmap::complaint("fine\n  error: one  \nok\nCheck failed: two\nerror: three\n"), "error: one Check failed: two");
    // The text here is 6 + 300 = 306 characters long and is cut to 240, which keeps a long console
    // line from flooding the message shown to a person.
    EXPECT_EQ(NativeColmap::complaint("error " + QString(300, u'x')).size(), 240);
    EXPECT_EQ(NativeColmap::complaint("all well\n"), "");
}

TEST(NativeColmapConsole, OptionsTakeTheNewerNameOrAreDroppedAndLogged)
{
    // The three cases in one text: the image size is known here just under its newer name, the GPU
    // switch just under its older one, and the first octave under neither.
    const QString help = "  --database_path arg\n  --FeatureExtraction.max_image_size arg\n  --SiftExtraction.use_gpu arg\n";
    QString log;
    // The wanted options are written with their older names and their order is kept.
    // SiftExtraction.max_image_size comes out as FeatureExtraction.max_image_size with its value
    // unchanged, SiftExtraction.use_gpu passes as it is, and the first octave goes together with
    // its value, so no stray "-1" is left among the arguments.
    const QStringList arguments = NativeColmap::optionArguments(
        help, "feature_extractor",
        {{"database_path", "d.db"}, {"SiftExtraction.max_image_size", "1280"}, {"SiftExtraction.use_gpu", "0"}, {"SiftExtraction.first_octave", "-1"}},
        log);
    EXPECT_EQ(arguments, QStringList({"--database_path", "d.db", "--FeatureExtraction.max_image_size", "1280", "--SiftExtraction.use_gpu", "0"}));
    EXPECT_EQ(log, "colmap feature_extractor does not know --SiftExtraction.first_octave\n");
}

TEST(NativeColmapReconstruct, ASecondLooseAttemptPlacesEnoughAndTheModelIsSaved)
{
    LocalBuildTestBench bench(60); // needs 6 placed
    // Five is one short of the six needed, so the first attempt is not enough; the seven of the
    // second are. The pair therefore tests the limit from both sides.
    bench.set("place-1", "5");
    bench.set("place-2", "7");
    LocalBuildTestReports reports;
    ASSERT_EQ(localBuildTestMessage(localBuildTestReconstruct(bench, &reports)), "");
    EXPECT_TRUE(QFile::exists(bench.work + "/dense.ply"));
    EXPECT_TRUE(QFile::exists(bench.work + "/images.txt"));
    EXPECT_FALSE(QFile::exists(bench.work + "/db.db"));

    const QStringList calls = bench.calls();
    // The blank and the two dashes leave out the help requests. What remains is three steps for
    // each of two attempts: entries 0 to 2 are the first attempt's extractor, matcher and mapper,
    // entries 3 to 5 the second's.
    const auto runs = calls.filter(QRegularExpression("^(feature_extractor|exhaustive_matcher|mapper) --"));
    ASSERT_EQ(runs.size(), 6) << calls.join('\n').toStdString();
    // The first attempt works with smaller images; the next check shows the second going up to
    // 1600 with a low peak threshold. Both use the newer names, taken from the help text.
    EXPECT_TRUE(runs[0].contains("--FeatureExtraction.max_image_size 1280 --FeatureExtraction.max_num_features 4000"));
    EXPECT_TRUE(runs[3].contains("--FeatureExtraction.max_image_size 1600") && runs[3].contains("--SiftExtraction.peak_threshold 0.004"));
    // The loose limits of the second matching must come last and in this order, since the end of
    // the whole command line is compared.
    EXPECT_TRUE(runs[4].endsWith("--SiftMatching.guided_matching 1 --SiftMatching.max_ratio 0.9 --SiftMatching.max_distance 0.8 "
                                 "--TwoViewGeometry.min_num_inliers 8"));
    EXPECT_TRUE(runs[2].endsWith("--Mapper.init_min_tri_angle 6 --Mapper.init_max_forward_motion 1 --Mapper.ba_use_gpu 0"));
    EXPECT_TRUE(calls.contains("model_converter --input_path " + bench.work + "/sparse/0 --output_path " + bench.work + "/dense.ply --output_type PLY"));
    // The log holds a single line although the extractor ran in both attempts.
    EXPECT_EQ(localBuildTestRead(bench.work + "/log-options.txt"),
              "colmap feature_extractor does not know --SiftExtraction.first_octave\n");

    // Every stage at its start, then the console's percentages, each once.
    const LocalBuildTestReports firstTry(reports.begin(), reports.begin() + 7);
    const LocalBuildTestReports expected{{"Finding features in the photos (try 1)", 0.05}, {"Finding features in the photos (try 1)", 0.11},
                                         {"Finding features in the photos (try 1)", 0.17}, {"Finding features in the photos (try 1)", 0.23},
                                         {"Finding features in the photos (try 1)", 0.30}, {"Matching the photos (try 1)", 0.30},
                                         {"Matching the photos (try 1)", 0.40}};
    ASSERT_EQ(firstTry.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(firstTry[i].first, expected[i].first) << i;
        EXPECT_NEAR(firstTry[i].second, expected[i].second, 1e-9) << i;
    }
    // The saving stage closes the list, so no late console line of an earlier step may be reported
    // after it.
    EXPECT_EQ(reports.last().first, "Saving the model");
}

TEST(NativeColmapReconstruct, TheMatcherFollowsTheNumberOfPhotosAndAFailingMapperIsJudgedByItsResult)
{
    // The two sides of the limit: 100 photos are still matched each with each, 101 are matched in
    // sequence.
    for (const int photos : {100, 101}) {
        LocalBuildTestBench bench(photos);
        bench.set("place-1", "12");
        // The mapper ends with exit code 1 but leaves a model with 12 photos. The run has to go by
        // the photos placed and not by the exit code, so there is no error and no second attempt.
        bench.set("mapper-exit", "1");
        ASSERT_EQ(localBuildTestMessage(localBuildTestReconstruct(bench)), "") << photos;
        const QStringList calls = bench.calls();
        EXPECT_EQ(calls.filter(QRegularExpression("^mapper --")).size(), 1) << "one attempt was enough";
        const QString matcher = photos > 100 ? "sequential_matcher" : "exhaustive_matcher";
        const QStringList matching = calls.filter(QRegularExpression("^" + matcher + " --"));
        ASSERT_EQ(matching.size(), 1) << photos;
        EXPECT_EQ(matching[0].contains("--SequentialMatching.overlap 30 --SequentialMatching.quadratic_overlap 1"), photos > 100);
    }
}

TEST(NativeColmapReconstruct, FailuresNameWhatWasPlacedAndTheFirstComplaints)
{
    struct Case {
        int placedFirst;
        int placedSecond;
        bool extractFails;
        QString message;
    };
    // In the first case the attempts place 3 and 4 photos, and the message names 4. In the second
    // the extractor fails both times: the first complaint is its own console line, trimmed, and
    // the second is the line about the failed step, which carries the exit code 3 of the script
    // and quotes the console again. Two complaints fill the quota, so the second attempt adds
    // nothing to the text.
    const Case cases[] = {
        {3, 4, false, "Only 4 of 30 photos could be placed (tried twice). Take more pictures where the building is empty or blank."},
        {0, 0, true,
         "No camera positions could be found in 30 photos (tried twice with loose limits). The pictures share too little: take them "
         "again slower, with each wall in several pictures. (E1216 error: disk gone colmap feature_extractor failed (exit code 3): "
         "E1216 error: disk gone)"},
    };
    for (const Case& c : cases) {
        LocalBuildTestBench bench(30);
        bench.set("place-1", QByteArray::number(c.placedFirst));
        bench.set("place-2", QByteArray::number(c.placedSecond));
        if (c.extractFails) bench.set("extract-fails", "disk gone");
        EXPECT_EQ(localBuildTestMessage(localBuildTestReconstruct(bench)), c.message);
        EXPECT_FALSE(QFile::exists(bench.work + "/dense.ply"));
    }
}

TEST(NativeColmapReconstruct, AStopEndsItBeforeTheNextStep)
{
    LocalBuildTestBench bench(30);
    bench.set("place-1", "12");
    int steps = 0;
    // The stop function answers no twice and yes from the third question on, so the run gets under
    // way and is then ended between two steps. The counter is captured by reference, which is
    // sound because the helper waits for the run to end before it returns.
    const auto error = localBuildTestReconstruct(bench, nullptr, [&steps] { return ++steps > 2; });
    EXPECT_EQ(localBuildTestMessage(error), "Stopped");
    EXPECT_EQ(bench.calls().filter(QRegularExpression("^exhaustive_matcher --")).size(), 0);
}

// ---- installing a release archive

QByteArray localBuildTestZip(const QList<std::pair<QString, QByteArray>>& entries)
{
    // The archive is built in memory. Entry names are written as given, without being tidied,
    // which is what lets a test make an entry that starts with "../" or "/".
    QByteArray out;
    QBuffer buffer(&out);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, bytes] : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(name);
        // The entries carry the right to execute, because the installer starts the unpacked
        // program to see whether it works.
        info.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, info));
        file.write(bytes);
        file.close();
    }
    // Closing writes the archive's directory at its end; the bytes are not a complete archive
    // before that and must not be returned earlier.
    zip.close();
    return out;
}

TEST(NativeColmapInstall, OnlyAnArchiveWithTheRightDigestThatStaysInItsFolderIsInstalled)
{
    // The program is a shell script under a Windows name, so it can really be started on the
    // computer running the tests. Its name is in capitals here and in small letters in other
    // archives: the search for it must not depend on that.
    const QByteArray good = localBuildTestZip({{"COLMAP-3.9/README.txt", "hello"}, {"COLMAP-3.9/bin/COLMAP.exe", "#!/bin/sh\nexit 0\n"}});
    const QByteArray escaping = localBuildTestZip({{"COLMAP-3.9/bin/colmap.exe", "#!/bin/sh\nexit 0\n"}, {"../../escaped.sh", "#!/bin/sh\n"}});
    const QByteArray absolute = localBuildTestZip({{"/tmp/absolute-colmap.sh", "#!/bin/sh\n"}, {"bin/colmap.exe", "#!/bin/sh\nexit 0\n"}});
    // A colmap.bat does not count as the program, even though its name begins the same way.
    const QByteArray without = localBuildTestZip({{"COLMAP-3.9/colmap.bat", "x"}});
    // This one is found and started but ends with code 4, which has to be treated as not starting.
    const QByteArray broken = localBuildTestZip({{"bin/colmap.exe", "#!/bin/sh\nexit 4\n"}});
    auto digest = [](const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); };
    struct Case {
        const char* what;
        QByteArray served;
        int status;
        std::optional<QString> sha256;
        QString failure; // empty: installed
    };
    // The digest in capitals must be accepted, as hexadecimal digits mean the same in either case.
    // The wrong digest is a well-formed one that belongs to another archive. In the last case the
    // digest fits the body "gone", so it is the status 404 that refuses the download and not the
    // checksum.
    const Case cases[] = {
        {"good, digest in capitals", good, 200, digest(good).toUpper(), {}},
        {"wrong digest", good, 200, digest(without), "The downloaded COLMAP does not match its checksum; nothing was installed"},
        {"no digest", good, 200, std::nullopt, "The COLMAP download has no checksum; nothing was installed"},
        {"an entry leaving the folder", escaping, 200, digest(escaping), "The COLMAP download holds a file outside its folder; nothing was installed"},
        {"an absolute entry", absolute, 200, digest(absolute), "The COLMAP download holds a file outside its folder; nothing was installed"},
        {"no program inside", without, 200, digest(without), "The download did not contain colmap"},
        {"a program that does not start", broken, 200, digest(broken), "The downloaded COLMAP does not start on this computer"},
        {"not found", "gone", 404, digest("gone"), "The COLMAP download answered 404"},
    };
    QNetworkAccessManager http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir outer;
        // None of these folders exists yet, so an install has to create them on its way.
        const QString home = outer.filePath("a/b/colmap");
        StubServer server([&c](const StubRequest&) { return StubReply{StubReply::Kind::answer, c.status, c.served, "application/zip", {}}; });
        QList<std::pair<QString, std::optional<double>>> progress;
        // The stated size is that of the bytes really served, so the digest and the status are
        // what differ between the cases.
        const NativeRelease release{"COLMAP-3.9-windows-nocuda.zip", QUrl(server.address() + "/download/colmap.zip"), c.served.size(), c.sha256};
        auto outcome = finish(NativeColmap::install(release, &http, [&progress](const QString& t, std::optional<double> f) { progress.append({t, f}); }, home));
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(localBuildTestMessage(outcome->error), c.failure);
        EXPECT_FALSE(QFile::exists(home + "/download.zip.part"));
        EXPECT_FALSE(QFile::exists(home + "/download.zip"));
        EXPECT_FALSE(QFile::exists(outer.filePath("escaped.sh")));
        EXPECT_FALSE(QFile::exists(outer.filePath("a/escaped.sh")));
        // The missing digest is found before the download begins, so the server must not have been
        // asked at all.
        if (!c.sha256) {
            EXPECT_TRUE(server.requests().isEmpty()) << "nothing is downloaded without a digest";
        }
        if (c.failure.isEmpty()) {
            // The path returned keeps the folder and the capitals of the archive.
            EXPECT_EQ(outcome->value.value_or(""), home + "/unpacked/COLMAP-3.9/bin/COLMAP.exe");
            EXPECT_EQ(localBuildTestRead(home + "/unpacked/COLMAP-3.9/README.txt"), "hello");
            EXPECT_EQ(server.requests().value(0).headers.value("user-agent"), "brenvalda-ops");
            ASSERT_GE(progress.size(), 2);
            // The archive is far below half a megabyte, so both figures round to 0. It arrives in
            // one go, which is why the first report already stands at 1.0.
            EXPECT_EQ(progress.first().first, "Downloading COLMAP (0 of 0 MB)");
            EXPECT_EQ(progress.first().second, 1.0);
            EXPECT_EQ(progress.last().first, "Unpacking COLMAP");
            // Unpacking has no measured progress, so its report comes without a fraction.
            EXPECT_FALSE(progress.last().second.has_value());
        } else if (c.failure.contains("outside its folder")) {
            // The names of all entries have to be checked before the first is unpacked. In the
            // escaping archive the harmless program comes first: an installer that checked each
            // entry as it went would already have written COLMAP-3.9 when it met the bad one.
            EXPECT_FALSE(QDir(home + "/unpacked/COLMAP-3.9").exists()) << "nothing is unpacked from such an archive";
            EXPECT_FALSE(QDir(home + "/unpacked/bin").exists());
        }
    }
    // 3.5 megabytes round up to 4.
    EXPECT_EQ(NativeRelease({"x", {}, 3 * 1024 * 1024 + 512 * 1024, {}}).sizeText(), "4 MB");
}

// The release lookup: the Windows archive without CUDA, offered only when it is the pinned one.
TEST(NativeColmapRelease, TheNoCudaWindowsArchiveIsChosenAndMustBeThePinnedOne)
{
    const QString pin = QString(64, u'a');
    // Writes one entry of the release list as JSON. The size is 5 * 1024 * 1024 bytes, shown later
    // as "5 MB". Without a digest the field is left out altogether, as when the host names none.
    auto asset = [](const char* name, const char* digest = nullptr) {
        QByteArray a = QByteArray("{\"name\":\"") + name + "\",\"browser_download_url\":\"https://example.invalid/" + name +
                       "\",\"size\":5242880";
        if (digest) a += QByteArray(",\"digest\":\"") + digest + "\"";
        return a + "}";
    };
    // The expected text has two uses: when the lookup succeeds it is the name of the chosen
    // archive, otherwise the message of the failure.
    struct Case {
        const char* what;
        int status;
        QByteArrayList assets;
        QString pinned;   // the asset name pinned
        QString expected; // the chosen name, or the failure
    };
    // The first four cases give the same pair of kinds in both orders, so the choice cannot rest
    // on which comes first, and one has its name in mixed case. Under "only others" the CUDA
    // archive is refused although it is the pinned name, and the bare 3 is an entry that is no
    // object and must be passed over. An empty pin matches nothing. A digest from the host is
    // compared without its "sha256:" and without regard to capitals.
    const Case cases[] = {
        {"cuda then nocuda", 200, {asset("colmap-x64-windows-cuda.zip"), asset("colmap-x64-windows-nocuda.zip")},
         "colmap-x64-windows-nocuda.zip", "colmap-x64-windows-nocuda.zip"},
        {"nocuda then cuda", 200, {asset("COLMAP-x64-Windows-NoCUDA.zip"), asset("colmap-x64-windows-cuda.zip")},
         "COLMAP-x64-Windows-NoCUDA.zip", "COLMAP-x64-Windows-NoCUDA.zip"},
        {"plain then nocuda", 200, {asset("colmap-windows.zip"), asset("colmap-windows-nocuda.zip")}, "colmap-windows-nocuda.zip",
         "colmap-windows-nocuda.zip"},
        {"nocuda then plain", 200, {asset("colmap-windows-nocuda.zip"), asset("colmap-windows.zip")}, "colmap-windows-nocuda.zip",
         "colmap-windows-nocuda.zip"},
        {"only others", 200, {asset("colmap-windows-cuda.zip"), asset("colmap-linux.zip"), asset("colmap-windows.tar.gz"), "3"},
         "colmap-windows-cuda.zip", "No Windows download found in the latest COLMAP release"},
        {"not the pinned one", 200, {asset("colmap-3.10-windows-nocuda.zip")}, "colmap-3.9-windows-nocuda.zip",
         "The latest COLMAP release (colmap-3.10-windows-nocuda.zip) is not the one this app has been set to install"},
        {"nothing pinned", 200, {asset("colmap-windows-nocuda.zip")}, "",
         "The latest COLMAP release (colmap-windows-nocuda.zip) is not the one this app has been set to install"},
        {"the host names another digest", 200, {asset("colmap-windows-nocuda.zip", "sha256:0123")}, "colmap-windows-nocuda.zip",
         "The COLMAP download page gives another checksum for colmap-windows-nocuda.zip than this app expects"},
        {"the host names the pinned digest", 200, {asset("colmap-windows-nocuda.zip", "sha256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")},
         "colmap-windows-nocuda.zip", "colmap-windows-nocuda.zip"},
        {"rate limited", 403, {}, "colmap-windows-nocuda.zip", "The COLMAP download page answered 403"},
    };
    const std::unique_ptr<QTemporaryDir> storeDir = makeTestDir();
    const Repo store{RepoOptions{.path = storeDir->filePath("scans.db")}};
    QNetworkAccessManager http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray body = "{\"tag_name\":\"3.9\",\"assets\":[" + c.assets.join(',') + "]}";
        StubServer server([&](const StubRequest&) { return StubReply::json(c.status, body); });
        // The source is saved in the store and read back from it on the next line, so each case
        // replaces the one before. The address ends in a slash, and the path checked below shows
        // that it is not doubled.
        NativeColmap::setReleaseSource(store, {server.address() + "/", c.pinned, pin});
        auto outcome = finish(NativeColmap::latestRelease(NativeColmap::releaseSource(store), &http));
        ASSERT_TRUE(outcome->done);
        // One request settles the matter, also for a refusal: a 403 is not tried again.
        ASSERT_EQ(server.requests().size(), 1);
        const StubRequest& request = server.requests().first();
        EXPECT_EQ(request.path(), "/repos/colmap/colmap/releases/latest");
        EXPECT_EQ(request.headers.value("accept"), "application/vnd.github+json");
        EXPECT_EQ(request.headers.value("user-agent"), "brenvalda-ops");
        if (outcome->error) {
            EXPECT_EQ(localBuildTestMessage(outcome->error), c.expected);
            continue;
        }
        EXPECT_EQ(outcome->value->name, c.expected);
        EXPECT_EQ(outcome->value->url, QUrl("https://example.invalid/" + c.expected));
        EXPECT_EQ(outcome->value->size, 5242880);
        EXPECT_EQ(outcome->value->sizeText(), "5 MB");
        // The digest comes from the pin also where the host gave none, which is what allows the
        // install to check the download.
        EXPECT_EQ(outcome->value->sha256, pin) << "the pinned digest travels with it";
    }
    // A pin is still stored from the last case, so it is the computer and not a missing pin that
    // rules the install out.
    EXPECT_FALSE(NativeColmap::canInstall(store)) << "this computer does not run the Windows archive";
}

// ---- the whole local build against a stand-in scan server

class LocalBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bench.root.isValid());
        savedPath = qgetenv("PATH");
        savedTemp = qgetenv("TMPDIR");
        const QString bin = bench.root.filePath("bin");
        // No container service here; the stand-in program is found first.
        localBuildTestWrite(bin + "/docker", "#!/bin/sh\nexit 1\n", true);
        // The bench's folder goes in front of the old path, so its colmap and docker are found
        // before installed ones, while bash and the tools the script needs stay reachable.
        qputenv("PATH", (bin + ':').toUtf8() + savedPath);
        QDir().mkpath(temp);
        // Temporary folders of the build now land in a place where nothing else is written, so
        // leftInTemp can tell whether the build cleaned up after itself.
        qputenv("TMPDIR", temp.toUtf8());
        // Twelve placed photos are enough for the 30 of these tests, so the first attempt
        // succeeds.
        bench.set("place-1", "12");
        server.setHandler([this](const StubRequest& r) { return answer(r); });
        client = ApiClient::create({.baseUrl = server.address(), .token = QStringLiteral("tok"), .deviceName = "Test device", .network = network, .clock = &clock});
        api = std::make_shared<ScanApi>(store, client, network);
    }
    // The build must have ended before the members go, since its status handler and the server's
    // handler both point into this object. The flags that hold replies are cleared before the held
    // ones are dropped, or a further request of the build could be held again and the wait would
    // not end.
    void TearDown() override
    {
        // A test that failed midway leaves no build running into the next one.
        if (LocalBuild::isRunning(store, "s1")) {
            finish(LocalBuild::cancel(store, "s1"));
            holdPhotoList = holdFirstPhoto = false;
            server.dropHeld();
            spinUntil([&] { return !LocalBuild::isRunning(store, "s1"); });
        }
        qputenv("PATH", savedPath);
        // The saved value is empty both when the variable was unset and when it was blank; in
        // either case it is removed.
        if (savedTemp.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTemp);
    }

    // The scan server's side of the build. The order of the tests matters: the held first photo
    // must come before the rule for photos in general, and what no rule names, such as progress
    // reports, failure reports and uploads, gets an empty object with 200 at the end. The flags of
    // the fixture change the answers while a test is running.
    StubReply answer(const StubRequest& r)
    {
        const QByteArray path = r.path();
        if (path == "/api/scans/s1/photos") {
            if (holdPhotoList) return StubReply::held();
            QByteArrayList numbers;
            // The photos are numbered 2, 4, 6 up to 60, so a build that counted from 1 instead of
            // using the listed numbers would ask for the wrong ones.
            for (int i = 1; i <= photoCount; ++i) numbers << QByteArray::number(i * 2);
            return StubReply::json(200, "{\"photos\":[" + numbers.join(',') + "]}");
        }
        if (path == "/api/scans/s1/photos/2" && holdFirstPhoto) return StubReply::held();
        // The 21 characters cut off are the length of "/api/scans/s1/photos/", so each photo's
        // contents name its number.
        if (path.startsWith("/api/scans/s1/photos/")) return StubReply{StubReply::Kind::answer, 200, "jpeg " + path.mid(21), "image/jpeg", {}};
        if (path == "/api/scans/s1/local-done") return StubReply::json(200, R"({"id":"s1","baseId":"b1","status":"finishing","builder":"local"})");
        if (path == "/api/scans/s1/local-progress" && progressStatus != 200) return StubReply::json(progressStatus, R"({"error":"not building"})");
        if (path == "/api/scans/s1/start") {
            started = true;
            return StubReply::json(200, R"({"id":"s1","baseId":"b1","status":"processing","builder":"local","photoCount":30})");
        }
        // Holds one read and clears its own flag, so later reads of the scan are answered as
        // usual.
        if (path == "/api/scans/s1" && holdScanRead) {
            holdScanRead = false;
            return StubReply::held();
        }
        if (path == "/api/scans/s1")
            return StubReply::json(200, started ? R"({"id":"s1","baseId":"b1","status":"processing","builder":"local",)"
                                                  R"("photoCount":30,"stage":"Waiting for the computer"})"
                                                : R"({"id":"s1","baseId":"b1","status":"uploaded","photoCount":30})");
        // Uploads are kept under the last part of their path, such as "dense.ply"; a second upload
        // of the same name would replace the first.
        if (r.method == "PUT") work.insert(path.mid(path.lastIndexOf('/') + 1), r.body);
        return StubReply::json(200, "{}");
    }
    // Compares the end of the path. The leading slash in the argument matters: "/photos/2" does
    // not match "/photos/12", and "/api/scans/s1" leaves out the paths below that scan.
    QList<StubRequest> requestsTo(const QByteArray& end) const
    {
        QList<StubRequest> out;
        for (const StubRequest& r : server.requests())
            if (r.path().endsWith(end)) out << r;
        return out;
    }
    QStringList leftInTemp() const { return QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    // The order of these members counts: temp is made from the bench's folder, and the store from
    // storeDir, so each must be declared after the one it uses. The bench has no photos because
    // the build fetches them from the server.
    LocalBuildTestBench bench{0};
    QString temp = bench.root.filePath("tmp");
    std::unique_ptr<QTemporaryDir> storeDir = makeTestDir();
    Repo store{RepoOptions{.path = storeDir->filePath("scans.db")}};
    QByteArray savedPath;
    QByteArray savedTemp;
    StubServer server;
    ManualClock clock;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<ScanApi> api;
    // Thirty is the smallest number a build accepts; the test of failures lowers it to 29 to be
    // refused.
    int photoCount = 30;
    bool holdPhotoList = false;
    bool holdFirstPhoto = false;
    bool holdScanRead = false;
    bool started = false;
    int progressStatus = 200;
    QHash<QByteArray, QByteArray> work;
    QStringList statuses;
    BuildingScan scan = [] {
        BuildingScan s;
        s.id = "s1";
        s.baseId = "b1";
        return s;
    }();
    // Collects the status texts in the order they arrive. It holds a pointer to the fixture, so a
    // build may not outlive the test; TearDown sees to that.
    LocalBuild::StatusHandler onStatus = [this](const QString& text) { statuses << text; };
};

TEST_F(LocalBuildTest, ThirtyPhotosAreFetchedBuiltAndTheResultHandedOver)
{
    auto outcome = finish(LocalBuild::run(api, scan, onStatus));
    ASSERT_EQ(localBuildTestMessage(outcome->error), "");
    EXPECT_FALSE(LocalBuild::isRunning(store, "s1"));

    QList<std::pair<QString, double>> downloads;
    for (const StubRequest& r : requestsTo("/local-progress")) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (body.value("stage").toString().startsWith("Downloading")) downloads.append({body.value("stage").toString(), body.value("progress").toDouble()});
    }
    // A download report goes out with every fifth photo, beginning with the first: 1, 6, 11, 16,
    // 21 and 26 make six. The progress starts at 0.01 and grows by 0.005 each time, so the report
    // at photo 11 (i = 2) says 0.02.
    ASSERT_EQ(downloads.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(downloads[i].first, QStringLiteral("Downloading photos (%1 of 30)").arg(1 + 5 * i));
        EXPECT_NEAR(downloads[i].second, 0.01 + 0.005 * i, 1e-12);
    }
    EXPECT_EQ(requestsTo("/photos/60").size(), 1) << "every photo by its number";
    EXPECT_EQ(work.keys().size(), 2) << "only what was made, never mesh.ply";
    EXPECT_TRUE(work.value("images.txt").startsWith("# Image list"));
    EXPECT_EQ(work.value("dense.ply"), "ply\n");
    EXPECT_EQ(requestsTo("/local-done").size(), 1);
    EXPECT_TRUE(requestsTo("/local-failed").isEmpty());
    EXPECT_TRUE(statuses.contains("Finding features in the photos (try 1)"));
    EXPECT_TRUE(statuses.contains("Sending dense.ply to the server"));
    EXPECT_EQ(statuses.last(), "Done: the server is finding the rooms");
    EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(' ').toStdString();
}

TEST_F(LocalBuildTest, FailuresAreReportedButAStopIsNot)
{
    photoCount = 29;
    auto few = finish(LocalBuild::run(api, scan, onStatus));
    EXPECT_EQ(localBuildTestMessage(few->error), "Only 29 photos on the server");
    ASSERT_EQ(requestsTo("/local-failed").size(), 1);
    // The server gets the same words as the caller of the build.
    EXPECT_EQ(requestsTo("/local-failed")[0].body, R"({"message":"Only 29 photos on the server"})");
    EXPECT_TRUE(requestsTo("/photos/2").isEmpty()) << "nothing downloaded";

    // A second build of the same scan is refused at once; a stop while the photo list is on
    // its way ends the build before the program's first step, unreported.
    photoCount = 30;
    holdPhotoList = true;
    // Starts the build without waiting for its end, unlike finish, so the test can act while the
    // photo list is held back.
    auto first = track(LocalBuild::run(api, scan, onStatus));
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(LocalBuild::isRunning(store, "s1"));
    // The scan's page tells whether this computer is the one building it.
    for (const auto& [id, line] : {std::pair{"s1", "Building on this computer: keep the app open until it is done."},
                                   std::pair{"s2", "Being built on a computer. If that computer was closed, you can start again after 15 minutes."}}) {
        // The two pages get the same scan data apart from the id. Just s1 is being built by this
        // process, so the text has to come from the running builds and not from the scan's status.
        BuildingScan building = scan;
        building.id = id;
        building.builder = "local";
        building.status = ScanStatus::processing;
        ScanDetailScreen page(api, building, true);
        auto* shown = page.findChild<QLabel*>("scan-builder-line");
        ASSERT_TRUE(shown) << id;
        EXPECT_EQ(shown->text(), line) << id;
    }
    // The refusal must leave the first build alone: it is still marked as running afterwards.
    auto second = finish(LocalBuild::run(api, scan, onStatus));
    EXPECT_EQ(localBuildTestMessage(second->error), "Already building this scan on this computer");
    EXPECT_TRUE(LocalBuild::isRunning(store, "s1"));
    finish(LocalBuild::cancel(store, "s1"));
    holdPhotoList = false;
    // The flag has to be cleared before this line, because answer is called here directly and
    // would otherwise give another held reply instead of the list.
    server.answerHeld(answer(StubRequest{"GET", "/api/scans/s1/photos", {}, {}}));
    ASSERT_TRUE(spinUntil([&] { return first->done; }));
    EXPECT_EQ(localBuildTestMessage(first->error), "Stopped");
    // The stop was asked for before the list arrived, yet all photos are fetched: it takes effect
    // ahead of the next step of the program, which is why no feature extraction appears in the
    // log.
    EXPECT_EQ(requestsTo("/photos/60").size(), 1) << "the download was not interrupted";
    EXPECT_TRUE(bench.calls().filter(QRegularExpression("^feature_extractor --")).isEmpty());
    // Still the one report from the build with 29 photos. Neither the refused second build nor the
    // stopped one has added to it.
    EXPECT_EQ(requestsTo("/local-failed").size(), 1) << "only the first failure";
    EXPECT_FALSE(LocalBuild::isRunning(store, "s1"));
    EXPECT_TRUE(leftInTemp().isEmpty());

    // The server refusing the progress reports stops the build.
    progressStatus = 409;
    // The 409 answers mean that the server no longer regards this computer as the builder, so the
    // build ends as a stop and sends no failure report.
    auto refused = finish(LocalBuild::run(api, scan, onStatus));
    EXPECT_EQ(localBuildTestMessage(refused->error), "Stopped");
    EXPECT_EQ(requestsTo("/local-failed").size(), 1);

    // No engine at all.
    progressStatus = 200;
    QFile::remove(bench.program);
    // The path is cut down to the bench's folder, so a colmap installed on the computer running
    // the tests cannot be found. The failing docker stays in it, which rules out the other engine.
    qputenv("PATH", bench.root.filePath("bin").toUtf8());
    auto none = finish(LocalBuild::run(api, scan, onStatus));
    EXPECT_TRUE(localBuildTestMessage(none->error).startsWith("Nothing to build with on this computer: install COLMAP from the scan page"));
    const auto engine = finish(LocalBuild::detect(store));
    EXPECT_EQ(engine->value->kind, LocalEngineKind::none);
    EXPECT_EQ(engine->value->reason,
              "COLMAP is not installed on this computer; install the colmap package (sudo apt install colmap) and try again");
    EXPECT_FALSE(engine->value->canInstall) << "the release is a Windows archive, and none is pinned";
}

TEST_F(LocalBuildTest, TheScreenThatStartedABuildHereShowsItsStepsThroughThePolls)
{
    // Replaces the search for an engine for this store, so the dialog offers the build here
    // whatever the computer has installed.
    ScanProcessing::engineCheck(store) = []() -> QCoro::Task<ScanLocalEngine> {
        co_return ScanLocalEngine{ScanLocalEngine::Kind::native, {}, false};
    };
    // Two replies are held back: the first photo keeps the build at its download stage, and the
    // page's first read stays on its way until after the build has started.
    holdFirstPhoto = true;
    holdScanRead = true;
    scan.status = ScanStatus::uploaded;
    scan.photoCount = 30;
    auto page = std::make_unique<ScanDetailScreen>(api, scan, true);
    page->resize(800, 700);
    page->show();
    auto shown = [&](const char* name) -> QWidget* { return page->findChild<QWidget*>(QString::fromLatin1(name)); };
    auto body = [&] {
        auto* label = page->findChild<QLabel*>("scan-status-body");
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(spinUntil([&] { return shown("scan-make-model") != nullptr; }));
    qobject_cast<QPushButton*>(shown("scan-make-model"))->click();
    AskDialog* dialog = nullptr;
    // The assignment inside the condition keeps the dialog found, and the wait goes on until it is
    // visible, so that its buttons can be used.
    ASSERT_TRUE(spinUntil([&] { return (dialog = page->findChild<AskDialog*>()) && dialog->isVisible(); }));
    dialog->findChild<QPushButton*>("scan-build-here")->click();
    dialog->actionButton()->click();
    // The two held requests are the page's read and the first photo; from here on both the page
    // and the build are waiting.
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return body() == "Downloading photos (1 of 30)..."; })) << body().toStdString();
    // The page's first read, answered before the start and arriving after it, changes nothing.
    const auto reads = requestsTo("/api/scans/s1").size();
    // Notes each finished request on the network shared by page and build, so the test can wait
    // for the late reply to come in. The page is the context of the connection, which therefore
    // ends with it.
    QStringList answered;
    QObject::connect(network.get(), &QNetworkAccessManager::finished, page.get(),
                     [&answered](QNetworkReply* reply) { answered << reply->url().path(); });
    // This goes to the page's held read and describes the scan as it was before the start. Taken
    // at its word, it would put the page back to "uploaded".
    server.answerHeld(StubReply::json(200, R"({"id":"s1","baseId":"b1","status":"uploaded","photoCount":30})"));
    ASSERT_TRUE(spinUntil([&] { return answered.contains("/api/scans/s1"); }));
    // Lets the page deal with the reply first; otherwise the checks below could pass merely
    // because nothing had been handled yet.
    UiTest::pump();
    EXPECT_EQ(body(), "Downloading photos (1 of 30)...");
    EXPECT_EQ(requestsTo("/api/scans/s1").size(), reads);

    // The server's copy of the stage lags behind; a person on "Stop" stays there.
    auto* stop = shown("scan-stop");
    ASSERT_NE(stop, nullptr);
    stop->setFocus();
    const auto polls = requestsTo("/api/scans/s1").size();
    // The polls run on the manual clock, so one interval passes without real waiting.
    clock.advance(ScanDetailScreen::pollMillis);
    // Waiting for the request alone would be too early: the page's own copy of the scan must have
    // taken in the server's stage before the check that the text still shows the local step.
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/api/scans/s1").size() > polls && page->scan().stage == "Waiting for the computer"; }));
    UiTest::pump();
    EXPECT_EQ(body(), "Downloading photos (1 of 30)...");
    ASSERT_NE(page->focusWidget(), nullptr);
    EXPECT_EQ(page->focusWidget()->objectName(), "scan-stop") << "the rebuilt card keeps the focus";

    finish(LocalBuild::cancel(store, "s1"));
    // The reply is made for photo 3 because the flag that holds photo 2 is still set, and asking
    // for that one would give a held reply again.
    server.answerHeld(answer(StubRequest{"GET", "/api/scans/s1/photos/3", {}, {}}));
    // Once the build here has ended, the page reads the scan again and shows the server's stage.
    ASSERT_TRUE(spinUntil([&] { return !LocalBuild::isRunning(store, "s1") && body() == "Waiting for the computer..."; })) << body().toStdString();
    EXPECT_TRUE(page->errorText().isEmpty()) << "a stop is no failure";
    // The page goes while the store, the network and the server it uses are still there.
    page.reset();
}

TEST(LocalBuildDocker, TheServiceAndTheImageMustBothAnswer)
{
    struct Case {
        int versionCode;
        int inspectCode;
        bool yes;
        int calls;
    };
    // When the service does not answer, the image is not asked about: one call. When it does, the
    // second call decides, so both must give 0 for a yes.
    for (const Case c : {Case{0, 0, true, 2}, Case{0, 1, false, 2}, Case{1, 0, false, 1}}) {
        QStringList seen;
        // The coroutine reads its captures from this function object, so the object must live
        // until the check is finished; keeping it in a named variable ensures that.
        const LocalBuild::Docker docker = [&seen, c](QStringList arguments, NativeColmap::LineHandler) -> QCoro::Task<int> {
            seen << arguments.join(' ');
            co_return arguments.first() == "version" ? c.versionCode : c.inspectCode;
        };
        EXPECT_EQ(finish(LocalBuild::check(docker))->value, std::optional<bool>(c.yes));
        EXPECT_EQ(seen.size(), c.calls);
        EXPECT_EQ(seen.first(), "version --format {{.Server.Version}}");
    }
    EXPECT_EQ(LocalBuild::containerName("s1"), "brenvalda-scan-s1");
    EXPECT_EQ(localEngineKindText(LocalEngineKind::native), "LocalEngineKind.native");
    // A scan's id becomes part of the container's name, so path parts, blanks, semicolons, colons
    // and the empty text are refused. Letters of both cases, digits, "_" and "-" pass.
    for (const char* bad : {"", "../x", "a b", "s1;rm", "s1:/data"}) EXPECT_FALSE(LocalBuild::plainScanId(bad)) << bad;
    EXPECT_TRUE(LocalBuild::plainScanId("Scan_01-a"));
}

// ---- the real program on photos of a rendered scene

double localBuildTestNoise(double x, double y, double z)
{
    // Gives each corner of the whole-number grid a fixed value from 0 to 1. The arithmetic is
    // unsigned, so overflow wraps round in a defined way and every run renders the same picture.
    auto hash = [](int i, int j, int k) {
        quint32 h = static_cast<quint32>(i) * 374761393u + static_cast<quint32>(j) * 668265263u + static_cast<quint32>(k) * 2147483647u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<double>((h ^ (h >> 16)) & 0xffff) / 65535.0;
    };
    // Rounds down instead of cutting off, so the cells go on evenly below zero: -0.3 belongs to
    // cell -1, not 0, and the parts u, v and w start from 0 to 1.
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y)), k = static_cast<int>(std::floor(z));
    // Eases the blend so that its slope is zero at both ends of a cell, which hides the grid; 0,
    // 0.5 and 1 stay where they are.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double u = smooth(x - i), v = smooth(y - j), w = smooth(z - k);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    // Blends the eight corners of the cell, first along x, then y, then z. On a corner itself the
    // result is that corner's value.
    return lerp(lerp(lerp(hash(i, j, k), hash(i + 1, j, k), u), lerp(hash(i, j + 1, k), hash(i + 1, j + 1, k), u), v),
                lerp(lerp(hash(i, j, k + 1), hash(i + 1, j, k + 1), u), lerp(hash(i, j + 1, k + 1), hash(i + 1, j + 1, k + 1), u), v), w);
}

// A floor and two boxes with a solid texture of blotches, seen from a camera on an arc.
QImage localBuildTestRender(double angle, int width, int height)
{
    using V = std::array<double, 3>;
    // The camera keeps its distance of 4.2 from the vertical axis and its height of 2, so the
    // angle alone moves it.
    const V eye{4.2 * std::cos(angle), 4.2 * std::sin(angle), 2.0};
    const V target{0, 0, 0.4};
    auto sub = [](V a, V b) { return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    auto norm = [](V a) {
        const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        return V{a[0] / l, a[1] / l, a[2] / l};
    };
    auto cross = [](V a, V b) { return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; };
    const V forward = norm(sub(target, eye));
    // This works as long as the camera does not look straight up or down, where the cross product
    // would be zero; from this arc it looks slantwise. The up vector needs no scaling, because it
    // comes from two unit vectors at right angles.
    const V right = norm(cross(forward, V{0, 0, 1}));
    const V up = cross(right, forward);
    const double focal = 0.9 * width;
    const std::array<std::array<V, 2>, 2> boxes{{{V{-0.8, -0.6, 0}, V{0.8, 0.6, 1.2}}, {V{1.1, -1.6, 0}, V{1.9, -0.7, 0.7}}}};
    QImage image(width, height, QImage::Format_RGB32);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            // The half moves the ray to the middle of the pixel. The vertical part is turned round
            // because image rows count downwards. At a width of 360 the focal length is 324
            // pixels.
            const double sx = (px + 0.5 - width / 2.0) / focal, sy = (height / 2.0 - py - 0.5) / focal;
            const V d = norm(V{forward[0] + sx * right[0] + sy * up[0], forward[1] + sx * right[1] + sy * up[1],
                               forward[2] + sx * right[2] + sy * up[2]});
            double best = 1e9;
            double shade = 1.0;
            // Just rays that point down can meet the floor at height 0, which reaches 6 units each
            // way from the origin.
            if (d[2] < 0) {
                const double t = -eye[2] / d[2];
                if (t < best && std::abs(eye[0] + t * d[0]) < 6 && std::abs(eye[1] + t * d[1]) < 6) best = t, shade = 0.85;
            }
            for (const auto& box : boxes) {
                double tmin = 0, tmax = 1e9;
                int axis = -1;
                // Cuts the ray with the box one pair of parallel faces at a time. tmin ends as the
                // last entry and tmax as the first exit, so the ray hits when tmin is not beyond
                // tmax. The axis remembers which pair was entered last, and so which face is seen.
                for (int a = 0; a < 3; ++a) {
                    double t1 = (box[0][a] - eye[a]) / d[a], t2 = (box[1][a] - eye[a]) / d[a];
                    if (t1 > t2) std::swap(t1, t2);
                    if (t1 > tmin) tmin = t1, axis = a;
                    tmax = std::min(tmax, t2);
                }
                // Takes the box just when it is nearer than what was found before. The top keeps
                // full brightness and the two kinds of side get 0.75 and 0.6, which makes the
                // edges visible.
                if (tmin <= tmax && axis >= 0 && tmin < best) best = tmin, shade = axis == 2 ? 1.0 : axis == 0 ? 0.75 : 0.6;
            }
            // Nothing was hit, so the pixel gets a plain sky with no texture.
            if (best > 1e8) {
                image.setPixel(px, py, qRgb(200, 210, 225));
                continue;
            }
            const double x = eye[0] + best * d[0], y = eye[1] + best * d[1], z = eye[2] + best * d[2];
            // The pattern depends on the point in the scene and not on the camera, so a spot looks
            // alike from each angle and can be matched between the photos. The three weights add
            // up to 1, which keeps n between 0 and 1 for the threshold that follows.
            const double n = 0.55 * localBuildTestNoise(x * 5, y * 5, z * 5) + 0.3 * localBuildTestNoise(x * 13 + 7, y * 13, z * 13) +
                             0.15 * localBuildTestNoise(x * 31, y * 31 + 3, z * 31);
            const double blotch = n > 0.5 ? 1.0 : 0.25;
            const double tint = localBuildTestNoise(x * 2 + 11, y * 2, z * 2);
            // For example, a top face with n = 0.6 counts as a light blotch, and the factor 0.8
            // gives 255 * (0.5 + 0.3) * 0.8 = 163.
            auto channel = [&](double c) { return std::clamp(static_cast<int>(255 * shade * (0.5 * blotch + 0.5 * n) * c), 0, 255); };
            image.setPixel(px, py, qRgb(channel(0.6 + 0.4 * tint), channel(0.8), channel(1.0 - 0.4 * tint)));
        }
    }
    return image;
}

TEST(NativeColmapProgram, BuildsAModelFromRenderedPhotos)
{
    if (QStandardPaths::findExecutable("colmap").isEmpty()) GTEST_SKIP() << "colmap is not installed on this computer";
    QTemporaryDir root;
    const QString photos = root.filePath("photos"), work = root.filePath("work");
    QDir().mkpath(photos);
    QDir().mkpath(work);
    constexpr int count = 8;
    // The angle grows by 0.14 radians, about 8 degrees, from one photo to the next, so
    // neighbouring views show nearly the same surfaces while the camera still moves enough to give
    // depth.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(localBuildTestRender(0.3 + i * 0.14, 360, 270).save(photos + QStringLiteral("/%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0')), "JPEG", 95));
    NativeColmap colmap([] { return false; });
    LocalBuildTestReports reports;
    const NativeColmap::Progress progress = [&reports](const QString& text, double f) { reports.append({text, f}); };
    auto outcome = track(colmap.reconstruct("colmap", progress, photos, work));
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }, 240'000));
    // The renders share enough for the program to place them: anything but a model is a fault.
    ASSERT_EQ(localBuildTestMessage(outcome->error), "");
    EXPECT_TRUE(localBuildTestRead(work + "/dense.ply").startsWith("ply"));
    int placed = 0;
    for (const QByteArray& line : localBuildTestRead(work + "/images.txt").split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith('#')) ++placed;
    // The text lists two lines for each placed photo, so the count of lines that are neither blank
    // nor comments is halved. At least 6 of the 8 must be there.
    EXPECT_GE(placed / 2, 6);
    // The console's own lines moved the features stage on.
    int featureSteps = 0;
    for (const auto& [text, f] : reports)
        if (text == "Finding features in the photos (try 1)" && f > 0.05) ++featureSteps;
    // Reports at exactly 0.05 mark the start of the stage and are not counted, so these must come
    // from the lines the program printed while it worked.
    EXPECT_GE(featureSteps, 4);
}

} // namespace
