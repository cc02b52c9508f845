#pragma once

// The platform's protected storage for secrets (the session token). The application uses
// the system keychain through QtKeychain; tests use the in-memory store. Nothing here ever
// falls back to writing a secret in the clear.

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <optional>

struct SecretResult {
    enum class Status {
        ok,
        notFound,    // read or remove of a key that holds nothing
        unavailable, // no protected storage on this device, or access refused
        failed,
    };
    Status status = Status::ok;
    std::optional<QString> value; // read only
    QString error;

    bool ok() const { return status == Status::ok; }
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<SecretResult> read(QString key) = 0;
    virtual QCoro::Task<SecretResult> write(QString key, QString secret) = 0;
    virtual QCoro::Task<SecretResult> remove(QString key) = 0;
};

class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<SecretResult> read(QString key) override;
    QCoro::Task<SecretResult> write(QString key, QString secret) override;
    QCoro::Task<SecretResult> remove(QString key) override;

    // false: behaves like a device without protected storage, which gives the reason.
    void setAvailable(bool available, QString reason = {})
    {
        available_ = available;
        reason_ = std::move(reason);
    }
    const QHash<QString, QString>& secrets() const { return secrets_; }

private:
    bool available_ = true;
    QString reason_;
    QHash<QString, QString> secrets_;
};

namespace SecretTexts {
inline const QString noDefaultKeyring =
    QStringLiteral("The keyring of this computer has no default collection to keep the sign-in in");
inline const QString lockedKeyring = QStringLiteral("The keyring of this computer is locked");
} // namespace SecretTexts

// Whether asking the system keychain would make it ask the person something: a desktop whose
// Secret Service has no default collection opens a "new keyring" dialog over every program at
// the first secret written, and a locked one its unlock dialog at the first secret asked for.
// The reason when it would, empty when not (or when it cannot tell). busAddress: the D-Bus bus of the Secret Service, the session bus when
// empty. The first form waits for the answer; the second does not block the event loop.
QString keychainWouldAskForAKeyring(const QString& busAddress = {});
QCoro::Task<QString> askIfKeychainWouldAskForAKeyring(QString busAddress = {});

// The system keychain (Windows Credential Manager, macOS Keychain, Secret Service). Where the
// keychain would first ask the person to create or unlock a keyring, nothing is asked of it: secrets are
// unavailable, and the sign-in is not kept past the program's run.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Brenvalda Ops"), QString secretServiceBus = {})
        : service_(std::move(service)), secretServiceBus_(std::move(secretServiceBus))
    {
    }

    QCoro::Task<SecretResult> read(QString key) override;
    QCoro::Task<SecretResult> write(QString key, QString secret) override;
    QCoro::Task<SecretResult> remove(QString key) override;

private:
    QString service_;
    QString secretServiceBus_;
};
