// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "api_support.h"
#include "resource_locator.h"
#include "userint.h"
#include "value.h"

int GetDataFilePath(const char* name, char* path, std::size_t capacity) {
    if (name == nullptr || path == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "GetDataFilePath: null name or path buffer");
    std::string searched;
    const std::optional<std::string> found = rxui::locateResourceFile(name, searched);
    if (!found)
        return rxui::fail(UIEFileNotFound,
                          std::string(name) + ": not found (looked in " + searched + ")");
    // A cut path names another file: refused.
    if (found->size() >= capacity)
        return rxui::fail(UIETextTruncated, "GetDataFilePath: the path is longer than the buffer");
    rxui::storeText(*found, path, capacity);
    return rxui::succeed();
}
