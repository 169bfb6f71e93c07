// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Every resource the process can reach: the simulated system (loaded once, so that all sessions
// of a resource reach the same device) and the test devices registered over it.

#include "resource.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rxvisa {
class TestDevice;
}

namespace visa {

class Registry {
  public:
    static Registry& instance();

    // Loads the system description unless it is loaded; VI_SUCCESS or VI_ERROR_INV_SETUP, with
    // the reason written to standard error.
    ViStatus ensureSystem();
    ViStatus reloadSystem();

    // The resource of a name (a test device before a simulated one), or nullptr.
    std::shared_ptr<Resource> find(const ResourceName& name);
    // The resource of the simulated system of that name, past any test device.
    std::shared_ptr<Resource> findSimulated(const ResourceName& name);
    // The resource of an instrument on the network, made at its first use and kept, so that
    // every session of the process to it shares its lock.
    std::shared_ptr<Resource> findNetwork(const ResourceName& name);
    // All resources in the order of the system description, test devices of new names after.
    std::vector<std::shared_ptr<Resource>> all();

    ViStatus registerTestDevice(const std::string& name,
                                std::shared_ptr<rxvisa::TestDevice> device);
    void unregisterTestDevice(const std::string& name);

  private:
    ViStatus loadLocked();

    std::mutex mutex_;
    bool loaded_ = false;
    std::vector<std::shared_ptr<Resource>> system_;
    std::vector<std::pair<std::string, std::shared_ptr<Resource>>> tests_;    // by resourceKey
    std::vector<std::pair<std::string, std::shared_ptr<Resource>>> network_;  // by resourceKey
};

}  // namespace visa
