// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The objects behind VISA handles other than instrument sessions: resource managers, find lists
// and events, and the local attributes that sessions and resource managers carry.

#include "futex_lock.h"
#include "handle_table.h"
#include "resource_lock.h"

#include <visa.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace visa {

// The per-session attributes, with the standard defaults.
struct LocalAttributes {
    ViUInt32 timeout = 2000;
    ViUInt8 termChar = '\n';
    ViBoolean termCharEnabled = VI_FALSE;
    ViBoolean sendEnd = VI_TRUE;
    ViBoolean suppressEnd = VI_FALSE;
    ViUInt16 ioProtocol = VI_PROT_NORMAL;
    ViBoolean dmaAllowed = VI_FALSE;
    ViUInt16 readBufferMode = VI_FLUSH_DISABLE;
    ViUInt16 writeBufferMode = VI_FLUSH_WHEN_FULL;
    ViBoolean fileAppend = VI_FALSE;
    ViInt16 triggerId = VI_TRIG_SW;
    ViUInt16 sourceByteOrder = VI_BIG_ENDIAN;
    ViUInt16 destinationByteOrder = VI_BIG_ENDIAN;
    ViUInt16 windowByteOrder = VI_BIG_ENDIAN;
    ViUInt16 sourceAccess = VI_DATA_PRIV;
    ViUInt16 destinationAccess = VI_DATA_PRIV;
    ViUInt16 windowAccess = VI_DATA_PRIV;
    ViInt32 sourceIncrement = 1;
    ViInt32 destinationIncrement = 1;
    ViUInt64 userData = 0;
    ViUInt32 maxQueueLength = 50;
    ViBoolean gpibReaddress = VI_TRUE;
    ViBoolean gpibUnaddress = VI_FALSE;
    ViBoolean tcpNoDelay = VI_TRUE;
    ViBoolean tcpKeepAlive = VI_FALSE;
};

// Anything with local attributes. `mutex` guards them and everything else of the object's state;
// it is never held while waiting for a device.
class SessionBase : public Object {
  public:
    using Object::Object;
    SessionLocks mutex;
    LocalAttributes attributes;
    bool eventsEverEnabled = false;  // VI_ATTR_MAX_QUEUE_LENGTH is read-only from then on
};

class SessionEvents;

// A session to the default resource manager. The resource manager is a resource of its own:
// every such session of the process reaches the same one, so all of them share its lock. Its
// events are those of the resource template, VI_EVENT_IO_COMPLETION only; it runs no jobs, so a
// wait for one runs out its time.
class ResourceManager final : public SessionBase {
  public:
    ResourceManager();
    ~ResourceManager() override;
    static ResourceLock& resourceLock() {
        static ResourceLock lock;
        return lock;
    }
    SessionEvents& events() { return *events_; }
    void close() override;

  private:
    std::unique_ptr<SessionEvents> events_;
};

class FindList final : public Object {
  public:
    explicit FindList(std::vector<std::string> names)
        : Object(ObjectKind::FindList), names_(std::move(names)) {}

    // The next match after the first, or false when none is left.
    bool next(std::string& name) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (position_ >= names_.size()) return false;
        name = names_[position_++];
        return true;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> names_;
    std::size_t position_ = 1;
};

// What an event carries: its type and the attributes of its context. Each type has only some
// of them (the attribute table says which).
struct EventData {
    ViEventType type = 0;
    ViStatus status = VI_SUCCESS;  // I/O completion
    ViJobId jobId = 0;
    ViUInt64 buffer = 0;  // the caller's buffer, as an address
    ViUInt64 returnCount = 0;
    const char* operation = "";   // the operation's name, a string literal
    ViUInt16 signalStatusId = 0;  // VXI signal: the status/ID word
};

class EventObject final : public Object {
  public:
    explicit EventObject(EventData data) : Object(ObjectKind::Event), data_(data) {}
    ViEventType type() const { return data_.type; }
    const EventData& data() const { return data_; }

  private:
    EventData data_;
};

}  // namespace visa
