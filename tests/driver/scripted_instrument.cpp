// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scripted_instrument.h"

#include "sim/rx4160_identity.h"

namespace driver_test {

// Puts a scripted device behind a VISA resource name, opens a session to it for each test and
// removes both afterwards. The device answers from members of the fixture at the moment a message
// arrives, so a test may change them at any time between calls. Table-driven tests pass through
// `run`, which clears the message record before the call and compares it afterwards.
void ScriptedInstrument::SetUp() {
    rxvisa::TestDeviceIdentity identity;
    identity.manufacturerId = sim::identity::kMessageBasedA16Only | sim::identity::kManufacturerId;
    identity.modelCode = sim::identity::kNoRequiredMemory | sim::identity::kModelCode;
    identity.manufacturerName = sim::identity::kMakerName;
    identity.modelName = sim::identity::kMultimeterModel;
    identity.slot = 5;
    device = std::make_shared<rxvisa::TestDevice>(identity);
    device->setReplyFunction([this](const std::string& message) -> std::optional<std::string> {
        const auto reply = replies.find(message);
        if (reply != replies.end()) return reply->second;
        if (message == "*ESR?") return eventStatus;
        return std::nullopt;
    });
    ASSERT_EQ(rxvisa::registerTestDevice(kResource, device), VI_SUCCESS);
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    vi = openSession();
}

void ScriptedInstrument::TearDown() {
    // Closing the resource manager also closes the sessions opened through it, `vi` included. It
    // is still null when SetUp stopped early.
    if (rm != VI_NULL) viClose(rm);
    rxvisa::unregisterTestDevice(kResource);
}

ViSession ScriptedInstrument::openSession() {
    ViSession session = VI_NULL;
    EXPECT_EQ(viOpen(rm, kResource, VI_NULL, VI_NULL, &session), VI_SUCCESS);
    EXPECT_EQ(viSetAttribute(session, VI_ATTR_TMO_VALUE, kTimeoutMs), VI_SUCCESS);
    return session;
}

void ScriptedInstrument::run(const Exchange& exchange) {
    SCOPED_TRACE(exchange.name);
    device->clearMessages();
    replies = exchange.replies;
    EXPECT_EQ(exchange.call(vi), exchange.status);
    EXPECT_EQ(written(), exchange.written);
    // Keeps this exchange's answers from serving a later call in the same test.
    replies.clear();
}

}  // namespace driver_test
