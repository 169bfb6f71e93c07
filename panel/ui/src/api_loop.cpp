// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "dispatcher.h"
#include "errors.h"
#include "ui_state.h"
#include "userint.h"

// Runs, ends and polls the event loop by handing over to the dispatcher. Functions that need a
// running application create or check it first through ensureApplication and stop with
// UIEBadArgument if that fails.
int RunUserInterface() {
    if (!rxui::ensureApplication()) return UIEBadArgument;
    rxui::succeed();
    return rxui::runLoop();
}

int QuitUserInterface(int code) {
    rxui::quitLoop(code);
    return rxui::succeed();
}

int ProcessSystemEvents() {
    if (!rxui::ensureApplication()) return UIEBadArgument;
    rxui::processPendingEvents();
    return rxui::succeed();
}

int GetUserEvent(int waitMode, int* panel, int* control) {
    if (waitMode != VAL_NO_WAIT && waitMode != VAL_WAIT) {
        return rxui::fail(UIEBadArgument, "GetUserEvent: the wait mode is VAL_NO_WAIT or VAL_WAIT");
    }
    if (!rxui::ensureApplication()) return UIEBadArgument;
    // Success is recorded before the wait, since the return value belongs to takeUserEvent.
    rxui::succeed();
    return rxui::takeUserEvent(waitMode == VAL_WAIT, panel, control);
}

unsigned long GetOperatorActionCount() { return rxui::operatorActionCount(); }
