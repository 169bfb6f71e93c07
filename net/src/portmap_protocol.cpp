// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/portmap_protocol.h>

namespace rpc::portmap {
namespace {

// Bounds on the strings of an rpcbind binding; the daemon's own are far shorter.
constexpr std::size_t kMaxNetid = 64;
constexpr std::size_t kMaxAddress = 128;
constexpr std::size_t kMaxOwner = 256;

// The fields of each structure in their order on the wire, for XdrEncoder and XdrDecoder.
template <class Io, class M>
void mappingFields(Io& io, M& m) {
    io(m.program);
    io(m.version);
    io(m.protocol);
    io(m.port);
}

template <class Io, class B>
void bindingFields(Io& io, B& b) {
    io(b.program);
    io(b.version);
    io.opaque(b.netid, kMaxNetid);
    io.opaque(b.address, kMaxAddress);
    io.opaque(b.owner, kMaxOwner);
}

}  // namespace

void putMapping(XdrWriter& w, const Mapping& m) {
    XdrEncoder io(w);
    mappingFields(io, m);
}

Mapping getMapping(XdrReader& r) {
    Mapping m;
    XdrDecoder io(r);
    mappingFields(io, m);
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
    XdrEncoder io(w);
    bindingFields(io, b);
}

Binding getBinding(XdrReader& r) {
    Binding b;
    XdrDecoder io(r);
    bindingFields(io, b);
    return b;
}

std::string universalAddress(const std::string& address, std::uint16_t port) {
    return address + "." + std::to_string(port >> 8) + "." + std::to_string(port & 0xFF);
}

}  // namespace rpcbind

}  // namespace rpc::portmap
