#pragma once

// The stand-in company server: the HTTP interface of docs/server-api.md over one SQLite file.

#include "http/long_polls.h"
#include "http/server_clock.h"
#include "server_options.h"
#include "store/accounts.h"
#include "store/database.h"
#include "store/mail_outbox.h"

#include <memory>
#include <string>

namespace DevServer {

class HttpEngine;
class Routes;
class SyncExchange;

class Server {
public:
    Server(ServerOptions options, ServerClock& clock);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds (port 0: any free port) and serves; gives the port in use.
    // Throws std::runtime_error when the port cannot be bound.
    int listen(const std::string& host, int port);
    // Ends waiting long polls and stops serving; also done by the destructor.
    // Connections open now, and the threads serving them and the routes' work.
    std::size_t openConnections() const;
    std::size_t servingThreads() const;
    void stop();

    int port() const { return port_; }
    // The address in sign-in links and "servers".
    std::string address() const;

    // A one-time sign-in link for the user, valid for the given time.
    std::string signInLink(const std::string& userId, std::int64_t validMillis = Accounts::linkValidity);

    const ServerOptions& options() const { return options_; }
    ServerClock& clock() { return clock_; }
    Database& database() { return *database_; }
    Accounts& accounts() { return *accounts_; }
    SyncExchange& sync() { return *sync_; }
    CommsChannel& comms() { return comms_; }
    AlarmBoard& alarms() { return alarms_; }
    CallBoard& calls() { return calls_; }
    MailOutbox& mail() { return mail_; }

    void log(const std::string& line) const;

private:
    void addRoutes();

    ServerOptions options_;
    ServerClock& clock_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<Accounts> accounts_;
    std::unique_ptr<SyncExchange> sync_;
    CommsChannel comms_;
    AlarmBoard alarms_;
    CallBoard calls_;
    MailOutbox mail_;
    // Handlers refer to it for the whole life of the server.
    std::unique_ptr<Routes> routes_;
    std::unique_ptr<HttpEngine> http_;
    int port_ = 0;
};

} // namespace DevServer
