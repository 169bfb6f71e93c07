// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Interface-specific operations (GPIB bus control, VXI bus signals,
// trigger mapping, USB control transfers, PXI triggers): no resource here has the hardware
// behind them, so each reports that it is not supported.
#include "api.h"

using namespace visa;

extern "C" {

ViStatus _VI_FUNC viGpibControlREN(ViSession vi, ViUInt16) {
    return unsupported("viGpibControlREN", vi);
}
ViStatus _VI_FUNC viGpibControlATN(ViSession vi, ViUInt16) {
    return unsupported("viGpibControlATN", vi);
}
ViStatus _VI_FUNC viGpibSendIFC(ViSession vi) { return unsupported("viGpibSendIFC", vi); }
ViStatus _VI_FUNC viGpibCommand(ViSession vi, ViConstBuf, ViUInt32, ViPUInt32 retCnt) {
    if (retCnt) *retCnt = 0;
    return unsupported("viGpibCommand", vi);
}
ViStatus _VI_FUNC viGpibPassControl(ViSession vi, ViUInt16, ViUInt16) {
    return unsupported("viGpibPassControl", vi);
}
ViStatus _VI_FUNC viAssertUtilSignal(ViSession vi, ViUInt16) {
    return unsupported("viAssertUtilSignal", vi);
}
ViStatus _VI_FUNC viAssertIntrSignal(ViSession vi, ViInt16, ViUInt32) {
    return unsupported("viAssertIntrSignal", vi);
}
ViStatus _VI_FUNC viMapTrigger(ViSession vi, ViInt16, ViInt16, ViUInt16) {
    return unsupported("viMapTrigger", vi);
}
ViStatus _VI_FUNC viUnmapTrigger(ViSession vi, ViInt16, ViInt16) {
    return unsupported("viUnmapTrigger", vi);
}
ViStatus _VI_FUNC viUsbControlOut(ViSession vi, ViInt16, ViInt16, ViUInt16, ViUInt16, ViUInt16,
                                  ViConstBuf) {
    return unsupported("viUsbControlOut", vi);
}
ViStatus _VI_FUNC viUsbControlIn(ViSession vi, ViInt16, ViInt16, ViUInt16, ViUInt16, ViUInt16,
                                 ViPBuf, ViPUInt16 retCnt) {
    if (retCnt) *retCnt = 0;
    return unsupported("viUsbControlIn", vi);
}
ViStatus _VI_FUNC viPxiReserveTriggers(ViSession vi, ViInt16, ViAInt16, ViAInt16,
                                       ViPInt16 failureIndex) {
    if (failureIndex) *failureIndex = -1;
    return unsupported("viPxiReserveTriggers", vi);
}

}  // extern "C"
