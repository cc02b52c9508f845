// The system keychain is asked only where it would not first ask the person something: a
// Secret Service without a default collection opens a "new keyring" dialog over every program
// at the first secret written, a locked one its unlock dialog.
#include "private_bus.h"
#include "service_test_support.h"
#include "services/secret_store.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <gtest/gtest.h>

using namespace ServiceTest;

TEST(Keychain, AKeyringThatWouldAskThePersonIsNeverAskedToKeepTheSignIn)
{
    const QString login = QStringLiteral("/org/freedesktop/secrets/collection/login");
    const struct {
        const char* what;
        QString alias; // the collection the Secret Service names "default"
        bool locked;
        QString refusal;
    } cases[] = {
        {"no default collection", QStringLiteral("/"), false, SecretTexts::noDefaultKeyring},
        {"a locked login collection as default", login, true, SecretTexts::lockedKeyring},
        {"an open login collection as default", login, false, QString()},
    };
    for (const auto& c : cases) {
        PrivateBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not start";
        ASSERT_TRUE(bus.serve(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                              [alias = c.alias, locked = c.locked](const QDBusMessage& call) -> QVariantList {
                                  if (call.member() == QLatin1String("ReadAlias"))
                                      return {QVariant::fromValue(QDBusObjectPath(alias))};
                                  if (call.member() == QLatin1String("Get") && call.path() == alias &&
                                      call.arguments().value(1).toString() == QLatin1String("Locked"))
                                      return {QVariant::fromValue(QDBusVariant(locked))};
                                  return {};
                              }));
        KeychainSecretStore store(QStringLiteral("Brenvalda Ops tests"), bus.address());
        for (const char* op : {"write", "read", "remove"}) {
            auto done = finish([&]() -> QCoro::Task<SecretResult> {
                if (QLatin1String(op) == QLatin1String("write")) return store.write(QStringLiteral("session:x"), QStringLiteral("t"));
                if (QLatin1String(op) == QLatin1String("read")) return store.read(QStringLiteral("session:x"));
                return store.remove(QStringLiteral("session:x"));
            }());
            const SecretResult result = done->get();
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(result.status, SecretResult::Status::unavailable) << c.what << " " << op;
                EXPECT_EQ(result.error, c.refusal) << c.what << " " << op;
            } else {
                EXPECT_NE(result.error, SecretTexts::noDefaultKeyring) << c.what << " " << op << ": left to the keychain";
                EXPECT_NE(result.error, SecretTexts::lockedKeyring) << c.what << " " << op << ": left to the keychain";
            }
        }
        EXPECT_EQ(keychainWouldAskForAKeyring(bus.address()), c.refusal) << c.what;
        // Only the alias and the lock were asked for: no collection made, nothing unlocked, no prompt.
        for (const QDBusMessage& call : bus.calls())
            EXPECT_TRUE(call.member() == QLatin1String("ReadAlias") || call.member() == QLatin1String("Get"))
                << c.what << " " << call.member().toStdString();
        EXPECT_FALSE(bus.calls().empty()) << c.what;
    }
}
