// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "commands.h"
#include "failure.h"
#include "identity.h"
#include "json.h"
#include "names.h"
#include "session.h"
#include "settings.h"

namespace rx4160 {
namespace {

// Saves an instrument's settings as JSON and restores them, both driven by the settings() table,
// with toJson and fromJson as the two directions of one conversion. Saving reads each setting
// through its own get and writes the file last. Loading checks the whole file into a list of
// entries, opens the session, sets the entries in table order, and then reads back those that were
// accepted to compare them. Failures travel as exit codes, and the first one met while setting or
// reading back decides the result of a load.
constexpr const char* kFormatName = "rx4160-config";
constexpr double kFormatVersion = 1;
// A configuration is a few kilobytes; anything much larger is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// isAuto stands for "auto" in a RealOrAuto and for "off" in a Line; the number is not used then.
JsonValue toJson(const Setting& setting, const Value& value) {
    switch (setting.kind) {
        case Kind::Bool: return JsonValue::of(value.number != 0);
        case Kind::Name: {
            int index = static_cast<int>(value.number);
            // An index outside the names is written as a plain number, as it must not be used to
            // reach into the table.
            if (index < 0 || index >= setting.nameCount) return JsonValue::of(value.number);
            return JsonValue::of(lowerCase(setting.names[index]));
        }
        case Kind::RealOrAuto:
            return value.isAuto ? JsonValue::of(std::string("auto")) : JsonValue::of(value.number);
        case Kind::Line:
            return value.isAuto ? JsonValue::of(std::string("off")) : JsonValue::of(value.number);
        default: return JsonValue::of(value.number);
    }
}

// What the file holds for a setting, or an explanation of why it holds nothing usable.
bool fromJson(const Setting& setting, const JsonValue& json, Value& value, std::string& why) {
    using Type = JsonValue::Type;
    // Kinds that break out of the switch share the messages below it; the others give their own
    // and return. On failure the value is left as it was.
    switch (setting.kind) {
        case Kind::Bool:
            if (json.type != Type::Bool) break;
            value.number = json.boolean ? 1 : 0;
            return true;
        case Kind::Name: {
            int index = json.type == Type::String
                            ? indexOfName(setting.names, setting.nameCount, json.text)
                            : -1;
            if (index < 0) {
                why = "one of " + namesOf(setting.names, setting.nameCount);
                return false;
            }
            value.number = index;
            return true;
        }
        case Kind::RealOrAuto:
            if (json.type == Type::String && sameName(json.text, "auto")) {
                value.isAuto = true;
                return true;
            }
            if (json.type != Type::Number) {
                why = "a number or \"auto\"";
                return false;
            }
            value.number = json.number;
            return true;
        case Kind::Line:
            if (json.type == Type::String && sameName(json.text, "off")) {
                value.isAuto = true;
                return true;
            }
            // Comparing with the floor refuses fractions: 3.5 differs from 3. The range then
            // refuses -1 and 8.
            if (json.type != Type::Number || json.number != std::floor(json.number) ||
                json.number < 0 || json.number > 7) {
                why = "a line 0 to 7 or \"off\"";
                return false;
            }
            value.number = json.number;
            return true;
        case Kind::Integer:
            // The limit is the same on both sides of zero, so -2147483648 is refused although it
            // fits a 32-bit integer.
            if (json.type != Type::Number || json.number != std::floor(json.number) ||
                std::fabs(json.number) > 2147483647.0) {
                why = "a whole number";
                return false;
            }
            value.number = json.number;
            return true;
        case Kind::Real:
            if (json.type != Type::Number) break;
            value.number = json.number;
            return true;
    }
    why = setting.kind == Kind::Bool ? "true or false" : "a number";
    return false;
}

// Gives messages the spelling used in the file, such as "auto" or a name, in place of the stored
// number.
std::string shown(const Setting& setting, const Value& value) {
    std::string text = writeJson(toJson(setting, value));
    text.pop_back();  // the line feed
    return text;
}

int readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(kExitFile, "cannot read " + path);
    // Read in pieces with a bound, so that a device or a pipe named as FILE cannot exhaust memory.
    char buffer[8192];
    // The last, partly filled read fails but still delivers bytes, which gcount shows. A file of
    // 10000 bytes comes as 8192, then 1808, and the next round gets 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each piece, so the text passes the limit by at most one buffer before
        // reading stops. A file of exactly 1048576 bytes is accepted.
        if (text.size() > kMaxFileBytes) {
            return fail(kExitFile, path + " is too large for a configuration");
        }
    }
    // Reaching the end of the file sets the fail bit but not the bad bit, so only a real read
    // error is caught here.
    if (in.bad()) return fail(kExitFile, "cannot read " + path);
    return kExitOk;
}

// Written beside the target and renamed over it, so that FILE is whole or unchanged.
int writeFile(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : fail(kExitFile, "cannot write stdout");
    }
    // Staying in the target's directory matters because a rename cannot move a file between file
    // systems. An existing file of this name is overwritten.
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Without the flush, text still in the buffer could fail to reach the disk after the
        // check, and the destructor would not report it. The enclosing block closes the file
        // before the rename.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return fail(kExitFile, "cannot write " + path);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail(kExitFile, "cannot write " + path);
    }
    return kExitOk;
}

// Points at an element of the settings() table, which has to stay in place as long as the entries
// are used.
struct Entry {
    const Setting* setting;
    Value value;
};

// Every key of the file checked before anything is sent: a bad file changes nothing.
int readConfiguration(const std::string& path, std::vector<Entry>& entries) {
    std::string text;
    // This form, used throughout, relies on kExitOk being zero.
    if (int code = readFile(path, text)) return code;
    JsonValue root;
    std::string error;
    if (!parseJson(text, root, error)) return fail(kExitFile, path + ": " + error);
    const JsonValue* format = root.member("format");
    if (root.type != JsonValue::Type::Object || !format || format->text != kFormatName) {
        return fail(kExitFile, path + ": not an rx4160 configuration (\"format\": \"" +
                                   kFormatName + "\" missing)");
    }
    const JsonValue* version = root.member("version");
    if (!version || version->type != JsonValue::Type::Number || version->number != kFormatVersion) {
        return fail(kExitFile, path + ": unknown configuration version");
    }
    const JsonValue* values = root.member("settings");
    if (!values || values->type != JsonValue::Type::Object) {
        return fail(kExitFile, path + ": \"settings\" must be an object");
    }
    // Unknown keys need a pass of their own, since the loop over the table below would never come
    // across them.
    for (const std::string& key : values->keys) {
        const Setting* setting = findSetting(key);
        if (!setting) return fail(kExitFile, path + ": unknown setting \"" + key + "\"");
    }
    // In the table's order, which is the order of restoring.
    for (const Setting& setting : settings()) {
        const JsonValue* json = values->member(setting.key);
        // A setting absent from the file is left alone on the instrument, so a file may hold just
        // a few. Derived ones are saved but not restored, and their values are not checked.
        if (!json || setting.derived) continue;
        Entry entry{&setting, {}};
        std::string why;
        if (!fromJson(setting, *json, entry.value, why)) {
            return fail(kExitFile, path + ": \"" + setting.key + "\" must be " + why);
        }
        entries.push_back(entry);
    }
    return kExitOk;
}

}  // namespace

int runConfigSave(const Invocation& invocation) {
    Session session;
    if (int code = session.open(invocation.operands[0], invocation)) return code;
    Identity identity;
    if (int code = queryIdentity(session.handle(), identity)) return code;
    JsonValue values = JsonValue::object();
    for (const Setting& setting : settings()) {
        Value value;
        ViStatus status = setting.get(session.handle(), setting, value);
        // Negative VISA statuses are errors, while positive ones are completion codes or warnings
        // and pass. One failed read ends the save before FILE is touched.
        if (status < VI_SUCCESS)
            return failStatus(session.handle(), status, "reading " + setting.key);
        values.add(setting.key, toJson(setting, value));
    }
    JsonValue root = JsonValue::object();
    root.add("format", JsonValue::of(std::string(kFormatName)));
    root.add("version", JsonValue::of(kFormatVersion));
    // Model and serial are only a record: loading does not compare them, so a file from one
    // instrument can be loaded into another.
    root.add("model", JsonValue::of(identity.model));
    root.add("serial", JsonValue::of(identity.serial));
    root.add("settings", std::move(values));
    return writeFile(invocation.operands[1], writeJson(root));
}

int runConfigLoad(const Invocation& invocation) {
    std::vector<Entry> entries;
    // Comes before the session is opened, so a bad file is reported without contacting the
    // instrument.
    if (int code = readConfiguration(invocation.operands[1], entries)) return code;
    Session session;
    if (int code = session.open(invocation.operands[0], invocation)) return code;
    ViSession handle = session.handle();
    int result = kExitOk;
    // Holds pointers into entries, which must not grow from here on. Refused settings are left
    // out, or they would be reported a second time as mismatches.
    std::vector<const Entry*> set;
    for (const Entry& entry : entries) {
        ViStatus status = entry.setting->set(handle, *entry.setting, entry.value);
        if (status >= VI_SUCCESS) {
            set.push_back(&entry);
            continue;
        }
        int code = failStatus(
            handle, status,
            "setting " + entry.setting->key + " to " + shown(*entry.setting, entry.value));
        if (code == kExitIo) return code;  // the instrument is out of reach: nothing more to do
        // A value outside the driver's limits is the file's fault, not the command line's.
        if (code == kExitUsage) code = kExitFile;
        // Keeps the first failure's code while the remaining settings are still tried.
        if (result == kExitOk) result = code;
    }
    // Read back after everything is set: a later setting may have changed an earlier one.
    int mismatches = 0;
    for (const Entry* setEntry : set) {
        const Entry& entry = *setEntry;
        Value actual;
        ViStatus status = entry.setting->get(handle, *entry.setting, actual);
        if (status < VI_SUCCESS) {
            int code = failStatus(handle, status, "reading back " + entry.setting->key);
            if (code == kExitIo) return code;
            if (result == kExitOk) result = code;
            continue;
        }
        if (!sameValue(*entry.setting, entry.value, actual)) {
            ++mismatches;
            // The returned code is dropped here because the final one is chosen after the loop,
            // once every mismatch has its own message.
            fail(kExitMismatch, entry.setting->key + ": set " + shown(*entry.setting, entry.value) +
                                    ", reads back " + shown(*entry.setting, actual));
        }
    }
    // A failure to set or read back outranks mismatches: with one refused value and two
    // mismatches, the code of the refused value is returned and the summary is left out.
    if (result != kExitOk) return result;
    if (mismatches) {
        return fail(kExitMismatch, std::to_string(mismatches) + " setting(s) differ from " +
                                       invocation.operands[1]);
    }
    return kExitOk;
}

}  // namespace rx4160
