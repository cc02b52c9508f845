#pragma once

// The demo company: a small operator's shared records after some months of use, written area by
// area (devserver/src/demo/) through the server's own write path. Demo users have no password;
// they sign in by one-time link.

#include <string>
#include <vector>

namespace DevServer {

class Server;

struct DemoUser {
    std::string userId;
    std::string username;
    std::string name;
    std::string roles;
};

// The default is a few months of one small operator; large is years of a realistic company,
// for benchmarks and scale checks.
enum class DemoSize { standard, large };

namespace DemoCompany {

// Whether the data set holds no records and no accounts yet.
bool isEmpty(Server& server);
// Whether a seed of this data set began and did not end.
bool unfinished(Server& server);
// Fills an empty data set; gives the demo users in a stable order. Throws Demo::SeedError
// (a std::runtime_error) when the server refuses a record of the demo.
std::vector<DemoUser> seed(Server& server, DemoSize size = DemoSize::standard);

} // namespace DemoCompany
} // namespace DevServer
