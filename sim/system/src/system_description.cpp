// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rx/ascii.h>
#include <sim/system_description.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

namespace sim::system {

// Turns a text description into simulated devices. loadSystem() picks the built-in text or the
// file named by the environment; loadSystemFile() checks the file and bounds what it reads, and
// both paths end in buildSystem(), which strips comments and hands each remaining line to
// buildLine(). The first failure stops the work with a message in `error`, and the caller's vector
// is replaced only once the whole text has been accepted.
const char* const kBuiltInSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2\n";

namespace {

// Bound on what is read from outside, with kMaxFileSize.
constexpr std::size_t kMaxLineLength = 4096;

// The views point into the text behind `line` and last only as long as it does. A run of white
// space is one separator, and a blank line gives an empty vector, which is how buildSystem()
// recognises it.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && rx::isWhite(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !rx::isWhite(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string tooLarge(const std::string& path) {
    return path + ": the system description is larger than " + std::to_string(kMaxFileSize) +
           " bytes";
}

// Parses one non-empty line into a device; false with `what` on a bad line.
bool buildLine(std::string_view line, std::set<std::string>& seen, std::vector<Resource>& resources,
               std::string& what) {
    std::vector<std::string_view> words = splitWords(line);
    rx::ResourceName name;
    // words[0] exists because buildSystem() skips a line without words before it calls here.
    if (!rx::parseResourceName(words[0], name)) {
        what = "\"" + std::string(words[0]) + "\" is not a valid resource name";
        return false;
    }
    if (name.isTcpip()) {
        what = "\"" + std::string(words[0]) +
               "\" is a network resource; the simulated system holds VXI, GPIB-VXI and GPIB "
               "resources";
        return false;
    }
    // The insert is also the duplicate test: `second` is false when an earlier line of the same
    // description has already put this key in the set.
    if (!seen.insert(rx::resourceKey(name)).second) {
        what = "resource " + name.canonical() + " is described twice";
        return false;
    }
    if (words.size() < 2) {
        what = "no device kind after " + name.canonical();
        return false;
    }
    DeviceConfig config;
    config.kind = std::string(words[1]);
    // A VXI resource passes on its logical address, 24 for VXI0::24::INSTR; the others get -1.
    config.logicalAddress =
        name.isVxi() ? static_cast<std::int16_t>(name.logicalAddress) : std::int16_t(-1);
    for (std::size_t i = 2; i < words.size(); ++i) {
        std::string_view w = words[i];
        // The first '=' splits the word, so a value may hold further ones or be empty: a=b=c gives
        // key a with value b=c. A word that begins with '=' has no key and is refused.
        std::size_t eq = w.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            what = "\"" + std::string(w) + "\" is not a key=value setting";
            return false;
        }
        std::string key(w.substr(0, eq));
        if (!config.options.emplace(key, std::string(w.substr(eq + 1))).second) {
            what = "key \"" + key + "\" is given twice";
            return false;
        }
    }
    std::string simError;
    std::shared_ptr<Device> device = createDevice(config, simError);
    if (!device) {
        what = simError.empty() ? "the simulator refused the device" : simError;
        return false;
    }
    resources.push_back(Resource{std::move(name), std::move(device)});
    return true;
}

}  // namespace

bool buildSystem(std::string_view text, const std::string& source, std::vector<Resource>& resources,
                 std::string& error) {
    // Devices collect here first, so that a bad line leaves the caller's vector as it was.
    std::vector<Resource> built;
    std::set<std::string> seen;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t nl = text.find('\n');
        // On a last line without a newline `nl` is npos: substr then takes all that is left, and
        // the next statement empties `text`, which ends the loop.
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        std::string what;
        if (line.size() > kMaxLineLength) {
            what = "line longer than " + std::to_string(kMaxLineLength) + " characters";
        } else {
            // The cut is at the first '#' wherever it stands, so a value cannot contain one:
            // slot=2#3 leaves slot=2. The length limit above applies to the line with its comment.
            if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
                line = line.substr(0, hash);
            if (splitWords(line).empty()) continue;
            if (buildLine(line, seen, built, what)) continue;
        }
        error = source + ":" + std::to_string(lineNumber) + ": " + what;
        return false;
    }
    resources = std::move(built);
    return true;
}

bool loadSystemFile(const std::string& path, std::vector<Resource>& resources, std::string& error) {
    // Opened without blocking, so that a FIFO without a writer is refused rather than waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot open the system description: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + ": the system description is not a regular file";
        return false;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
        ::close(fd);
        error = tooLarge(path);
        return false;
    }
    // The file may grow while it is read: never more than the bound is taken.
    std::string text;
    bool readError = false;
    char chunk[4096];
    // A file of exactly kMaxFileSize bytes stays in the loop until read() reports its end. A
    // longer one leaves it with less than one chunk too many or exactly one, and the size test
    // after the loop refuses it.
    while (text.size() <= kMaxFileSize) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = true;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (readError) {
        error = path + ": cannot read the system description";
        return false;
    }
    if (text.size() > kMaxFileSize) {
        error = tooLarge(path);
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = path + ": the system description is not a text file";
        return false;
    }
    return buildSystem(text, path, resources, error);
}

bool loadSystem(std::vector<Resource>& resources, std::string& error) {
    const char* path = std::getenv(kSystemVariable);
    // A variable that is set but empty counts as not set and selects the built-in system.
    if (!path || !*path) return buildSystem(kBuiltInSystem, "<built-in system>", resources, error);
    return loadSystemFile(path, resources, error);
}

}  // namespace sim::system
