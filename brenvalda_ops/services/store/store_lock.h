#pragma once

// One running program per database file. The holder keeps a lock file beside the database
// ("<file>.lock", taken over when the program that wrote it is gone) and listens on a local
// socket named after the file, where a second start asks it to come forward before that
// second start gives up.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

class StoreLock : public QObject {
    Q_OBJECT

public:
    // Takes the lock of the database file at path. Throws StoreError (InUse) while another
    // running program holds it, Unreadable when the lock cannot be written.
    explicit StoreLock(const QString& path, QObject* parent = nullptr);
    ~StoreLock() override;

    // Asks the program that holds the store at path to raise its window; true when it
    // answered within the time.
    static bool askHolderToRaise(const QString& path, int timeoutMillis = 3000);
    // The local socket of the store at path (its absolute path, hashed).
    static QString channelName(const QString& path);

Q_SIGNALS:
    // A second start on this store was refused and asks for this program's window.
    void raiseRequested();

private:
    void answer();

    QLockFile lock_;
    std::unique_ptr<QLocalServer> channel_;
};
