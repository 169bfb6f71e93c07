// Copyright the RX4160A project contributors; licensed under the MIT licence.
/* rx_raw_client: the least a client can do to exchange SCPI messages with the simulator server
 * over a raw socket, and so the limit every other client is compared with. No library between
 * the program and the kernel: one send per message, receives until the reply's line feed.
 *
 *     rx_raw_client <host> <port> <runs> <message>...
 *
 * Each message is sent as given, with C escapes (\n) decoded; one that contains '?' waits for
 * its reply. One run is all the messages in turn. After two untimed runs, prints one line of
 * JSON: the median and the fastest run in microseconds, and the bytes of the last reply. */
#define _POSIX_C_SOURCE 200809L
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

enum { kWarmUpRuns = 2, kMaxMessages = 16, kMaxRuns = 1000000 };
/* Bounds what one reply may hold: a full reading memory of 20,000 readings is about 340 KB. */
static const size_t kMaxReply = 8u << 20;

static void die(const char* what) {
    perror(what);
    exit(2);
}

/* Decodes the escapes \n, \r, \t and \\ in place. */
static size_t unescape(char* text) {
    size_t out = 0;
    for (size_t in = 0; text[in] != '\0'; ++in) {
        char c = text[in];
        if (c == '\\' && text[in + 1] != '\0') {
            char e = text[++in];
            c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        text[out++] = c;
    }
    text[out] = '\0';
    return out;
}

/* Loopback only: the comparison measures this machine's kernel, not a network. */
static int connectTo(const char* host, const char* port) {
    struct addrinfo hints = {0};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = NULL;
    if (getaddrinfo(host, port, &hints, &found) != 0 || found == NULL) {
        fprintf(stderr, "rx_raw_client: cannot resolve %s:%s\n", host, port);
        exit(2);
    }
    int fd = -1;
    for (struct addrinfo* a = found; a != NULL && fd < 0; a = a->ai_next) {
        const int loopback =
            a->ai_family == AF_INET
                ? (ntohl(((struct sockaddr_in*)a->ai_addr)->sin_addr.s_addr) >> 24) == 127
                : a->ai_family == AF_INET6 &&
                      IN6_IS_ADDR_LOOPBACK(&((struct sockaddr_in6*)a->ai_addr)->sin6_addr);
        if (!loopback) continue;
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        fprintf(stderr, "rx_raw_client: no loopback connection to %s:%s\n", host, port);
        exit(2);
    }
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    struct timeval timeout = {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return fd;
}

static void sendAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t sent = send(fd, bytes, length, MSG_NOSIGNAL);
        if (sent <= 0) die("send");
        bytes += sent;
        length -= (size_t)sent;
    }
}

/* Receives through the line feed that ends a reply; returns its length. The reply is read in
 * large pieces straight into `buffer`, as a client that knows nothing follows it may. */
static size_t receiveReply(int fd, char* buffer, size_t capacity) {
    size_t length = 0;
    for (;;) {
        if (length == capacity) {
            fprintf(stderr, "rx_raw_client: reply longer than %zu bytes\n", capacity);
            exit(2);
        }
        ssize_t got = recv(fd, buffer + length, capacity - length, 0);
        if (got <= 0) die("recv (connection closed or time-out)");
        length += (size_t)got;
        if (buffer[length - 1] == '\n') return length;
    }
}

static double nowMicroseconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int byValue(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: rx_raw_client <host> <port> <runs> <message>...\n");
        return 1;
    }
    const int runs = atoi(argv[3]);
    const int messages = argc - 4;
    if (runs < 1 || runs > kMaxRuns || messages > kMaxMessages) {
        fprintf(stderr, "rx_raw_client: 1 to %d runs and at most %d messages\n", kMaxRuns,
                kMaxMessages);
        return 1;
    }
    size_t lengths[kMaxMessages];
    int queries[kMaxMessages];
    for (int m = 0; m < messages; ++m) {
        lengths[m] = unescape(argv[4 + m]);
        queries[m] = strchr(argv[4 + m], '?') != NULL;
    }

    const int fd = connectTo(argv[1], argv[2]);
    char* reply = malloc(kMaxReply);
    double* times = malloc(sizeof(double) * (size_t)runs);
    if (reply == NULL || times == NULL) die("malloc");
    size_t replyLength = 0;
    for (int run = -kWarmUpRuns; run < runs; ++run) {
        const double start = nowMicroseconds();
        for (int m = 0; m < messages; ++m) {
            sendAll(fd, argv[4 + m], lengths[m]);
            if (queries[m]) replyLength = receiveReply(fd, reply, kMaxReply);
        }
        if (run >= 0) times[run] = nowMicroseconds() - start;
    }
    close(fd);
    qsort(times, (size_t)runs, sizeof(double), byValue);
    printf(
        "{\"client\": \"raw\", \"runs\": %d, \"median_us\": %.3f, \"min_us\": %.3f, "
        "\"reply_bytes\": %zu}\n",
        runs, times[runs / 2], times[0], replyLength);
    free(times);
    free(reply);
    return 0;
}
