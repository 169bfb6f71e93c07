// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The main panel's calculate and math areas: calculate state and function, null offset, the two
// limits and the TTL line of each, the no-read option, math state, factor and offset. Each
// control writes its setting, reads it back and reports a mismatch; the calculate controls then
// redraw only the calculate area, the math controls the whole main panel, and the no-read switch
// nothing. The offset, limit, factor and math-offset callbacks also serve the "last reading"
// button beside their value control: pressed, the instrument takes the value from its last
// reading and the value typed is not compared.

// Control callbacks of the main panel.
int setCalcState(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setCalcFunc(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setCalcNull(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setCalcHiLim(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setCalcLoLim(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setLimHiTTLT(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setLimLoTTLT(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
// Set and read with the direct commands "CALC:NOR %d" and "CALC:NOR?".
int setCalcNoRead(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int mathFuncOn(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int setMathFactor(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int setMathOffset(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
