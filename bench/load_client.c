// Copyright the RX4160A project contributors; licensed under the MIT licence.
/* rx_load_client: a server's throughput under many clients, measured from outside. Each client
 * is one thread with one connection; it sends its next query as soon as the last is answered.
 *
 *     rx_load_client <host> <port>[,<port>...] <clients> <milliseconds> [query]
 *
 * Client i connects to the i-th port of the list (round robin). The query (default "*OPC?\n",
 * C escapes decoded) must be answered by one line. Every client stops by itself when the time
 * is up, or after kMaxQueries queries. Prints one line of JSON: the clients, the queries
 * answered, the seconds and the rate a second. */
#define _POSIX_C_SOURCE 200809L
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { kMaxClients = 256, kMaxPorts = 64, kMaxQueries = 10000000, kReplyBuffer = 4096 };

struct Client {
    pthread_t thread;
    struct sockaddr_in address;
    long queries;
    int failed;
};

static const char* query = "*OPC?\n";
static size_t queryLength;
static double stopAt;
static pthread_barrier_t start;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static char* unescape(const char* text) {
    char* out = malloc(strlen(text) + 1);
    size_t n = 0;
    if (!out) return NULL;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        if (c == '\\' && text[i + 1] != '\0') {
            char e = text[++i];
            c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        out[n++] = c;
    }
    out[n] = '\0';
    return out;
}

static void* runClient(void* argument) {
    struct Client* client = argument;
    char reply[kReplyBuffer];
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    if (fd < 0 || setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0 ||
        connect(fd, (struct sockaddr*)&client->address, sizeof client->address) != 0) {
        client->failed = 1;
    }
    /* Every client starts together, so that the time counts only clients at work. */
    pthread_barrier_wait(&start);
    while (!client->failed && client->queries < kMaxQueries && now() < stopAt) {
        if (send(fd, query, queryLength, 0) != (ssize_t)queryLength) {
            client->failed = 1;
            break;
        }
        for (;;) {
            ssize_t got = recv(fd, reply, sizeof reply, 0);
            if (got <= 0) {
                client->failed = 1;
                break;
            }
            if (reply[got - 1] == '\n') break;
        }
        if (!client->failed) ++client->queries;
    }
    if (fd >= 0) close(fd);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: rx_load_client <host> <port>[,<port>...] <clients> <ms> [query]\n");
        return 2;
    }
    int ports[kMaxPorts];
    int portCount = 0;
    for (char* p = strtok(argv[2], ","); p && portCount < kMaxPorts; p = strtok(NULL, ","))
        ports[portCount++] = atoi(p);
    int clients = atoi(argv[3]);
    double milliseconds = atof(argv[4]);
    if (argc > 5) query = unescape(argv[5]);
    if (!query || portCount == 0 || clients < 1 || clients > kMaxClients || milliseconds <= 0 ||
        milliseconds > 600000) {
        fprintf(stderr, "rx_load_client: bad arguments\n");
        return 2;
    }
    queryLength = strlen(query);
    struct Client* all = calloc((size_t)clients, sizeof *all);
    if (!all) return 2;
    pthread_barrier_init(&start, NULL, (unsigned)clients + 1);
    stopAt = 1e300;
    for (int i = 0; i < clients; ++i) {
        all[i].address.sin_family = AF_INET;
        all[i].address.sin_port = htons((unsigned short)ports[i % portCount]);
        if (inet_pton(AF_INET, argv[1], &all[i].address.sin_addr) != 1) {
            fprintf(stderr, "rx_load_client: %s is no IPv4 address\n", argv[1]);
            return 2;
        }
        if (pthread_create(&all[i].thread, NULL, runClient, &all[i]) != 0) return 2;
    }
    double begin = now();
    stopAt = begin + milliseconds / 1000;
    pthread_barrier_wait(&start);
    long total = 0;
    int failed = 0;
    for (int i = 0; i < clients; ++i) {
        pthread_join(all[i].thread, NULL);
        total += all[i].queries;
        failed += all[i].failed;
    }
    double seconds = now() - begin;
    printf(
        "{\"clients\": %d, \"queries\": %ld, \"seconds\": %.3f, \"rate\": %.0f, \"failed\": %d}\n",
        clients, total, seconds, total / seconds, failed);
    return failed ? 1 : 0;
}
