/* Loaded into the database tool with LD_PRELOAD by the tests, to stop it at a known point:
 * just before it links a finished database into place, or as its reading child opens an
 * Access file. It writes "<point> <pid>" to the file named by TARNWICK_TEST_MARKER and waits
 * there, so that a test can send a signal at exactly that moment. Without the variables set,
 * it only passes the calls on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void hold(const char *point)
{
    const char *wanted = getenv("TARNWICK_TEST_HOLD");
    const char *marker = getenv("TARNWICK_TEST_MARKER");
    if (!wanted || !marker || strcmp(wanted, point) != 0)
        return;
    char line[64];
    const int size = snprintf(line, sizeof line, "%s %ld\n", point, (long)getpid());
    const int fd = open(marker, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        if (write(fd, line, (size_t)size) < 0) {
        }
        close(fd);
    }
    sleep(30);
}

int link(const char *from, const char *to)
{
    hold("link");
    int (*real)(const char *, const char *) = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "link");
    return real(from, to);
}

void *mdb_open(const char *path, int flags)
{
    hold("reader");
    void *(*real)(const char *, int) = (void *(*)(const char *, int))dlsym(RTLD_NEXT, "mdb_open");
    return real(path, flags);
}
