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

    // false: behaves like a device without protected storage.
    void setAvailable(bool available) { available_ = available; }
    const QHash<QString, QString>& secrets() const { return secrets_; }

private:
    bool available_ = true;
    QHash<QString, QString> secrets_;
};

// The system keychain (Windows Credential Manager, macOS Keychain, Secret Service).
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Brenvalda Ops")) : service_(std::move(service)) {}

    QCoro::Task<SecretResult> read(QString key) override;
    QCoro::Task<SecretResult> write(QString key, QString secret) override;
    QCoro::Task<SecretResult> remove(QString key) override;

private:
    QString service_;
};
