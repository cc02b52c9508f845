#pragma once

// The demo company: bases, people of every role, helicopters with their types and cabin
// configurations, activities and a month of rosters around today, as shared records. Demo
// users have no password; they sign in by one-time link.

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

namespace DemoCompany {

// Whether the data set holds no records and no accounts yet.
bool isEmpty(Server& server);
// Fills an empty data set; gives the demo users in a stable order.
std::vector<DemoUser> seed(Server& server);

} // namespace DemoCompany
} // namespace DevServer
