// Copyright the RX4160A project contributors; licensed under the MIT licence.
/* rx_min_server: the least a server of the simulator server's shape does, the floor its
 * throughput is compared with: one thread per connection, recv, a fixed reply to each line,
 * send. It listens on 127.0.0.1 only and ends by itself after the given seconds.
 *
 *     rx_min_server <ports> <seconds>
 *
 * Listens on <ports> free ports and prints them, comma separated, on one line. */
#define _POSIX_C_SOURCE 200809L
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum { kMaxPorts = 64, kBuffer = 4096 };

static void* serveConnection(void* argument) {
    int fd = (int)(long)argument;
    char buffer[kBuffer];
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (;;) {
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        int lines = 0;
        for (ssize_t i = 0; i < got; ++i) lines += buffer[i] == '\n';
        for (int i = 0; i < lines; ++i)
            if (send(fd, "1\n", 2, 0) != 2) goto done;
    }
done:
    close(fd);
    return NULL;
}

static void* acceptConnections(void* argument) {
    int listener = (int)(long)argument;
    for (;;) {
        int fd = accept(listener, NULL, NULL);
        if (fd < 0) continue;
        pthread_t thread;
        if (pthread_create(&thread, NULL, serveConnection, (void*)(long)fd) != 0)
            close(fd);
        else
            pthread_detach(thread);
    }
    return NULL;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: rx_min_server <ports> <seconds>\n");
        return 2;
    }
    int ports = atoi(argv[1]);
    int seconds = atoi(argv[2]);
    if (ports < 1 || ports > kMaxPorts || seconds < 1 || seconds > 3600) return 2;
    for (int i = 0; i < ports; ++i) {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in address;
        socklen_t length = sizeof address;
        memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 ||
            listen(listener, 128) != 0 ||
            getsockname(listener, (struct sockaddr*)&address, &length) != 0) {
            perror("rx_min_server");
            return 2;
        }
        printf("%s%d", i ? "," : "", ntohs(address.sin_port));
        pthread_t thread;
        if (pthread_create(&thread, NULL, acceptConnections, (void*)(long)listener) != 0) return 2;
        pthread_detach(thread);
    }
    printf("\n");
    fflush(stdout);
    sleep((unsigned)seconds);
    return 0;
}
