#pragma once

// The sign-in state of the device: the company server's address, the bearer token (kept in
// the platform's protected storage, never in the database, under the server and this store
// with the user it signs in, and restored only for the store's user), the signed-in user
// (held by the store), the expired flag (the server refused the token; the user signs in
// again and the local changes stay), this device's extra server addresses and the server
// group learnt from the server. It holds the server client, which exists whenever a server address is known,
// signed in or not, and is rebuilt when the server, the token or the pool changes.

#include "services/api_client.h"
#include "services/life_guard.h"
#include "services/repo.h"
#include "services/secret_store.h"

#include <QObject>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

struct SignInLink {
    QString server; // normalised, without the query
    QString code;
};

// Signing in to a server the store does not belong to.
struct ServerSwitch {
    QString from; // the server the store belongs to
    QString to;   // the normalised address signed in to
    int unsent = 0; // changes of the store that were never sent (records and blobs)
};

struct SessionOptions {
    SecretStore* secrets = nullptr; // not owned; required
    std::shared_ptr<QNetworkAccessManager> network{};
    const ServiceClock* clock = nullptr;
    // Sent as "x-device-name"; the machine's name when empty.
    QString deviceName{};
    // The company's cloud server, tried after every other (secure addresses only); empty: none.
    QString cloudServer = defaultCloudServer();

    static QString defaultCloudServer();
};

class Session : public QObject, public BlobDownloader {
    Q_OBJECT

public:
    Session(Repo& repo, SessionOptions options, QObject* parent = nullptr);
    ~Session() override;

    // Reads the server address and lists from the store and the token from protected storage.
    QCoro::Task<> restore();

    Repo& repo() const { return repo_; }
    const std::optional<QString>& serverAddress() const { return server_; }
    const std::optional<QString>& token() const { return token_; }
    const std::optional<QString>& userId() const { return repo_.userId(); }
    // A token and a user are known (the token may have expired).
    bool isSignedIn() const { return token_.has_value() && repo_.userId().has_value(); }
    bool isExpired() const { return expired_; }
    // The store names a user at a server, but restore() has not yet read (or given up reading)
    // the token from protected storage: whether someone is signed in is not known yet.
    bool restorePending() const { return !restored_ && !isSignedIn() && server_ && repo_.userId(); }
    bool signedInByCode() const { return signedInByCode_; }
    bool mustChangePassword() const { return mustChangePassword_; }
    const QStringList& extraServers() const { return extraServers_; }
    const QStringList& groupServers() const { return groupServers_; }
    // Normalised; empty when the build knows none.
    QString cloudServer() const;
    // Null while no server is known.
    const std::shared_ptr<ServerPool>& serverPool() const { return pool_; }
    const std::shared_ptr<ApiClient>& client() const { return client_; }
    const QString& deviceName() const { return deviceName_; }
    // Empty, or a sentence for the user when the sign-in cannot be kept in protected storage.
    const QString& storageNotice() const { return storageNotice_; }

    // A store belongs to one server (or its group): what signing in at the address would
    // leave behind; nullopt for the store's own server or a store that has none yet.
    std::optional<ServerSwitch> switchFor(const QString& address) const;

    // Each throws ApiException (the server's refusal, or status 0 for a check on the device,
    // such as a plain http address of another computer) or NetworkError, and changes nothing
    // then. Another server than the store's is refused unless leaveOtherServer: the store then
    // starts over (Repo::startOver) once the new server accepted the sign-in, its old content
    // kept in a file beside it and never sent to the new server.
    QCoro::Task<> signIn(QString address, QString username, QString password, bool leaveOtherServer = false);
    QCoro::Task<> signInWithLink(QString link, bool leaveOtherServer = false);
    // The file the last start-over kept the other server's store in; empty when none.
    const QString& keptStore() const { return keptStore_; }
    // Asks the server to e-mail a one-time sign-in link (by user name, or by e-mail address
    // when the text holds "@"); the minutes the link works.
    QCoro::Task<int> requestEmailLink(QString address, QString usernameOrEmail);
    // Forgets the token and the user, then tells the server with the old token (failures are
    // ignored). Local records and unsent changes stay.
    QCoro::Task<> logout();
    void passwordChosen();
    // GET "/api/info" on the normalised address, without token.
    QCoro::Task<JsonObject> serverInfo(QString address);
    QString addServer(const QString& address);
    void removeServer(const QString& address);
    // The group's addresses from "/api/info" "servers".
    void setGroupServers(const QStringList& servers);
    // The server refused the token.
    void markExpired();

    // An http or https address with a non-empty query parameter "signin".
    static std::optional<SignInLink> parseSignInLink(const QString& text);
    // The first argument that is a sign-in link, bare or after "--signin=".
    static std::optional<SignInLink> signInLinkIn(const QStringList& arguments);

    // BlobDownloader: GET "/api/blobs/<id>"; nullopt without a client or on any failure.
    QCoro::Task<std::optional<StoredBlob>> downloadBlob(const QString& id) override;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> completeSignIn(QString server, JsonObject answer, bool leaveOtherServer);
    void refuseOtherServer(const QString& server, bool leaveOtherServer) const;
    void startOver(const QString& server);
    std::shared_ptr<ApiClient> anonymousClient(const QString& server) const;
    // The protected-storage key of this store's sign-in at its server.
    QString tokenKey();
    void rebuild();
    void storeList(const QString& key, const QStringList& list);

    Repo& repo_;
    SessionOptions options_;
    QString deviceName_;
    std::optional<QString> server_;
    std::optional<QString> token_;
    bool expired_ = false;
    bool signedInByCode_ = false;
    bool mustChangePassword_ = false;
    bool restored_ = false;
    QStringList extraServers_;
    QStringList groupServers_;
    QString storageNotice_;
    QString keptStore_;
    std::shared_ptr<ServerPool> pool_;
    std::shared_ptr<ApiClient> client_;
    LifeGuard guard_;
};

namespace SessionTexts {
inline const QString noStorage = QStringLiteral(
    "This device has no protected storage for the sign-in: it is kept only until the program closes.");
// Why the protected storage did not keep the sign-in, where it says why.
QString notKept(const QString& reason);
inline const QString enterServer = QStringLiteral("Enter the server address");
inline const QString badLink = QStringLiteral("This is not a sign-in link");
inline const QString badAnswer = QStringLiteral("The server's answer could not be read");
inline const QString insecureServer = QStringLiteral(
    "This server address is not secure: use an address that begins with https://");
inline const QString otherServer = QStringLiteral(
    "This device holds the data of another server: confirm that it starts over for this one");
} // namespace SessionTexts
