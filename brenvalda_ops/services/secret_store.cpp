/*
 * Keeps secrets in the system keychain, or in memory, behind one interface. Each
 * KeychainSecretStore method prepares a QtKeychain job and hands it to runUnlessItAsks, which
 * first finds out over D-Bus whether the keyring would put up a dialog, and only then lets run
 * start the job. That check asks for the default collection first and then whether it is locked;
 * it comes in a blocking and an awaiting form that share their messages and the reading of the
 * answers. Without D-Bus in the build the check finds no objection.
 */
#include "services/secret_store.h"

#include <qt6keychain/keychain.h>

#include "services/signal_await.h"

#ifdef BRENVALDA_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

#include <memory>

namespace {

#ifdef BRENVALDA_HAVE_DBUS
// The keychain library keeps secrets in KWallet on Plasma desktops, in the Secret Service elsewhere.
bool usesSecretService()
{
    // XDG_CURRENT_DESKTOP can hold several names, hence the search within it: "ubuntu:GNOME" gives
    // true, "KDE" false. The second variable catches a KDE session that the first does not name.
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP").toUpper();
    return !desktop.contains("KDE") && qgetenv("KDE_SESSION_VERSION").isEmpty();
}

std::optional<QDBusConnection> secretServiceBus(const QString& address)
{
    // Qt keeps connections by name. With the address in the name, two buses stay apart and a
    // repeated question reuses its connection.
    QDBusConnection bus = address.isEmpty() ? QDBusConnection::sessionBus()
                                            : QDBusConnection::connectToBus(address, QStringLiteral("brenvalda-secrets ") + address);
    // Callers take a missing bus as no objection, and the keychain library then meets the problem
    // itself.
    if (!bus.isConnected()) return std::nullopt;
    return bus;
}

// Asks for the collection under the alias "default", which asks the person nothing (and starts
// the keyring's service where the bus starts it on demand, as the keychain library would).
QDBusMessage defaultCollectionCall()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    return call;
}

// Whether the collection is locked: asking it for a secret then has the keyring put up its
// unlock dialog over every program.
QDBusMessage lockedCall(const QString& collection)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), collection,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    return call;
}

// The default collection's path: empty where the answer names none that could be asked further.
// "/" names no collection: the first write would have the keyring ask for a new one. Any
// other answer, an error included (no Secret Service), leaves the keychain library to it.
struct AliasAnswer {
    // At most one of the two is set. Both empty means that nothing could be learned, which counts
    // as no objection.
    QString refusal;
    QString collection;
};

AliasAnswer aliasAnswerOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // An argument of another type casts to an empty path and so ends as "nothing learned" too.
    const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().front()).path();
    if (path == QLatin1String("/")) return {SecretTexts::noDefaultKeyring, {}};
    return {{}, path};
}

QString refusalOfLocked(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Properties.Get wraps the value in a D-Bus variant, which has to be opened before its type
    // can be seen.
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
    // The type is checked because toBool would also turn a string or a number into true; only a
    // real boolean refuses.
    return value.typeId() == QMetaType::Bool && value.toBool() ? SecretTexts::lockedKeyring : QString();
}

// Applies to each of the two questions, so a silent service can hold up a check for about ten
// seconds.
constexpr int kAskMillis = 5000;
#endif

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
    // These mean that the keychain cannot be used here or access was refused; errors not listed,
    // such as an entry that could not be deleted, fall to failed.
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
    // Connected before the wait below, so it runs first and the result is complete when the
    // coroutine goes on. The secret has to be read here, while the job still exists.
    QObject::connect(job, &QKeychain::Job::finished, job, [&result, &finished](QKeychain::Job* done) {
        finished = true;
        result = resultOf(*done);
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done); reader && result.ok())
            result.value = reader->textData();
    });
    job->start();
    // Asks the local flag and not the job, which may already be on its way to deletion. A job that
    // finished within start would not signal again.
    if (!finished) co_await nextSignal(job, &QKeychain::Job::finished);
    co_return result;
}

// Asks the keychain only where it would not first ask the person for a new keyring.
QCoro::Task<SecretResult> runUnlessItAsks(QKeychain::Job* job, QString bus)
{
    // Owns the job while the check runs: a job that is not started never finishes and so would not
    // delete itself. release then hands it to run, where auto-delete takes over.
    std::unique_ptr<QKeychain::Job> unstarted(job);
    const QString refusal = co_await askIfKeychainWouldAskForAKeyring(bus);
    if (!refusal.isEmpty()) co_return SecretResult{SecretResult::Status::unavailable, std::nullopt, refusal};
    co_return co_await run(unstarted.release());
}

} // namespace

// Blocks the calling thread for up to two timeouts. Its steps mirror the awaiting form below; a
// change to one belongs in the other.
QString keychainWouldAskForAKeyring(const QString& busAddress)
{
#ifdef BRENVALDA_HAVE_DBUS
    if (!usesSecretService()) return {};
    std::optional<QDBusConnection> bus = secretServiceBus(busAddress);
    if (!bus) return {};
    const AliasAnswer alias = aliasAnswerOf(bus->call(defaultCollectionCall(), QDBus::Block, kAskMillis));
    // Without a path there is nothing to ask about a lock: the result is the refusal for "/", or
    // empty when nothing was learned.
    if (alias.collection.isEmpty()) return alias.refusal;
    return refusalOfLocked(bus->call(lockedCall(alias.collection), QDBus::Block, kAskMillis));
#else
    Q_UNUSED(busAddress);
    return {};
#endif
}

QCoro::Task<QString> askIfKeychainWouldAskForAKeyring(QString busAddress)
{
#ifdef BRENVALDA_HAVE_DBUS
    if (!usesSecretService()) co_return QString();
    std::optional<QDBusConnection> bus = secretServiceBus(busAddress);
    if (!bus) co_return QString();
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus->asyncCall(defaultCollectionCall(), kAskMillis));
    // An answer may be there already, and its signal would not come again. The watcher must live
    // until its reply has been read.
    if (!watcher->isFinished()) co_await nextSignal(watcher.get(), &QDBusPendingCallWatcher::finished);
    const AliasAnswer alias = aliasAnswerOf(watcher->reply());
    if (alias.collection.isEmpty()) co_return alias.refusal;
    auto locked = std::make_unique<QDBusPendingCallWatcher>(bus->asyncCall(lockedCall(alias.collection), kAskMillis));
    if (!locked->isFinished()) co_await nextSignal(locked.get(), &QDBusPendingCallWatcher::finished);
    co_return refusalOfLocked(locked->reply());
#else
    Q_UNUSED(busAddress);
    co_return QString();
#endif
}

QCoro::Task<SecretResult> MemorySecretStore::read(QString key)
{
    // Availability comes before the lookup. Secrets stored earlier are kept while the store is
    // unavailable and can be read again afterwards.
    if (!available_) co_return SecretResult{SecretResult::Status::unavailable, std::nullopt, reason_};
    const auto found = secrets_.constFind(key);
    if (found == secrets_.cend()) co_return SecretResult{SecretResult::Status::notFound, std::nullopt, {}};
    co_return SecretResult{SecretResult::Status::ok, *found, {}};
}

QCoro::Task<SecretResult> MemorySecretStore::write(QString key, QString secret)
{
    if (!available_) co_return SecretResult{SecretResult::Status::unavailable, std::nullopt, reason_};
    // Replaces a secret already kept under the key. The default SecretResult below means ok.
    secrets_.insert(key, secret);
    co_return SecretResult{};
}

QCoro::Task<SecretResult> MemorySecretStore::remove(QString key)
{
    if (!available_) co_return SecretResult{SecretResult::Status::unavailable, std::nullopt, reason_};
    // Removing a key that holds nothing gives notFound, so a caller that only wants it gone has to
    // accept both statuses.
    const bool had = secrets_.remove(key) > 0;
    co_return SecretResult{had ? SecretResult::Status::ok : SecretResult::Status::notFound, std::nullopt, {}};
}

QCoro::Task<SecretResult> KeychainSecretStore::read(QString key)
{
    // Created without a parent; runUnlessItAsks takes ownership at once. The service name and the
    // key together name the entry, so write and remove must use the same pair.
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    co_return co_await runUnlessItAsks(job, secretServiceBus_);
}

QCoro::Task<SecretResult> KeychainSecretStore::write(QString key, QString secret)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    co_return co_await runUnlessItAsks(job, secretServiceBus_);
}

QCoro::Task<SecretResult> KeychainSecretStore::remove(QString key)
{
    // Removal goes through the same check, so with a locked keyring the secret stays and the
    // result is unavailable.
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    co_return co_await runUnlessItAsks(job, secretServiceBus_);
}
