// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The resource manager's operations: sessions, the resource search, name parsing, closing.
#include "api.h"
#include "attributes.h"
#include "registry.h"
#include "search_expression.h"
#include "text_util.h"

using namespace visa;

namespace {

// Shared by viParseRsrcEx and viOpen. The manager is fetched only to check the handle, which is
// done first so that a bad session is reported ahead of a bad name.
ViStatus parseName(ViSession rm, ViConstRsrc text, ResourceName& name) {
    Ref<ResourceManager> manager;
    if (ViStatus s = lookupResourceManager(rm, manager); s < 0) return s;
    if (!text || !parseResourceName(text, name)) return VI_ERROR_INV_RSRC_NAME;
    return VI_SUCCESS;
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC viOpenDefaultRM(ViPSession vi) {
    // Runs before the TraceCall is built, so that the settings are in place for this very call.
    Trace::configureFromEnvironment();
    TraceCall trace("viOpenDefaultRM", VI_NULL);
    return traced(trace, [&]() -> ViStatus {
        if (!vi) return VI_ERROR_USER_BUF;
        *vi = VI_NULL;
        // If this fails no manager is created and *vi stays VI_NULL. On success each call makes a
        // manager of its own.
        if (ViStatus s = Registry::instance().ensureSystem(); s < 0) return s;
        *vi = HandleTable::instance().insert(std::make_shared<ResourceManager>(), VI_NULL);
        trace.number("rm", *vi, TraceCall::Base::Hex);
        return VI_SUCCESS;
    });
}

ViStatus _VI_FUNC viFindRsrc(ViSession sesn, ViConstString expr, ViPFindList vi, ViPUInt32 retCnt,
                             ViChar desc[]) {
    TraceCall trace("viFindRsrc", sesn);
    trace.text("expr", expr ? expr : "");
    return traced(trace, [&]() -> ViStatus {
        // All outputs are cleared before the first check, so each error return below leaves them
        // empty. Each of the three may be null.
        if (vi) *vi = VI_NULL;
        if (retCnt) *retCnt = 0;
        if (desc) desc[0] = '\0';
        Ref<ResourceManager> rm;
        if (ViStatus s = lookupResourceManager(sesn, rm); s < 0) return s;
        if (!expr) return VI_ERROR_INV_EXPR;
        SearchExpression search;
        // Attribute names in the expression are resolved through lookupGlobalAttribute while
        // parsing, so a bad expression is refused before any resource is looked at.
        if (ViStatus s = search.parse(expr, lookupGlobalAttribute); s < 0) return s;

        std::vector<std::string> matches;
        for (const auto& resource : Registry::instance().all()) {
            // The name is tested first, and attribute values are considered only for resources
            // that pass.
            if (!search.matchesName(resource->canonicalName())) continue;
            // Answers from the resource itself, so a search opens no session.
            auto values = [&resource](ViAttr id, AttributeValue& v) {
                return globalAttributeValue(*resource, id, v);
            };
            if (search.matchesAttributes(values)) matches.push_back(resource->canonicalName());
        }
        // No match is an error and not an empty list. This also guarantees that matches.front()
        // below has an element to return.
        if (matches.empty()) return VI_ERROR_RSRC_NFOUND;
        if (desc) copyOut(desc, VI_FIND_BUFLEN, matches.front());
        // Counts every match, including the one copied to desc: three matches give 3. The count
        // and the first name must be taken before matches is moved into the FindList.
        if (retCnt) *retCnt = static_cast<ViUInt32>(matches.size());
        trace.number("count", matches.size());
        trace.text("first", matches.front());
        // Without a place for the list it is closed at once, as if the caller had done it.
        if (vi)
            *vi = HandleTable::instance().insert(std::make_shared<FindList>(std::move(matches)),
                                                 sesn);
        return VI_SUCCESS;
    });
}

ViStatus _VI_FUNC viFindNext(ViFindList vi, ViChar desc[]) {
    TraceCall trace("viFindNext", vi);
    return traced(trace, [&]() -> ViStatus {
        Ref<FindList> list;
        if (ViStatus s = HandleTable::get(vi, ObjectKind::FindList, list); s < 0) return s;
        if (!desc) return VI_ERROR_USER_BUF;
        std::string name;
        // The end of the list gives the same status as a search without matches, and desc is
        // emptied so that the last name is not taken for a new one.
        if (!list->next(name)) {
            desc[0] = '\0';
            return VI_ERROR_RSRC_NFOUND;
        }
        copyOut(desc, VI_FIND_BUFLEN, name);
        trace.text("desc", name);
        return VI_SUCCESS;
    });
}

ViStatus _VI_FUNC viParseRsrc(ViSession rmSesn, ViConstRsrc rsrcName, ViPUInt16 intfType,
                              ViPUInt16 intfNum) {
    // Each output of the longer form is optional, so this one passes null for the three it lacks.
    return viParseRsrcEx(rmSesn, rsrcName, intfType, intfNum, nullptr, nullptr, nullptr);
}

ViStatus _VI_FUNC viParseRsrcEx(ViSession rmSesn, ViConstRsrc rsrcName, ViPUInt16 intfType,
                                ViPUInt16 intfNum, ViChar rsrcClass[],
                                ViChar expandedUnaliasedName[], ViChar aliasIfExists[]) {
    TraceCall trace("viParseRsrcEx", rmSesn);
    trace.text("name", rsrcName ? rsrcName : "");
    return traced(trace, [&]() -> ViStatus {
        ResourceName name;
        // Only the text is parsed and the registry is not asked, so a well-formed name succeeds
        // even if no such instrument is present. On failure the outputs are left untouched.
        if (ViStatus s = parseName(rmSesn, rsrcName, name); s < 0) return s;
        if (intfType) *intfType = name.interfaceType;
        if (intfNum) *intfNum = name.board;
        if (rsrcClass) copyOut(rsrcClass, VI_FIND_BUFLEN, name.resourceClass);
        if (expandedUnaliasedName) copyOut(expandedUnaliasedName, VI_FIND_BUFLEN, name.canonical());
        // Aliases are not supported: there is never one.
        if (aliasIfExists) aliasIfExists[0] = '\0';
        trace.text("canonical", name.canonical());
        return VI_SUCCESS;
    });
}

ViStatus _VI_FUNC viOpen(ViSession sesn, ViConstRsrc rsrcName, ViAccessMode mode, ViUInt32 timeout,
                         ViPSession vi) {
    TraceCall trace("viOpen", sesn);
    trace.text("name", rsrcName ? rsrcName : "").number("mode", mode).number("timeout", timeout);
    return traced(trace, [&]() -> ViStatus {
        if (!vi) return VI_ERROR_USER_BUF;
        *vi = VI_NULL;
        ResourceName name;
        if (ViStatus s = parseName(sesn, rsrcName, name); s < 0) return s;
        // Any bit outside the two accepted ones is refused: exclusive lock with load config is 1 |
        // 4 = 5 and passes, while a shared lock, 2, does not.
        if (mode & ~ViAccessMode(VI_EXCLUSIVE_LOCK | VI_LOAD_CONFIG)) return VI_ERROR_INV_ACC_MODE;
        // Resources already registered come first, and only a TCPIP name that is not among them
        // goes on to findNetwork.
        auto resource = Registry::instance().find(name);
        if (!resource && name.isTcpip()) {
            // HiSLIP is a protocol of its own that this library does not speak.
            if (!name.isSocket() && toLower(name.deviceName).rfind("hislip", 0) == 0)
                return VI_ERROR_NIMPL_OPER;
            resource = Registry::instance().findNetwork(name);
        }
        if (!resource) return VI_ERROR_RSRC_NFOUND;
        // Filled by connect and then moved into the session, which owns it from there. A failed
        // connect returns before any session or handle exists.
        std::unique_ptr<Transport> transport;
        // The open time-out also bounds reaching a network instrument (VISA, viOpen).
        if (ViStatus s = resource->connect(timeout, transport); s < 0) return s;
        auto session = std::make_shared<Session>(resource, std::move(transport));
        // The handle is made before the lock is tried, so a failed lock can be undone through the
        // table.
        ViSession handle = HandleTable::instance().insert(session, sesn);
        resource->addListener(session);
        // The same timeout is given to this lock as to connect above. The key stays local because
        // viOpen has no output for it.
        if (mode & VI_EXCLUSIVE_LOCK) {
            std::string key;
            ViStatus s = session->lock(VI_EXCLUSIVE_LOCK, timeout, nullptr, key);
            if (s < 0) {
                // Removes the session just inserted. The caller still sees VI_NULL, because *vi is
                // set only once the lock is held.
                HandleTable::instance().close(handle);
                return s;
            }
        }
        *vi = handle;
        trace.number("vi", handle, TraceCall::Base::Hex);
        // There is no configuration store to load from.
        return (mode & VI_LOAD_CONFIG) ? VI_WARN_CONFIG_NLOADED : VI_SUCCESS;
    });
}

ViStatus _VI_FUNC viClose(ViObject vi) {
    TraceCall trace("viClose", vi);
    return traced(trace, [&]() -> ViStatus {
        // Closing VI_NULL is a warning, not an error, and is answered before the handle table is
        // asked.
        if (vi == VI_NULL) return VI_WARN_NULL_OBJECT;
        return HandleTable::instance().close(vi) ? VI_SUCCESS : VI_ERROR_INV_OBJECT;
    });
}

}  // extern "C"
