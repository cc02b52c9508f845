// The system keychain is asked only where it would not first have the person create a keyring:
// a Secret Service without a default collection opens a "new keyring" dialog over every
// program at the first secret written.
#include "private_bus.h"
#include "service_test_support.h"
#include "services/secret_store.h"

#include <QDBusObjectPath>

#include <gtest/gtest.h>

using namespace ServiceTest;

TEST(Keychain, AKeyringWithoutADefaultCollectionIsNeverAskedToKeepTheSignIn)
{
    const struct {
        const char* what;
        QString alias; // the collection the Secret Service names "default"
        bool refused;
    } cases[] = {
        {"no default collection", QStringLiteral("/"), true},
        {"the login collection as default", QStringLiteral("/org/freedesktop/secrets/collection/login"), false},
    };
    for (const auto& c : cases) {
        PrivateBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not start";
        ASSERT_TRUE(bus.serve(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                              [alias = c.alias](const QDBusMessage& call) -> QVariantList {
                                  if (call.member() == QLatin1String("ReadAlias"))
                                      return {QVariant::fromValue(QDBusObjectPath(alias))};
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
            if (c.refused) {
                EXPECT_EQ(result.status, SecretResult::Status::unavailable) << c.what << " " << op;
                EXPECT_EQ(result.error, SecretTexts::noDefaultKeyring) << c.what << " " << op;
            } else {
                EXPECT_NE(result.error, SecretTexts::noDefaultKeyring) << c.what << " " << op << ": left to the keychain";
            }
        }
        EXPECT_EQ(keychainWouldAskForAKeyring(bus.address()).isEmpty(), !c.refused) << c.what;
        // Only the alias was asked for: no collection made, nothing unlocked, no prompt.
        for (const QDBusMessage& call : bus.calls())
            EXPECT_EQ(call.member(), "ReadAlias") << c.what;
        EXPECT_FALSE(bus.calls().empty()) << c.what;
    }
}
