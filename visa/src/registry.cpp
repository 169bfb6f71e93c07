// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "registry.h"

#include "backends.h"

#include <rxvisa/testdevice.h>
#include <sim/device.h>
#include <sim/system_description.h>

#include <cstdio>

namespace visa {

// The function-local static is initialised once even when several threads make the first call
// together, so every caller shares one set of lists and one mutex.
Registry& Registry::instance() {
    // Never destroyed: sessions may outlive static destruction in a process that exits without
    // closing them, and devices call back into their resources from their own threads.
    static Registry* registry = new Registry;
    return *registry;
}

// Expects the caller to hold mutex_. The new resources are built in a local list and moved into
// system_ at the end; tests_ and network_ are left as they were, so registered test devices
// survive a reload.
ViStatus Registry::loadLocked() {
    std::vector<sim::system::Resource> described;
    std::string error;
    if (!sim::system::loadSystem(described, error)) {
        std::fprintf(stderr, "rxvisa: bad system description: %s\n", error.c_str());
        // A failed load also drops the system loaded before. With loaded_ false, the next
        // ensureSystem() tries again instead of reporting success over an empty list.
        loaded_ = false;
        system_.clear();
        return VI_ERROR_INV_SETUP;
    }
    std::vector<std::shared_ptr<Resource>> resources;
    for (auto& r : described)
        resources.push_back(makeSimulatedResource(std::move(r.name), std::move(r.device)));
    // Resources of the previous system live on while someone still holds their shared_ptr, but
    // each has a lock of its own, so a session opened before a reload and one opened after it do
    // not exclude each other.
    system_ = std::move(resources);
    loaded_ = true;
    return VI_SUCCESS;
}

// The test and the load happen under one hold of the mutex, so two threads that arrive first
// cannot both load and end up with different devices.
ViStatus Registry::ensureSystem() {
    std::lock_guard<std::mutex> guard(mutex_);
    return loaded_ ? VI_SUCCESS : loadLocked();
}

ViStatus Registry::reloadSystem() {
    std::lock_guard<std::mutex> guard(mutex_);
    return loadLocked();
}

// Does not load anything: until ensureSystem() has succeeded, only test devices can be found here.
// tests_ is searched first, which is what lets a test device stand in for a simulated one of the
// same key.
std::shared_ptr<Resource> Registry::find(const ResourceName& name) {
    std::string key = resourceKey(name);
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [k, r] : tests_)
        if (k == key) return r;
    for (const auto& r : system_)
        if (resourceKey(r->name()) == key) return r;
    return nullptr;
}

std::shared_ptr<Resource> Registry::findSimulated(const ResourceName& name) {
    std::string key = resourceKey(name);
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& r : system_)
        if (resourceKey(r->name()) == key) return r;
    return nullptr;
}

// Returns nullptr for a name that is not TCPIP. The search and the insertion share one hold of the
// mutex; otherwise two threads could each make a resource for the same key and their sessions
// would not share a lock.
std::shared_ptr<Resource> Registry::findNetwork(const ResourceName& name) {
    if (!name.isTcpip()) return nullptr;
    std::string key = resourceKey(name);
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [k, r] : network_)
        if (k == key) return r;
    std::shared_ptr<Resource> resource =
        name.isSocket() ? makeSocketResource(name) : makeVxi11Resource(name);
    network_.emplace_back(std::move(key), resource);
    return resource;
}

// With A and B in the system and test devices for B and C, the result is A, the test device for B,
// then C.
std::vector<std::shared_ptr<Resource>> Registry::all() {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::shared_ptr<Resource>> out;
    // Marks the test devices already placed at the position of a simulated resource, so that the
    // last loop does not list them twice.
    std::vector<bool> used(tests_.size(), false);
    for (const auto& r : system_) {
        std::string key = resourceKey(r->name());
        std::shared_ptr<Resource> pick = r;
        for (std::size_t i = 0; i < tests_.size(); ++i)
            if (tests_[i].first == key) {
                pick = tests_[i].second;
                used[i] = true;
            }
        out.push_back(std::move(pick));
    }
    for (std::size_t i = 0; i < tests_.size(); ++i)
        if (!used[i]) out.push_back(tests_[i].second);
    return out;
}

// Registering a key again replaces its entry in place, so tests_ holds a key at most once and the
// entry keeps its position in all().
ViStatus Registry::registerTestDevice(const std::string& text,
                                      std::shared_ptr<rxvisa::TestDevice> device) {
    if (!device) return VI_ERROR_INV_PARAMETER;
    ResourceName name;
    if (!parseResourceName(text, name)) return VI_ERROR_INV_RSRC_NAME;
    std::string key = resourceKey(name);
    auto resource = makeTestResource(std::move(name), std::move(device));
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto& [k, r] : tests_)
        if (k == key) {
            r = std::move(resource);
            return VI_SUCCESS;
        }
    tests_.emplace_back(std::move(key), std::move(resource));
    return VI_SUCCESS;
}

// A name that does not parse or was not registered is ignored. Removing the entry uncovers the
// simulated resource of the same key, if there is one.
void Registry::unregisterTestDevice(const std::string& text) {
    ResourceName name;
    if (!parseResourceName(text, name)) return;
    std::string key = resourceKey(name);
    std::lock_guard<std::mutex> guard(mutex_);
    std::erase_if(tests_, [&key](const auto& entry) { return entry.first == key; });
}

}  // namespace visa

namespace rxvisa {

ViStatus registerTestDevice(const std::string& resourceName, std::shared_ptr<TestDevice> device) {
    return visa::Registry::instance().registerTestDevice(resourceName, std::move(device));
}

void unregisterTestDevice(const std::string& resourceName) {
    visa::Registry::instance().unregisterTestDevice(resourceName);
}

// Returns nullptr for a malformed name, a system that fails to load or a name the system lacks.
// ensureSystem() has to come first because findSimulated() searches only what is loaded.
std::shared_ptr<sim::Device> simulatedDevice(const std::string& resourceName) {
    visa::ResourceName name;
    if (!visa::parseResourceName(resourceName, name)) return nullptr;
    auto& registry = visa::Registry::instance();
    if (registry.ensureSystem() != VI_SUCCESS) return nullptr;
    auto resource = registry.findSimulated(name);
    return resource ? visa::simulatedDeviceOf(*resource) : nullptr;
}

ViStatus resetSimulatedSystem() { return visa::Registry::instance().reloadSystem(); }

}  // namespace rxvisa
