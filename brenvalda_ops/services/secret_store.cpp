#include "services/secret_store.h"

#include <qt6keychain/keychain.h>

#include "services/signal_await.h"

namespace {

SecretResult resultOf(const QKeychain::Job& job)
{
    SecretResult result;
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = SecretResult::Status::ok;
        break;
    case QKeychain::EntryNotFound:
        result.status = SecretResult::Status::notFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        result.status = SecretResult::Status::unavailable;
        break;
    default:
        result.status = SecretResult::Status::failed;
        break;
    }
    if (!result.ok()) result.error = job.errorString();
    return result;
}

// Jobs delete themselves after finished(); insecure fallback stays off (its default).
QCoro::Task<SecretResult> run(QKeychain::Job* job)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    SecretResult result;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&result, &finished](QKeychain::Job* done) {
        finished = true;
        result = resultOf(*done);
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done); reader && result.ok())
            result.value = reader->textData();
    });
    job->start();
    if (!finished) co_await nextSignal(job, &QKeychain::Job::finished);
    co_return result;
}

} // namespace

QCoro::Task<SecretResult> MemorySecretStore::read(QString key)
{
    if (!available_) co_return SecretResult{SecretResult::Status::unavailable, std::nullopt, QStringLiteral("none")};
    const auto found = secrets_.constFind(key);
    if (found == secrets_.cend()) co_return SecretResult{SecretResult::Status::notFound, std::nullopt, {}};
    co_return SecretResult{SecretResult::Status::ok, *found, {}};
}

QCoro::Task<SecretResult> MemorySecretStore::write(QString key, QString secret)
{
    if (!available_) co_return SecretResult{SecretResult::Status::unavailable, std::nullopt, QStringLiteral("none")};
    secrets_.insert(key, secret);
    co_return SecretResult{};
}

QCoro::Task<SecretResult> MemorySecretStore::remove(QString key)
{
    if (!available_) co_return SecretResult{SecretResult::Status::unavailable, std::nullopt, QStringLiteral("none")};
    const bool had = secrets_.remove(key) > 0;
    co_return SecretResult{had ? SecretResult::Status::ok : SecretResult::Status::notFound, std::nullopt, {}};
}

QCoro::Task<SecretResult> KeychainSecretStore::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    co_return co_await run(job);
}

QCoro::Task<SecretResult> KeychainSecretStore::write(QString key, QString secret)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    co_return co_await run(job);
}

QCoro::Task<SecretResult> KeychainSecretStore::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    co_return co_await run(job);
}
