// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scripted_replies.h"

#include <optional>

#include "sim/rx4160_identity.h"

namespace fuzz {
namespace {

rxvisa::TestDeviceIdentity multimeterIdentity() {
    rxvisa::TestDeviceIdentity identity;
    // Flag bits and the number itself share one field, so the two constants are ORed together.
    identity.manufacturerId = sim::identity::kMessageBasedA16Only | sim::identity::kManufacturerId;
    identity.modelCode = sim::identity::kNoRequiredMemory | sim::identity::kModelCode;
    identity.manufacturerName = sim::identity::kMakerName;
    identity.modelName = sim::identity::kMultimeterModel;
    return identity;
}

// One resource manager for the whole run: the sessions of each input are opened and closed in it.
ViSession resourceManager() {
    static ViSession rm = [] {
        ViSession session = VI_NULL;
        if (viOpenDefaultRM(&session) < VI_SUCCESS) fail("no resource manager");
        return session;
    }();
    return rm;
}

}  // namespace

ScriptedReplies::ScriptedReplies(const char* resource, std::vector<Part> parts, Delivery delivery,
                                 ViUInt32 timeoutMs)
    : resource_(resource), device_(std::make_shared<rxvisa::TestDevice>(multimeterIdentity())) {
    // Counted before delivery, because the AtOnce branch moves the bytes out of `parts`.
    for (const Part& part : parts) replyBytes_ += part.bytes.size();
    if (delivery == Delivery::AtOnce) {
        for (Part& part : parts) device_->queueReply(std::move(part.bytes), part.end);
    } else {
        // The queue is filled before the reply function that drains it is installed.
        parts_.assign(parts.begin(), parts.end());
        device_->setReplyFunction([this](const std::string& message) -> std::optional<std::string> {
            if (message.find('?') != std::string::npos) answerQuery();
            // No reply is returned here: answerQuery has already queued it on the device, each
            // part with its own END flag.
            return std::nullopt;
        });
    }
    // Registration comes first, since viOpen finds the device by this name.
    if (rxvisa::registerTestDevice(resource_, device_) != VI_SUCCESS)
        fail("cannot register " + resource_);
    if (viOpen(resourceManager(), resource_.c_str(), VI_NULL, VI_NULL, &vi_) < VI_SUCCESS)
        fail("cannot open " + resource_);
    viSetAttribute(vi_, VI_ATTR_TMO_VALUE, timeoutMs);
}

ScriptedReplies::~ScriptedReplies() {
    // The session is closed while its device is still registered.
    viClose(vi_);
    rxvisa::unregisterTestDevice(resource_);
}

// Queues parts up to and including the first that carries END. With parts A (no END), B and C, the
// first query gets A and B, the second C, a third nothing. If the last part lacks END, the reply
// stays unterminated.
void ScriptedReplies::answerQuery() {
    // Held for the whole run of joined parts, so that concurrent queries cannot split it.
    std::lock_guard<std::mutex> lock(mutex_);
    while (!parts_.empty()) {
        Part part = std::move(parts_.front());
        parts_.pop_front();
        const bool end = part.end;
        device_->queueReply(std::move(part.bytes), end);
        if (end) return;
    }
}

}  // namespace fuzz
