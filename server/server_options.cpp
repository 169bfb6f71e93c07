// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "server_options.h"

#include "listener.h"

#include <charconv>

namespace sim::server {

// Turns the command line into a ServerOptions in one pass from left to right. The first bad
// argument ends the pass with nullopt and a message in `error`, and a repeated option overwrites
// what the earlier one set. Checks that need more than one argument come later: the two connection
// limits are compared after the loop, and checkSocketPorts is separate because it needs the number
// of instruments. The defaults in the usage text are plain text, so a change to one in
// ServerOptions has to be made here as well.
const char* const kUsage =
    "usage: rx4160-sim [options]\n"
    "Serves every instrument of the simulated VXI system (RXVISA_SYSTEM, or the built-in\n"
    "system) over raw SCPI sockets and VXI-11. Stops on SIGINT or SIGTERM.\n"
    "\n"
    "  --address ADDR          listen on this numeric address (default 127.0.0.1); 0.0.0.0 or\n"
    "                          :: opens the server to the network, without any authentication\n"
    "  --socket-port N         raw SCPI port of inst0 (default 5025); inst1 takes N+1, ...;\n"
    "                          0 takes free ports\n"
    "  --vxi11-port N          VXI-11 core channel (default 9112; 0: a free port)\n"
    "  --abort-port N          VXI-11 abort channel (default 9113; 0: a free port)\n"
    "  --portmapper-port N     the built-in port mapper, TCP and UDP (default 9111; the\n"
    "                          standard 111 needs root; 0: a free port)\n"
    "  --rpcbind[=SOCKET]      register with the system's rpcbind (its local socket, default\n"
    "                          /run/rpcbind.sock) instead of running the built-in port mapper\n"
    "  --max-connections N     connections served at once, over all services (default 64)\n"
    "  --max-per-host N        connections one client host may have (default: three quarters\n"
    "                          of --max-connections), so that no host can take them all\n"
    "  --idle-timeout S        close a connection that sends nothing for S seconds, giving up\n"
    "                          its links and locks (default 600; 1 to 86400)\n"
    "  --system FILE           the system description (default: RXVISA_SYSTEM, else built-in)\n"
    "  --log FILE              append the connection log to FILE (default: standard error)\n"
    "  --list                  print the instruments and their ports, then exit\n"
    "  --list-commands         print the command patterns of every simulated device, then exit\n"
    "  --help                  print this text\n";

namespace {

// The whole text has to be decimal digits: from_chars takes no leading space or plus sign, and the
// comparison with the end of the text turns down "5025x". The range is checked before the cast,
// which would otherwise turn 70000 into port 4464. `port` keeps its value on failure.
bool parsePort(const std::string& text, std::uint16_t& port) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 65535 || text.empty())
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// A whole decimal number from `low` to `high`.
bool parseNumber(const std::string& text, int low, int high, int& out) {
    int n = 0;
    // A number too large for an int comes back as an error in `ec`, so it is refused like any
    // other bad text and never wraps into the range.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) return false;
    out = n;
    return true;
}

}  // namespace

int perHostLimit(const ServerOptions& options) {
    if (options.maxPerHost > 0) return options.maxPerHost;
    // Multiplying first keeps the fraction: 64 connections give 192 / 4 = 48. With a single
    // connection the division gives 0, which would let no host in, so the result is at least 1.
    return std::max(1, options.maxConnections * 3 / 4);
}

bool checkSocketPorts(const ServerOptions& options, std::size_t instruments, std::string& error) {
    // Port 0 has no run of consecutive ports to check. The sum is made in std::size_t, so it
    // cannot wrap at 16 bits: port 65530 with 6 instruments ends at 65535 and passes, with 7 it
    // would reach 65536 and is refused.
    if (options.socketPort == 0 || instruments == 0 ||
        options.socketPort + instruments - 1 <= 65535)
        return true;
    error = "--socket-port " + std::to_string(options.socketPort) + ": the socket ports of " +
            std::to_string(instruments) + " instruments would run past 65535";
    return false;
}

std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args,
                                          std::string& error) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, so "--log=a=b" gives "--log" and the value "a=b". "--log="
        // counts as having a value, an empty one.
        if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        // An attached value wins; otherwise the next argument is taken, whatever it looks like,
        // and advancing `i` keeps the loop from reading it again as an option.
        auto next = [&](std::string& out) {
            if (hasValue) {
                out = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](int low, int high, int& out) {
            std::string text;
            if (!next(text)) return false;
            if (!parseNumber(text, low, high, out)) {
                error = arg + ": \"" + text + "\" is not a number from " + std::to_string(low) +
                        " to " + std::to_string(high);
                return false;
            }
            return true;
        };
        auto port = [&](std::uint16_t& out) {
            std::string text;
            if (!next(text)) return false;
            if (!parsePort(text, out)) {
                error = arg + ": \"" + text + "\" is not a port number (0 to 65535)";
                return false;
            }
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument further along still fails the whole
            // command line.
            o.help = true;
        } else if (arg == "--list") {
            o.listOnly = true;
        } else if (arg == "--list-commands") {
            o.listCommands = true;
        } else if (arg == "--address") {
            if (!next(o.address)) return std::nullopt;
            // Parsed only to check it: the result is dropped and the text itself is kept in the
            // options.
            if (SocketAddress unused; !parseAddress(o.address, 0, unused)) {
                error = "--address: \"" + o.address + "\" is not a numeric IPv4 or IPv6 address";
                return std::nullopt;
            }
        } else if (arg == "--socket-port") {
            if (!port(o.socketPort)) return std::nullopt;
        } else if (arg == "--vxi11-port") {
            if (!port(o.vxi11Port)) return std::nullopt;
        } else if (arg == "--abort-port") {
            if (!port(o.abortPort)) return std::nullopt;
        } else if (arg == "--portmapper-port") {
            if (!port(o.portmapperPort)) return std::nullopt;
        } else if (arg == "--rpcbind") {
            o.useRpcbind = true;
            // The value is optional, so it counts only when attached with '='. In "--rpcbind
            // /path" the path is read as an argument of its own and refused as unknown. Without a
            // value the default socket stays, which leaves "--rpcbind=" as the way to get an empty
            // one.
            if (hasValue) o.rpcbindSocket = value;
            if (o.rpcbindSocket.empty()) {
                error = "--rpcbind= needs the path of rpcbind's socket";
                return std::nullopt;
            }
        } else if (arg == "--max-connections") {
            if (!number(1, 4096, o.maxConnections)) return std::nullopt;
        } else if (arg == "--max-per-host") {
            // The range starts at 1, so 0 keeps its meaning of "not given", which perHostLimit
            // relies on.
            if (!number(1, 4096, o.maxPerHost)) return std::nullopt;
        } else if (arg == "--idle-timeout") {
            if (!number(1, 86400, o.idleTimeoutSeconds)) return std::nullopt;
        } else if (arg == "--system") {
            if (!next(o.systemFile)) return std::nullopt;
        } else if (arg == "--log") {
            if (!next(o.logFile)) return std::nullopt;
        } else {
            // Names the argument as it was typed, since `arg` has lost any "=value" by now.
            error = "unknown argument \"" + args[i] + "\"";
            return std::nullopt;
        }
    }
    // Compared after the loop so that the two options may come in either order. "--max-per-host
    // 65" alone fails against the default of 64, while a limit that was not given is 0 and passes.
    if (o.maxPerHost > o.maxConnections) {
        error = "--max-per-host " + std::to_string(o.maxPerHost) + " is more than the " +
                std::to_string(o.maxConnections) + " connections of --max-connections";
        return std::nullopt;
    }
    return o;
}

}  // namespace sim::server
