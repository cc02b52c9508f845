#pragma once

// What one client may take of the server: connections, and the time it has for a request's
// head and body and for taking an answer. A client that dribbles, stalls or floods loses its
// connection; the others are not held up.

#include <cstddef>
#include <cstdint>

namespace DevServer {

struct ConnectionLimits {
    // Open connections from one address, and in all. At either, a new connection takes the
    // place of the one that has waited longest between requests or for its head; when every
    // one is busy, the new one is refused.
    std::size_t perAddress = 256;
    std::size_t total = 4096;
    // A request's head must be whole this long after its first byte (or after the connection
    // opened).
    std::int64_t headMillis = 5'000;
    // A connection kept open between requests is closed after this long.
    std::int64_t idleMillis = 60'000;
    // A body arrives at this rate at least, after a start of grace.
    std::size_t minBodyBytesPerSecond = 8 * 1024;
    std::int64_t bodyGraceMillis = 10'000;
    // An answer of which the client takes nothing for this long is given up.
    std::int64_t sendStallMillis = 60'000;
};

} // namespace DevServer
