#pragma once

// The photogrammetry program on this computer: its command-line tools run as child processes
// over a folder of photos (features, matching, mapping, conversion), their console read back
// as progress, one retry with looser settings. Also finding the program and installing a
// release archive into the app's own folder.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;
class QProcess;
class Repo;

// The failure of a local build; its text is what the person and the server are told.
class LocalBuildException : public std::runtime_error {
public:
    explicit LocalBuildException(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A program that could not be started at all (not installed, not executable).
class ProgramNotStarted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A release archive offered for download.
struct NativeRelease {
    QString name;
    QUrl url;
    std::int64_t size = 0;
    // Expected digest in hexadecimal; an archive without one is never installed.
    std::optional<QString> sha256;

    QString sizeText() const;
};

// Where the release is looked up, and the one archive this app may install with its digest
// (an administrator's setting: a downloaded program is run, so the code host's own answer is
// not enough to trust it).
struct ColmapReleaseSource {
    QString api = QStringLiteral("https://api.github.com"); // the code host's REST interface
    QString asset;
    QString sha256;

    bool pinned() const { return !asset.trimmed().isEmpty() && !sha256.trimmed().isEmpty(); }
};

class NativeColmap {
public:
    using LineHandler = std::function<void(const QString&)>;
    using Runner = std::function<QCoro::Task<int>(QString exe, QStringList arguments, LineHandler onLine)>;
    using Progress = std::function<void(const QString& text, double fraction)>;
    using InstallProgress = std::function<void(const QString& text, std::optional<double> fraction)>;
    using Option = std::pair<QString, QString>;

    // Without a runner the instance runs processes itself and can kill the one running now.
    explicit NativeColmap(std::function<bool()> shouldStop, Runner runner = {});
    ~NativeColmap();
    NativeColmap(const NativeColmap&) = delete;
    NativeColmap& operator=(const NativeColmap&) = delete;

    // Leaves dense.ply and images.txt in the work folder or fails with LocalBuildException.
    QCoro::Task<> reconstruct(QString exe, Progress onProgress, QString photos, QString work);
    // Kills this reconstruction's process, if one runs.
    void killCurrent();

    // The program's path ("colmap" for the one on the search path), or nothing. The folder is
    // looked through first (the home folder where it is installed).
    static QCoro::Task<std::optional<QString>> find(QString folder, Runner runner = {});
    // Where the store's program installs it: the app's own folder unless set.
    static QString home(const Repo& store);
    // Another home folder (empty: the app's own).
    static void setHome(const Repo& store, QString folder);
    static void setReleaseSource(const Repo& store, ColmapReleaseSource source);
    static const ColmapReleaseSource& releaseSource(const Repo& store);
    // Whether a release can be installed here: a pinned archive, and a computer that runs it.
    static bool canInstall(const Repo& store);
    // The Windows archive without CUDA of the latest release, carrying the pinned digest; fails
    // when that archive is not the pinned one.
    static QCoro::Task<NativeRelease> latestRelease(ColmapReleaseSource source, QNetworkAccessManager* http);
    // Downloads, checks and unpacks the release into the folder; completes with the program's
    // path.
    static QCoro::Task<QString> install(NativeRelease release, QNetworkAccessManager* http, InstallProgress onProgress,
                                        QString folder);

    // Runs a program, every line of both its outputs to onLine; yields the exit code. The
    // process is kept in *current while it runs.
    static QCoro::Task<int> run(QString exe, QStringList arguments, LineHandler onLine,
                                std::shared_ptr<QProcess*> current = {});

    // The console reading and the option check, on their own for tests.
    static std::optional<double> fraction(const QString& line, int photoCount);
    static bool complains(const QString& line);
    static QString complaint(const QString& log);
    static QStringList optionArguments(const QString& help, const QString& command, const QList<Option>& options,
                                       QString& log);
    // Unpacks a zip archive into the folder; refuses (and leaves nothing of) an archive whose
    // entries would land outside it or that holds links. Empty on success, else the failure.
    static QString unpack(const QString& zipPath, const QString& folder);

private:
    QCoro::Task<> step(QString exe, QString command, QList<Option> options, QString text, double start, double end,
                       Progress onProgress);
    static QCoro::Task<> download(NativeRelease release, QNetworkAccessManager* http, InstallProgress onProgress, QString partPath);
    static QCoro::Task<QString> startingProgram(QString where);
    QCoro::Task<> mapPhotos(QString exe, QString db, QString photos, QString sparse, int attempt, Progress onProgress);
    QCoro::Task<int> placedPhotos(QString exe, QString firstModel, QString work, QString images);

    std::function<bool()> shouldStop_;
    Runner runner_;
    std::shared_ptr<QProcess*> current_;
    int photoCount_ = 0;
    QString errorLog_;
    QString optionsLog_;
};
