/* Loaded into the database tool with LD_PRELOAD by the tests, to stop it at a known point:
 * just before it links a finished database into place, as it starts copying the pages of a
 * backup, or as its reading child opens an Access file; and, in another desk of the tests,
 * as a statement whose text holds TARNWICK_TEST_STATEMENT is about to run (or, on a server, to
 * be sent with others), on a file or a server ("statement"). It writes "<point> <pid>" to the file
 * named by TARNWICK_TEST_MARKER and waits there, so that a test can send a signal at exactly that
 * moment. Without the variables set, it only passes the calls on. */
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
    int (*real)(const char *, const char *) =
        (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "link");
    return real(from, to);
}

void *mdb_open(const char *path, int flags)
{
    hold("reader");
    void *(*real)(const char *, int) = (void *(*)(const char *, int))dlsym(RTLD_NEXT, "mdb_open");
    /* libmdb comes with the tool's reading module, loaded locally: not after this library in
     * the global order. */
    if (!real) {
        void *mdb = dlopen("libmdb.so.3", RTLD_LAZY | RTLD_NOLOAD);
        real = mdb ? (void *(*)(const char *, int))dlsym(mdb, "mdb_open") : NULL;
    }
    return real ? real(path, flags) : NULL;
}

static void holdAtStatement(const char *sql)
{
    const char *wanted = getenv("TARNWICK_TEST_STATEMENT");
    if (sql && wanted && strstr(sql, wanted))
        hold("statement");
}

int sqlite3_step(void *stmt)
{
    const char *(*text)(void *) = (const char *(*)(void *))dlsym(RTLD_NEXT, "sqlite3_sql");
    if (text)
        holdAtStatement(text(stmt));
    int (*real)(void *) = (int (*)(void *))dlsym(RTLD_NEXT, "sqlite3_step");
    return real(stmt);
}

/* libpq comes with the PostgreSQL module, loaded on its own, out of the global scope. */
static void *libpqCall(const char *name)
{
    void *real = dlsym(RTLD_NEXT, name);
    if (!real) {
        void *libpq = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        real = libpq ? dlsym(libpq, name) : 0;
    }
    return real;
}

typedef void *(*ExecParams)(void *, const char *, int, const void *, const char *const *,
                            const int *, const int *, int);
void *PQexecParams(void *connection, const char *command, int count, const void *types,
                   const char *const *values, const int *lengths, const int *formats, int format)
{
    holdAtStatement(command);
    ExecParams real = (ExecParams)libpqCall("PQexecParams");
    return real(connection, command, count, types, values, lengths, formats, format);
}

/* A server's transaction sends its changes with the commit, all at once: held as the statement
 * is put among them, those before it sent. */
typedef int (*SendParams)(void *, const char *, int, const void *, const char *const *, const int *,
                          const int *, int);
int PQsendQueryParams(void *connection, const char *command, int count, const void *types,
                      const char *const *values, const int *lengths, const int *formats, int format)
{
    holdAtStatement(command);
    SendParams real = (SendParams)libpqCall("PQsendQueryParams");
    return real(connection, command, count, types, values, lengths, formats, format);
}

int sqlite3_backup_step(void *backup, int pages)
{
    hold("backup");
    int (*real)(void *, int) = (int (*)(void *, int))dlsym(RTLD_NEXT, "sqlite3_backup_step");
    return real(backup, pages);
}
