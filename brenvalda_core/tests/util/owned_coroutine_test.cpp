#include "util/owned_coroutine.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

// Each coroutine waits on a gate (a name change of a plain object) so the test decides when it
// resumes; a shared token counts who still holds the captures.
namespace {

QCoro::Task<QString> gateOpened(QObject* gate)
{
    co_await qCoro(gate, &QObject::objectNameChanged);
    co_return gate->objectName();
}

// The awaiting coroutines resume from the event loop.
void openGate(QObject& gate)
{
    gate.setObjectName(QStringLiteral("open"));
    QCoreApplication::processEvents();
}

} // namespace

TEST(OwnedCoroutine, KeepsTheLambdaAndItsCapturesUntilTheCoroutineEnds)
{
    QObject gate;
    auto token = std::make_shared<int>(7);
    int seen = 0;
    QString opened;
    {
        auto task = startOwned([&gate, &seen, &opened, token]() -> QCoro::Task<int> {
            opened = co_await gateOpened(&gate);
            seen = *token;
            co_return *token + 1;
        });
        // The statement that made the lambda is over; its copy waits in the coroutine's frame.
        EXPECT_EQ(token.use_count(), 2);
        openGate(gate);
        EXPECT_EQ(opened, QStringLiteral("open"));
        EXPECT_EQ(seen, 7);
        EXPECT_TRUE(task.isReady());
    }
    EXPECT_EQ(token.use_count(), 1);
}

TEST(OwnedCoroutine, PassesCopiesOfTheArguments)
{
    QObject gate;
    QString seen;
    {
        QString name = QStringLiteral("before");
        startOwned(
            [&gate, &seen](const QString& text) -> QCoro::Task<> {
                co_await gateOpened(&gate);
                seen = text;
            },
            name);
        name = QStringLiteral("changed");
    }
    openGate(gate);
    EXPECT_EQ(seen, QStringLiteral("before"));
}

TEST(OwnedCoroutine, ASlotOutlivesItsSenderAndTakesTheSignalsArgumentsItWants)
{
    QObject gate;
    auto token = std::make_shared<int>(3);
    int total = 0;
    QString named;
    auto sender = std::make_unique<QObject>();
    QObject::connect(sender.get(), &QObject::objectNameChanged, &gate, ownedSlot([&gate, &total, token]() -> QCoro::Task<> {
        co_await gateOpened(&gate);
        total += *token;
    }));
    QObject::connect(sender.get(), &QObject::objectNameChanged, &gate,
                     ownedSlot([&named](const QString& name) -> QCoro::Task<> {
                         named = name;
                         co_return;
                     }));
    sender->setObjectName(QStringLiteral("one"));
    sender->setObjectName(QStringLiteral("two"));
    EXPECT_EQ(named, QStringLiteral("two"));
    // The connection and the slot's own lambda go; the two running calls keep their copies.
    sender.reset();
    EXPECT_EQ(token.use_count(), 3);
    openGate(gate);
    EXPECT_EQ(total, 6);
    EXPECT_EQ(token.use_count(), 1);
}
