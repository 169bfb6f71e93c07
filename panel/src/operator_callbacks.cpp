// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "operator_callbacks.h"

#include <userint.h>

#include "acquisition.h"
#include "calc_math_controls.h"
#include "calibration_panel.h"
#include "linear_calibration_panel.h"
#include "manufacturing_tests.h"
#include "measurement_controls.h"
#include "sample_panel.h"
#include "trigger_panel.h"

// Binds the functions behind the operator's controls to their own names with RegisterCallback, so
// that panels loaded later can find a function from the text in a resource file. The macro makes
// both the text and the function pointer from one identifier, and registerOperatorCallbacks()
// applies it control group by control group. registerPanelCallbacks() runs it as one of its steps.
#define RX_REGISTER(callback) RegisterCallback(#callback, callback)

// RX_REGISTER(setRange) becomes RegisterCallback("setRange", setRange). Renaming a function
// therefore changes the name it is bound to, and the resource file must follow.
void registerOperatorCallbacks() {
    RX_REGISTER(setFunction);
    RX_REGISTER(setRange);
    RX_REGISTER(setAperture);
    RX_REGISTER(setNPLC);
    RX_REGISTER(setChan);
    RX_REGISTER(setReadType);
    RX_REGISTER(setBwDetect);

    RX_REGISTER(acqData);

    RX_REGISTER(setCalcState);
    RX_REGISTER(setCalcFunc);
    RX_REGISTER(setCalcNull);
    RX_REGISTER(setCalcHiLim);
    RX_REGISTER(setCalcLoLim);
    RX_REGISTER(setLimHiTTLT);
    RX_REGISTER(setLimLoTTLT);
    RX_REGISTER(setCalcNoRead);
    RX_REGISTER(mathFuncOn);
    RX_REGISTER(setMathFactor);
    RX_REGISTER(setMathOffset);

    RX_REGISTER(loadTrigPanel);
    RX_REGISTER(quitTrigPanel);
    RX_REGISTER(setTrigSource);
    RX_REGISTER(setTrigSlope);
    RX_REGISTER(setTrigBuff);
    RX_REGISTER(setTrigCount);
    RX_REGISTER(setTrigDelay);
    RX_REGISTER(setTrigOut);
    RX_REGISTER(setTrigOutSlope);
    RX_REGISTER(outpTrigTest);

    RX_REGISTER(loadSamplePanel);
    RX_REGISTER(quitSamplePanel);
    RX_REGISTER(setSampleParams);

    RX_REGISTER(loadCalPanel);
    RX_REGISTER(quitCalPanel);
    RX_REGISTER(setCalSecState);
    RX_REGISTER(setCalLfr);
    RX_REGISTER(setCalStore);
    RX_REGISTER(setCalDef);
    RX_REGISTER(calReset);
    RX_REGISTER(CalZero);

    RX_REGISTER(loadCalLinPanel);
    RX_REGISTER(quitCalLinPanel);
    RX_REGISTER(acqLinData);

    // The test numbers have gaps (3, 9, 13 to 19 and 24 to 31 are not bound here), so each test
    // needs its own line.
    RX_REGISTER(setMfgTest0);
    RX_REGISTER(setMfgTest1);
    RX_REGISTER(setMfgTest2);
    RX_REGISTER(setMfgTest4);
    RX_REGISTER(setMfgTest5);
    RX_REGISTER(setMfgTest6);
    RX_REGISTER(setMfgTest7);
    RX_REGISTER(setMfgTest8);
    RX_REGISTER(setMfgTest10);
    RX_REGISTER(setMfgTest11);
    RX_REGISTER(setMfgTest12);
    RX_REGISTER(setMfgTest20);
    RX_REGISTER(setMfgTest21);
    RX_REGISTER(setMfgTest22);
    RX_REGISTER(setMfgTest23);
    RX_REGISTER(setMfgTest32);
}
