/*
 * Moves a store between signed out, signed in and expired, keeping its metadata, the protected
 * storage and the server client in step. Both ways of signing in check the address, post through a
 * client without a token and meet in completeSignIn, which changes state only once the answer has
 * been read. A change of server, token or address list goes through rebuild, which replaces the
 * client, before changed is emitted. The constructor loads everything except the token, so restore
 * has to run afterwards to bring back an earlier sign-in.
 */
#include "services/session.h"
#include "model/json_members.h"
#include "sync/patch_id.h"
#include "util/build_info.h"

#include <QNetworkAccessManager>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kMetaServer = QStringLiteral("server");
const QString kMetaExtraServers = QStringLiteral("extraServers");
const QString kMetaServerGroup = QStringLiteral("serverGroup");
const QString kMetaSignedInByCode = QStringLiteral("signedInByCode");
// A random name of this store, kept in it: the sign-in of one store is never another's.
const QString kMetaSessionStore = QStringLiteral("sessionStore");
// Never written; an older build's clear-text copy is removed at start.
const QString kMetaToken = QStringLiteral("token");

QStringList listFromJsonText(const std::optional<QString>& text)
{
    // Missing text, unreadable JSON and a value that is no array all give an empty list, and empty
    // entries are skipped: ["a", ""] gives just a.
    QStringList out;
    if (!text) return out;
    const std::optional<Json> value = JsonText::tryParse(toStdView(text->toUtf8()));
    if (!value || !value->is_array()) return out;
    for (const Json& item : value->as_array())
        if (std::optional<QString> entry = jsonText(item); entry && !entry->isEmpty()) out << *entry;
    return out;
}

// What protected storage keeps for a store: the token with the user it signs in.
QString sessionEntry(const QString& userId, const QString& token)
{
    // The user goes in beside the token because the storage key names only the server and the
    // store; sessionTokenFor compares it when the entry is read.
    return QString::fromUtf8(JsonText::serialize(JsonObject{{"userId", toJson(userId)}, {"token", toJson(token)}}));
}

// The token of an entry for that user; none for another user's or an unreadable entry.
std::optional<QString> sessionTokenFor(const QString& entry, const QString& userId)
{
    const std::optional<Json> value = JsonText::tryParse(toStdView(entry.toUtf8()));
    const JsonObject* fields = value ? value->if_object() : nullptr;
    // A missing userId is an empty optional, which differs from any text, so such an entry is
    // refused as well.
    if (!fields || JsonMembers::string(*fields, "userId") != userId) return std::nullopt;
    std::optional<QString> token = JsonMembers::string(*fields, "token");
    if (!token || token->isEmpty()) return std::nullopt;
    return token;
}

QString requiredText(const JsonObject& answer, std::string_view key)
{
    return JsonMembers::requiredText(answer, key, [](std::string_view) { return ApiException(0, SessionTexts::badAnswer); });
}

// The password, the code and the token would cross the network in the clear.
void requireSecure(const QString& server)
{
    if (!ApiClient::isSecureUrl(QUrl(server))) throw ApiException(0, SessionTexts::insecureServer);
}

// The notice of a protected storage that did not keep or give the sign-in, with its reason.
QString storageNoticeOf(const SecretResult& result)
{
    return result.error.trimmed().isEmpty() ? SessionTexts::noStorage : SessionTexts::notKept(result.error.trimmed());
}

} // namespace

QString SessionTexts::notKept(const QString& reason)
{
    // Dots at the end go first so that the colon follows the reason directly: "Access denied."
    // becomes "Access denied: the sign-in is kept only until the program closes."
    QString text = reason;
    while (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text + QStringLiteral(": the sign-in is kept only until the program closes.");
}

Session::Session(Repo& repo, SessionOptions options, QObject* parent)
    : QObject(parent), repo_(repo), options_(std::move(options))
{
    Q_ASSERT(options_.secrets);
    if (!options_.network) options_.network = std::make_shared<QNetworkAccessManager>();
    if (!options_.clock) options_.clock = &ServiceClock::system();
    // The name falls back from the given one to the machine's and then to a fixed text, so it is
    // never empty; it is cut to 100 characters.
    deviceName_ = options_.deviceName.trimmed();
    if (deviceName_.isEmpty()) deviceName_ = QSysInfo::machineHostName().trimmed();
    if (deviceName_.isEmpty()) deviceName_ = QStringLiteral("Brenvalda Ops");
    deviceName_ = deviceName_.left(100);

    server_ = repo_.metaText(kMetaServer);
    if (server_ && server_->isEmpty()) server_.reset();
    extraServers_ = listFromJsonText(repo_.metaText(kMetaExtraServers));
    groupServers_ = listFromJsonText(repo_.metaText(kMetaServerGroup));
    signedInByCode_ = repo_.metaBool(kMetaSignedInByCode).value_or(false);
    if (repo_.meta(kMetaToken)) repo_.removeMeta(kMetaToken);
    rebuild();
    // Registered after rebuild, so that a download asked for from now on finds the client if a
    // server is known. The destructor withdraws it.
    repo_.setBlobDownloader(this);
}

Session::~Session()
{
    // Ended first: a suspended coroutine or a client that outlives the session tests its copy of
    // the life token before it touches members.
    guard_.end();
    repo_.setBlobDownloader(nullptr);
}

// Depends on server_ at the moment of the call, so completeSignIn sets the server before asking
// for the key. The store's random name is created and saved on first use; the result has the form
// session:SERVER|NAME.
QString Session::tokenKey()
{
    std::optional<QString> store = repo_.metaText(kMetaSessionStore);
    if (!store || store->isEmpty()) {
        store = PatchId::newDeviceId();
        repo_.setMeta(kMetaSessionStore, *store);
    }
    return QStringLiteral("session:") + server_.value_or(QString()) + QStringLiteral("|") + *store;
}

QCoro::Task<> Session::restore()
{
    const LifeGuard::Token alive = guard_.token();
    if (!server_ || !repo_.userId()) {
        restored_ = true;
        co_return;
    }
    SecretStore* secrets = options_.secrets;
    const QString key = tokenKey();
    const SecretResult read = co_await secrets->read(key);
    // The session may have been destroyed during the read. The life token is a local copy, so it
    // can be tested without touching the object.
    if (!*alive) co_return;
    // Set before changed is emitted, so that listeners no longer see the restore as pending.
    restored_ = true;
    // An entry kept for another user of this store (the store signed in again since) is no
    // sign-in of the store's user.
    if (read.ok() && read.value && repo_.userId()) {
        token_ = sessionTokenFor(*read.value, *repo_.userId());
    } else if (read.status == SecretResult::Status::unavailable || read.status == SecretResult::Status::failed) {
        // Only storage that is unavailable or failed is reported; a read that worked but found no
        // entry leaves the user signed out without a notice.
        storageNotice_ = storageNoticeOf(read);
    }
    rebuild();
    Q_EMIT changed();
}

// Gets no token, pool or unauthorized handler: the present token is not sent to an address being
// tried, and a refused sign-in cannot mark the present session expired.
std::shared_ptr<ApiClient> Session::anonymousClient(const QString& server) const
{
    return ApiClient::create({.baseUrl = server,
                              .deviceName = deviceName_,
                              .network = options_.network,
                              .clock = options_.clock});
}

std::optional<ServerSwitch> Session::switchFor(const QString& address) const
{
    // An address that normalises to nothing is no switch; signIn rejects it before it gets here.
    // The cloud server has no exemption below, so signing in there is a switch unless it is also
    // the store's own, a group or an extra address.
    const QString to = ApiClient::normalize(address);
    if (!server_ || to.isEmpty()) return std::nullopt;
    // The company's other addresses lead to the same data.
    if (to == *server_ || groupServers_.contains(to) || extraServers_.contains(to)) return std::nullopt;
    return ServerSwitch{*server_, to, repo_.pendingCount()};
}

void Session::refuseOtherServer(const QString& server, bool leaveOtherServer) const
{
    if (switchFor(server) && !leaveOtherServer) throw ApiException(0, SessionTexts::otherServer);
}

// Must run while server_ still holds the old address, because the label is made from it.
void Session::startOver(const QString& server)
{
    // The kept file is named after the old server's host (and port).
    const QString old = server_.value_or(QString());
    const QUrl url(old);
    // Host ops with port 8443 gives ops-8443. Without an explicit port QUrl returns -1 and nothing
    // is added; an address without a host is used whole.
    QString label = url.host().isEmpty() ? old : url.host();
    if (url.port() > 0) label += QStringLiteral("-%1").arg(url.port());
    keptStore_ = repo_.startOver(label, {kMetaServer, kMetaExtraServers, kMetaServerGroup, kMetaSignedInByCode, kMetaToken});
    // If the old lists stayed, the next rebuild would put the old server's addresses into the
    // pool, and the new token would go to them.
    extraServers_.clear();
    groupServers_.clear();
    server_ = server;
}

// The texts are taken by value because the coroutine needs them after it suspends, when the
// caller's own may be gone. All checks come before the request, so a refused address never
// receives the password.
QCoro::Task<> Session::signIn(QString address, QString username, QString password, bool leaveOtherServer)
{
    const QString server = ApiClient::normalize(address);
    if (server.isEmpty()) throw ApiException(0, SessionTexts::enterServer);
    requireSecure(server);
    refuseOtherServer(server, leaveOtherServer);
    JsonObject body;
    body["username"] = toJson(username.trimmed());
    // Sent as typed, unlike the user name: spaces at either end may belong to the password.
    body["password"] = toJson(password);
    body["device"] = toJson(deviceName_);
    const std::shared_ptr<ApiClient> client = anonymousClient(server);
    JsonObject answer = co_await client->postJson(QStringLiteral("/api/login"), body);
    co_await completeSignIn(server, std::move(answer), leaveOtherServer);
}

QCoro::Task<> Session::signInWithLink(QString link, bool leaveOtherServer)
{
    const std::optional<SignInLink> parsed = parseSignInLink(link);
    if (!parsed) throw ApiException(0, SessionTexts::badLink);
    // The server comes from the link itself, so it passes the same two checks as a typed address
    // before the code is sent.
    requireSecure(parsed->server);
    refuseOtherServer(parsed->server, leaveOtherServer);
    JsonObject body;
    body["code"] = toJson(parsed->code);
    body["device"] = toJson(deviceName_);
    const std::shared_ptr<ApiClient> client = anonymousClient(parsed->server);
    JsonObject answer = co_await client->postJson(QStringLiteral("/api/login/link"), body);
    co_await completeSignIn(parsed->server, std::move(answer), leaveOtherServer);
}

QCoro::Task<int> Session::requestEmailLink(QString address, QString usernameOrEmail)
{
    const QString server = ApiClient::normalize(address);
    if (server.isEmpty()) throw ApiException(0, SessionTexts::enterServer);
    requireSecure(server);
    const QString who = usernameOrEmail.trimmed();
    JsonObject body;
    // The text kim@site is sent as email, kim as username.
    body[who.contains(QLatin1Char('@')) ? "email" : "username"] = toJson(who);
    const std::shared_ptr<ApiClient> client = anonymousClient(server);
    const JsonObject answer = co_await client->postJson(QStringLiteral("/api/login/email"), body);
    const std::optional<double> minutes = JsonMembers::real(answer, "minutes");
    // An answer without minutes gives 0, and a fraction is cut off: 7.5 becomes 7.
    co_return minutes ? static_cast<int>(*minutes) : 0;
}

QCoro::Task<> Session::completeSignIn(QString server, JsonObject answer, bool leaveOtherServer)
{
    const LifeGuard::Token alive = guard_.token();
    // Both are read before anything changes, so an answer lacking either throws here and leaves
    // the previous session as it was.
    const QString token = requiredText(answer, "token");
    const QString userId = requiredText(answer, "userId");

    // Checked again: the store may have met its server while the request ran.
    refuseOtherServer(server, leaveOtherServer);
    // A switch that was not agreed to has already thrown above. This comes before the metadata and
    // the user are written, so that they land in the new store.
    if (switchFor(server)) startOver(server);
    // When the sign-in went to a group or extra address, that address becomes the store's own
    // server from now on.
    server_ = server;
    token_ = token;
    expired_ = false;
    signedInByCode_ = JsonMembers::flag(answer, "signedInByCode");
    mustChangePassword_ = JsonMembers::flag(answer, "mustChangePassword");
    repo_.setMeta(kMetaServer, server);
    if (signedInByCode_) repo_.setMeta(kMetaSignedInByCode, true);
    else repo_.removeMeta(kMetaSignedInByCode);
    repo_.setUser(userId);
    storageNotice_.clear();
    // Needs the new server and token in place; the user is set as well by then, so listeners of
    // changed see a complete sign-in.
    rebuild();
    Q_EMIT changed();

    SecretStore* secrets = options_.secrets;
    // The user is already signed in at this point, so a failed write costs only the notice: the
    // sign-in works until the program closes.
    const SecretResult stored = co_await secrets->write(tokenKey(), sessionEntry(userId, token));
    if (!*alive) co_return;
    if (!stored.ok()) {
        storageNotice_ = storageNoticeOf(stored);
        Q_EMIT changed();
    }
}

QCoro::Task<> Session::logout()
{
    const LifeGuard::Token alive = guard_.token();
    // Client and key are taken before the reset: rebuild replaces client_ with one that has no
    // token, and the server needs the old token to know which session ends.
    const std::shared_ptr<ApiClient> oldClient = client_;
    const bool hadToken = token_.has_value();
    const QString key = tokenKey();

    token_.reset();
    expired_ = false;
    signedInByCode_ = false;
    mustChangePassword_ = false;
    repo_.removeMeta(kMetaSignedInByCode);
    repo_.removeMeta(kMetaToken);
    // Only the user is cleared. The server address and the lists stay, so rebuild still makes a
    // client, now without a token.
    repo_.setUser(std::nullopt);
    rebuild();
    Q_EMIT changed();

    // After the first suspension only locals are used, so the rest does not depend on the session
    // object still existing.
    SecretStore* secrets = options_.secrets;
    co_await secrets->remove(key);
    if (!hadToken || !oldClient) co_return;
    try {
        co_await oldClient->postJson(QStringLiteral("/api/logout"), JsonObject{});
    } catch (const std::exception&) {
        // The session ends on the server at the latest when it expires there.
    }
    Q_UNUSED(alive);
}

void Session::passwordChosen()
{
    // Does nothing after a sign-in by password, and a second call emits no further signal.
    if (!signedInByCode_) return;
    signedInByCode_ = false;
    mustChangePassword_ = false;
    repo_.removeMeta(kMetaSignedInByCode);
    Q_EMIT changed();
}

QCoro::Task<JsonObject> Session::serverInfo(QString address)
{
    const QString server = ApiClient::normalize(address);
    if (server.isEmpty()) throw ApiException(0, SessionTexts::enterServer);
    // Not limited to secure addresses as the sign-ins are, since no password, code or token goes
    // out with this request.
    const std::shared_ptr<ApiClient> client = anonymousClient(server);
    co_return co_await client->info();
}

QString Session::addServer(const QString& address)
{
    const QString server = ApiClient::normalize(address);
    // The caller gets the normalised address even when it was listed already; an empty result
    // means that the text held no usable address.
    if (server.isEmpty() || extraServers_.contains(server)) return server;
    extraServers_ << server;
    storeList(kMetaExtraServers, extraServers_);
    rebuild();
    Q_EMIT changed();
    return server;
}

void Session::removeServer(const QString& address)
{
    const QString server = ApiClient::normalize(address);
    if (extraServers_.removeAll(server) == 0) return;
    storeList(kMetaExtraServers, extraServers_);
    rebuild();
    Q_EMIT changed();
}

void Session::setGroupServers(const QStringList& servers)
{
    // Normalised and freed of repeats before the comparison, so learning the same group again
    // neither writes to the store nor replaces the client. Order counts: A, B and B, A are
    // different lists.
    QStringList normal;
    for (const QString& s : servers)
        if (const QString n = ApiClient::normalize(s); !n.isEmpty() && !normal.contains(n)) normal << n;
    if (normal == groupServers_) return;
    groupServers_ = normal;
    storeList(kMetaServerGroup, groupServers_);
    rebuild();
    Q_EMIT changed();
}

void Session::markExpired()
{
    // The token is kept, so isSignedIn stays true beside the expired flag. Several requests
    // refused at once emit changed only for the first.
    if (expired_ || !token_) return;
    expired_ = true;
    Q_EMIT changed();
}

void Session::storeList(const QString& key, const QStringList& list)
{
    // An empty list is stored as no entry at all, which listFromJsonText reads back as an empty
    // list.
    if (list.isEmpty()) repo_.removeMeta(key);
    else repo_.setMeta(key, QString::fromUtf8(JsonText::serialize(toJson(list))));
}

QString SessionOptions::defaultCloudServer() { return QString::fromUtf8(BuildInfo::cloudServer); }

QString Session::cloudServer() const
{
    const QString address = options_.cloudServer.trimmed();
    return address.isEmpty() ? QString() : ApiClient::normalize(address);
}

// Makes a new client instead of altering the old one, so a request that holds the old shared
// pointer goes on with the settings it began with.
void Session::rebuild()
{
    if (!server_) {
        pool_.reset();
        client_.reset();
        return;
    }
    // The token goes to every server of the pool: other servers only over a secure address.
    QStringList urls{*server_};
    // The order here is the pool's order: the store's own server, the group, the extras, then the
    // cloud server. Repeats are dropped by the pool.
    for (const QString& url : groupServers_ + extraServers_ + QStringList{cloudServer()})
        if (ApiClient::isSecureUrl(QUrl(url))) urls << url;
    // The same pool object is kept while a server is known, so its listeners stay connected and a
    // new token does not move the server in use back to the first.
    if (!pool_) pool_ = std::make_shared<ServerPool>(urls);
    else pool_->setUrls(urls);

    ApiClientConfig config{.baseUrl = *server_,
                           .token = token_,
                           .deviceName = deviceName_,
                           .pool = pool_,
                           .network = options_.network,
                           .clock = options_.clock};
    if (token_) {
        // The handler remembers the token it was made for. If a request sent with T1 is refused
        // after a new sign-in brought T2, the two differ and the new session is not marked
        // expired.
        config.unauthorized = [this, alive = guard_.token(), token = *token_] {
            if (*alive && token_ == token) markExpired();
        };
    }
    client_ = ApiClient::create(std::move(config));
}

std::optional<SignInLink> Session::parseSignInLink(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // Plain http is still a readable link here; signInWithLink refuses it later if it is not
    // secure, with a message that says so.
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    // Decoded fully, so signin=AB%2D12 gives the code AB-12; a code of blanks only counts as none.
    const QString code = QUrlQuery(url).queryItemValue(QStringLiteral("signin"), QUrl::FullyDecoded).trimmed();
    if (code.isEmpty()) return std::nullopt;
    QUrl server = url;
    // Query and fragment are removed so that the code does not become part of the server address
    // that is compared and stored.
    server.setQuery(QString());
    server.setFragment(QString());
    return SignInLink{ApiClient::normalize(server.toString()), code};
}

std::optional<SignInLink> Session::signInLinkIn(const QStringList& arguments)
{
    static const QString prefix = QStringLiteral("--signin=");
    for (const QString& argument : arguments) {
        // An argument without the prefix is tried whole. One that is no sign-in link is passed
        // over, so other options may stand before it.
        const QString text = argument.startsWith(prefix) ? argument.mid(prefix.size()) : argument;
        if (std::optional<SignInLink> link = parseSignInLink(text)) return link;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<StoredBlob>> Session::downloadBlob(const QString& id)
{
    // Client and id are copied because rebuild may replace client_ during the request, and the id
    // is a reference that the caller need not keep valid for so long.
    const std::shared_ptr<ApiClient> client = client_;
    if (!client) co_return std::nullopt;
    const QString blobId = id;
    try {
        std::optional<ApiResponse> answer = co_await client->getBlob(blobId);
        if (!answer) co_return std::nullopt;
        co_return StoredBlob{std::move(answer->body), answer->contentType};
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}
