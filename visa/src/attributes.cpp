// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "attributes.h"

#include "objects.h"
#include "session.h"
#include "text_util.h"

#include <cstring>

namespace visa {
namespace {

// The kinds of object an attribute belongs to.
enum Profile : unsigned {
    // One bit each, so a table row can name several kinds in one mask and rowFor can match it with
    // a single AND. A context carries one of these bits, or 0, which matches no row.
    kResourceManager = 1u << 0,
    kVxi = 1u << 1,
    kGpibVxi = 1u << 2,
    kGpib = 1u << 3,
    kTcpipInstr = 1u << 4,
    kTcpipSocket = 1u << 5,
    kServiceRequestEvent = 1u << 6,
    kIoCompletionEvent = 1u << 7,
    kSignalEvent = 1u << 8,
};
constexpr unsigned kEvent = kServiceRequestEvent | kIoCompletionEvent | kSignalEvent;
constexpr unsigned kVxiInstr = kVxi | kGpibVxi;
constexpr unsigned kInstr = kVxiInstr | kGpib | kTcpipInstr;
constexpr unsigned kTcpip = kTcpipInstr | kTcpipSocket;
constexpr unsigned kSession = kInstr | kTcpipSocket;
// Events are not included, so a row with this mask is refused for an event handle, even one as
// general as the user data.
constexpr unsigned kEveryResource = kSession | kResourceManager;

// What identifies this implementation to its clients.
constexpr ViUInt16 kImplementationManufacturerId = 0x0F7A;
constexpr const char* kImplementationManufacturerName = "RX4160A project";
constexpr ViVersion kImplementationVersion = (ViVersion(RXVISA_VERSION_MAJOR) << 20) |
                                             (ViVersion(RXVISA_VERSION_MINOR) << 8) |
                                             ViVersion(RXVISA_VERSION_PATCH);

enum Access : bool { kReadOnly, kReadWrite };
// Global rows describe the resource and can be read without a session; local rows read a session,
// the resource manager's session or an event. The two lookup functions at the end serve global
// rows alone.
enum Scope : bool { kGlobal, kLocal };

using Getter = ViAttrState (*)(const AttributeContext&);
using TextGetter = std::string (*)(const AttributeContext&);
using Setter = ViStatus (*)(const AttributeContext&, ViAttrState);

// A row of type String fills getText and leaves get null; a row of another type does the reverse.
// getAttribute chooses between them by type and does not test for null, so a row filled the wrong
// way would crash on its first read.
struct Row {
    ViAttr id;
    // The spelling lookupGlobalAttribute matches. Where memory, window and user data attributes
    // come in two widths, the 64-bit row has the plain name and the 32-bit row the suffix, so
    // VI_ATTR_MEM_BASE finds the 64-bit one.
    const char* name;
    AttributeType type;
    Access access;
    Scope scope;
    unsigned profiles;
    Getter get;
    TextGetter getText;
    // Null for a read-only attribute. setAttribute has already checked the value against the width
    // of `type` when it calls this.
    Setter set;
};

// --- Local attributes kept in the session: read and set through a member pointer ----------

template <auto Member>
ViAttrState getLocal(const AttributeContext& c) {
    // The member is a template argument, so each instance is a plain function whose address fits
    // in the table. It needs c.base, which the contexts of events and bare resources do not set,
    // so its rows must be local and must not list an event profile.
    return static_cast<ViAttrState>(c.base->attributes.*Member);
}

// Both bounds are inclusive and the comparison is unsigned. A refused value leaves the member as
// it was.
template <auto Member, ViAttrState Min, ViAttrState Max>
ViStatus setRange(const AttributeContext& c, ViAttrState v) {
    if (v < Min || v > Max) return VI_ERROR_NSUP_ATTR_STATE;
    using T = std::remove_reference_t<decltype(c.base->attributes.*Member)>;
    c.base->attributes.*Member = static_cast<T>(v);
    return VI_SUCCESS;
}

// For attributes where every value of the width is valid. The cast loses no bits because
// setAttribute has run toWidth first: 0x10A for the 8-bit VI_ATTR_TERMCHAR is refused before it
// gets here.
template <auto Member>
ViStatus setAny(const AttributeContext& c, ViAttrState v) {
    using T = std::remove_reference_t<decltype(c.base->attributes.*Member)>;
    c.base->attributes.*Member = static_cast<T>(v);
    return VI_SUCCESS;
}

template <auto Member>
ViStatus setBoolean(const AttributeContext& c, ViAttrState v) {
    // Just 0 and 1 pass; 2 is refused, not taken as true.
    return setRange<Member, VI_FALSE, VI_TRUE>(c, v);
}

// Only the listed value is supported; any other is refused.
template <auto Member, ViAttrState Only>
ViStatus setOnly(const AttributeContext& c, ViAttrState v) {
    // With both bounds equal the range holds one value. VI_ATTR_TRIG_ID uses 0xFFFF: a caller's -1
    // arrives with all bits set, toWidth cuts it to 0xFFFF, and the cast to a signed 16-bit member
    // makes it -1 again.
    return setRange<Member, Only, Only>(c, v);
}

ViStatus setReadBufferMode(const AttributeContext& c, ViAttrState v) {
    // The two modes are compared by name because VI_FLUSH_WHEN_FULL lies between them in value,
    // and a range check would let it in.
    if (v != VI_FLUSH_ON_ACCESS && v != VI_FLUSH_DISABLE) return VI_ERROR_NSUP_ATTR_STATE;
    c.base->attributes.readBufferMode = static_cast<ViUInt16>(v);
    return VI_SUCCESS;
}

ViStatus setWriteBufferMode(const AttributeContext& c, ViAttrState v) {
    // The write buffer takes a different pair: flushing can wait until the buffer is full, but
    // VI_FLUSH_DISABLE is refused.
    if (v != VI_FLUSH_ON_ACCESS && v != VI_FLUSH_WHEN_FULL) return VI_ERROR_NSUP_ATTR_STATE;
    c.base->attributes.writeBufferMode = static_cast<ViUInt16>(v);
    return VI_SUCCESS;
}

// The transport says which protocols it serves (a socket also takes the IEEE 488.2 strings).
ViStatus setIoProtocol(const AttributeContext& c, ViAttrState v) {
    if (!c.session) return VI_ERROR_NSUP_ATTR_STATE;
    // The transport is asked first and the session's copy changes only after it agrees, so a
    // refused protocol is never reported back as the current one.
    if (ViStatus s = c.session->transport().setIoProtocol(static_cast<ViUInt16>(v)); s < 0)
        return s;
    c.base->attributes.ioProtocol = static_cast<ViUInt16>(v);
    return VI_SUCCESS;
}

// Applied to the connection at once; the session keeps the value it reports.
template <auto Member, ViAttr Id>
ViStatus setTcpOption(const AttributeContext& c, ViAttrState v) {
    // Checked before the transport is touched, so a value such as 2 changes neither the connection
    // nor the stored copy.
    if (v != VI_FALSE && v != VI_TRUE) return VI_ERROR_NSUP_ATTR_STATE;
    if (!c.session) return VI_ERROR_NSUP_ATTR_STATE;
    // Negative statuses are errors and end the call here. A positive one is a warning, which
    // counts as success and is not passed on.
    if (ViStatus s = c.session->transport().setTcpOption(Id, v == VI_TRUE); s < 0) return s;
    c.base->attributes.*Member = static_cast<ViBoolean>(v);
    return VI_SUCCESS;
}

ViStatus setDmaAllowed(const AttributeContext& c, ViAttrState v) {
    // The value is stored before the warning is chosen, so VI_TRUE returns a warning and still
    // reads back as VI_TRUE. A value other than 0 or 1 is an error and leaves the old setting.
    if (ViStatus s = setBoolean<&LocalAttributes::dmaAllowed>(c, v); s < 0) return s;
    // There is no DMA here; the setting is kept but has no effect.
    return v ? VI_WARN_NSUP_ATTR_STATE : VI_SUCCESS;
}

ViStatus setMaxQueueLength(const AttributeContext& c, ViAttrState v) {
    // Once events have been enabled on this object its queue length is fixed. The caller then gets
    // the read-only error although the table marks the attribute as writable.
    if (c.base->eventsEverEnabled) return VI_ERROR_ATTR_READONLY;
    if (v == 0) return VI_ERROR_NSUP_ATTR_STATE;
    c.base->attributes.maxQueueLength = static_cast<ViUInt32>(v);
    return VI_SUCCESS;
}

// The 32-bit and 64-bit user data attributes share one field, and this one reads its low half:
// 0x1122334455667788 reads as 0x55667788.
ViAttrState getUserData32(const AttributeContext& c) {
    return c.base->attributes.userData & 0xFFFFFFFFu;
}

ViStatus setUserData32(const AttributeContext& c, ViAttrState v) {
    // The upper half is cleared, not kept, so a 64-bit value stored earlier is lost when the
    // 32-bit attribute is set.
    c.base->attributes.userData = v & 0xFFFFFFFFu;
    return VI_SUCCESS;
}

ViAttrState getUserData64(const AttributeContext& c) { return c.base->attributes.userData; }

// --- Global attributes of the resource -----------------------------------------------------

const ResourceName& nameOf(const AttributeContext& c) { return c.resource->name(); }
// Like nameOf, this dereferences c.resource without a test. Rows that use either must not list the
// resource manager or an event, whose contexts have no resource.
const DeviceIdentity& identityOf(const AttributeContext& c) { return c.resource->identity(); }

// Null stands both for a context without a session and for a session that reports no window; the
// window rows turn it into VI_NMAPPED or 0.
const Session::Window* windowOf(const AttributeContext& c) {
    return c.session ? c.session->window() : nullptr;
}

// Going through a signed 64-bit integer keeps negative values intact: a slot of -1 becomes all
// ones, and store or typedValue cuts it back to -1 in 16 bits.
ViAttrState asState(std::int64_t v) { return static_cast<ViAttrState>(v); }

bool isNumericHost(std::string_view host) {
    // An empty host is not numeric, so VI_ATTR_TCPIP_HOSTNAME returns the host itself, which is
    // the empty string either way.
    if (host.empty()) return false;
    // A bracket opens an IPv6 literal, which may hold letters and colons and would fail the digit
    // test below.
    if (host.front() == '[') return true;
    // This checks characters, not the form of an address: "12" and "1..2" count as numeric too,
    // while one letter or hyphen makes the host a name.
    for (char ch : host)
        if (!isDigit(ch) && ch != '.') return false;
    return true;
}

// Wraps an expression over `c` in a lambda without captures, which converts to the plain function
// pointer Getter. The cast to void keeps constant expressions, which do not use `c`, free of
// unused-parameter warnings.
#define NUMBER(expr)                               \
    [](const AttributeContext& c) -> ViAttrState { \
        (void)c;                                   \
        return asState(expr);                      \
    }
// The text is returned by value, so the expression may be a literal, a member or a temporary, and
// the result does not depend on the resource outliving the call.
#define TEXT(expr)                                 \
    [](const AttributeContext& c) -> std::string { \
        (void)c;                                   \
        return expr;                               \
    }
// Works for numeric members of LocalAttributes; a string could not be cast to ViAttrState.
#define LOCAL(member) &getLocal<&LocalAttributes::member>

// Ids must be unique, since the first match wins. A getter in a global row may use c.resource but
// not c.base, c.session or c.event, because globalAttributeValue has just the resource; where the
// mask includes the resource manager it must also cope with a null resource. Memory bases are
// derived: each logical address owns 0x40 bytes from 0xC000 up, so address 5 starts at 0xC000 +
// 0x140 = 0xC140.
const Row kRows[] = {
    // Every resource, and the resource manager.
    {VI_ATTR_RSRC_SPEC_VERSION, "VI_ATTR_RSRC_SPEC_VERSION", AttributeType::UInt32, kReadOnly,
     kGlobal, kEveryResource, NUMBER(VI_SPEC_VERSION), nullptr, nullptr},
    {VI_ATTR_RSRC_IMPL_VERSION, "VI_ATTR_RSRC_IMPL_VERSION", AttributeType::UInt32, kReadOnly,
     kGlobal, kEveryResource, NUMBER(kImplementationVersion), nullptr, nullptr},
    {VI_ATTR_RSRC_MANF_ID, "VI_ATTR_RSRC_MANF_ID", AttributeType::UInt16, kReadOnly, kGlobal,
     kEveryResource, NUMBER(kImplementationManufacturerId), nullptr, nullptr},
    {VI_ATTR_RSRC_MANF_NAME, "VI_ATTR_RSRC_MANF_NAME", AttributeType::String, kReadOnly, kGlobal,
     kEveryResource, nullptr, TEXT(kImplementationManufacturerName), nullptr},
    {VI_ATTR_RSRC_LOCK_STATE, "VI_ATTR_RSRC_LOCK_STATE", AttributeType::UInt32, kReadOnly, kGlobal,
     kEveryResource,
     NUMBER(c.resource ? c.resource->lock().state() : ResourceManager::resourceLock().state()),
     nullptr, nullptr},
    {VI_ATTR_USER_DATA_64, "VI_ATTR_USER_DATA", AttributeType::UInt64, kReadWrite, kLocal,
     kEveryResource, &getUserData64, nullptr, &setAny<&LocalAttributes::userData>},
    {VI_ATTR_USER_DATA_32, "VI_ATTR_USER_DATA_32", AttributeType::UInt32, kReadWrite, kLocal,
     kEveryResource, &getUserData32, nullptr, &setUserData32},
    {VI_ATTR_MAX_QUEUE_LENGTH, "VI_ATTR_MAX_QUEUE_LENGTH", AttributeType::UInt32, kReadWrite,
     kLocal, kEveryResource, LOCAL(maxQueueLength), nullptr, &setMaxQueueLength},
    // The resource manager has no name of its own to give.
    {VI_ATTR_RSRC_NAME, "VI_ATTR_RSRC_NAME", AttributeType::String, kReadOnly, kGlobal,
     kEveryResource, nullptr, TEXT(c.resource ? c.resource->canonicalName() : std::string()),
     nullptr},
    // A resource-manager session was opened through nothing but itself.
    {VI_ATTR_RM_SESSION, "VI_ATTR_RM_SESSION", AttributeType::UInt32, kReadOnly, kLocal,
     kEveryResource, NUMBER(c.session ? c.base->owner() : c.base->handle()), nullptr, nullptr},

    // Every session.
    {VI_ATTR_RSRC_CLASS, "VI_ATTR_RSRC_CLASS", AttributeType::String, kReadOnly, kGlobal, kSession,
     nullptr, TEXT(nameOf(c).resourceClass), nullptr},
    {VI_ATTR_INTF_TYPE, "VI_ATTR_INTF_TYPE", AttributeType::UInt16, kReadOnly, kGlobal, kSession,
     NUMBER(nameOf(c).interfaceType), nullptr, nullptr},
    {VI_ATTR_INTF_NUM, "VI_ATTR_INTF_NUM", AttributeType::UInt16, kReadOnly, kGlobal, kSession,
     NUMBER(nameOf(c).board), nullptr, nullptr},
    {VI_ATTR_INTF_INST_NAME, "VI_ATTR_INTF_INST_NAME", AttributeType::String, kReadOnly, kGlobal,
     kSession, nullptr, TEXT(c.resource->interfaceDescription()), nullptr},
    {VI_ATTR_TMO_VALUE, "VI_ATTR_TMO_VALUE", AttributeType::UInt32, kReadWrite, kLocal, kSession,
     LOCAL(timeout), nullptr, &setAny<&LocalAttributes::timeout>},
    {VI_ATTR_SEND_END_EN, "VI_ATTR_SEND_END_EN", AttributeType::Boolean, kReadWrite, kLocal,
     kSession, LOCAL(sendEnd), nullptr, &setBoolean<&LocalAttributes::sendEnd>},
    {VI_ATTR_SUPPRESS_END_EN, "VI_ATTR_SUPPRESS_END_EN", AttributeType::Boolean, kReadWrite, kLocal,
     kSession, LOCAL(suppressEnd), nullptr, &setBoolean<&LocalAttributes::suppressEnd>},
    {VI_ATTR_TERMCHAR, "VI_ATTR_TERMCHAR", AttributeType::UInt8, kReadWrite, kLocal, kSession,
     LOCAL(termChar), nullptr, &setAny<&LocalAttributes::termChar>},
    {VI_ATTR_TERMCHAR_EN, "VI_ATTR_TERMCHAR_EN", AttributeType::Boolean, kReadWrite, kLocal,
     kSession, LOCAL(termCharEnabled), nullptr, &setBoolean<&LocalAttributes::termCharEnabled>},
    {VI_ATTR_IO_PROT, "VI_ATTR_IO_PROT", AttributeType::UInt16, kReadWrite, kLocal, kSession,
     LOCAL(ioProtocol), nullptr, &setIoProtocol},
    {VI_ATTR_RD_BUF_OPER_MODE, "VI_ATTR_RD_BUF_OPER_MODE", AttributeType::UInt16, kReadWrite,
     kLocal, kSession, LOCAL(readBufferMode), nullptr, &setReadBufferMode},
    {VI_ATTR_WR_BUF_OPER_MODE, "VI_ATTR_WR_BUF_OPER_MODE", AttributeType::UInt16, kReadWrite,
     kLocal, kSession, LOCAL(writeBufferMode), nullptr, &setWriteBufferMode},
    {VI_ATTR_FILE_APPEND_EN, "VI_ATTR_FILE_APPEND_EN", AttributeType::Boolean, kReadWrite, kLocal,
     kSession, LOCAL(fileAppend), nullptr, &setBoolean<&LocalAttributes::fileAppend>},
    {VI_ATTR_DMA_ALLOW_EN, "VI_ATTR_DMA_ALLOW_EN", AttributeType::Boolean, kReadWrite, kLocal,
     kInstr, LOCAL(dmaAllowed), nullptr, &setDmaAllowed},
    {VI_ATTR_TRIG_ID, "VI_ATTR_TRIG_ID", AttributeType::Int16, kReadWrite, kLocal, kInstr,
     LOCAL(triggerId), nullptr, &setOnly<&LocalAttributes::triggerId, ViAttrState(0xFFFF)>},

    // VXI and GPIB-VXI instruments.
    {VI_ATTR_MANF_ID, "VI_ATTR_MANF_ID", AttributeType::UInt16, kReadOnly, kGlobal, kVxiInstr,
     NUMBER(identityOf(c).manufacturerId), nullptr, nullptr},
    {VI_ATTR_MODEL_CODE, "VI_ATTR_MODEL_CODE", AttributeType::UInt16, kReadOnly, kGlobal, kVxiInstr,
     NUMBER(identityOf(c).modelCode), nullptr, nullptr},
    {VI_ATTR_MANF_NAME, "VI_ATTR_MANF_NAME", AttributeType::String, kReadOnly, kGlobal, kVxiInstr,
     nullptr, TEXT(identityOf(c).manufacturerName), nullptr},
    {VI_ATTR_MODEL_NAME, "VI_ATTR_MODEL_NAME", AttributeType::String, kReadOnly, kGlobal, kVxiInstr,
     nullptr, TEXT(identityOf(c).modelName), nullptr},
    {VI_ATTR_SLOT, "VI_ATTR_SLOT", AttributeType::Int16, kReadOnly, kGlobal, kVxiInstr,
     NUMBER(identityOf(c).slot), nullptr, nullptr},
    {VI_ATTR_VXI_LA, "VI_ATTR_VXI_LA", AttributeType::Int16, kReadOnly, kGlobal, kVxiInstr,
     NUMBER(identityOf(c).logicalAddress), nullptr, nullptr},
    // The slot-0 controller at logical address 0 commands every other device.
    {VI_ATTR_CMDR_LA, "VI_ATTR_CMDR_LA", AttributeType::Int16, kReadOnly, kGlobal, kVxiInstr,
     NUMBER(identityOf(c).logicalAddress == 0 ? VI_UNKNOWN_LA : 0), nullptr, nullptr},
    {VI_ATTR_MAINFRAME_LA, "VI_ATTR_MAINFRAME_LA", AttributeType::Int16, kReadOnly, kGlobal,
     kVxiInstr, NUMBER(0), nullptr, nullptr},
    {VI_ATTR_MEM_SPACE, "VI_ATTR_MEM_SPACE", AttributeType::UInt16, kReadOnly, kGlobal, kVxiInstr,
     NUMBER(VI_A16_SPACE), nullptr, nullptr},
    {VI_ATTR_MEM_BASE_64, "VI_ATTR_MEM_BASE", AttributeType::UInt64, kReadOnly, kGlobal, kVxiInstr,
     NUMBER(0xC000 + 0x40 * identityOf(c).logicalAddress), nullptr, nullptr},
    {VI_ATTR_MEM_SIZE_64, "VI_ATTR_MEM_SIZE", AttributeType::UInt64, kReadOnly, kGlobal, kVxiInstr,
     NUMBER(0x40), nullptr, nullptr},
    {VI_ATTR_MEM_BASE_32, "VI_ATTR_MEM_BASE_32", AttributeType::UInt32, kReadOnly, kGlobal,
     kVxiInstr, NUMBER(0xC000 + 0x40 * identityOf(c).logicalAddress), nullptr, nullptr},
    {VI_ATTR_MEM_SIZE_32, "VI_ATTR_MEM_SIZE_32", AttributeType::UInt32, kReadOnly, kGlobal,
     kVxiInstr, NUMBER(0x40), nullptr, nullptr},
    {VI_ATTR_VXI_DEV_CLASS, "VI_ATTR_VXI_DEV_CLASS", AttributeType::UInt16, kReadOnly, kGlobal,
     kVxiInstr, NUMBER(VI_VXI_CLASS_MESSAGE), nullptr, nullptr},
    {VI_ATTR_IMMEDIATE_SERV, "VI_ATTR_IMMEDIATE_SERV", AttributeType::Boolean, kReadOnly, kGlobal,
     kVxiInstr, NUMBER(VI_TRUE), nullptr, nullptr},
    {VI_ATTR_4882_COMPLIANT, "VI_ATTR_4882_COMPLIANT", AttributeType::Boolean, kReadOnly, kGlobal,
     kVxiInstr, NUMBER(VI_TRUE), nullptr, nullptr},
    {VI_ATTR_INTF_PARENT_NUM, "VI_ATTR_INTF_PARENT_NUM", AttributeType::UInt16, kReadOnly, kGlobal,
     kGpibVxi, NUMBER(nameOf(c).board), nullptr, nullptr},
    {VI_ATTR_SRC_BYTE_ORDER, "VI_ATTR_SRC_BYTE_ORDER", AttributeType::UInt16, kReadWrite, kLocal,
     kVxiInstr, LOCAL(sourceByteOrder), nullptr,
     &setRange<&LocalAttributes::sourceByteOrder, 0, 1>},
    {VI_ATTR_DEST_BYTE_ORDER, "VI_ATTR_DEST_BYTE_ORDER", AttributeType::UInt16, kReadWrite, kLocal,
     kVxiInstr, LOCAL(destinationByteOrder), nullptr,
     &setRange<&LocalAttributes::destinationByteOrder, 0, 1>},
    {VI_ATTR_WIN_BYTE_ORDER, "VI_ATTR_WIN_BYTE_ORDER", AttributeType::UInt16, kReadWrite, kLocal,
     kVxiInstr, LOCAL(windowByteOrder), nullptr,
     &setRange<&LocalAttributes::windowByteOrder, 0, 1>},
    {VI_ATTR_SRC_ACCESS_PRIV, "VI_ATTR_SRC_ACCESS_PRIV", AttributeType::UInt16, kReadWrite, kLocal,
     kVxiInstr, LOCAL(sourceAccess), nullptr, &setRange<&LocalAttributes::sourceAccess, 0, 5>},
    {VI_ATTR_DEST_ACCESS_PRIV, "VI_ATTR_DEST_ACCESS_PRIV", AttributeType::UInt16, kReadWrite,
     kLocal, kVxiInstr, LOCAL(destinationAccess), nullptr,
     &setRange<&LocalAttributes::destinationAccess, 0, 5>},
    {VI_ATTR_WIN_ACCESS_PRIV, "VI_ATTR_WIN_ACCESS_PRIV", AttributeType::UInt16, kReadWrite, kLocal,
     kVxiInstr, LOCAL(windowAccess), nullptr, &setRange<&LocalAttributes::windowAccess, 0, 5>},
    // The session's window, by the offset it was mapped at in the device's register block.
    {VI_ATTR_WIN_ACCESS, "VI_ATTR_WIN_ACCESS", AttributeType::UInt16, kReadOnly, kLocal, kVxiInstr,
     NUMBER(windowOf(c) ? VI_USE_OPERS : VI_NMAPPED), nullptr, nullptr},
    {VI_ATTR_WIN_BASE_ADDR_64, "VI_ATTR_WIN_BASE_ADDR", AttributeType::UInt64, kReadOnly, kLocal,
     kVxiInstr, NUMBER(windowOf(c) ? windowOf(c)->base : 0), nullptr, nullptr},
    {VI_ATTR_WIN_SIZE_64, "VI_ATTR_WIN_SIZE", AttributeType::UInt64, kReadOnly, kLocal, kVxiInstr,
     NUMBER(windowOf(c) ? windowOf(c)->size : 0), nullptr, nullptr},
    {VI_ATTR_WIN_BASE_ADDR_32, "VI_ATTR_WIN_BASE_ADDR_32", AttributeType::UInt32, kReadOnly, kLocal,
     kVxiInstr, NUMBER(windowOf(c) ? windowOf(c)->base : 0), nullptr, nullptr},
    {VI_ATTR_WIN_SIZE_32, "VI_ATTR_WIN_SIZE_32", AttributeType::UInt32, kReadOnly, kLocal,
     kVxiInstr, NUMBER(windowOf(c) ? windowOf(c)->size : 0), nullptr, nullptr},
    {VI_ATTR_SRC_INCREMENT, "VI_ATTR_SRC_INCREMENT", AttributeType::Int32, kReadWrite, kLocal,
     kVxiInstr, LOCAL(sourceIncrement), nullptr,
     &setRange<&LocalAttributes::sourceIncrement, 0, 1>},
    {VI_ATTR_DEST_INCREMENT, "VI_ATTR_DEST_INCREMENT", AttributeType::Int32, kReadWrite, kLocal,
     kVxiInstr, LOCAL(destinationIncrement), nullptr,
     &setRange<&LocalAttributes::destinationIncrement, 0, 1>},

    // GPIB instruments.
    {VI_ATTR_GPIB_PRIMARY_ADDR, "VI_ATTR_GPIB_PRIMARY_ADDR", AttributeType::UInt16, kReadOnly,
     kGlobal, kGpib, NUMBER(nameOf(c).primaryAddress), nullptr, nullptr},
    {VI_ATTR_GPIB_SECONDARY_ADDR, "VI_ATTR_GPIB_SECONDARY_ADDR", AttributeType::UInt16, kReadOnly,
     kGlobal, kGpib,
     NUMBER(nameOf(c).secondaryAddress < 0 ? VI_NO_SEC_ADDR : nameOf(c).secondaryAddress), nullptr,
     nullptr},
    {VI_ATTR_GPIB_READDR_EN, "VI_ATTR_GPIB_READDR_EN", AttributeType::Boolean, kReadWrite, kLocal,
     kGpib, LOCAL(gpibReaddress), nullptr, &setBoolean<&LocalAttributes::gpibReaddress>},
    {VI_ATTR_GPIB_UNADDR_EN, "VI_ATTR_GPIB_UNADDR_EN", AttributeType::Boolean, kReadWrite, kLocal,
     kGpib, LOCAL(gpibUnaddress), nullptr, &setBoolean<&LocalAttributes::gpibUnaddress>},

    // TCPIP instruments and sockets.
    {VI_ATTR_TCPIP_ADDR, "VI_ATTR_TCPIP_ADDR", AttributeType::String, kReadOnly, kGlobal, kTcpip,
     nullptr, TEXT(nameOf(c).host), nullptr},
    {VI_ATTR_TCPIP_HOSTNAME, "VI_ATTR_TCPIP_HOSTNAME", AttributeType::String, kReadOnly, kGlobal,
     kTcpip, nullptr, TEXT(isNumericHost(nameOf(c).host) ? std::string() : nameOf(c).host),
     nullptr},
    {VI_ATTR_TCPIP_DEVICE_NAME, "VI_ATTR_TCPIP_DEVICE_NAME", AttributeType::String, kReadOnly,
     kGlobal, kTcpipInstr, nullptr, TEXT(nameOf(c).deviceName), nullptr},
    {VI_ATTR_TCPIP_IS_HISLIP, "VI_ATTR_TCPIP_IS_HISLIP", AttributeType::Boolean, kReadOnly, kGlobal,
     kTcpipInstr, NUMBER(toLower(nameOf(c).deviceName).rfind("hislip", 0) == 0), nullptr, nullptr},
    {VI_ATTR_TCPIP_PORT, "VI_ATTR_TCPIP_PORT", AttributeType::UInt16, kReadOnly, kGlobal,
     kTcpipSocket, NUMBER(nameOf(c).port), nullptr, nullptr},
    {VI_ATTR_TCPIP_NODELAY, "VI_ATTR_TCPIP_NODELAY", AttributeType::Boolean, kReadWrite, kLocal,
     kTcpipSocket, LOCAL(tcpNoDelay), nullptr,
     &setTcpOption<&LocalAttributes::tcpNoDelay, VI_ATTR_TCPIP_NODELAY>},
    {VI_ATTR_TCPIP_KEEPALIVE, "VI_ATTR_TCPIP_KEEPALIVE", AttributeType::Boolean, kReadWrite, kLocal,
     kTcpipSocket, LOCAL(tcpKeepAlive), nullptr,
     &setTcpOption<&LocalAttributes::tcpKeepAlive, VI_ATTR_TCPIP_KEEPALIVE>},

    // Events.
    {VI_ATTR_EVENT_TYPE, "VI_ATTR_EVENT_TYPE", AttributeType::UInt32, kReadOnly, kLocal, kEvent,
     NUMBER(c.event->type()), nullptr, nullptr},
    {VI_ATTR_STATUS, "VI_ATTR_STATUS", AttributeType::Int32, kReadOnly, kLocal, kIoCompletionEvent,
     NUMBER(c.event->data().status), nullptr, nullptr},
    {VI_ATTR_JOB_ID, "VI_ATTR_JOB_ID", AttributeType::UInt32, kReadOnly, kLocal, kIoCompletionEvent,
     NUMBER(c.event->data().jobId), nullptr, nullptr},
    {VI_ATTR_BUFFER, "VI_ATTR_BUFFER", AttributeType::UInt64, kReadOnly, kLocal, kIoCompletionEvent,
     NUMBER(c.event->data().buffer), nullptr, nullptr},
    {VI_ATTR_RET_COUNT_32, "VI_ATTR_RET_COUNT_32", AttributeType::UInt32, kReadOnly, kLocal,
     kIoCompletionEvent, NUMBER(c.event->data().returnCount), nullptr, nullptr},
    {VI_ATTR_RET_COUNT_64, "VI_ATTR_RET_COUNT_64", AttributeType::UInt64, kReadOnly, kLocal,
     kIoCompletionEvent, NUMBER(c.event->data().returnCount), nullptr, nullptr},
    {VI_ATTR_OPER_NAME, "VI_ATTR_OPER_NAME", AttributeType::String, kReadOnly, kLocal,
     kIoCompletionEvent, nullptr, TEXT(c.event->data().operation), nullptr},
    {VI_ATTR_SIGP_STATUS_ID, "VI_ATTR_SIGP_STATUS_ID", AttributeType::UInt16, kReadOnly, kLocal,
     kSignalEvent, NUMBER(c.event->data().signalStatusId), nullptr, nullptr},
};

#undef NUMBER
#undef TEXT
#undef LOCAL

// A linear scan of the table. It ignores who is asking; callers that have a context go through
// rowFor.
const Row* findRow(ViAttr id) {
    for (const Row& r : kRows)
        if (r.id == id) return &r;
    return nullptr;
}

const Row* rowFor(const AttributeContext& c, ViAttr id) {
    const Row* r = findRow(id);
    // An attribute of another kind of object is treated like an unknown one. VI_ATTR_TCPIP_PORT
    // lists kTcpipSocket (0x20), so for a TCPIP instrument (0x10) the AND gives 0 and the result
    // is null.
    return r && (r->profiles & c.profile) ? r : nullptr;
}

unsigned profileOf(const ResourceName& name) {
    switch (name.interfaceType) {
        case VI_INTF_VXI: return kVxi;
        case VI_INTF_GPIB_VXI: return kGpibVxi;
        case VI_INTF_GPIB: return kGpib;
        // Sockets and instruments share one interface type, so the name has to tell them apart.
        case VI_INTF_TCPIP: return name.isSocket() ? kTcpipSocket : kTcpipInstr;
        // With profile 0 no row matches, and even the attributes of every resource come back as
        // unsupported.
        default: return 0;
    }
}

// The value as the attribute's type holds it, widened for comparison.
std::int64_t typedValue(AttributeType type, ViAttrState v) {
    // Narrowing first and widening after gives the sign its meaning: the bits 0xFFFF come out as
    // -1 for Int16 but as 65535 for UInt16.
    switch (type) {
        case AttributeType::UInt8: return static_cast<std::uint8_t>(v);
        case AttributeType::UInt16:
        case AttributeType::Boolean: return static_cast<std::uint16_t>(v);
        case AttributeType::Int16: return static_cast<std::int16_t>(v);
        case AttributeType::UInt32: return static_cast<std::uint32_t>(v);
        case AttributeType::Int32: return static_cast<std::int32_t>(v);
        // A 64-bit value of 2^63 or more turns negative here. The global 64-bit attributes, memory
        // base and size, stay far below that.
        case AttributeType::UInt64:
        case AttributeType::String: return static_cast<std::int64_t>(v);
    }
    return 0;
}

// The bits of the attribute's width; 0 for a 64-bit attribute.
ViAttrState widthMask(AttributeType type) {
    switch (type) {
        case AttributeType::UInt8: return 0xFFu;
        case AttributeType::UInt16:
        case AttributeType::Int16:
        // A VISA boolean is 16 bits wide, not one byte.
        case AttributeType::Boolean: return 0xFFFFu;
        case AttributeType::UInt32:
        case AttributeType::Int32: return 0xFFFFFFFFu;
        // Zero tells toWidth that there is nothing to check.
        case AttributeType::UInt64:
        case AttributeType::String: break;
    }
    return 0;
}

// `v` as a value of the attribute's width: false when it has bits beyond the width. A negative
// value of the width that reached 64 bits sign-extended (VI_TRIG_SW passed as -1) is taken as
// that value.
bool toWidth(AttributeType type, ViAttrState& v) {
    const ViAttrState mask = widthMask(type);
    // Values that already fit pass unchanged, which includes every non-negative value of the
    // width.
    if (mask == 0 || v <= mask) return true;
    // The top bit of the width: for the mask 0xFFFF this is 0x7FFF + 1 = 0x8000.
    const ViAttrState signBit = (mask >> 1) + 1;
    // All bits above the width must be ones and the width's own sign bit must be set. For 16 bits,
    // 0x18000 fails the first test, and all ones above 0x7FFF fails the second, as it would change
    // from a negative number to 32767.
    if ((v | mask) != ~ViAttrState(0) || !(v & signBit)) return false;
    // Unsigned attributes take this path too, so -1 for a 32-bit timeout becomes 0xFFFFFFFF.
    v &= mask;
    return true;
}

// Writes exactly sizeof(T) bytes, so the caller's variable must have the attribute's own type.
// Copying bytes avoids relying on the alignment of an untyped pointer.
template <class T>
void store(void* out, ViAttrState v) {
    T t = static_cast<T>(v);
    std::memcpy(out, &t, sizeof t);
}

}  // namespace

// Resource, session and event are not set. Table expressions such as `c.resource ? ... : ...` rely
// on that to tell the resource manager from a session.
AttributeContext contextOfResourceManager(SessionBase& rm) {
    AttributeContext c;
    c.base = &rm;
    c.profile = kResourceManager;
    return c;
}

// The context borrows pointers and owns nothing, so it must not outlive the session. `base` and
// `session` are the same object: one gives the local attributes, the other the transport and
// window.
AttributeContext contextOfSession(Session& session) {
    AttributeContext c;
    c.resource = &session.resource();
    c.base = &session;
    c.session = &session;
    c.profile = profileOf(session.resource().name());
    return c;
}

AttributeContext contextOfEvent(const EventObject& event) {
    AttributeContext c;
    c.event = &event;
    switch (event.type()) {
        case VI_EVENT_IO_COMPLETION: c.profile = kIoCompletionEvent; break;
        case VI_EVENT_VXI_SIGP: c.profile = kSignalEvent; break;
        // Event types without a case of their own land here, and their contexts then offer no more
        // than VI_ATTR_EVENT_TYPE.
        default: c.profile = kServiceRequestEvent; break;
    }
    return c;
}

// There is no base or session here, so evaluating a local row with this context would follow an
// unset pointer. globalAttributeValue checks the scope for that reason.
AttributeContext contextOfResource(const Resource& resource) {
    AttributeContext c;
    c.resource = &resource;
    c.profile = profileOf(resource.name());
    return c;
}

ViStatus getAttribute(const AttributeContext& context, ViAttr id, void* out) {
    const Row* r = rowFor(context, id);
    if (!r) return VI_ERROR_NSUP_ATTR;
    // Tested after the lookup, so an unsupported attribute is reported as such even when the
    // buffer is null too.
    if (!out) return VI_ERROR_USER_BUF;
    if (r->type == AttributeType::String) {
        // The interface passes no buffer size, so the caller has to provide VI_FIND_BUFLEN
        // characters for a string attribute.
        copyOut(static_cast<char*>(out), VI_FIND_BUFLEN, r->getText(context));
        return VI_SUCCESS;
    }
    ViAttrState v = r->get(context);
    // The type decides how many bytes are written: one for UInt8, two for a boolean, eight for
    // UInt64. A caller's variable of another size would be overrun or left partly unset.
    switch (r->type) {
        case AttributeType::UInt8: store<ViUInt8>(out, v); break;
        case AttributeType::UInt16:
        case AttributeType::Boolean: store<ViUInt16>(out, v); break;
        case AttributeType::Int16: store<ViInt16>(out, v); break;
        case AttributeType::UInt32: store<ViUInt32>(out, v); break;
        case AttributeType::Int32: store<ViInt32>(out, v); break;
        case AttributeType::UInt64: store<ViUInt64>(out, v); break;
        case AttributeType::String: break;
    }
    return VI_SUCCESS;
}

ViStatus setAttribute(const AttributeContext& context, ViAttr id, ViAttrState value) {
    const Row* r = rowFor(context, id);
    if (!r) return VI_ERROR_NSUP_ATTR;
    // This comes before the value check, so writing a read-only attribute gives the read-only
    // error whatever the value.
    if (r->access == kReadOnly || !r->set) return VI_ERROR_ATTR_READONLY;
    // A value wider than the attribute is refused, not cut down to another value.
    if (!toWidth(r->type, value)) return VI_ERROR_NSUP_ATTR_STATE;
    // The setter receives the value as toWidth left it, and its status goes back unchanged,
    // including the warning from setDmaAllowed.
    return r->set(context, value);
}

// The match is exact and case-sensitive. Local attributes such as VI_ATTR_TMO_VALUE are not found,
// and on false both outputs keep their old contents.
bool lookupGlobalAttribute(std::string_view name, ViAttr& id, bool& isString) {
    for (const Row& r : kRows)
        if (r.scope == kGlobal && name == r.name) {
            id = r.id;
            isString = r.type == AttributeType::String;
            return true;
        }
    return false;
}

bool globalAttributeValue(const Resource& resource, ViAttr id, AttributeValue& value) {
    AttributeContext c = contextOfResource(resource);
    const Row* r = rowFor(c, id);
    // The scope has to be tested before a getter runs. False covers an unknown id, an attribute of
    // another kind of resource and a local one alike, and `value` is then untouched.
    if (!r || r->scope != kGlobal) return false;
    value.isString = r->type == AttributeType::String;
    // Just one of text and number is written, so the reader must look at isString first. Numbers
    // go through typedValue, so a signed attribute compares as signed: a slot of -1 is less than
    // 0.
    if (value.isString)
        value.text = r->getText(c);
    else
        value.number = typedValue(r->type, r->get(c));
    return true;
}

}  // namespace visa
