// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A resource of the system: a device reachable under one resource name, whichever backend
// provides it. Sessions opened to it share its lock and receive its service requests; its
// identity feeds the global attributes, also those a search expression asks about.

#include "resource_lock.h"
#include "resource_name.h"
#include "transport.h"

#include <sim/device.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace visa {

// Simulated, test and network devices all describe themselves with the simulator's identity.
using DeviceIdentity = sim::VxiIdentity;

// What a session does when its device raises a service request.
class ServiceRequestListener {
  public:
    virtual ~ServiceRequestListener() = default;
    virtual void onServiceRequest() = 0;
};

class Resource {
  public:
    Resource(ResourceName name, DeviceIdentity identity);
    virtual ~Resource() = default;

    const ResourceName& name() const { return name_; }
    const std::string& canonicalName() const { return canonical_; }
    const DeviceIdentity& identity() const { return identity_; }

    // A new connection to the device for one session.
    virtual ViStatus connect(std::unique_ptr<Transport>& out) = 0;
    // The same, for a device that takes time to reach: at most `timeoutMs` milliseconds.
    virtual ViStatus connect(ViUInt32 /*timeoutMs*/, std::unique_ptr<Transport>& out) {
        return connect(out);
    }
    // Shown as VI_ATTR_INTF_INST_NAME.
    virtual std::string interfaceDescription() const = 0;

    ResourceLock& lock() { return lock_; }
    const ResourceLock& lock() const { return lock_; }

    void addListener(const std::shared_ptr<ServiceRequestListener>& listener);
    void removeListener(const ServiceRequestListener* listener);
    // Called by the backend, from whichever thread the device raised the request on.
    void serviceRequest();

  private:
    ResourceName name_;
    std::string canonical_;
    DeviceIdentity identity_;
    ResourceLock lock_;
    std::mutex listenersMutex_;
    std::vector<std::weak_ptr<ServiceRequestListener>> listeners_;
};

}  // namespace visa
