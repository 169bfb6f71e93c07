// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "resource.h"

#include <algorithm>

namespace visa {

Resource::Resource(ResourceName name, DeviceIdentity identity)
    : name_(std::move(name)), canonical_(name_.canonical()), identity_(std::move(identity)) {
    if (identity_.logicalAddress < 0 && name_.isVxi())
        identity_.logicalAddress = static_cast<std::int16_t>(name_.logicalAddress);
}

void Resource::addListener(const std::shared_ptr<ServiceRequestListener>& listener) {
    std::lock_guard<std::mutex> guard(listenersMutex_);
    listeners_.push_back(listener);
}

void Resource::removeListener(const ServiceRequestListener* listener) {
    std::lock_guard<std::mutex> guard(listenersMutex_);
    std::erase_if(listeners_, [listener](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == listener;
    });
}

void Resource::serviceRequest() {
    std::vector<std::shared_ptr<ServiceRequestListener>> targets;
    {
        std::lock_guard<std::mutex> guard(listenersMutex_);
        for (const auto& weak : listeners_)
            if (auto strong = weak.lock()) targets.push_back(std::move(strong));
    }
    // Delivered without the list's lock, so a listener may take its own.
    for (const auto& t : targets) t->onServiceRequest();
}

}  // namespace visa
