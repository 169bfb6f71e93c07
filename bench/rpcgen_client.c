// Copyright the RX4160A project contributors; licensed under the MIT licence.
/* rx_rpcgen_client: an independent minimal VXI-11 client, the peer of our VISA library's VXI-11
 * transport. Its message code is rpcgen's output of vxi11_core.x, its RPC is libtirpc's; it
 * makes the calls our library makes for the same work and nothing more.
 *
 *     rx_rpcgen_client <host> <core port> <runs> query      "SAMP:COUN?" and "*ESR?"
 *     rx_rpcgen_client <host> <core port> <runs> fetch      "FETC?" and "*ESR?"
 *
 * Each message is one device_write with END; each reply is read by device_read calls of
 * kReadSize bytes (the size of our session's read buffer) until END. The core port is given, so
 * no port mapper is asked. After two untimed runs, prints one line of JSON as rx_raw_client
 * does: the median and the fastest run in microseconds, and the bytes of the last reply. */
#define _DEFAULT_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "vxi11_core.h"

enum { kWarmUpRuns = 2, kMaxRuns = 100000, kReadSize = 65536, kEnd = 0x04, kFlagEnd = 0x08 };
static const unsigned kTimeoutMs = 10000;

static CLIENT* client;
static Device_Link deviceLink;

static double nowUs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static void die(const char* what) {
    fprintf(stderr, "rx_rpcgen_client: %s\n", what);
    exit(2);
}

static void writeMessage(const char* message) {
    Device_WriteParms parms = {
        deviceLink, kTimeoutMs, kTimeoutMs, kFlagEnd, {(u_int)strlen(message), (char*)message}};
    Device_WriteResp* resp = device_write_1(&parms, client);
    if (!resp || resp->error != 0) die("device_write failed");
}

/* Reads one reply to its END; returns its length. */
static size_t readReply(void) {
    size_t total = 0;
    for (;;) {
        Device_ReadParms parms = {deviceLink, kReadSize, kTimeoutMs, kTimeoutMs, 0, 0};
        Device_ReadResp* resp = device_read_1(&parms, client);
        if (!resp || resp->error != 0) die("device_read failed");
        total += resp->data.data_len;
        int ended = resp->reason & kEnd;
        xdr_free((xdrproc_t)xdr_Device_ReadResp, (char*)resp);
        if (ended) return total;
    }
}

static size_t exchange(const char* message) {
    writeMessage(message);
    return readReply();
}

static int compareDoubles(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc != 5) die("usage: rx_rpcgen_client <host> <core port> <runs> query|fetch");
    int runs = atoi(argv[3]);
    int fetch = strcmp(argv[4], "fetch") == 0;
    if (runs < 1 || runs > kMaxRuns || (!fetch && strcmp(argv[4], "query") != 0))
        die("1 to 100000 runs of query or fetch");
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)atoi(argv[2]));
    if (inet_pton(AF_INET, argv[1], &address.sin_addr) != 1) die("no IPv4 address");
    int sock = RPC_ANYSOCK;
    client = clnttcp_create(&address, DEVICE_CORE, DEVICE_CORE_VERSION, &sock, 0, 0);
    if (!client) die("no connection");
    struct timeval timeout = {kTimeoutMs / 1000 + 1, 0};
    clnt_control(client, CLSET_TIMEOUT, (char*)&timeout);

    Create_LinkParms parms = {0, 0, kTimeoutMs, "inst0"};
    Create_LinkResp* created = create_link_1(&parms, client);
    if (!created || created->error != 0) die("create_link failed");
    deviceLink = created->lid;

    double* times = malloc(sizeof(double) * (size_t)runs);
    if (!times) die("out of memory");
    size_t bytes = 0;
    for (int r = -kWarmUpRuns; r < runs; ++r) {
        double start = nowUs();
        bytes = exchange(fetch ? "FETC?\n" : "SAMP:COUN?\n");
        exchange("*ESR?\n");
        if (r >= 0) times[r] = nowUs() - start;
    }
    destroy_link_1(&deviceLink, client);
    clnt_destroy(client);
    qsort(times, (size_t)runs, sizeof *times, compareDoubles);
    printf(
        "{\"client\": \"rpcgen\", \"runs\": %d, \"median_us\": %.3f, \"min_us\": %.3f, "
        "\"reply_bytes\": %zu}\n",
        runs, times[runs / 2], times[0], bytes);
    return 0;
}
