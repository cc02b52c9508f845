#pragma once

#include "demo/demo_company.h"

#include <optional>
#include <string>
#include <vector>

namespace DevServer {

struct CommandLine {
    int port = 8787;
    std::string dataDir;
    // Fill an empty data set with the demo company of that size.
    std::optional<DemoSize> seedDemo;
    // Once listening, a fresh sign-in link for this user goes into this file.
    std::string signInUser;
    std::string signInFile;
    // The node of this server's stamps; empty: the default.
    std::string node;
    // A backup to restore into the empty data directory before serving.
    std::string restoreFrom;
    bool help = false;

    // Reads the arguments after the program name; the error text when they do not fit.
    static CommandLine parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};

} // namespace DevServer
