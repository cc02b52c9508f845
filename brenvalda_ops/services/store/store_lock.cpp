#include "services/store/store_lock.h"

#include "services/store/store_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr QByteArrayView kRaiseAsk = "raise";
constexpr QByteArrayView kRaiseDone = "ok";

// The same file under another spelling of its folder (a link, "..") gets the same name.
QString storeKey(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

// Whether the lock file names its holder, or was left empty long enough ago that no starting
// program is still writing it.
bool leftBehind(const QLockFile& lock, const QString& lockPath)
{
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock.getLockInfo(&pid, &host, &app)) return true;
    const QFileInfo file(lockPath);
    return file.exists() && file.lastModified().msecsTo(QDateTime::currentDateTime()) > 10'000;
}

} // namespace

StoreLock::StoreLock(const QString& path, QObject* parent)
    : QObject(parent), lock_(storeKey(path) + QStringLiteral(".lock"))
{
    const QString lockPath = storeKey(path) + QStringLiteral(".lock");
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Never stale by age: only once the program that wrote it is gone.
    lock_.setStaleLockTime(0);
    // The holder keeps an operating-system lock on the file while it runs, which goes with its
    // process however it ends: a lock file without it was left by a program that is gone,
    // whatever it names (its process number belongs to a host name the computer no longer has
    // after a rename, or to a container that has ended). Taking it over fails while the
    // holder lives. A file without its contents yet may be one that is just being written.
    if (!lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError && leftBehind(lock_, lockPath) &&
        lock_.removeStaleLockFile())
        lock_.tryLock(0);
    if (!lock_.isLocked()) {
        if (lock_.error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host;
            QString app;
            lock_.getLockInfo(&pid, &host, &app);
            throw StoreError(StoreError::Kind::InUse, path,
                             QStringLiteral("process %1 on %2").arg(pid).arg(host.isEmpty() ? QStringLiteral("this computer") : host));
        }
        throw StoreError(StoreError::Kind::Unreadable, path,
                         QStringLiteral("its lock file %1 cannot be written").arg(lockPath));
    }

    channel_ = std::make_unique<QLocalServer>();
    channel_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = channelName(path);
    // With the lock held, a socket of that name was left by a holder that is gone.
    QLocalServer::removeServer(name);
    if (channel_->listen(name)) {
        connect(channel_.get(), &QLocalServer::newConnection, this, &StoreLock::answer);
    } else {
        // The lock holds without it; a second start then only gives up.
        qWarning("The store's local socket %s cannot be opened: %s", qUtf8Printable(name),
                 qUtf8Printable(channel_->errorString()));
    }
}

StoreLock::~StoreLock()
{
    if (channel_) channel_->close();
}

QString StoreLock::channelName(const QString& path)
{
    const QByteArray digest = QCryptographicHash::hash(storeKey(path).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("brenvalda-ops-") + QString::fromLatin1(digest.toHex().left(24));
}

void StoreLock::answer()
{
    while (QLocalSocket* socket = channel_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64) socket->abort();
                return;
            }
            const QByteArray line = socket->readLine().trimmed();
            if (line == kRaiseAsk) {
                socket->write(kRaiseDone.toByteArray() + '\n');
                socket->flush();
                Q_EMIT raiseRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool StoreLock::askHolderToRaise(const QString& path, int timeoutMillis)
{
    const QString name = channelName(path);
    QElapsedTimer timer;
    timer.start();
    const auto left = [&] { return std::max<int>(1, timeoutMillis - static_cast<int>(timer.elapsed())); };
    QLocalSocket socket;
    // The holder may be starting: its socket opens just after it took the lock.
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(left())) break;
        if (timer.elapsed() >= timeoutMillis) return false;
        socket.abort();
        QThread::msleep(50);
    }
    socket.write(kRaiseAsk.toByteArray() + '\n');
    if (!socket.waitForBytesWritten(left())) return false;
    while (!socket.canReadLine()) {
        if (timer.elapsed() >= timeoutMillis || !socket.waitForReadyRead(left())) return false;
    }
    return socket.readLine().trimmed() == kRaiseDone;
}
