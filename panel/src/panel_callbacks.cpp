// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "panel_callbacks.h"

#include <userint.h>

#include "connection.h"
#include "data_menu.h"
#include "help_menu.h"
#include "operator_callbacks.h"
#include "operator_keys.h"
#include "panel_memory.h"
#include "reading_views.h"
#include "startup.h"
#include "status_panel.h"
#include "traffic_console.h"
#include "utility_commands.h"

// Makes the complete set of name-to-function bindings for the panels. The callbacks for choosing
// the instrument, for its utility commands and for the status panel are bound here directly; the
// other groups are bound by the register functions of their own modules, which
// registerPanelCallbacks() calls at its end.
#define RX_REGISTER(callback) RegisterCallback(#callback, callback)

void registerPanelCallbacks() {
    RX_REGISTER(SetWhichUUT);
    RX_REGISTER(quitMain);

    RX_REGISTER(InstrumentInitialize);
    RX_REGISTER(SelectResource);
    RX_REGISTER(chooseRecent);
    RX_REGISTER(InstrumentClose);

    RX_REGISTER(InstrumentReset);
    RX_REGISTER(InstrumentSelfTest);
    RX_REGISTER(InstrumentError);
    RX_REGISTER(Revisions);
    RX_REGISTER(DirectIO);
    RX_REGISTER(directSend);
    RX_REGISTER(quitDioPanel);
    RX_REGISTER(quitRev);

    RX_REGISTER(Status);
    RX_REGISTER(statusPollQuery);
    RX_REGISTER(statusCpollQuery);
    RX_REGISTER(statusErrorQuery);
    RX_REGISTER(statusMaskClear);
    RX_REGISTER(statusMaskUpdate);
    RX_REGISTER(statusDone);
    RX_REGISTER(quitStatusPanel);

    // From here each module binds its own callbacks, so a new one in such a group is added there
    // and not in the list above.
    registerOperatorCallbacks();
    registerReadingViewCallbacks();
    registerDataMenuCallbacks();
    registerHelpMenuCallbacks();
    registerTrafficConsoleCallbacks();
    registerOperatorKeyCallbacks();
}
