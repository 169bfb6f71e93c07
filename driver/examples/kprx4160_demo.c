// Copyright the RX4160A project contributors; licensed under the MIT licence.
/* Opens the first RX4160A of the VXI system and prints its identification, self-test result and
 * error queue. With the argument "measure" it then takes a measurement end to end: DC voltage on
 * the 10 V range, five samples on one immediate trigger, started, awaited on the operation
 * status bits, and fetched. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <visa.h>

#include "kprx4160.h"

/* Operation condition bits while a measurement is under way: measuring, waiting for trigger,
 * waiting for arm. */
#define MEASUREMENT_RUNNING_BITS (16 | 32 | 64)
#define SAMPLES 5

static int report(ViSession instr, const char* step, ViStatus status) {
    ViChar message[kprx4160_MESSAGE_BUFF_SIZE];
    if (status >= VI_SUCCESS) return 0;
    kprx4160_error_message(instr, status, message);
    fprintf(stderr, "%s failed: %s (0x%08X)\n", step, message, (unsigned)status);
    return 1;
}

static int printIdentity(ViSession instr) {
    ViChar driverRev[kprx4160_REVISION_BUFF_SIZE];
    ViChar instrRev[kprx4160_REVISION_BUFF_SIZE];
    ViChar reply[kprx4160_READ_BUFF_SIZE];
    ViChar testMessage[kprx4160_MESSAGE_BUFF_SIZE];
    ViChar errorMessage[kprx4160_MESSAGE_BUFF_SIZE];
    ViInt16 testResult = 0;
    ViInt32 errorCode = 0;

    if (report(instr, "identification", kprx4160_directIO(instr, "*IDN?\n", reply))) return 1;
    printf("instrument: %s\n", reply);
    if (report(instr, "revision query", kprx4160_revision_query(instr, driverRev, instrRev)))
        return 1;
    printf("driver revision: %s, firmware revision: %s\n", driverRev, instrRev);
    if (report(instr, "self-test", kprx4160_self_test(instr, &testResult, testMessage))) return 1;
    printf("self-test: %s (%d)\n", testMessage, testResult);
    do {
        if (report(instr, "error query", kprx4160_error_query(instr, &errorCode, errorMessage)))
            return 1;
        printf("error queue: %ld, %s\n", (long)errorCode, errorMessage);
    } while (errorCode != 0);
    return 0;
}

static int waitForMeasurement(ViSession instr) {
    const struct timespec pause = {0, 10 * 1000 * 1000};
    ViInt32 condition = MEASUREMENT_RUNNING_BITS;
    int polls;
    for (polls = 0; polls < 1000 && (condition & MEASUREMENT_RUNNING_BITS) != 0; ++polls) {
        if (report(instr, "operation condition",
                   kprx4160_queryDeviceStatusReg(instr, kprx4160_OPERATION_CONDITION, &condition)))
            return 1;
        if ((condition & MEASUREMENT_RUNNING_BITS) != 0) nanosleep(&pause, NULL);
    }
    if ((condition & MEASUREMENT_RUNNING_BITS) != 0) {
        fprintf(stderr, "the measurement did not complete\n");
        return 1;
    }
    return 0;
}

static int measure(ViSession instr) {
    ViReal64 readings[SAMPLES];
    ViInt32 count = 0;
    ViInt32 i;

    if (report(instr, "function", kprx4160_func(instr, kprx4160_FUNC_VOLT_DC))) return 1;
    if (report(instr, "range", kprx4160_voltDcRang(instr, VI_FALSE, 10.0))) return 1;
    if (report(instr, "NPLC", kprx4160_voltDcNplc(instr, 1.0))) return 1;
    if (report(instr, "trigger source", kprx4160_trigSour(instr, kprx4160_TRIG_SOUR_IMM))) return 1;
    if (report(instr, "trigger count", kprx4160_trigCoun(instr, 1))) return 1;
    if (report(instr, "sample count", kprx4160_sampCoun(instr, SAMPLES))) return 1;
    if (report(instr, "initiate", kprx4160_initImm(instr))) return 1;
    if (waitForMeasurement(instr)) return 1;
    /* SAMPLES readings were asked for, so the array has room for the whole reply. */
    if (report(instr, "fetch", kprx4160_fetc_Q(instr, readings, &count))) return 1;
    for (i = 0; i < count; ++i) printf("reading %ld: %.7g V\n", (long)(i + 1), readings[i]);
    return 0;
}

int main(int argc, char** argv) {
    ViSession instr = VI_NULL;
    int failed;

    if (report(VI_NULL, "connection", kprx4160_autoConnectToFirst(&instr))) return 1;
    failed = printIdentity(instr);
    if (!failed && argc > 1 && strcmp(argv[1], "measure") == 0) failed = measure(instr);
    kprx4160_close(instr);
    return failed;
}
