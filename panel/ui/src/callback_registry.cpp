// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "callback_registry.h"

#include <map>

#include "errors.h"

namespace rxui {

namespace {

// Keeps a process-wide map from callback names to typed function pointers, filled by the
// RegisterCallback overloads and read by the find functions. The map is a function-local static,
// built on first use, so a registration made during another file's static initialisation still
// finds it ready. Nothing here locks the map or removes an entry.
std::map<std::string, AnyCallback>& registry() {
    static std::map<std::string, AnyCallback> callbacks;
    return callbacks;
}

template <typename Ptr>
Ptr find(const std::string& name, bool* foundOtherKind) {
    // Cleared first, so an unknown name leaves false and only a name held by another kind sets
    // true.
    if (foundOtherKind != nullptr) *foundOtherKind = false;
    auto it = registry().find(name);
    if (it == registry().end()) return nullptr;
    if (const Ptr* p = std::get_if<Ptr>(&it->second)) return *p;
    if (foundOtherKind != nullptr) *foundOtherKind = true;
    return nullptr;
}

}  // namespace

const char* callbackKindName(CallbackKind kind) {
    switch (kind) {
        case CallbackKind::Control: return "control";
        case CallbackKind::Panel: return "panel";
        case CallbackKind::Menu: return "menu";
    }
    return "?";
}

int registerCallback(const std::string& name, AnyCallback callback) {
    // The visit tests whichever pointer type the variant holds.
    const bool null = std::visit([](auto p) { return p == nullptr; }, callback);
    if (name.empty() || null) return fail(UIEBadArgument, "a callback needs a name and a function");
    auto [it, inserted] = registry().emplace(name, callback);
    // emplace leaves an existing entry untouched. Repeating the same pair succeeds; another
    // function, or another kind, under the same name is refused.
    if (!inserted && it->second != callback) {
        return fail(UIEDuplicateCallback,
                    "callback name \"" + name + "\" is registered for another function");
    }
    return succeed();
}

CtrlCallbackPtr findControlCallback(const std::string& name, bool* foundOtherKind) {
    return find<CtrlCallbackPtr>(name, foundOtherKind);
}

PanelCallbackPtr findPanelCallback(const std::string& name, bool* foundOtherKind) {
    return find<PanelCallbackPtr>(name, foundOtherKind);
}

MenuCallbackPtr findMenuCallback(const std::string& name, bool* foundOtherKind) {
    return find<MenuCallbackPtr>(name, foundOtherKind);
}

}  // namespace rxui

int RegisterCallback(const char* name, CtrlCallbackPtr callback) {
    // std::string cannot be built from a null pointer.
    return rxui::registerCallback(name != nullptr ? name : "", callback);
}

int RegisterCallback(const char* name, PanelCallbackPtr callback) {
    return rxui::registerCallback(name != nullptr ? name : "", callback);
}

int RegisterCallback(const char* name, MenuCallbackPtr callback) {
    return rxui::registerCallback(name != nullptr ? name : "", callback);
}
