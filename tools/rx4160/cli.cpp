// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "cli.h"

#include <algorithm>

#include "failure.h"

namespace rx4160 {
namespace {

// Turns the argument vector into a Parsed in one pass from left to right. Options ahead of the
// command are set aside, the command is looked up in the table, and the early options are then put
// in front of what remains, so that a single loop checks them all against that command. A usage
// error ends the parse at once with a non-zero exitCode. The invocation is ready to run only when
// exitCode is zero and help is false.
const CommandSpec* findCommand(const std::string& name) {
    for (const CommandSpec& c : commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// Expects the bare name: "--count=5" has to be cut to "--count" before it gets here.
bool takes(const CommandSpec& command, const std::string& option) {
    auto is = [&](const char* name) { return option == name; };
    return std::any_of(kGlobalOptions.begin(), kGlobalOptions.end(), is) ||
           std::any_of(command.options.begin(), command.options.end(), is);
}

int usage(const std::string& message, const CommandSpec* command) {
    std::string hint = command ? std::string(" (see rx4160 ") + command->name + " --help)"
                               : std::string(" (see rx4160 --help)");
    return fail(kExitUsage, message + hint);
}

}  // namespace

Parsed parseCommandLine(int argc, char** argv) {
    Parsed parsed;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t next = 0;
    // Global options may come before the command too.
    std::vector<std::string> early;
    while (next < args.size() && args[next].rfind("--", 0) == 0) {
        early.push_back(args[next]);
        const OptionSpec* spec = findOption(args[next].substr(0, args[next].find('=')));
        if (!spec) {
            parsed.exitCode = usage("unknown option " + args[next], nullptr);
            return parsed;
        }
        ++next;
        // A separate value has to be consumed with its option, or the loop would stop at it and
        // take it for the command. One written with "=" is already part of the word.
        if (spec && spec->value && early.back().find('=') == std::string::npos &&
            next < args.size()) {
            early.push_back(args[next++]);
        }
    }
    if (next >= args.size()) {
        if (std::find(early.begin(), early.end(), "--help") != early.end()) {
            parsed.help = true;
            return parsed;
        }
        parsed.exitCode = usage("no command given", nullptr);
        return parsed;
    }
    std::string name = args[next++];
    if (name == "help") {
        parsed.help = true;
        if (next < args.size()) {
            std::string topic = args[next];
            if (topic == "config" && next + 1 < args.size()) topic += " " + args[next + 1];
            // The table names such commands by two words, so "help config save" looks up "config
            // save". An unknown topic leaves both help and a non-zero exitCode set, so exitCode
            // has to be tested first.
            parsed.invocation.command = findCommand(topic);
            if (!parsed.invocation.command)
                parsed.exitCode = usage("unknown command " + topic, nullptr);
        }
        return parsed;
    }
    if (name == "config") {
        if (next >= args.size() || args[next].rfind("--", 0) == 0) {
            parsed.exitCode = usage("config takes save or load", nullptr);
            return parsed;
        }
        name += " " + args[next++];
    }
    const CommandSpec* command = findCommand(name);
    if (!command) {
        parsed.exitCode = usage("unknown command " + name, nullptr);
        return parsed;
    }
    Invocation& invocation = parsed.invocation;
    invocation.command = command;
    // Drops everything up to and including the command's words, then puts the early options first:
    // "--json measure RES" becomes "--json RES".
    args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(next));
    args.insert(args.begin(), early.begin(), early.end());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and a negative number such as "-5" count as operands.
        if (arg.size() < 2 || arg.rfind("--", 0) != 0) {
            invocation.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            invocation.operands.insert(invocation.operands.end(), args.begin() + i + 1, args.end());
            break;
        }
        std::size_t equals = arg.find('=');
        std::string option = arg.substr(0, equals);
        const OptionSpec* spec = findOption(option);
        if (!spec || !takes(*command, option)) {
            parsed.exitCode =
                usage(std::string(command->name) + ": unknown option " + option, command);
            return parsed;
        }
        std::string value;
        if (spec->value) {
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next word is taken whatever it looks like, so a value may begin with a dash.
                value = args[++i];
            } else {
                parsed.exitCode = usage(option + " needs a value " + spec->value, command);
                return parsed;
            }
        } else if (equals != std::string::npos) {
            parsed.exitCode = usage(option + " takes no value", command);
            return parsed;
        }
        // A repeated option keeps its last value, and one given after the command overrides the
        // same one given before it.
        invocation.values[option] = value;
    }
    // Tested ahead of the operand count, so that --help works without the operands.
    if (invocation.has("--help")) {
        parsed.help = true;
        return parsed;
    }
    if (invocation.has("--csv") && invocation.has("--json")) {
        parsed.exitCode = usage("--csv and --json exclude each other", command);
        return parsed;
    }
    if (invocation.operands.size() != command->operands.size()) {
        std::string expected;
        for (const char* operand : command->operands) expected += std::string(" ") + operand;
        parsed.exitCode = usage(std::string(command->name) + " takes" +
                                    (expected.empty() ? std::string(" no operands") : expected),
                                command);
    }
    return parsed;
}

}  // namespace rx4160
