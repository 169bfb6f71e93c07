// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "operator_keys.h"

#include <Rxpanel.h>
#include <userint.h>

#include "acquisition.h"
#include "startup.h"

namespace {

// PANEL_ACQUIRE: 1 with "Run" while idle, 0 with "Abort" while cycles run.
constexpr int kIdle = 1;
constexpr int kRunning = 0;

int acquireButton() {
    int value = kIdle;
    GetCtrlVal(panelHandle, PANEL_ACQUIRE, &value);
    return value;
}

// What a press on the button does: flips it and runs its callback.
void pressAcquire(int to) {
    SetCtrlVal(panelHandle, PANEL_ACQUIRE, to);
    acqData(panelHandle, PANEL_ACQUIRE, EVENT_COMMIT, nullptr, 0, 0);
}

}  // namespace

void runFromKeyboard(int, int, void*, int) {
    if (acquireButton() == kIdle) pressAcquire(kRunning);
}

void abortFromKeyboard(int, int, void*, int) {
    if (acquireButton() == kRunning) pressAcquire(kIdle);
}

void toggleContinuous(int, int, void*, int) {
    int on = 0;
    GetCtrlVal(panelHandle, PANEL_CONTINUOUS, &on);
    SetCtrlVal(panelHandle, PANEL_CONTINUOUS, on != 0 ? 0 : 1);
}

void registerOperatorKeyCallbacks() {
    RegisterCallback("runFromKeyboard", runFromKeyboard);
    RegisterCallback("abortFromKeyboard", abortFromKeyboard);
    RegisterCallback("toggleContinuous", toggleContinuous);
}
