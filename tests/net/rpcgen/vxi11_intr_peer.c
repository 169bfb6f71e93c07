/* Copyright the RX4160A project contributors; licensed under the MIT licence. */
/*
 * A VXI-11 client built from rpcgen output and the system's RPC library (libtirpc), so that the
 * server's interrupt channel is checked against an encoding that is not the project's own: it
 * makes a link, serves DEVICE_INTR on loopback, asks for the channel, enables service requests
 * with a handle of the protocol's full 40 bytes, makes the instrument request service and waits
 * for device_intr_srq with that handle.
 *
 * Usage: vxi11_intr_peer <core-channel port>. Exit status 0 when the request came.
 */
#include "vxi11_core.h"
#include "vxi11_intr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

void device_intr_1(struct svc_req* request, SVCXPRT* transport);

static char handle[40];
static int requests;
static int foreignHandles;

void* device_intr_srq_1_svc(Device_SrqParms* parms, struct svc_req* request) {
    static char done;
    (void)request;
    if (parms->handle.handle_len == sizeof handle &&
        memcmp(parms->handle.handle_val, handle, sizeof handle) == 0)
        ++requests;
    else
        ++foreignHandles;
    return &done;
}

static int fail(const char* what) {
    fprintf(stderr, "vxi11_intr_peer: %s\n", what);
    return 1;
}

static int writeMessage(CLIENT* core, Device_Link link, const char* text) {
    Device_WriteParms parms = {link, 2000, 0, 0x08 /* END */, {(u_int)strlen(text), (char*)text}};
    Device_WriteResp* resp = device_write_1(&parms, core);
    return resp != NULL && resp->error == 0 && resp->size == strlen(text);
}

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: vxi11_intr_peer <core-channel port>");
    struct sockaddr_in server = {0};
    server.sin_family = AF_INET;
    server.sin_port = htons((unsigned short)atoi(argv[1]));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int coreSocket = RPC_ANYSOCK;
    CLIENT* core = clnttcp_create(&server, DEVICE_CORE, DEVICE_CORE_VERSION, &coreSocket, 0, 0);
    if (core == NULL) return fail("no core channel");
    struct timeval callTimeout = {10, 0};
    clnt_control(core, CLSET_TIMEOUT, (char*)&callTimeout);

    Create_LinkParms linkParms = {1, FALSE, 0, "inst0"};
    Create_LinkResp* link = create_link_1(&linkParms, core);
    if (link == NULL || link->error != 0) return fail("create_link failed");
    const Device_Link lid = link->lid;

    /* The interrupt server, on loopback at a port of its own; not registered with a mapper. */
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in local = {0};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (listener < 0 || bind(listener, (struct sockaddr*)&local, sizeof local) != 0 ||
        listen(listener, 4) != 0 || getsockname(listener, (struct sockaddr*)&local, &length) != 0)
        return fail("cannot listen for the interrupt channel");
    SVCXPRT* transport = svctcp_create(listener, 0, 0);
    if (transport == NULL ||
        !svc_register(transport, DEVICE_INTR, DEVICE_INTR_VERSION, device_intr_1, 0))
        return fail("cannot serve DEVICE_INTR");

    Device_RemoteFunc channel = {INADDR_LOOPBACK, ntohs(local.sin_port), DEVICE_INTR,
                                 DEVICE_INTR_VERSION, DEVICE_TCP};
    Device_Error* error = create_intr_chan_1(&channel, core);
    if (error == NULL || error->error != 0) return fail("create_intr_chan failed");
    error = create_intr_chan_1(&channel, core);
    if (error == NULL || error->error != 29)
        return fail("a second channel was not refused with 29");
    for (size_t i = 0; i < sizeof handle; ++i) handle[i] = (char)(0xA5 ^ i);
    Device_EnableSrqParms enable = {lid, TRUE, {sizeof handle, handle}};
    error = device_enable_srq_1(&enable, core);
    if (error == NULL || error->error != 0) return fail("device_enable_srq failed");

    /* The reply to the query sets message available, which the enable register summarises. */
    if (!writeMessage(core, lid, "*CLS;*SRE 16\n") || !writeMessage(core, lid, "*IDN?\n"))
        return fail("device_write failed");
    time_t until = time(NULL) + 10;
    while (requests == 0 && time(NULL) < until) {
        fd_set ready = svc_fdset;
        struct timeval slice = {0, 200000};
        int n = select(FD_SETSIZE, &ready, NULL, NULL, &slice);
        if (n > 0) svc_getreqset(&ready);
    }
    if (requests == 0) return fail("no device_intr_srq came");
    if (foreignHandles != 0) return fail("device_intr_srq carried another handle");

    Device_GenericParms poll = {lid, 0, 0, 2000};
    Device_ReadStbResp* stb = device_readstb_1(&poll, core);
    if (stb == NULL || stb->error != 0 || (stb->stb & 0x50) != 0x50)
        return fail("the status byte does not show the request");
    error = destroy_intr_chan_1(NULL, core);
    if (error == NULL || error->error != 0) return fail("destroy_intr_chan failed");
    error = destroy_intr_chan_1(NULL, core);
    if (error == NULL || error->error != 6) return fail("a second destroy was not refused with 6");
    error = destroy_link_1((Device_Link*)&lid, core);
    if (error == NULL || error->error != 0) return fail("destroy_link failed");
    svc_destroy(transport);
    clnt_destroy(core);
    printf("rpcgen client: device_intr_srq with its handle came over the interrupt channel\n");
    return 0;
}
