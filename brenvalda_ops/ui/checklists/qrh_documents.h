#pragma once

// The QRH documents of the checklists: kept in memory for the run and in a file on the device,
// fetched from the server's blobs once, one shared load per document.

#include "services/life_guard.h"
#include "services/signal_await.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class ApiClient;
class Repo;
class QWidget;

class QrhDocuments {
public:
    // The documents of the running program, kept with its store (memory and pending loads are
    // shared by all screens).
    static QrhDocuments& of(const Repo& repo);

    // Memory, else the kept file, else the server (then kept); none when none of them has it.
    // A server failure reaches every caller of that load, and the next call starts anew.
    QCoro::Task<std::optional<QByteArray>> load(std::shared_ptr<ApiClient> client, QString directory, QString id);
    bool isKept(const QString& directory, const QString& id) const;
    // Whether the file stands on the device (memory does not count).
    static bool isOnDisk(const QString& directory, const QString& id);
    bool inMemory(const QString& id) const { return memory_.contains(id); }
    bool isLoading(const QString& id) const { return loading_.contains(id); }
    // What a restart of the program forgets.
    void forgetMemory() { memory_.clear(); }

private:
    struct Pending {
        std::optional<QByteArray> bytes;
        std::exception_ptr error;
        Latch done;
    };
    QCoro::Task<> run(std::shared_ptr<Pending> pending, std::shared_ptr<ApiClient> client, QString directory, QString id);

    QHash<QString, QByteArray> memory_;
    QHash<QString, std::shared_ptr<Pending>> loading_;
    // A fetch may end after the store, and these documents with it, went.
    LifeGuard guard_;
};

// The server client of the widget's session; nullptr without services or a server address.
std::shared_ptr<ApiClient> qrhClientOf(const QWidget* widget);
