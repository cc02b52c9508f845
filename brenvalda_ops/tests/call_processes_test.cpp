// Two programs call each other through the stand-in server: each is the host program with its
// plug-ins and the real application library, started with a sign-in link, and a probe library
// in front of it presses the call and answer buttons. So the road through process start-up,
// plug-in registration and the signalling between two processes is the real one; sound and
// pictures have to arrive on both sides.
#include "devserver_support.h"
#include "services/call_gst_media.h"

#include "comms/comms.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// One program: its own copy beside the probe's "data", and its own home.
struct CallProgram {
    QTemporaryDir folder;
    QProcess process;
    QByteArray output;

    void start(const QStringList& arguments)
    {
        const QString program = folder.filePath(QStringLiteral("brenvalda_ops"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HOST_PROGRAM), program));
        ASSERT_TRUE(QFile::link(QStringLiteral(CALL_PROBE_PROJECT_DIR), folder.filePath(QStringLiteral("data"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString dir = folder.filePath(QString::fromLatin1(name));
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QString::fromLatin1(name), dir);
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setReadChannel(QProcess::StandardOutput);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(30000)) << process.errorString().toStdString();
    }
    // What the probe said so far.
    QList<QByteArray> said()
    {
        output += process.readAllStandardOutput();
        QList<QByteArray> lines;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("probe: ")) lines << line.mid(7);
        return lines;
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    ~CallProgram() { stop(); }
};

} // namespace

class CallProcessesTest : public DevServerTest {};

TEST_F(CallProcessesTest, TwoProgramsCallEachOtherAndBothHearAndSeeTheOther)
{
    if (const QStringList missing = CallGstMedia::missingElements(); !missing.isEmpty())
        GTEST_SKIP() << "GStreamer elements missing: " << missing.join(", ").toStdString();
    // The programs live in real time: the server's sessions must not look years old to them.
    server->clock.advance(QDateTime::currentMSecsSinceEpoch() - server->clock.nowMillis());
    const QString anna = server->addUser("anna", "pw-anna-1");
    const QString bert = server->addUser("bert", "pw-bert-1");
    // Crew members, who have the chats and their calls.
    store(anna.toStdString(), "user", {{"firstName", "Anna"}, {"roles", JsonArray{"pilot"}}});
    store(bert.toStdString(), "user", {{"firstName", "Bert"}, {"roles", JsonArray{"pilot"}}});
    const auto link = [&](const QString& user) {
        return QStringLiteral("--signin=") + QString::fromStdString(server->server().signInLink(user.toStdString()));
    };

    CallProgram callee, caller;
    callee.start({link(bert), QStringLiteral("--probe-answer")});
    caller.start({link(anna), QStringLiteral("--probe-call=") + ChatIds::direct(anna, bert)});

    // Start-up, sign-in, the ring through the server's long poll, the answer, the connection:
    // on a busy machine all of it takes a while.
    QElapsedTimer waited;
    waited.start();
    bool both = false;
    while (!both && waited.elapsed() < 120000) {
        for (CallProgram* p : {&caller, &callee}) {
            ASSERT_NE(p->process.state(), QProcess::NotRunning)
                << "a program ended: " << p->output.toStdString() << p->process.readAllStandardError().toStdString();
            for (const QByteArray& line : p->said())
                ASSERT_TRUE(line == "signed in" || line == "calling" || line == "answering" || line == "media")
                    << "the probe could not go on: " << line.toStdString();
        }
        both = caller.said().contains("media") && callee.said().contains("media");
        caller.process.waitForReadyRead(50);
        callee.process.waitForReadyRead(50);
    }
    EXPECT_TRUE(both) << "the caller said " << caller.said().join(", ").toStdString() << "; the callee "
                      << callee.said().join(", ").toStdString() << "\ncaller's log:\n"
                      << caller.process.readAllStandardError().toStdString() << "\ncallee's log:\n"
                      << callee.process.readAllStandardError().toStdString();
    caller.stop();
    callee.stop();
}
