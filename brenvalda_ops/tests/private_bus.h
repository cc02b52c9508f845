#pragma once
// A D-Bus bus of the test's own (a dbus-daemon started for it, ended with it) and services on it
// that answer as the test tells them: what the program asks of the desktop's services goes
// through a real bus without touching the person's session.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace ServiceTest {

class PrivateBus {
public:
    PrivateBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() || !dir_.isValid()) return;
        // Nothing is started on demand: only the services the test puts on the bus answer.
        QFile config(dir_.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly)) return;
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=" +
                     QFile::encodeName(dir_.path()) +
                     "</listen><auth>EXTERNAL</auth>"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address"), QStringLiteral("--config-file"),
                       config.fileName()});
        if (!daemon_.waitForStarted(5000)) return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        // The services answer from a thread of their own, as another program would, also while
        // the test's thread waits for an answer.
        thread_.start();
    }
    ~PrivateBus()
    {
        for (const auto& [name, path] : paths_) QDBusConnection(name).unregisterObject(path);
        thread_.quit();
        thread_.wait();
        services_.clear();
        for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when no bus could be started (no dbus-daemon here).
    const QString& address() const { return address_; }

    // A service that owns name and answers every call to path (or below it): the answer's
    // arguments come from reply, which may run on the bus's own thread.
    using Reply = std::function<QVariantList(const QDBusMessage& call)>;
    bool serve(const QString& name, const QString& path, Reply reply)
    {
        const QString connectionName = QStringLiteral("test-service-%1 %2").arg(names_.size()).arg(address_);
        QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName);
        names_.push_back(connectionName);
        auto object = std::make_unique<Service>(std::move(reply), *this);
        if (!bus.isConnected() || !bus.registerVirtualObject(path, object.get(), QDBusConnection::SubPath)) return false;
        object->moveToThread(&thread_);
        if (!bus.registerService(name)) return false;
        services_.push_back(std::move(object));
        paths_.push_back({connectionName, path});
        return true;
    }

    // A signal from the service that owns name, as that service would send it.
    bool signal(const QString& name, const QString& path, const QString& interface, const QString& member,
                const QVariantList& arguments)
    {
        for (const QString& connectionName : names_) {
            QDBusConnection bus(connectionName);
            if (bus.interface()->serviceOwner(name).value() != bus.baseService()) continue;
            QDBusMessage message = QDBusMessage::createSignal(path, interface, member);
            message.setArguments(arguments);
            return bus.send(message);
        }
        return false;
    }

    // The calls every service of the bus was asked, in order.
    std::vector<QDBusMessage> calls() const
    {
        QMutexLocker lock(&mutex_);
        return calls_;
    }
    std::vector<QDBusMessage> calls(const QString& member) const
    {
        std::vector<QDBusMessage> out;
        for (const QDBusMessage& call : calls())
            if (call.member() == member) out.push_back(call);
        return out;
    }

private:
    class Service final : public QDBusVirtualObject {
    public:
        Service(Reply reply, PrivateBus& bus) : reply_(std::move(reply)), bus_(bus) {}
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
        {
            if (message.type() != QDBusMessage::MethodCallMessage) return false;
            QVariantList arguments;
            {
                QMutexLocker lock(&bus_.mutex_);
                bus_.calls_.push_back(message);
                arguments = reply_(message);
            }
            connection.send(message.createReply(arguments));
            return true;
        }

    private:
        Reply reply_;
        PrivateBus& bus_;
    };

    QTemporaryDir dir_;
    QProcess daemon_;
    QThread thread_;
    QString address_;
    std::vector<QString> names_;
    std::vector<std::pair<QString, QString>> paths_;
    std::vector<std::unique_ptr<Service>> services_;
    mutable QRecursiveMutex mutex_;
    std::vector<QDBusMessage> calls_;
};

} // namespace ServiceTest
