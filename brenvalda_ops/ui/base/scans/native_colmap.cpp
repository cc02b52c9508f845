/*
 * Turns a folder of photos into a point model by running COLMAP's commands, and finds or installs
 * that program. An instance carries the state of a reconstruction: the photo count, two logs and
 * the process now running, which killCurrent ends. reconstruct makes up to two tries, each with a
 * fresh database and three commands run through step, and keeps the first that places enough
 * photos. Installing is static and goes in a fixed order: latestRelease accepts only the pinned
 * archive, then install downloads it, checks its digest, unpacks it and starts the program once.
 * What goes wrong is thrown, mostly as a LocalBuildException whose text is meant for the user.
 */
#include "ui/base/scans/native_colmap.h"

#include "services/repo.h"
#include "services/signal_await.h"
#include "services/store_state.h"
#include "util/work_threads.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <algorithm>
#include <cmath>

namespace {

// reconstruct compares messages with this text to tell a stop from a try that failed, so every
// stop thrown here has to use it.
const QString kNativeColmapStopped = QStringLiteral("Stopped");

// Whole lines of one output stream, the last (unfinished) piece kept for later.
void nativeColmapPassLines(QByteArray& buffer, const QByteArray& more, bool final, const NativeColmap::LineHandler& onLine)
{
    // Output arrives in pieces cut anywhere. With "ab\ncd" the line "ab" is passed on and "cd"
    // waits; a following "e\n" completes it to "cde". Decoding whole lines also keeps a character
    // of several bytes from being split.
    buffer += more;
    for (;;) {
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0) break;
        QByteArray line = buffer.left(end);
        buffer.remove(0, end + 1);
        // Programs on Windows end their lines with a carriage return as well.
        if (line.endsWith('\r')) line.chop(1);
        if (onLine) onLine(QString::fromUtf8(line));
    }
    // At the end of the stream a piece without a line break is a line too, and no more can come to
    // complete it.
    if (final && !buffer.isEmpty()) {
        if (onLine) onLine(QString::fromUtf8(buffer));
        buffer.clear();
    }
}

qint64 nativeColmapMegabytes(qint64 bytes)
{
    // Rounded to the nearest whole number: 1,572,864 bytes are 1.5 and show as 2.
    return qRound64(static_cast<double>(bytes) / 1024.0 / 1024.0);
}

// The reply may still be in the middle of its own finished signal when the waiting coroutine goes
// on, so it is left to the event loop to delete.
struct NativeColmapReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply) reply->deleteLater();
    }
};

// A plain relative path that stays inside the folder it is unpacked into.
bool nativeColmapSafeEntry(const QString& name)
{
    // Expects forward slashes; unpack replaces the backslashes before it asks.
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\0')) return false;
    if (name.size() >= 2 && name[1] == u':') return false; // a drive letter
    // Any ".." part is refused, even in "a/../b", which would end up inside the folder.
    for (const QString& part : name.split(u'/')) {
        if (part == QLatin1String("..")) return false;
    }
    return !QDir::cleanPath(name).startsWith(QLatin1String(".."));
}

bool nativeColmapIsLink(const QuaZipFileInfo64& info)
{
    // Made on a Unix system: the file type sits in the upper half of the attributes.
    constexpr quint32 typeMask = 0170000;
    constexpr quint32 link = 0120000;
    // The upper byte names the system the entry was made on, and 3 stands for Unix. For other
    // systems the upper half of the attributes is not read as a file mode. A mode of 0120777
    // masked with 0170000 leaves 0120000, a link.
    const quint8 madeOn = static_cast<quint8>(info.versionCreated >> 8);
    return madeOn == 3 && ((info.externalAttr >> 16) & typeMask) == link;
}

// Where the program is installed and downloaded from, as the administrator (or a test) set it.
struct NativeColmapSettings {
    // Empty means that the default folder in home is used.
    QString home;
    ColmapReleaseSource source;
};

NativeColmapSettings& nativeColmapSettings(const Repo& store) { return StoreState::of<NativeColmapSettings>(store); }

using NativeColmapOption = NativeColmap::Option;

// Features for the photos; the loose try looks at larger photos for more, fainter features.
QList<NativeColmapOption> nativeColmapExtractOptions(const QString& db, const QString& photos, bool loose)
{
    // All photos share one camera, so its lens is worked out once from all of them. The option
    // names are the older ones; optionArguments turns them into the newer ones where the installed
    // program wants those. The work is done without a graphics card.
    QList<NativeColmapOption> extract{{QStringLiteral("database_path"), db},
                                      {QStringLiteral("image_path"), photos},
                                      {QStringLiteral("ImageReader.single_camera"), QStringLiteral("1")},
                                      {QStringLiteral("ImageReader.camera_model"), QStringLiteral("SIMPLE_RADIAL")},
                                      {QStringLiteral("SiftExtraction.use_gpu"), QStringLiteral("0")}};
    // The second try pays with time for more to match: 1600 instead of 1280 pixels, 10000 instead
    // of 4000 features, a lower threshold for weak ones, and a first octave of -1, which starts
    // from an enlarged photo.
    if (loose) {
        extract << NativeColmapOption{QStringLiteral("SiftExtraction.max_image_size"), QStringLiteral("1600")}
                << NativeColmapOption{QStringLiteral("SiftExtraction.max_num_features"), QStringLiteral("10000")}
                << NativeColmapOption{QStringLiteral("SiftExtraction.peak_threshold"), QStringLiteral("0.004")}
                << NativeColmapOption{QStringLiteral("SiftExtraction.first_octave"), QStringLiteral("-1")};
    } else {
        extract << NativeColmapOption{QStringLiteral("SiftExtraction.max_image_size"), QStringLiteral("1280")}
                << NativeColmapOption{QStringLiteral("SiftExtraction.max_num_features"), QStringLiteral("4000")};
    }
    return extract;
}

// Every pair of photos, or for many photos each with its neighbours; the matcher goes to matcher.
QList<NativeColmapOption> nativeColmapMatchOptions(const QString& db, int photoCount, bool loose, QString& matcher)
{
    QList<NativeColmapOption> match{{QStringLiteral("database_path"), db}, {QStringLiteral("SiftMatching.use_gpu"), QStringLiteral("0")}};
    matcher = QStringLiteral("exhaustive_matcher");
    // Comparing every pair grows with the square of the count: 100 photos make 4950 pairs. Above
    // that each photo is compared with its neighbours in the order of the names, so the names have
    // to follow the order in which the pictures were taken. The quadratic overlap adds some
    // partners farther away.
    if (photoCount > 100) {
        matcher = QStringLiteral("sequential_matcher");
        match << NativeColmapOption{QStringLiteral("SequentialMatching.overlap"), QStringLiteral("30")}
              << NativeColmapOption{QStringLiteral("SequentialMatching.quadratic_overlap"), QStringLiteral("1")};
    }
    // Accepts less certain matches, and pairs of photos held together by as few as 8 of them.
    if (loose) {
        match << NativeColmapOption{QStringLiteral("SiftMatching.guided_matching"), QStringLiteral("1")}
              << NativeColmapOption{QStringLiteral("SiftMatching.max_ratio"), QStringLiteral("0.9")}
              << NativeColmapOption{QStringLiteral("SiftMatching.max_distance"), QStringLiteral("0.8")}
              << NativeColmapOption{QStringLiteral("TwoViewGeometry.min_num_inliers"), QStringLiteral("8")};
    }
    return match;
}

QList<NativeColmapOption> nativeColmapMapOptions(const QString& db, const QString& photos, const QString& sparse, bool loose)
{
    QList<NativeColmapOption> map{{QStringLiteral("database_path"), db},
                                  {QStringLiteral("image_path"), photos},
                                  {QStringLiteral("output_path"), sparse}};
    // The loose limits let the mapper start from a weaker pair of photos, with 15 matches and an
    // angle of 3 degrees where the first try asks for 6, and add photos with less support.
    if (loose) {
        map << NativeColmapOption{QStringLiteral("Mapper.init_min_num_inliers"), QStringLiteral("15")}
            << NativeColmapOption{QStringLiteral("Mapper.init_min_tri_angle"), QStringLiteral("3")}
            << NativeColmapOption{QStringLiteral("Mapper.abs_pose_min_num_inliers"), QStringLiteral("12")}
            << NativeColmapOption{QStringLiteral("Mapper.abs_pose_min_inlier_ratio"), QStringLiteral("0.15")}
            << NativeColmapOption{QStringLiteral("Mapper.min_num_matches"), QStringLiteral("10")};
    } else {
        map << NativeColmapOption{QStringLiteral("Mapper.init_min_tri_angle"), QStringLiteral("6")};
    }
    // Set in both tries: the starting pair may also be one where the camera moved straight ahead.
    map << NativeColmapOption{QStringLiteral("Mapper.init_max_forward_motion"), QStringLiteral("1")}
        << NativeColmapOption{QStringLiteral("Mapper.ba_use_gpu"), QStringLiteral("0")};
    return map;
}

// Some photos placed and none placed lead to different advice. The summary, taken from COLMAP's
// own complaints, is added in brackets when there is one.
QString nativeColmapTooFewPlaced(int placed, int photoCount, const QString& summary)
{
    QString message =
        placed > 0 ? QStringLiteral("Only ") + QString::number(placed) + QStringLiteral(" of ") + QString::number(photoCount) +
                         QStringLiteral(" photos could be placed (tried twice). Take more pictures where the building is empty or blank.")
                   : QStringLiteral("No camera positions could be found in ") + QString::number(photoCount) +
                         QStringLiteral(" photos (tried twice with loose limits). The pictures share too little: take them "
                                        "again slower, with each wall in several pictures.");
    if (!summary.isEmpty()) message += QStringLiteral(" (") + summary + u')';
    return message;
}

} // namespace

QString NativeRelease::sizeText() const
{
    return QString::number(nativeColmapMegabytes(size)) + QStringLiteral(" MB");
}

// The default runner notes its process in current_, which it shares through its own pointer and
// not through this object. A runner given by the caller is not told about current_, so killCurrent
// then has nothing to end.
NativeColmap::NativeColmap(std::function<bool()> shouldStop, Runner runner)
    : shouldStop_(std::move(shouldStop)), runner_(std::move(runner)), current_(std::make_shared<QProcess*>(nullptr))
{
    if (!runner_) {
        std::shared_ptr<QProcess*> current = current_;
        runner_ = [current](QString exe, QStringList arguments, LineHandler onLine) {
            return NativeColmap::run(std::move(exe), std::move(arguments), std::move(onLine), current);
        };
    }
}

NativeColmap::~NativeColmap() = default;

void NativeColmap::killCurrent()
{
    // Null between two commands. The killed command returns -1 from run, so the caller has to make
    // shouldStop true beforehand for step to see a stop and not a failure.
    if (QProcess* process = *current_) process->kill();
}

// Completes after the program has ended and its last output has been passed on. Returns the exit
// code, or -1 when it crashed or was killed, and throws ProgramNotStarted when it did not start at
// all.
QCoro::Task<int> NativeColmap::run(QString exe, QStringList arguments, LineHandler onLine, std::shared_ptr<QProcess*> current)
{
    // Deleted later: the process's own signal is still being emitted when this resumes.
    std::unique_ptr<QProcess, void (*)(QProcess*)> process(new QProcess, [](QProcess* p) {
        // The handlers refer to locals of this coroutine, which are gone by the time the event
        // loop deletes the process, so they are cut off first.
        p->disconnect();
        p->deleteLater();
    });
    const QFileInfo info(exe);
    // A program given by its full path runs in its own folder; a bare name such as "colmap" is
    // looked up by the system and keeps the current folder.
    if (info.isAbsolute()) process->setWorkingDirectory(info.absolutePath());
    process->setProgram(exe);
    process->setArguments(arguments);
    // One buffer for each stream, so that half a line of one is not joined to half a line of the
    // other.
    QByteArray out;
    QByteArray err;
    bool notStarted = false;
    auto ended = std::make_shared<Latch>();
    QProcess* p = process.get();
    QObject::connect(p, &QProcess::readyReadStandardOutput, p,
                     [&out, &onLine, p] { nativeColmapPassLines(out, p->readAllStandardOutput(), false, onLine); });
    QObject::connect(p, &QProcess::readyReadStandardError, p,
                     [&err, &onLine, p] { nativeColmapPassLines(err, p->readAllStandardError(), false, onLine); });
    // The latch is set from the application's event loop and not from within the process's
    // handler, so a running event loop is needed. The isSet check makes a second call harmless.
    auto finish = [ended] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [ended] { if (!ended->isSet()) ended->set(); }, Qt::QueuedConnection);
    };
    QObject::connect(p, &QProcess::finished, p, [&out, &err, &onLine, p, finish] {
        // Reads what arrived after the last ready signal and passes on an unfinished last line
        // before the wait ends.
        nativeColmapPassLines(out, p->readAllStandardOutput(), true, onLine);
        nativeColmapPassLines(err, p->readAllStandardError(), true, onLine);
        finish();
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [&notStarted, finish](QProcess::ProcessError e) {
        // After the other errors, such as a crash, the finished signal still comes or the process
        // goes on. A program that failed to start sends no finished signal, so the wait has to be
        // ended here.
        if (e != QProcess::FailedToStart) return;
        notStarted = true;
        finish();
    });
    // Noted before the start, so that killCurrent can reach the process from its first moment.
    if (current) *current = p;
    process->start();
    co_await ended->wait();
    // Cleared only while it still points to this process, so that one noted since then by another
    // run is kept.
    if (current && *current == p) *current = nullptr;
    if (notStarted) throw ProgramNotStarted("The program " + exe.toStdString() + " could not be started");
    // The exit code has a meaning only after a normal end.
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    co_return code;
}

// How far one command is, from 0 to 1, read from a line of its output; empty for lines that tell
// no progress. The patterns cover the feature extractor, both forms of the matcher's lines and the
// mapper.
std::optional<double> NativeColmap::fraction(const QString& line, int photoCount)
{
    static const QRegularExpression processed(QStringLiteral(R"(Processed file \[(\d+)/(\d+)\])"));
    static const QRegularExpression block(QStringLiteral(R"(Matching block \[(\d+)/(\d+), (\d+)/(\d+)\])"));
    static const QRegularExpression image(QStringLiteral(R"(Matching image \[(\d+)/(\d+)\])"));
    static const QRegularExpression registering(QStringLiteral(R"(Registering image #\d+ \((\d+)\))"));
    auto g = [](const QRegularExpressionMatch& m, int i) { return m.captured(i).toDouble(); };
    if (const auto m = processed.match(line); m.hasMatch()) {
        // A total of 0 gives no progress instead of a division by zero.
        if (g(m, 2) <= 0) return std::nullopt;
        return g(m, 1) / g(m, 2);
    }
    if (const auto m = block.match(line); m.hasMatch()) {
        // The blocks form a grid, counted row by row. "Matching block [2/3, 1/4]" is one full row
        // of 4 plus 1 out of 12, so 5 / 12, about 0.42.
        const double d = g(m, 2) * g(m, 4);
        if (d <= 0) return std::nullopt;
        return (g(m, 3) + g(m, 4) * (g(m, 1) - 1)) / d;
    }
    if (const auto m = image.match(line); m.hasMatch()) {
        if (g(m, 2) <= 0) return std::nullopt;
        return g(m, 1) / g(m, 2);
    }
    if (const auto m = registering.match(line); m.hasMatch()) {
        // The number in brackets counts the photos placed so far and the line gives no total, so
        // the photo count is needed: "Registering image #12 (5)" with 20 photos is 0.25. The clamp
        // keeps a count above the total at 1.
        if (photoCount < 1) return std::nullopt;
        return std::clamp(g(m, 1) / photoCount, 0.0, 1.0);
    }
    return std::nullopt;
}

bool NativeColmap::complains(const QString& line)
{
    // Looks for the words anywhere in the line and in any case, in both spellings of
    // "unrecognised".
    static const QRegularExpression pattern(QStringLiteral("unrecogni[sz]ed|failed to parse|error|check failed"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(line).hasMatch();
}

// Shortens the log to something that fits into a message: the first two complaining lines, cut to
// 240 characters. Empty when no line complains.
QString NativeColmap::complaint(const QString& log)
{
    QStringList picked;
    for (const QString& line : log.split(u'\n')) {
        if (!complains(line)) continue;
        picked << line.trimmed();
        if (picked.size() == 2) break;
    }
    return picked.join(u' ').left(240);
}

// Fits the options to the installed release by looking for each name in the command's own help
// text. If only --FeatureExtraction.use_gpu is listed there, SiftExtraction.use_gpu is passed
// under that name.
QStringList NativeColmap::optionArguments(const QString& help, const QString& command, const QList<Option>& options, QString& log)
{
    QStringList arguments;
    for (const auto& [name, value] : options) {
        QString used;
        if (help.contains(QStringLiteral("--") + name)) {
            used = name;
        } else {
            QString newer = name;
            // 15 is the length of "SiftExtraction." with its dot, and 13 below that of
            // "SiftMatching.".
            if (const qsizetype at = newer.indexOf(QLatin1String("SiftExtraction.")); at >= 0)
                newer.replace(at, 15, QStringLiteral("FeatureExtraction."));
            if (const qsizetype at = newer.indexOf(QLatin1String("SiftMatching.")); at >= 0)
                newer.replace(at, 13, QStringLiteral("FeatureMatching."));
            if (newer != name && help.contains(QStringLiteral("--") + newer)) used = newer;
        }
        if (used.isEmpty()) {
            // An option the program does not know would make the whole command fail, so it is left
            // out and noted; reconstruct writes the notes to a file beside the model.
            log += QStringLiteral("colmap ") + command + QStringLiteral(" does not know --") + name + u'\n';
            continue;
        }
        arguments << QStringLiteral("--") + used << value;
    }
    return arguments;
}

// Runs one command twice, first with -h to learn its option names and then for real, and maps its
// own progress into the range from start to end. The stop is asked for before, between and after
// the two runs.
QCoro::Task<> NativeColmap::step(QString exe, QString command, QList<Option> options, QString text, double start, double end,
                                 Progress onProgress)
{
    if (shouldStop_ && shouldStop_()) throw LocalBuildException(kNativeColmapStopped);
    if (onProgress) onProgress(text, start);
    QString help;
    const LineHandler collect = [&help](const QString& line) { help += line + u'\n'; };
    const QStringList helpArguments{command, QStringLiteral("-h")};
    // Only the text matters here; the exit code of the help is not looked at.
    co_await runner_(exe, helpArguments, collect);
    QStringList arguments{command};
    arguments += optionArguments(help, command, options, optionsLog_);

    if (shouldStop_ && shouldStop_()) throw LocalBuildException(kNativeColmapStopped);
    int lastPercent = -1;
    // Refers to locals of this coroutine, which stay alive because the runner is awaited below.
    const LineHandler onLine = [this, &lastPercent, &text, start, end, &onProgress](const QString& line) {
        // The log stops growing at about 4000 characters, but complaints are still added after
        // that, because complaint picks its text from them.
        if (errorLog_.size() < 4000 || complains(line)) errorLog_ += line + u'\n';
        const std::optional<double> f = fraction(line, photoCount_);
        if (!f) return;
        // With start 0.3, end 0.55 and a command half done this is 42.5, so 42, reported as 0.42.
        // The tiny addition keeps a product such as 28.999999999999996 from falling to 28.
        const int p = static_cast<int>(std::floor((start + (end - start) * *f) * 100.0 + 1e-9));
        // Many lines fall within the same percent; only a change is passed on, which also limits
        // the messages to the server.
        if (p == lastPercent) return;
        lastPercent = p;
        if (onProgress) onProgress(text, p / 100.0);
    };
    const int code = co_await runner_(exe, arguments, onLine);
    if (shouldStop_ && shouldStop_()) throw LocalBuildException(kNativeColmapStopped);
    // The mapper's exit code is no reason to give up: reconstruct judges it by the photos it
    // placed.
    if (code != 0 && command != QLatin1String("mapper"))
        throw LocalBuildException(QStringLiteral("colmap ") + command + QStringLiteral(" failed (exit code ") + QString::number(code) +
                                  QStringLiteral("): ") + complaint(errorLog_));
}

QCoro::Task<> NativeColmap::reconstruct(QString exe, Progress onProgress, QString photos, QString work)
{
    const QDir workDir(work);
    photoCount_ = 0;
    // Only names ending in lower-case .jpg count; localBuildPhotos writes them like that.
    for (const QString& name : QDir(photos).entryList(QDir::Files))
        if (name.endsWith(QLatin1String(".jpg"))) ++photoCount_;
    // A tenth of the photos, but at least 6: 40 photos need 6, and 119 need 11.
    const int needed = std::max(photoCount_ / 10, 6);
    const QString db = workDir.filePath(QStringLiteral("db.db"));
    const QString sparse = workDir.filePath(QStringLiteral("sparse"));
    const QString firstModel = workDir.filePath(QStringLiteral("sparse/0"));
    const QString images = workDir.filePath(QStringLiteral("images.txt"));
    const LineHandler ignore = [](const QString&) {};
    int placed = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Each try starts from nothing. Features and matches of the first try would otherwise stay
        // in the database, and its model could be counted as the result of the second.
        QFile::remove(db);
        QDir(sparse).removeRecursively();
        QDir().mkpath(sparse);
        try {
            co_await mapPhotos(exe, db, photos, sparse, attempt, onProgress);
        } catch (const LocalBuildException& e) {
            // A stop ends everything. Any other failure goes into the log for the final message,
            // and the next try may still succeed.
            if (e.message() == kNativeColmapStopped) throw;
            errorLog_ += e.message() + u'\n';
        }
        // Counted after a failed try as well; when no model was written the count is 0.
        placed = co_await placedPhotos(exe, firstModel, work, images);
        if (placed >= needed) break;
    }
    // errorLog_ covers both tries, so the reason given may come from the first.
    if (placed < needed) throw LocalBuildException(nativeColmapTooFewPlaced(placed, photoCount_, complaint(errorLog_)));
    if (onProgress) onProgress(QStringLiteral("Saving the model"), 0.8);
    const QString dense = workDir.filePath(QStringLiteral("dense.ply"));
    const QStringList toPly{QStringLiteral("model_converter"), QStringLiteral("--input_path"), firstModel,
                            QStringLiteral("--output_path"), dense, QStringLiteral("--output_type"), QStringLiteral("PLY")};
    // Whether the conversion worked is judged by the file it should leave, not by the exit code.
    co_await runner_(exe, toPly, ignore);
    if (!QFileInfo::exists(dense)) throw LocalBuildException(QStringLiteral("The reconstruction produced no 3D points"));
    // The database served only the mapping and is dropped once the points are saved.
    QFile::remove(db);
    if (!optionsLog_.isEmpty()) {
        QFile log(workDir.filePath(QStringLiteral("log-options.txt")));
        // These notes are an extra: if the file cannot be opened, the finished model still counts.
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) log.write(optionsLog_.toUtf8());
    }
}

// One try: features, matches and the camera positions; the second try with loose limits.
QCoro::Task<> NativeColmap::mapPhotos(QString exe, QString db, QString photos, QString sparse, int attempt, Progress onProgress)
{
    const bool loose = attempt == 2;
    const QString n = QString::number(attempt);
    // The three steps share the range from 0.05 to 0.8, where saving the model begins. A second
    // try starts again at 0.05, so the progress can go back.
    co_await step(exe, QStringLiteral("feature_extractor"), nativeColmapExtractOptions(db, photos, loose),
                  QStringLiteral("Finding features in the photos (try ") + n + u')', 0.05, 0.3, onProgress);
    QString matcher;
    // A statement of its own, because the call also fills in matcher, which has to be known before
    // step gets it as an argument.
    QList<Option> match = nativeColmapMatchOptions(db, photoCount_, loose, matcher);
    co_await step(exe, matcher, match, QStringLiteral("Matching the photos (try ") + n + u')', 0.3, 0.55, onProgress);
    co_await step(exe, QStringLiteral("mapper"), nativeColmapMapOptions(db, photos, sparse, loose),
                  QStringLiteral("Working out where the camera was (try ") + n + u')', 0.55, 0.8, onProgress);
}

// How many photos the first model placed (images.txt holds two lines a photo); 0 without a model.
QCoro::Task<int> NativeColmap::placedPhotos(QString exe, QString firstModel, QString work, QString images)
{
    // The mapper numbers its models from 0 and makes this folder only when it has found one.
    if (!QDir(firstModel).exists()) co_return 0;
    const LineHandler ignore = [](const QString&) {};
    const QStringList toText{QStringLiteral("model_converter"), QStringLiteral("--input_path"), firstModel,
                             QStringLiteral("--output_path"), work, QStringLiteral("--output_type"), QStringLiteral("TXT")};
    co_await runner_(exe, toText, ignore);
    QFile list(images);
    if (!list.open(QIODevice::ReadOnly)) co_return 0;
    int lines = 0;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Lines starting with # are the file's header and hold no photo.
        if (!trimmed.isEmpty() && !line.startsWith('#')) ++lines;
    }
    co_return lines / 2;
}

void NativeColmap::setHome(const Repo& store, QString folder)
{
    nativeColmapSettings(store).home = std::move(folder);
}

void NativeColmap::setReleaseSource(const Repo& store, ColmapReleaseSource source)
{
    nativeColmapSettings(store).source = std::move(source);
}

const ColmapReleaseSource& NativeColmap::releaseSource(const Repo& store)
{
    return nativeColmapSettings(store).source;
}

bool NativeColmap::canInstall(const Repo& store)
{
#ifdef Q_OS_WIN
    // Without a pinned archive and digest no installation is offered.
    return releaseSource(store).pinned();
#else
    // The release is a Windows archive; elsewhere the system's own package is the way.
    Q_UNUSED(store);
    return false;
#endif
}

// Asks the code host for the latest release, picks its Windows archive and returns it only if it
// is the pinned one. When a newer release has come out the name differs, and this throws until the
// settings name the new archive.
QCoro::Task<NativeRelease> NativeColmap::latestRelease(ColmapReleaseSource source, QNetworkAccessManager* http)
{
    // Spaces and closing slashes are cut, so that the joined address has a single slash at the
    // seam.
    QString base = source.api.trimmed();
    while (base.endsWith(u'/')) base.chop(1);
    QNetworkRequest request(QUrl(base + QStringLiteral("/repos/colmap/colmap/releases/latest")));
    request.setRawHeader("accept", "application/vnd.github+json");
    request.setRawHeader("user-agent", "brenvalda-ops");
    request.setTransferTimeout(30'000);
    std::unique_ptr<QNetworkReply, NativeColmapReplyDeleter> reply(http->get(request));
    QNetworkReply* r = reply.get();
    // A reply that has already finished sends no further signal, and waiting for one would not
    // end.
    if (!r->isFinished()) co_await nextSignal(r, &QNetworkReply::finished);
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means that no HTTP answer came at all, so the network's own error text is
    // used; an answer other than 200 is told by its number.
    if (status == 0 && r->error() != QNetworkReply::NoError) throw std::runtime_error(r->errorString().toStdString());
    if (status != 200) throw LocalBuildException(QStringLiteral("The COLMAP download page answered ") + QString::number(status));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r->readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw LocalBuildException(QStringLiteral("The COLMAP download page did not answer with a release"));
    std::optional<QJsonObject> chosen;
    for (const QJsonValue& value : document.object().value(QStringLiteral("assets")).toArray()) {
        if (!value.isObject()) continue;
        const QJsonObject asset = value.toObject();
        const QString name = asset.value(QStringLiteral("name")).toVariant().toString().toLower();
        // "nocuda" contains "cuda", so it has to be recognised separately before the builds for
        // CUDA are left out.
        const bool noCuda = name.contains(QLatin1String("nocuda"));
        if (!name.endsWith(QLatin1String(".zip")) || !name.contains(QLatin1String("windows"))) continue;
        if (name.contains(QLatin1String("cuda")) && !noCuda) continue;
        // The first fitting archive is taken, and one marked nocuda replaces it wherever it stands
        // in the list.
        if (!chosen || noCuda) chosen = asset;
    }
    if (!chosen) throw LocalBuildException(QStringLiteral("No Windows download found in the latest COLMAP release"));
    NativeRelease release;
    release.name = chosen->value(QStringLiteral("name")).toVariant().toString();
    release.url = QUrl(chosen->value(QStringLiteral("browser_download_url")).toVariant().toString());
    // A missing size becomes 0, which the download treats as an unknown total.
    release.size = static_cast<std::int64_t>(chosen->value(QStringLiteral("size")).toDouble(0));
    const QString digest = chosen->value(QStringLiteral("digest")).toString();
    // Only the pinned archive is offered, with the pinned digest; a code host that names
    // another digest for it is not believed.
    if (!source.pinned() || release.name != source.asset.trimmed())
        throw LocalBuildException(QStringLiteral("The latest COLMAP release (") + release.name +
                                  QStringLiteral(") is not the one this app has been set to install"));
    // A digest is compared only when the host gives one of this kind; mid(7) cuts off "sha256:".
    // Without one the pinned digest still decides after the download.
    if (digest.startsWith(QLatin1String("sha256:")) &&
        digest.mid(7).compare(source.sha256.trimmed(), Qt::CaseInsensitive) != 0)
        throw LocalBuildException(QStringLiteral("The COLMAP download page gives another checksum for ") + release.name +
                                  QStringLiteral(" than this app expects"));
    // The pinned value is passed on, not the host's, so install checks the file against the app's
    // own setting.
    release.sha256 = source.sha256.trimmed();
    co_return release;
}

QString NativeColmap::home(const Repo& store)
{
    const QString& set = nativeColmapSettings(store).home;
    // A folder that has been set wins over the default in the application's data folder.
    if (!set.isEmpty()) return set;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("colmap"));
}

// Looks through the given folder first and returns a full path from there. Otherwise it tries the
// system's program and returns its bare name, or nothing when that does not run.
QCoro::Task<std::optional<QString>> NativeColmap::find(QString where, Runner runner)
{
    if (QFileInfo(where).isDir()) {
        // Searched with all subfolders, since the archive may have a folder of its own at the top.
        // Links are left out.
        QDirIterator it(where, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName().toLower() == QLatin1String("colmap.exe")) co_return path;
        }
    }
    if (!runner) runner = [](QString exe, QStringList arguments, LineHandler onLine) {
        return NativeColmap::run(std::move(exe), std::move(arguments), std::move(onLine));
    };
    // Stays a failure unless the help command really ends with 0; a program that cannot be started
    // counts as not found.
    int code = 1;
    try {
        const QStringList help{QStringLiteral("-h")};
        const LineHandler ignore = [](const QString&) {};
        code = co_await runner(QStringLiteral("colmap"), help, ignore);
    } catch (...) {
        code = 1;
    }
    if (code == 0) co_return QStringLiteral("colmap");
    co_return std::nullopt;
}

// Returns an empty text on success and otherwise the message to show, which install throws after
// it has cleaned up. It goes through the archive twice, first to check and then to write.
QString NativeColmap::unpack(const QString& zipPath, const QString& folder)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) return QStringLiteral("The COLMAP download is not a readable zip archive");
    // Every entry is checked before anything is written.
    QList<QuaZipFileInfo64> entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) return QStringLiteral("The COLMAP download is not a readable zip archive");
        QString name = info.name;
        // With backslashes left in, a path such as "..\x" would pass the check as one plain name.
        name.replace(u'\\', u'/');
        if (!nativeColmapSafeEntry(name) || nativeColmapIsLink(info))
            return QStringLiteral("The COLMAP download holds a file outside its folder; nothing was installed");
        entries << info;
    }
    const QDir into(folder);
    if (!into.mkpath(QStringLiteral("."))) return QStringLiteral("The folder ") + folder + QStringLiteral(" could not be made");
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QString name = info.name;
        name.replace(u'\\', u'/');
        // The name is changed in the same way as in the first pass, so the path written is the one
        // that was checked.
        const QString target = into.filePath(QDir::cleanPath(name));
        // A closing slash marks a folder, which has no content to write.
        if (name.endsWith(u'/')) {
            into.mkpath(QDir::cleanPath(name));
            continue;
        }
        // An archive need not list a folder before the files in it.
        into.mkpath(QFileInfo(target).path());
        QuaZipFile member(&zip);
        if (!member.open(QIODevice::ReadOnly)) return QStringLiteral("The COLMAP download has a damaged entry: ") + name;
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("Could not write ") + target;
        // Copied in pieces of 64 KiB, so that a large file is not held in memory as a whole.
        char chunk[64 * 1024];
        for (;;) {
            const qint64 got = member.read(chunk, sizeof chunk);
            if (got < 0) return QStringLiteral("The COLMAP download has a damaged entry: ") + name;
            if (got == 0) break;
            // A short write, as on a full disk, ends the unpacking.
            if (out.write(chunk, got) != got) return QStringLiteral("Could not write ") + target;
        }
        out.close();
        member.close();
        const QFile::Permissions permissions = info.getPermissions();
        // Keeps what the archive says, such as the right to execute, and adds reading and writing
        // for the owner, so that a later installation can replace the file. Entries without
        // permissions keep the system's default.
        if (permissions != QFile::Permissions()) out.setPermissions(permissions | QFile::ReadOwner | QFile::WriteOwner);
    }
    return {};
}

QCoro::Task<QString> NativeColmap::install(NativeRelease release, QNetworkAccessManager* http, InstallProgress onProgress, QString where)
{
    // A downloaded program is run: never without a digest to check it against.
    if (!release.sha256 || release.sha256->trimmed().isEmpty())
        throw LocalBuildException(QStringLiteral("The COLMAP download has no checksum; nothing was installed"));
    const QDir homeDir(where);
    if (!QDir().mkpath(where)) throw LocalBuildException(QStringLiteral("The folder ") + where + QStringLiteral(" could not be made"));
    const QString partPath = homeDir.filePath(QStringLiteral("download.zip.part"));
    const QString zipPath = homeDir.filePath(QStringLiteral("download.zip"));
    // Returns only when the digest matched, so nothing below touches an archive that has not been
    // checked.
    co_await download(release, http, onProgress, partPath);
    if (onProgress) onProgress(QStringLiteral("Unpacking COLMAP"), std::nullopt);
    // QFile::rename does not replace an existing file, so one left from before has to go first.
    QFile::remove(zipPath);
    if (!QFile::rename(partPath, zipPath)) {
        QFile::remove(partPath);
        throw LocalBuildException(QStringLiteral("Could not write ") + zipPath);
    }
    const QString unpacked = homeDir.filePath(QStringLiteral("unpacked"));
    // Unpacking takes a while and runs on a worker thread, so the window keeps responding. The
    // paths are copied into the task.
    QFuture<QString> unpacking = QtConcurrent::run(WorkThreads::pool(), [zipPath, unpacked] { return NativeColmap::unpack(zipPath, unpacked); });
    const QString unpackFailure = co_await unpacking;
    // Removed before the outcome is looked at, so the archive goes away after a failure too.
    QFile::remove(zipPath);
    if (!unpackFailure.isEmpty()) throw LocalBuildException(unpackFailure);
    co_return co_await startingProgram(where);
}

// Downloads the release into partPath, checking its digest; a failed download leaves no file.
QCoro::Task<> NativeColmap::download(NativeRelease release, QNetworkAccessManager* http, InstallProgress onProgress, QString partPath)
{
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LocalBuildException(QStringLiteral("Could not write ") + partPath);
    std::exception_ptr failure;
    try {
        QNetworkRequest request(release.url);
        request.setRawHeader("user-agent", "brenvalda-ops");
        // 0 switches the time limit off, as the archive is large and the connection may be slow.
        request.setTransferTimeout(0);
        std::unique_ptr<QNetworkReply, NativeColmapReplyDeleter> reply(http->get(request));
        QNetworkReply* r = reply.get();
        qint64 received = 0;
        bool writeFailed = false;
        QCryptographicHash digest(QCryptographicHash::Sha256);
        // Takes what has arrived, writes it and adds it to the digest in the same go, so the file
        // need not be read again. The body of an answer other than 200 is read and dropped, so an
        // error page does not end up in the file.
        auto take = [&] {
            if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                r->readAll();
                return;
            }
            const QByteArray piece = r->readAll();
            if (piece.isEmpty()) return;
            // Only noted here, because an exception must not leave a signal handler; it is thrown
            // once the transfer is over.
            if (part.write(piece) != piece.size()) writeFailed = true;
            digest.addData(piece);
            received += piece.size();
            const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
            // The server's length comes first, then the size from the release. When both are
            // missing the progress is sent without a fraction.
            const qint64 total = length.isValid() ? length.toLongLong() : release.size;
            const QString text = QStringLiteral("Downloading COLMAP (") + QString::number(nativeColmapMegabytes(received)) +
                                 QStringLiteral(" of ") + QString::number(nativeColmapMegabytes(total)) + QStringLiteral(" MB)");
            if (onProgress) {
                if (total < 1) onProgress(text, std::nullopt);
                else onProgress(text, static_cast<double>(received) / static_cast<double>(total));
            }
        };
        const QMetaObject::Connection reading = QObject::connect(r, &QNetworkReply::readyRead, r, take);
        if (!r->isFinished()) co_await nextSignal(r, &QNetworkReply::finished);
        QObject::disconnect(reading);
        // Fetches what is left after the last ready signal. The handler is disconnected before,
        // since it refers to locals that end with this block.
        take();
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A transfer that breaks off after a 200 gets past these checks, but its digest then does
        // not match below.
        if (status == 0 && r->error() != QNetworkReply::NoError) throw std::runtime_error(r->errorString().toStdString());
        if (status != 200) throw LocalBuildException(QStringLiteral("The COLMAP download answered ") + QString::number(status));
        if (writeFailed) throw LocalBuildException(QStringLiteral("Could not write ") + partPath);
        part.close();
        if (QString::fromLatin1(digest.result().toHex()).compare(release.sha256->trimmed(), Qt::CaseInsensitive) != 0)
            throw LocalBuildException(QStringLiteral("The downloaded COLMAP does not match its checksum; nothing was installed"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Closed before it is removed, because Windows does not delete an open file.
        part.close();
        QFile::remove(partPath);
        std::rethrow_exception(failure);
    }
}

// The unpacked program's path, once it has been seen to start here.
QCoro::Task<QString> NativeColmap::startingProgram(QString where)
{
    // Lets the search in the folder be the only one: the system's own colmap would otherwise be
    // taken for the unpacked program.
    const Runner never = [](QString, QStringList, LineHandler) -> QCoro::Task<int> { co_return 1; };
    const std::optional<QString> program = co_await find(where, never);
    if (!program) throw LocalBuildException(QStringLiteral("The download did not contain colmap"));
    int code = 1;
    try {
        const QStringList help{QStringLiteral("-h")};
        const LineHandler ignore = [](const QString&) {};
        // One start with -h shows now, and not at the first build, whether the program and its
        // libraries work on this computer.
        code = co_await run(*program, help, ignore);
    } catch (const ProgramNotStarted&) {
        code = 1;
    }
    if (code != 0) throw LocalBuildException(QStringLiteral("The downloaded COLMAP does not start on this computer"));
    co_return *program;
}
