/*
 * Turns the program's arguments into a plain value, from left to right, and reports trouble
 * through the error string instead of an exception. The loop ends at the first error; the checks
 * that concern several options together follow only when there was none and no help was asked for.
 * Callers have to look at the error first, as the value comes back partly filled either way. An
 * option given twice keeps its last value.
 */
#include "command_line.h"

#include "model/hlc.h"

#include <charconv>

namespace DevServer {

namespace {

// "--name=value" or "--name value"; nullopt when the argument is another option.
std::optional<std::string> valueOf(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                                   std::string& error)
{
    const std::string& arg = args[i];
    // A search from position 0 only, that is, a test for the beginning. For --port=80 the name has
    // 6 characters, so the value starts at 7; --port= gives an empty value.
    if (arg.rfind(name + "=", 0) == 0) return arg.substr(name.size() + 1);
    if (arg != name) return std::nullopt;
    // An empty string and not nullopt: the option was recognised, and going on through the
    // caller's chain would end at the unknown argument and replace this error.
    if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::string();
    }
    // Moves the caller's index, so that the value is not read as an argument of its own. Whatever
    // follows is taken, even if it looks like an option.
    return args[++i];
}

} // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& args, std::string& error)
{
    CommandLine line;
    error.clear();
    // The first entry is read as an option too, so the program's own name must not be in args.
    for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--seed-demo") {
            line.seedDemo = DemoSize::standard;
        } else if (arg.rfind("--seed-demo=", 0) == 0) {
            if (arg != "--seed-demo=large") error = "--seed-demo takes no value, or large (--seed-demo=large)";
            line.seedDemo = DemoSize::large;
        } else if (auto port = valueOf(args, i, "--port", error)) {
            int value = -1;
            const auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
            // An error already set by valueOf is kept. Comparing end refuses 80x, the range
            // refuses 70000, and a number too large for int fails through ec.
            if (error.empty() && (ec != std::errc() || end != port->data() + port->size() || value < 0 || value > 65535))
                error = "--port needs a number from 0 to 65535";
            line.port = value;
        } else if (auto data = valueOf(args, i, "--data", error)) {
            line.dataDir = *data;
        } else if (auto user = valueOf(args, i, "--signin-user", error)) {
            line.signInUser = *user;
        } else if (auto file = valueOf(args, i, "--signin-file", error)) {
            line.signInFile = *file;
        } else if (auto backup = valueOf(args, i, "--restore", error)) {
            line.restoreFrom = *backup;
        } else if (auto node = valueOf(args, i, "--node", error)) {
            line.node = *node;
            // Checked only without an earlier error, so a missing value is reported as such and
            // not as a bad name.
            if (error.empty() && !Hlc::isValidNode(QString::fromStdString(*node)))
                error = "--node needs 1 to 32 lower-case letters and digits";
        } else {
            error = "Unknown argument: " + arg;
        }
    }
    // Help works without a data folder. An empty value, as in --data=, counts as not given, and
    // the sign-in options pass when both or neither are there.
    if (error.empty() && !line.help) {
        if (line.dataDir.empty())
            error = "--data is needed";
        else if (line.signInUser.empty() != line.signInFile.empty())
            error = "--signin-user and --signin-file go together";
    }
    return line;
}

const char* CommandLine::usage()
{
    // The defaults named in this text are not set by parse, so they have to be kept in step with
    // the initial values of the members by hand.
    return "Usage: brenvalda_devserver --data DIR [--port N] [--seed-demo[=large]] [--node NAME]\n"
           "                           [--restore FILE]\n"
           "                           [--signin-user NAME --signin-file PATH]\n"
           "  --data DIR          data directory (created when missing)\n"
           "  --port N            port on 127.0.0.1, 0 for any free port (default 8787)\n"
           "  --seed-demo         fill an empty data set with the demo company and print\n"
           "                      a one-time sign-in link for each demo user; =large: a\n"
           "                      company of realistic size over years, for benchmarks\n"
           "  --restore FILE      restore a full backup into the empty data directory first\n"
           "  --node NAME         the node of this server's stamps, its own in a group of\n"
           "                      servers (lower-case letters and digits; default server)\n"
           "  --signin-user NAME  once listening, write a one-time sign-in link for that\n"
           "  --signin-file PATH  user into PATH (readable by the owner only)\n";
}

} // namespace DevServer
