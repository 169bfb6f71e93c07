// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "errors.h"

#include "userint.h"

namespace rxui {

namespace {

// Keeps one process-wide detail text for the most recent result and maps error codes to fixed
// messages. fail(), succeed() and result() write the text as API calls end, and
// GetUILErrorDetail() hands it out. Success clears it, so the detail does not outlive a later
// successful call that reports through these functions.
std::string& lastDetail() {
    static std::string detail;
    return detail;
}

}  // namespace

int fail(int code, const std::string& detail) {
    lastDetail() = detail;
    return code;
}

int succeed() {
    lastDetail().clear();
    return UIENoError;
}

int result(int code) {
    // Zero and positive codes both count as success, so a function may pass a count or an index
    // through here.
    if (code >= 0) {
        lastDetail().clear();
    } else {
        lastDetail() = GetUILErrorString(code);
    }
    return code;
}

}  // namespace rxui

// Returns string literals, which stay valid for the whole run and must not be freed. An unlisted
// code gets the default text, never null.
const char* GetUILErrorString(int errorCode) {
    switch (errorCode) {
        case UIENoError: return "no error";
        case UIEBadPanelHandle: return "the panel handle is not valid";
        case UIEBadControlId: return "the panel has no control with this id";
        case UIEBadMenuBarHandle: return "the menu bar handle is not valid";
        case UIEBadMenuItemId: return "the menu bar has no menu or item with this id";
        case UIEFileNotFound: return "the resource file was not found";
        case UIEBadResourceFile: return "the resource file has an error";
        case UIEResourceNotFound: return "the resource file has no panel with this resource number";
        case UIECallbackNotFound: return "a callback named in the resource file is not registered";
        case UIETypeMismatch: return "the value's type does not suit the control";
        case UIEValueOutOfRange: return "the value does not fit";
        case UIEIndexOutOfRange: return "no item or line at this index";
        case UIEValueNotInList: return "the list has no item with this value";
        case UIEBadAttribute:
            return "the attribute does not apply, or its value has the wrong type";
        case UIETextTruncated: return "the text was cut to fit the buffer";
        case UIEBadArgument: return "an argument is not valid";
        case UIEDuplicateCallback: return "the callback name is registered for another function";
        case UIEBadParent: return "the parent panel handle is not valid";
        case UIEWrongControlKind: return "the operation does not apply to this kind of control";
        default: return "unknown user-interface error";
    }
}

// Points into the shared string, so the next fail(), succeed() or result() may change or
// invalidate it; a caller that needs it longer must copy it. After a success it is empty, not
// null.
const char* GetUILErrorDetail() { return rxui::lastDetail().c_str(); }
