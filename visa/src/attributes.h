// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Every attribute the library knows is one row of a table: its id, name, type (and so the exact
// width viGetAttribute writes and viSetAttribute takes), whether it can be set, whether it is a
// global attribute of the resource, the objects that have it, and how it is read and set.
// viGetAttribute, viSetAttribute and the attribute part of search expressions all use it.

#include "search_expression.h"

#include <visa.h>

#include <string>

namespace visa {

class Resource;
class Session;
class SessionBase;
class EventObject;

enum class AttributeType { UInt8, UInt16, Int16, Boolean, UInt32, Int32, UInt64, String };

// What an attribute is read from. `resource` alone is enough for global attributes (the
// search-expression case); local ones need `base`, the session or resource manager.
struct AttributeContext {
    const Resource* resource = nullptr;
    SessionBase* base = nullptr;
    Session* session = nullptr;
    const EventObject* event = nullptr;
    unsigned profile = 0;  // the kind of object, one of the profile bits of attributes.cpp
};

AttributeContext contextOfResourceManager(SessionBase& rm);
AttributeContext contextOfSession(Session& session);
AttributeContext contextOfEvent(const EventObject& event);
AttributeContext contextOfResource(const Resource& resource);

// viGetAttribute: writes exactly the attribute's width to `out` (at most 256 bytes, NUL
// included, for strings). The caller holds the object's lock.
ViStatus getAttribute(const AttributeContext& context, ViAttr id, void* out);
// viSetAttribute: uses only the attribute's width of `value`. The caller holds the lock.
ViStatus setAttribute(const AttributeContext& context, ViAttr id, ViAttrState value);

// For search expressions: global attributes by name, and their values for a resource.
bool lookupGlobalAttribute(std::string_view name, ViAttr& id, bool& isString);
bool globalAttributeValue(const Resource& resource, ViAttr id, AttributeValue& value);

}  // namespace visa
