// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Attributes: exact widths on get (guard bytes around the output), only the type's width used on
// set, read-only and unknown attributes refused.
#include "visa_test_support.h"

#include <cstring>
#include <string>

namespace {

using visa_test::VisaTest;

// Fills the memory around an attribute's output with a known byte, lets viGetAttribute write, and
// counts how far the write reached. That guards callers who pass a variable of exactly the
// attribute's type. The other tests cover setting: values too wide, unsupported, read-only or
// foreign must fail with their own status, and a refused value must leave the old one in place.
// The sessions come from the shared VisaTest fixture, whose rm is the resource manager.
constexpr unsigned char kGuard = 0xA5;
// Guard bytes ahead of the output, to show a write that starts too early.
constexpr std::size_t kBefore = 8;

// Behind out() there are 300 bytes, more than the 256 of VI_FIND_BUFLEN, so a string attribute
// that runs past its buffer still lands inside the array and is seen.
struct Guarded {
    unsigned char bytes[kBefore + 300];
    Guarded() { std::memset(bytes, kGuard, sizeof bytes); }
    void* out() { return bytes + kBefore; }
    // The number of bytes from out() on that are no longer the guard, up to the last changed.
    std::size_t written() const {
        // SIZE_MAX stands for damage in front of the output; no real width can equal it.
        for (std::size_t i = 0; i < kBefore; ++i)
            if (bytes[i] != kGuard) return SIZE_MAX;
        // Two bytes written at out() change the indices 8 and 9, so the result is 9 - 8 + 1 = 2. A
        // written byte that happens to equal the guard does not show, so the count can come out
        // too low but not too high.
        std::size_t last = 0;
        for (std::size_t i = kBefore; i < sizeof bytes; ++i)
            if (bytes[i] != kGuard) last = i - kBefore + 1;
        return last;
    }
};

// The width is the size in bytes of the attribute's VISA type: 2 for a ViUInt16, 4 for a ViUInt32,
// 8 for a 64-bit address.
struct WidthCase {
    const char* name;
    ViAttr id;
    std::size_t width;
};

TEST_F(VisaTest, GetAttributeWritesExactlyTheWidthOfItsType) {
    const WidthCase cases[] = {
        {"VI_ATTR_MANF_ID", VI_ATTR_MANF_ID, 2},
        {"VI_ATTR_MODEL_CODE", VI_ATTR_MODEL_CODE, 2},
        {"VI_ATTR_VXI_LA", VI_ATTR_VXI_LA, 2},
        {"VI_ATTR_SLOT", VI_ATTR_SLOT, 2},
        {"VI_ATTR_INTF_NUM", VI_ATTR_INTF_NUM, 2},
        {"VI_ATTR_INTF_TYPE", VI_ATTR_INTF_TYPE, 2},
        {"VI_ATTR_MAINFRAME_LA", VI_ATTR_MAINFRAME_LA, 2},
        {"VI_ATTR_TERMCHAR_EN", VI_ATTR_TERMCHAR_EN, 2},
        {"VI_ATTR_SEND_END_EN", VI_ATTR_SEND_END_EN, 2},
        {"VI_ATTR_TRIG_ID", VI_ATTR_TRIG_ID, 2},
        {"VI_ATTR_TMO_VALUE", VI_ATTR_TMO_VALUE, 4},
        {"VI_ATTR_RSRC_SPEC_VERSION", VI_ATTR_RSRC_SPEC_VERSION, 4},
        {"VI_ATTR_RM_SESSION", VI_ATTR_RM_SESSION, 4},
        {"VI_ATTR_MEM_BASE", VI_ATTR_MEM_BASE, 8},
    };
    ViSession vi = open("VXI0::24::INSTR");
    // Values with no guard byte in them, so that each written byte shows.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 0x01020304), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR, 0x0A), VI_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new guard for each attribute, so that one write does not hide in the traces of
        // another.
        Guarded g;
        ASSERT_EQ(viGetAttribute(vi, c.id, g.out()), VI_SUCCESS);
        // Only an upper bound, because the value comes from the instrument and its last byte might
        // equal the guard. The exact checks below use values set for the purpose.
        EXPECT_LE(g.written(), c.width);
        EXPECT_NE(g.written(), SIZE_MAX);
    }
    Guarded termChar;
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_TERMCHAR, termChar.out()), VI_SUCCESS);
    EXPECT_EQ(termChar.written(), 1u);
    // The byte at out() is the one set above, so the single byte written is the right one.
    EXPECT_EQ(termChar.bytes[kBefore], 0x0A);
    Guarded timeout;
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, timeout.out()), VI_SUCCESS);
    EXPECT_EQ(timeout.written(), 4u);
}

TEST_F(VisaTest, StringAttributesStopAtTheirTerminator) {
    // The short form is used on purpose: VI_ATTR_RSRC_NAME below must give the full name,
    // VXI0::24::INSTR.
    ViSession vi = open("vxi::24");
    const ViAttr ids[] = {VI_ATTR_RSRC_NAME,  VI_ATTR_RSRC_CLASS,     VI_ATTR_MANF_NAME,
                          VI_ATTR_MODEL_NAME, VI_ATTR_RSRC_MANF_NAME, VI_ATTR_INTF_INST_NAME};
    for (ViAttr id : ids) {
        SCOPED_TRACE(id);
        Guarded g;
        ASSERT_EQ(viGetAttribute(vi, id, g.out()), VI_SUCCESS);
        // The array holds no zero before the call, so strlen can stop only at a terminator the
        // call wrote.
        std::size_t len = std::strlen(static_cast<char*>(g.out()));
        EXPECT_LT(len, 256u);
        // The text and its null, and nothing behind them: the rest of the caller's buffer must not
        // be cleared.
        EXPECT_EQ(g.written(), len + 1);
    }
    char name[VI_FIND_BUFLEN];
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
    EXPECT_STREQ(name, "VXI0::24::INSTR");
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_RSRC_CLASS, name), VI_SUCCESS);
    EXPECT_STREQ(name, "INSTR");
}

TEST_F(VisaTest, SetAttributeRefusesAValueWiderThanItsTypeAndKeepsTheOldOne) {
    ViSession vi = open("VXI0::24::INSTR");
    // Each attribute holds `before`; `value` is refused and leaves it so.
    struct Row {
        ViAttr id;
        ViAttrState before;
        ViAttrState value;
    };
    // Cut to its type, 0x10A would be 0x0A and 0x100000007 would be 7, both equal to the old
    // value, so only the status tells a refusal from a silent cut. The other rows would change the
    // attribute: 0x100000005 would become a time-out of 5 ms.
    const Row rows[] = {
        {VI_ATTR_TERMCHAR, 0x0A, 0x10A},
        {VI_ATTR_TERMCHAR, 0x0A, 0xFFFFFF0Dull},
        {VI_ATTR_TERMCHAR_EN, VI_FALSE, 0x10001ull},
        {VI_ATTR_TMO_VALUE, 2000, 0x100000005ull},
        {VI_ATTR_TMO_VALUE, 2000, 0xFFFFFFFF00000000ull},
        {VI_ATTR_USER_DATA_32, 7, 0x100000007ull},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(viSetAttribute(vi, row.id, row.before), VI_SUCCESS);
        EXPECT_EQ(viSetAttribute(vi, row.id, row.value), VI_ERROR_NSUP_ATTR_STATE)
            << std::hex << row.id << " " << row.value;
        // The narrow value lands in the low bytes and the rest stays 0, so the whole variable can
        // be compared; this counts on a little-endian machine.
        ViUInt64 now = 0;  // wide enough for each; only the attribute's width is written
        ASSERT_EQ(viGetAttribute(vi, row.id, &now), VI_SUCCESS);
        EXPECT_EQ(now, row.before) << std::hex << row.id;
    }

    // The full range of a width is taken: the longest time-out is the infinite one.
    ViUInt32 timeout = 0;
    // VI_TMO_INFINITE has all 32 bits set, so a width check that is too strict would refuse it.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, VI_TMO_INFINITE), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &timeout), VI_SUCCESS);
    EXPECT_EQ(timeout, VI_TMO_INFINITE);
    ViUInt8 termChar = 0;
    // 0xFF is the largest value eight bits hold, the counterpart of the refused 0x10A.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR, 0xFF), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_TERMCHAR, &termChar), VI_SUCCESS);
    EXPECT_EQ(termChar, 0xFF);

    // A signed 16-bit attribute takes -1 however the caller widened it.
    ViInt16 trig = 0;
    // Cast from -1, the state has bits set above the lower 16; 0xFFFF has none there. Both mean -1
    // in 16 bits, which is VI_TRIG_SW, so the width check must accept sign-extended values too.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TRIG_ID, static_cast<ViAttrState>(-1)), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TRIG_ID, 0xFFFF), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_TRIG_ID, &trig), VI_SUCCESS);
    EXPECT_EQ(trig, VI_TRIG_SW);
    // This value fits the type and is still refused: the width is not the only condition.
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TRIG_ID, VI_TRIG_TTL0), VI_ERROR_NSUP_ATTR_STATE);

    ViUInt64 user = 0;
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_USER_DATA, 0x1122334455667788ull), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_USER_DATA, &user), VI_SUCCESS);
    EXPECT_EQ(user, 0x1122334455667788ull);
    // The 32-bit attribute is a view of the same user data and yields its lower half: 0x55667788
    // of 0x1122334455667788.
    ViUInt32 user32 = 0;
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_USER_DATA_32, &user32), VI_SUCCESS);
    EXPECT_EQ(user32, 0x55667788u);
}

TEST_F(VisaTest, AttributesAreLocalToTheirSession) {
    ViSession a = open("VXI0::24::INSTR");
    ViSession b = open("VXI0::24::INSTR");
    ASSERT_EQ(viSetAttribute(a, VI_ATTR_TMO_VALUE, 123), VI_SUCCESS);
    ViUInt32 ta = 0, tb = 0;
    viGetAttribute(a, VI_ATTR_TMO_VALUE, &ta);
    viGetAttribute(b, VI_ATTR_TMO_VALUE, &tb);
    EXPECT_EQ(ta, 123u);
    // The second session keeps the default of 2000 ms, although both are open to the same
    // instrument.
    EXPECT_EQ(tb, 2000u);
    ViSession rmOfA = 0;
    ASSERT_EQ(viGetAttribute(a, VI_ATTR_RM_SESSION, &rmOfA), VI_SUCCESS);
    EXPECT_EQ(rmOfA, rm);
}

TEST_F(VisaTest, ReadOnlyUnknownAndForeignAttributesAreRefused) {
    ViSession vi = open("VXI0::24::INSTR");
    // Numbers, a string and the lock state are mixed, since being read-only must not depend on the
    // type.
    const ViAttr readOnly[] = {VI_ATTR_MANF_ID,
                               VI_ATTR_MODEL_CODE,
                               VI_ATTR_SLOT,
                               VI_ATTR_VXI_LA,
                               VI_ATTR_INTF_NUM,
                               VI_ATTR_RSRC_NAME,
                               VI_ATTR_RSRC_SPEC_VERSION,
                               VI_ATTR_RSRC_LOCK_STATE};
    for (ViAttr id : readOnly) {
        SCOPED_TRACE(id);
        EXPECT_EQ(viSetAttribute(vi, id, 1), VI_ERROR_ATTR_READONLY);
    }
    ViUInt32 value = 0;
    // An id that names no attribute fails alike for get and set.
    EXPECT_EQ(viGetAttribute(vi, 0x3FFF0FFF, &value), VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(viSetAttribute(vi, 0x3FFF0FFF, 1), VI_ERROR_NSUP_ATTR);
    // A GPIB or socket attribute on a VXI session, a VXI one on the resource manager.
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_GPIB_PRIMARY_ADDR, &value), VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TCPIP_PORT, &value), VI_ERROR_NSUP_ATTR);
    // The resource manager has attributes of its own, but neither a slot nor a time-out.
    EXPECT_EQ(viGetAttribute(rm, VI_ATTR_SLOT, &value), VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(viGetAttribute(rm, VI_ATTR_TMO_VALUE, &value), VI_ERROR_NSUP_ATTR);
    // The handle is checked before the attribute: VI_ATTR_TMO_VALUE exists, but 0xBAD is no
    // session.
    EXPECT_EQ(viGetAttribute(0xBAD, VI_ATTR_TMO_VALUE, &value), VI_ERROR_INV_OBJECT);
    // The attribute is known and settable, so the error speaks of the state, not of the attribute.
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_IO_PROT, VI_PROT_HS488), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_WHEN_FULL),
              VI_ERROR_NSUP_ATTR_STATE);
    // A warning, not an error: callers that test for negative values carry on.
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_DMA_ALLOW_EN, VI_TRUE), VI_WARN_NSUP_ATTR_STATE);
}

TEST_F(VisaTest, ResourceManagerDescribesTheImplementation) {
    ViVersion spec = 0, impl = 0;
    ASSERT_EQ(viGetAttribute(rm, VI_ATTR_RSRC_SPEC_VERSION, &spec), VI_SUCCESS);
    // VISA packs a version as 12 bits major, 12 bits minor and 8 bits sub-minor: 0x007, 0x002 and
    // 0x00 make 7.2.0.
    EXPECT_EQ(spec, 0x00700200u);
    ASSERT_EQ(viGetAttribute(rm, VI_ATTR_RSRC_IMPL_VERSION, &impl), VI_SUCCESS);
    EXPECT_NE(impl, 0u);
    char name[VI_FIND_BUFLEN] = "";
    ASSERT_EQ(viGetAttribute(rm, VI_ATTR_RSRC_MANF_NAME, name), VI_SUCCESS);
    EXPECT_STRNE(name, "");
    // VI_NO_LOCK is 0, so a start value of 99 shows that the call really wrote the state.
    ViAccessMode lock = 99;
    ASSERT_EQ(viGetAttribute(rm, VI_ATTR_RSRC_LOCK_STATE, &lock), VI_SUCCESS);
    EXPECT_EQ(lock, VI_NO_LOCK);
}

TEST_F(VisaTest, InterfaceAttributesComeFromTheName) {
    // The devices must exist before open() can find them; their names hold the numbers checked
    // below.
    addDevice("GPIB-VXI2::16::INSTR");
    addDevice("GPIB1::5::3::INSTR");
    addDevice("TCPIP0::10.0.0.7::5025::SOCKET");
    ViSession gv = open("GPIB-VXI2::16::INSTR");
    ViUInt16 type = 0, num = 0, parent = 0;
    ViInt16 la = 0;
    viGetAttribute(gv, VI_ATTR_INTF_TYPE, &type);
    viGetAttribute(gv, VI_ATTR_INTF_NUM, &num);
    viGetAttribute(gv, VI_ATTR_INTF_PARENT_NUM, &parent);
    viGetAttribute(gv, VI_ATTR_VXI_LA, &la);
    // GPIB-VXI2::16 gives interface 2 and logical address 16, and the parent number is the same 2.
    EXPECT_EQ(type, VI_INTF_GPIB_VXI);
    EXPECT_EQ(num, 2);
    EXPECT_EQ(parent, 2);
    EXPECT_EQ(la, 16);

    ViSession gpib = open("GPIB1::5::3::INSTR");
    ViUInt16 primary = 0, secondary = 0;
    viGetAttribute(gpib, VI_ATTR_GPIB_PRIMARY_ADDR, &primary);
    viGetAttribute(gpib, VI_ATTR_GPIB_SECONDARY_ADDR, &secondary);
    // In GPIB1::5::3 the number after the board is the primary address, the next one the
    // secondary.
    EXPECT_EQ(primary, 5);
    EXPECT_EQ(secondary, 3);

    ViSession sock = open("TCPIP0::10.0.0.7::5025::SOCKET");
    ViUInt16 port = 0;
    // hostName starts as "x", so the empty string expected below can only come from the call. The
    // name holds a numeric address, which leaves no host name to report.
    char address[VI_FIND_BUFLEN] = "", hostName[VI_FIND_BUFLEN] = "x", cls[VI_FIND_BUFLEN] = "";
    viGetAttribute(sock, VI_ATTR_TCPIP_PORT, &port);
    viGetAttribute(sock, VI_ATTR_TCPIP_ADDR, address);
    viGetAttribute(sock, VI_ATTR_TCPIP_HOSTNAME, hostName);
    viGetAttribute(sock, VI_ATTR_RSRC_CLASS, cls);
    EXPECT_EQ(port, 5025);
    EXPECT_STREQ(address, "10.0.0.7");
    EXPECT_STREQ(hostName, "");
    EXPECT_STREQ(cls, "SOCKET");
}

}  // namespace
