/* Preloaded into a process the benchmarks run: at its end it writes its peak memory (VmHWM of
   /proc/self/status, in kB) to the file named by TARNWICK_PEAK_FILE. The rusage a parent gets
   counts the parent's own memory at the fork, so it cannot tell. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

__attribute__((destructor)) static void tellPeak(void)
{
    const char *to = getenv("TARNWICK_PEAK_FILE");
    FILE *status = fopen("/proc/self/status", "r");
    if (!to || !status)
        return;
    char line[256];
    long peak = -1;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0)
            peak = strtol(line + 6, NULL, 10);
    fclose(status);
    FILE *out = fopen(to, "w");
    if (out) {
        fprintf(out, "%ld\n", peak);
        fclose(out);
    }
}
