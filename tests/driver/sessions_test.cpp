// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Opening sessions against scripted devices, whose identity each test chooses.
#include <string>

#include "instrument_identity.h"
#include "scripted_instrument.h"
#include "sim/rx4160_identity.h"

namespace driver_test {
namespace {

// Tests how the driver opens and closes sessions: the identity check, the reset and device clear,
// the failures, and which resource manager a close ends. Most tests use the fixture's device at
// kResource; the identity tests register a second device here, with registers of their choice.
// Failure cases start from a session value of 99, so a null afterwards shows that the driver wrote
// it.
constexpr const char* kOther = "VXI0::41::INSTR";

class Sessions : public ScriptedInstrument {
  protected:
    // Runs after every test of this fixture, including those that registered no second device. The
    // base version must be called explicitly, or the fixture's own session and device would stay
    // behind.
    void TearDown() override {
        rxvisa::unregisterTestDevice(kOther);
        ScriptedInstrument::TearDown();
    }

    // A device at kOther with the given VXI registers.
    std::shared_ptr<rxvisa::TestDevice> deviceWith(std::uint16_t manufacturerId,
                                                   std::uint16_t modelCode) {
        rxvisa::TestDeviceIdentity identity;
        identity.manufacturerId = manufacturerId;
        identity.modelCode = modelCode;
        auto other = std::make_shared<rxvisa::TestDevice>(identity);
        // Answers only the error check; any other query gets no reply.
        other->setReplyFunction([](const std::string& message) -> std::optional<std::string> {
            if (message == "*ESR?") return "+0\n";
            return std::nullopt;
        });
        // The identity test comes here once per row without unregistering, so registering at a
        // name already in use has to succeed.
        EXPECT_EQ(rxvisa::registerTestDevice(kOther, other), VI_SUCCESS);
        return other;
    }
};

// The driver and the simulation keep separate constants; this ties them together, including the
// order of the two model codes.
TEST(InstrumentIdentity, DriverConstantsMatchTheSimulatedInstrument) {
    EXPECT_EQ(kprx4160::kServedInstrument.manufacturerId, sim::identity::kManufacturerId);
    EXPECT_EQ(kprx4160::kServedInstrument.modelCodes[0], sim::identity::kModelCode);
    EXPECT_EQ(kprx4160::kServedInstrument.modelCodes[1], sim::identity::kModelCodeFrontInputs);
}

TEST_F(Sessions, IdentificationLooksAtTheLowTwelveBitsManufacturerFirst) {
    const std::uint16_t manf = sim::identity::kManufacturerId;
    // The comparison drops the top four bits: 0xF416 and 0x7416 both reduce to 0x416. The row with
    // both registers wrong fixes the order of the checks, since only the maker's error is
    // returned.
    const struct {
        const char* name;
        std::uint16_t manufacturerId;
        std::uint16_t modelCode;
        ViStatus status;
    } cases[] = {
        {"upper bits set, low bits match", static_cast<std::uint16_t>(0xB000 | manf), 0xF416,
         VI_SUCCESS},
        {"the second model code", manf, 0x417, VI_SUCCESS},
        {"another maker", 0x0FFF, 0x416, kprx4160_MANUFACTURER_ID_ERROR},
        {"another maker and model: the maker is told", 0x0123, 0x0C1,
         kprx4160_MANUFACTURER_ID_ERROR},
        {"another model", manf, 0x0C1, kprx4160_MODEL_CODE_ERROR},
        {"a model that differs only above twelve bits is the same", manf, 0x7416, VI_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deviceWith(c.manufacturerId, c.modelCode);
        ViSession session = 99;
        EXPECT_EQ(kprx4160_init(kOther, 1, 0, &session), c.status);
        if (c.status == VI_SUCCESS) {
            EXPECT_NE(session, VI_NULL);
            EXPECT_EQ(kprx4160_close(session), VI_SUCCESS);
        } else {
            EXPECT_EQ(session, VI_NULL);
        }
    }
}

TEST_F(Sessions, WithoutIdentificationAnyResourceOpens) {
    deviceWith(0x0123, 0x0456);
    ViSession session = VI_NULL;
    // The maker 0x0123 is refused in the test above; with the identification query off the same
    // value is accepted.
    EXPECT_EQ(kprx4160_init(kOther, 0, 0, &session), VI_SUCCESS);
    ViUInt32 timeout = 0;
    EXPECT_EQ(viGetAttribute(session, VI_ATTR_TMO_VALUE, &timeout), VI_SUCCESS);
    // The driver's init gives its session 5000 ms, unlike the 300 ms of the sessions the fixture
    // opens.
    EXPECT_EQ(timeout, 5000u);
    EXPECT_EQ(kprx4160_close(session), VI_SUCCESS);
}

TEST_F(Sessions, ResetComesBeforeTheDeviceClear) {
    unsigned clearsAtReset = 99;
    device->setReplyFunction([&](const std::string& message) -> std::optional<std::string> {
        if (message == "*ESR?") {
            // "*ESR?" follows "*RST", so a count still equal to clearsBefore at this moment proves
            // that the clear comes after the reset and its check.
            clearsAtReset = device->clearCount();
            return "+0\n";
        }
        return std::nullopt;
    });
    device->clearMessages();
    const unsigned clearsBefore = device->clearCount();
    ViSession session = VI_NULL;
    EXPECT_EQ(kprx4160_init(kResource, 1, 1, &session), VI_SUCCESS);
    EXPECT_EQ(written(), (Messages{"*RST\n", "*ESR?"}));
    EXPECT_EQ(clearsAtReset, clearsBefore);
    EXPECT_EQ(device->clearCount(), clearsBefore + 1);
    kprx4160_close(session);

    device->clearMessages();
    // The identification query is on here and still writes no message.
    EXPECT_EQ(kprx4160_init(kResource, 1, 0, &session), VI_SUCCESS);
    EXPECT_TRUE(written().empty()) << "no reset, nothing written";
    kprx4160_close(session);
}

TEST_F(Sessions, EveryFailureLeavesANullSession) {
    const struct {
        const char* name;
        const char* resource;
        ViBoolean idQuery;
        ViBoolean reset;
        // Called just before init to arm the failure; rows that fail through their arguments alone
        // leave it empty.
        std::function<void()> fault;
        ViStatus status;
    } cases[] = {
        {"empty resource name", "", 0, 0, [] {}, VI_ERROR_PARAMETER1},
        {"identification query 2", kResource, 2, 0, [] {}, VI_ERROR_PARAMETER2},
        {"reset 2", kResource, 0, 2, [] {}, VI_ERROR_PARAMETER3},
        {"no such resource", "VXI0::77::INSTR", 0, 0, [] {}, VI_ERROR_RSRC_NFOUND},
        {"a malformed name", "NOT A RESOURCE", 0, 0, [] {}, VI_ERROR_INV_RSRC_NAME},
        {"the reset fails", kResource, 0, 1, [this] { eventStatus = "+32\n"; },
         kprx4160_INSTRUMENT_ERROR},
        {"the clear fails", kResource, 0, 0,
         [this] { device->failNext(rxvisa::TestOperation::Clear, VI_ERROR_TMO); }, VI_ERROR_TMO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the "+32" of the failing reset row, so that it cannot reach the next row. 32 is
        // the command error bit of the standard event status register.
        eventStatus = "+0\n";
        c.fault();
        ViSession session = 99;
        EXPECT_EQ(kprx4160_init(c.resource, c.idQuery, c.reset, &session), c.status);
        EXPECT_EQ(session, VI_NULL);
    }
    // Kept out of the table because there is no session variable to inspect afterwards.
    EXPECT_EQ(kprx4160_init(kResource, 0, 0, nullptr), VI_ERROR_PARAMETER4);
}

TEST_F(Sessions, CloseSendsNothing) {
    ViSession session = VI_NULL;
    ASSERT_EQ(kprx4160_init(kResource, 0, 0, &session), VI_SUCCESS);
    // Drops whatever init wrote, so the record covers the close alone.
    device->clearMessages();
    EXPECT_EQ(kprx4160_close(session), VI_SUCCESS);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(kprx4160_close(session), VI_ERROR_INV_OBJECT) << "a closed session is gone";
}

TEST_F(Sessions, CloseEndsTheResourceManagerOfInitButNoneOfTheCallers) {
    ViSession session = VI_NULL;
    ASSERT_EQ(kprx4160_init(kResource, 0, 0, &session), VI_SUCCESS);
    ViSession initManager = VI_NULL;
    // Must be read while the session is open, as a closed session no longer answers attribute
    // queries.
    ASSERT_EQ(viGetAttribute(session, VI_ATTR_RM_SESSION, &initManager), VI_SUCCESS);
    EXPECT_EQ(kprx4160_close(session), VI_SUCCESS);
    ViUInt32 timeout = 0;
    // The manager's handle is now invalid, so the close ended the manager as well as the session.
    EXPECT_EQ(viGetAttribute(initManager, VI_ATTR_TMO_VALUE, &timeout), VI_ERROR_INV_OBJECT);

    // The fixture's session belongs to the fixture's own resource manager.
    EXPECT_EQ(kprx4160_close(vi), VI_SUCCESS);
    // The handle is dead after the close. TearDown does not need it, as it closes `rm`.
    vi = VI_NULL;
    ViSession again = VI_NULL;
    EXPECT_EQ(viOpen(rm, kResource, VI_NULL, VI_NULL, &again), VI_SUCCESS)
        << "the caller's resource manager is still open";
    viClose(again);
}

}  // namespace
}  // namespace driver_test
