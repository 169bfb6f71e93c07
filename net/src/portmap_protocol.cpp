// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/portmap_protocol.h>

namespace rpc::portmap {
namespace {

// Bounds on the strings of an rpcbind binding; the daemon's own are far shorter.
constexpr std::size_t kMaxNetid = 64;
constexpr std::size_t kMaxAddress = 128;
constexpr std::size_t kMaxOwner = 256;

}  // namespace

void putMapping(XdrWriter& w, const Mapping& m) {
    w.putUint32(m.program);
    w.putUint32(m.version);
    w.putUint32(m.protocol);
    w.putUint32(m.port);
}

Mapping getMapping(XdrReader& r) {
    Mapping m;
    m.program = r.getUint32();
    m.version = r.getUint32();
    m.protocol = r.getUint32();
    m.port = r.getUint32();
    return m;
}

void putMappingList(XdrWriter& w, const std::vector<Mapping>& mappings) {
    for (const Mapping& m : mappings) {
        w.putBool(true);
        putMapping(w, m);
    }
    w.putBool(false);
}

std::vector<Mapping> getMappingList(XdrReader& r, std::size_t maxEntries) {
    std::vector<Mapping> list;
    while (r.getBool()) {
        if (list.size() == maxEntries) {
            r.fail();
            break;
        }
        list.push_back(getMapping(r));
    }
    return r.ok() ? list : std::vector<Mapping>{};
}

namespace rpcbind {

void putBinding(XdrWriter& w, const Binding& b) {
    w.putUint32(b.program);
    w.putUint32(b.version);
    w.putString(b.netid);
    w.putString(b.address);
    w.putString(b.owner);
}

Binding getBinding(XdrReader& r) {
    Binding b;
    b.program = r.getUint32();
    b.version = r.getUint32();
    b.netid = r.getString(kMaxNetid);
    b.address = r.getString(kMaxAddress);
    b.owner = r.getString(kMaxOwner);
    return b;
}

std::string universalAddress(const std::string& address, std::uint16_t port) {
    return address + "." + std::to_string(port >> 8) + "." + std::to_string(port & 0xFF);
}

}  // namespace rpcbind

}  // namespace rpc::portmap
