// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "objects.h"
#include "session_events.h"

namespace visa {

ResourceManager::ResourceManager()
    : SessionBase(ObjectKind::ResourceManager),
      events_(std::make_unique<SessionEvents>(std::vector<ViEventType>{VI_EVENT_IO_COMPLETION})) {}

ResourceManager::~ResourceManager() = default;

void ResourceManager::close() {
    resourceLock().release(handle());
    events_->close();
}

}  // namespace visa
