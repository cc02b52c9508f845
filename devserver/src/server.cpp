/*
 * Assembles the server and controls its start and end. The constructor works in order of need:
 * database and schema, then accounts and sync, then the routes, and last the HTTP engine that
 * serves them. Route groups receive the server itself and reach the shared database, accounts and
 * boards through it. listen() must have run before address() can name the port in use. stop()
 * closes the rooms of the long polls and then the engine, and the destructor calls it again.
 */
#include "server.h"

#include "http/http_engine.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "rules/read_filters.h"
#include "rules/write_rules.h"
#include "store/activity_log.h"
#include "store/backups.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/sync_exchange.h"

#include <filesystem>
#include <stdexcept>

namespace DevServer {

namespace {

std::unique_ptr<Database> openDatabase(const std::string& dataDir)
{
    // SQLite drops an in-memory database when its connection closes, so nothing outlasts the
    // server.
    if (dataDir.empty()) return std::make_unique<Database>(":memory:");
    namespace fs = std::filesystem;
    fs::create_directories(dataDir);
    // Set on every start, also for a folder that already existed, and before the database is
    // opened, so other users of the machine cannot enter it by the time data is written.
    fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace);
    return std::make_unique<Database>((fs::path(dataDir) / "devserver.db").string());
}

std::filesystem::path mailFolder(const std::string& dataDir)
{
    // Without this case an empty directory would give the relative path "mail", a folder under the
    // working directory.
    return dataDir.empty() ? std::filesystem::path() : std::filesystem::path(dataDir) / "mail";
}

} // namespace

// Members are initialised in the order the class declares them, so options_ is filled before
// mailFolder reads it. The parameter has been moved from by then: use options_ from here on.
Server::Server(ServerOptions options, ServerClock& clock)
    : options_(std::move(options)), clock_(clock), comms_(clock), alarms_(clock), calls_(clock),
      mail_(mailFolder(options_.dataDir))
{
    // Comes before Accounts is built, since its constructor already creates a token and hashes it.
    Secrets::initialise();
    database_ = openDatabase(options_.dataDir);
    {
        auto db = database_->lock();
        createSchema(db);
        ActivityLog::createSchema(db);
        // Needs the schema in place. The channel starts from the sequence numbers already in the
        // database, so a restart on existing data does not begin at zero.
        comms_.reset(RecordStore::currentSeq(db), RecordStore::lastSeqOfTypes(db, CommsChannel::chatTypes()));
    }
    accounts_ = std::make_unique<Accounts>(*database_, clock_, options_.passwordCost, options_.signInLimits);
    sync_ = std::make_unique<SyncExchange>(*database_, clock_, comms_,
                                           SyncLimits{options_.maxSyncRecords, options_.maxSyncAnswer,
                                                      options_.maxClockLeadMillis, options_.maxRecordBytes,
                                                      options_.nodeName, options_.patchMemoryMillis,
                                                      options_.patchMemoryPerDevice},
                                           options_.writeRules ? *options_.writeRules : WriteRules::standard(),
                                           ReadFilters::standard());
    sync_->setMail(&mail_);
    addRoutes();
    // Built after the routes it refers to and declared after them, so it is also destroyed first.
    // At least 4 work threads run: an option of 2 gives 4, while 16 stays 16.
    http_ = std::make_unique<HttpEngine>(*routes_, EngineOptions{.limits = options_.connections,
                                                                 .ioThreads = options_.ioThreads,
                                                                 .workThreads = std::max(4, options_.threads),
                                                                 .beforeServing = options_.beforeServing});
}

Server::~Server() { stop(); }

void Server::addRoutes()
{
    routes_ = std::make_unique<Routes>(*accounts_, options_.maxJsonBytes, options_.maxBlobBytes, options_.log);
    // The groups get a reference to a server still under construction; its accounts and sync are
    // ready by now, but http_ is still null.
    addInfoRoutes(*routes_, *this);
    addAccountRoutes(*routes_, *this);
    addSyncRoutes(*routes_, *this);
    addBlobRoutes(*routes_, *this);
    addLongPollRoutes(*routes_, *this);
    addTileRoutes(*routes_, *this);
    addPositionRoutes(*routes_, *this);
    addBookingRoutes(*routes_, *this);
    addCalendarRoutes(*routes_, *this);
    addAlarmToneRoutes(*routes_, *this);
    addPeopleRoutes(*routes_, *this);
    addTerminalRoutes(*routes_, *this);
    addAlarmRoutes(*routes_, *this);
    addAdminRoutes(*routes_, *this);
    addBackupRoutes(*routes_, *this);
    addPartnerRoutes(*routes_, *this);
    addConfigRoutes(*routes_, *this);
    addDutyCloseRoutes(*routes_, *this);
    addDocumentRoutes(*routes_, *this);
    addFormRoutes(*routes_, *this);
    addForecastRoutes(*routes_, *this);
    addRosterRoutes(*routes_, *this);
    addMapToolRoutes(*routes_, *this);
    addCallRoutes(*routes_, *this);
    addCourseRoutes(*routes_, *this);
    addScanRoutes(*routes_, *this);
    addStayRoutes(*routes_, *this);
    addAuthorityRoutes(*routes_, *this);
    // offline map packs
    addOfflinePackRoutes(*routes_, *this);
    addManualRoutes(*routes_, *this);
    addLineBookingRoutes(*routes_, *this);
    addIdCardRoutes(*routes_, *this);
    addPaycheckPdfRoutes(*routes_, *this);
    addDayFileRoutes(*routes_, *this);
    // Follows the last group; a new group goes above this line.
    routes_->finish();
}

int Server::listen(const std::string& host, int port)
{
    port_ = http_->listen(host, port);
    return port_;
}

void Server::stop()
{
    // The rooms close first, so that waiting long polls end before the engine is stopped. After an
    // explicit stop() the destructor runs all this a second time, so each step must bear
    // repeating.
    comms_.room().close();
    alarms_.room().close();
    calls_.room().close();
    if (http_) http_->stop();
}

std::size_t Server::openConnections() const { return http_->connections(); }

std::size_t Server::servingThreads() const { return http_->threads(); }

std::string Server::address() const
{
    if (!options_.publicAddress.empty()) return options_.publicAddress;
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string Server::signInLink(const std::string& userId, std::int64_t validMillis)
{
    return address() + "/?signin=" + accounts_->issueCode(userId, "link", validMillis);
}

void Server::log(const std::string& line) const
{
    // Calling an empty std::function throws, so a server without a log drops the line here.
    if (options_.log) options_.log(line);
}

} // namespace DevServer
