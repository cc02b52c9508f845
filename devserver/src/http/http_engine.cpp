/*
 * Accepts TCP connections, holds their number within a limit per address and a limit in all, and
 * starts and ends the threads that serve them. Each accepted socket becomes a connection that is
 * offered to the table, then started or refused on its own strand. The table keeps weak pointers,
 * so it does not keep a connection alive; its mutex guards the list, the counts and the two fields
 * it sets in each listed connection. Listening must succeed before threads exist, and stopping
 * ends the workers first, then the io threads, then the connections left over.
 */
#include "http/http_engine.h"

#include "http/http_connection.h"

#include <sys/resource.h>

#include <algorithm>
#include <stdexcept>

namespace DevServer {

namespace {

// Descriptors kept for the rest of the process (the database, files being written, the log).
constexpr std::size_t kSpareDescriptors = 128;

std::string addressOf(const tcp::socket& socket)
{
    beast::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error) return {};
    asio::ip::address address = peer.address();
    // An IPv4 peer on an IPv6 socket arrives in mapped form; turned into plain IPv4, it counts
    // under the same key as it would on an IPv4 socket.
    if (address.is_v6() && address.to_v6().is_v4_mapped()) address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

} // namespace

// With a limit of 4 per address and 4 listed, one of them waiting, that one is removed (3 left)
// and the newcomer makes 4 again; with all 4 busy the newcomer is refused.
bool ConnectionTable::admit(const std::shared_ptr<Connection>& connection)
{
    // Outlives the lock below: letting go of a last reference while holding the mutex would run a
    // destructor that needs the same mutex to leave.
    std::vector<std::shared_ptr<Connection>> evicted;
    {
        std::lock_guard lock(mutex_);
        if (perAddress_[connection->address()] >= limits_.perAddress && !takeLongestWaiting(&connection->address(), evicted))
            return false;
        if (entries_.size() >= limits_.total && !takeLongestWaiting(nullptr, evicted)) return false;
        // Looked up afresh, since an eviction may have brought the count to zero and erased it.
        ++perAddress_[connection->address()];
        // Listed as waiting from the start, as no head has been read yet, so it can itself be
        // displaced.
        entries_.push_back(Entry{connection, connection.get(), connection->address(), true, std::chrono::steady_clock::now()});
        connection->entry = std::prev(entries_.end());
        connection->listed = true;
    }
    for (const auto& gone : evicted) gone->closeSoon();
    return true;
}

bool ConnectionTable::takeLongestWaiting(const std::string* address, std::vector<std::shared_ptr<Connection>>& evicted)
{
    auto longest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!it->waiting || (address && it->address != *address)) continue;
        if (longest == entries_.end() || it->since < longest->since) longest = it;
    }
    if (longest == entries_.end()) return false;
    // One on its way out (its last holder gone, its destructor waiting for this lock to leave)
    // gives its place up as it is.
    Connection& connection = *longest->held;
    if (std::shared_ptr<Connection> alive = longest->connection.lock()) evicted.push_back(std::move(alive));
    // Unlisted at once, so the place is free before the connection has really closed; its own
    // later leave then does nothing.
    remove(connection);
    return true;
}

void ConnectionTable::remove(Connection& connection)
{
    // Checked before the entry is touched: after a removal the iterator no longer points to
    // anything.
    if (!connection.listed) return;
    connection.listed = false;
    auto count = perAddress_.find(connection.entry->address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    // Last, because the address used for the count is read from this entry.
    entries_.erase(connection.entry);
}

void ConnectionTable::leave(Connection& connection)
{
    std::lock_guard lock(mutex_);
    remove(connection);
}

void ConnectionTable::setWaiting(Connection& connection, bool waiting)
{
    std::lock_guard lock(mutex_);
    // A displaced connection can still get here before its closing step has run.
    if (!connection.listed) return;
    connection.entry->waiting = waiting;
    if (waiting) connection.entry->since = std::chrono::steady_clock::now();
}

std::vector<std::shared_ptr<Connection>> ConnectionTable::all() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Connection>> out;
    out.reserve(entries_.size());
    for (const Entry& entry : entries_)
        if (auto connection = entry.connection.lock()) out.push_back(std::move(connection));
    return out;
}

std::size_t ConnectionTable::size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// The parameter hides the member and has been moved from, hence this->options. The worker count is
// raised to 1 before the cast, as a negative number would turn into a huge one.
HttpEngine::State::State(Routes& routes, EngineOptions options)
    : routes(routes), options(std::move(options)), table(this->options.limits),
      work(static_cast<std::size_t>(std::max(1, this->options.workThreads)))
{
}

void HttpEngine::State::accept()
{
    // One accept is outstanding at a time, the next being asked for when this one is handled. The
    // new socket gets its own strand, so its handlers never run at the same time on two io
    // threads.
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
        if (stopping) return;
        if (error) {
            if (error == asio::error::operation_aborted) return;
            // Out of descriptors, most likely: a pause rather than a busy loop of failures.
            acceptPause.expires_after(std::chrono::milliseconds(100));
            acceptPause.async_wait([this](beast::error_code waited) {
                if (!waited && !stopping) accept();
            });
            return;
        }
        std::string address = addressOf(socket);
        // Without an address the peer has already gone; the socket closes as the handler returns.
        if (!address.empty()) {
            auto connection = std::make_shared<Connection>(*this, std::move(socket), std::move(address));
            const bool admitted = table.admit(connection);
            // The captured pointer keeps the connection alive until this step runs.
            asio::post(connection->executor(), [connection, admitted] {
                if (admitted)
                    connection->start();
                else
                    connection->refuse();
            });
        }
        accept();
    });
}

HttpEngine::HttpEngine(Routes& routes, EngineOptions options) : state_(std::make_shared<State>(routes, std::move(options))) {}

HttpEngine::~HttpEngine() { stop(); }

int HttpEngine::listen(const std::string& host, int port)
{
    State& state = *state_;
    if (!state.threads.empty()) throw std::logic_error("The server is already listening");
    // Connections in all stay within the descriptors the process may open.
    rlimit files{};
    // With 1024 descriptors allowed, the total is at most 1024 - 128 = 896. At 256 or fewer the
    // configured total stands.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur > 2 * kSpareDescriptors)
        state.table.setTotal(std::min<std::size_t>(state.options.limits.total, files.rlim_cur - kSpareDescriptors));
    try {
        tcp::resolver resolver(state.io);
        const auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::passive);
        if (endpoints.empty()) throw std::runtime_error("no address");
        const tcp::endpoint endpoint = *endpoints.begin();
        state.acceptor.open(endpoint.protocol());
        state.acceptor.set_option(asio::socket_base::reuse_address(true));
        state.acceptor.bind(endpoint);
        state.acceptor.listen(asio::socket_base::max_listen_connections);
    } catch (const std::exception&) {
        // Closed again so that a later call can open it anew; no thread has been started yet.
        beast::error_code ignored;
        state.acceptor.close(ignored);
        throw std::runtime_error("Cannot listen on " + host + ":" + std::to_string(port));
    }
    // Read back from the socket, since port 0 lets the system choose one.
    const int bound = state.acceptor.local_endpoint().port();
    // Keeps run() from returning while nothing is pending.
    state.keepRunning.emplace(state.io.get_executor());
    state.accept();
    for (int i = 0; i < std::max(1, state.options.ioThreads); ++i) state.threads.emplace_back([&state] { state.io.run(); });
    return bound;
}

// Not to be called from an io thread, which would then join itself. Only the first call does the
// work, so the destructor may follow an explicit stop; a second caller returns without waiting for
// the first.
void HttpEngine::stop()
{
    State& state = *state_;
    if (state.stopping.exchange(true)) return;
    if (state.threads.empty()) return;
    asio::post(state.io, [&state] {
        beast::error_code ignored;
        state.acceptor.close(ignored);
        state.acceptPause.cancel();
    });
    for (const auto& connection : state.table.all()) connection->closeSoon();
    // The work under way ends (an answer being written is written to its end); what it hands
    // on to the connections goes nowhere.
    state.work.shutdown();
    state.keepRunning.reset();
    state.io.stop();
    for (std::thread& thread : state.threads) thread.join();
    state.threads.clear();
    beast::error_code ignored;
    // Repeated here because the context may have stopped before the posted close ran; the same
    // holds for the connections asked to close soon. With the threads joined, both can be closed
    // directly.
    state.acceptor.close(ignored);
    for (const auto& connection : state.table.all()) connection->closeNow();
}

std::size_t HttpEngine::connections() const { return state_->table.size(); }

std::size_t HttpEngine::threads() const { return state_->threads.size() + state_->work.threads(); }

} // namespace DevServer
