/* walltime RUNS PROGRAM... : starts each PROGRAM in turn, RUNS rounds of
   A B C ..., so that the machine's drift falls on all of them alike, and
   prints the median wall time of one run of each, in microseconds, a line
   each. Each run gets walltime's own environment, and stdin and stdout on
   /dev/null; a PROGRAM is a path, with its arguments split at spaces. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { MAX_PROGRAMS = 8, MAX_ARGS = 16 };

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int compare(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: walltime RUNS PROGRAM...\n");
        return 2;
    }
    const long runs = strtol(argv[1], NULL, 10);
    const int programs = argc - 2;
    if (runs < 1 || programs > MAX_PROGRAMS) {
        fprintf(stderr, "walltime: RUNS must be positive, and at most %d programs\n", MAX_PROGRAMS);
        return 2;
    }
    char* args[MAX_PROGRAMS][MAX_ARGS + 1];
    for (int p = 0; p < programs; ++p) {
        int n = 0;
        for (char* word = strtok(argv[p + 2], " "); word != NULL && n < MAX_ARGS;
             word = strtok(NULL, " ")) {
            args[p][n++] = word;
        }
        args[p][n] = NULL;
    }
    double* times = malloc(sizeof(double) * (size_t)runs * (size_t)programs);
    if (times == NULL) {
        perror("walltime");
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    for (long r = 0; r < runs; ++r) {
        for (int p = 0; p < programs; ++p) {
            pid_t pid;
            int status;
            const double start = now();
            const int error = posix_spawn(&pid, args[p][0], &actions, NULL, args[p], environ);
            if (error != 0 || waitpid(pid, &status, 0) < 0 || status != 0) {
                fprintf(stderr, "walltime: %s did not run cleanly\n", args[p][0]);
                return 1;
            }
            times[(size_t)p * (size_t)runs + (size_t)r] = now() - start;
        }
    }
    for (int p = 0; p < programs; ++p) {
        double* mine = times + (size_t)p * (size_t)runs;
        qsort(mine, (size_t)runs, sizeof *mine, compare);
        printf("%.1f\n", runs % 2 ? mine[runs / 2] : (mine[runs / 2 - 1] + mine[runs / 2]) / 2);
    }
    return 0;
}
