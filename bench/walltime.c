/* SPDX-FileCopyrightText: 2026 The wordlist authors
   SPDX-License-Identifier: MIT */

/* walltime RUNS PROGRAM [ARG...] [-- PROGRAM [ARG...]]...
   Starts each PROGRAM in turn, RUNS rounds of A B C ..., so that the
   machine's drift falls on all of them alike, and prints the median wall
   time of one run of each, in microseconds, a line each. Each run gets
   walltime's own environment, and stdin and stdout on /dev/null; a run that
   does not exit with status 0 stops the measurement. */
/* A feature test macro: a reserved name that is the program's to define. */
/* NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static const double MICROSECONDS_PER_SECOND = 1e6;
static const double NANOSECONDS_PER_MICROSECOND = 1e3;

static double now(void)
{
    struct timespec t = {0, 0};
    (void)clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * MICROSECONDS_PER_SECOND +
           (double)t.tv_nsec / NANOSECONDS_PER_MICROSECOND;
}

/* Says "walltime: WHAT: WHY" on stderr and returns status, for main to exit
   with. */
static int fail(int status, const char* what, const char* why)
{
    (void)fprintf(stderr, "walltime: %s: %s\n", what, why);
    return status;
}

/* qsort's order for doubles. */
static int compare(const void* a, const void* b) /* NOLINT(bugprone-easily-swappable-parameters) */
{
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return (x > y) - (x < y);
}

/* RUNS as a number: a whole number from 1 to RUNS_MOST, digits only, or 0
   where it is anything else. */
static long parseRuns(const char* text)
{
    static const long RUNS_MOST = 100000000L;
    char* end = NULL;
    errno = 0;
    const long runs = strtol(text, &end, 10); /* NOLINT(cert-err34-c): end and errno say */
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || runs < 1 ||
        runs > RUNS_MOST) {
        return 0;
    }
    return runs;
}

/* Splits argv[2...] into programs at each "--", which becomes the NULL that
   ends the arguments of the program before it, and points programs[p] at the
   first word of each. Returns how many there are, or 0 where one is empty. */
static int split(int argc, char** argv, char** programs[])
{
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        const int starts = i == 2 || argv[i - 1] == NULL;
        if (strcmp(argv[i], "--") == 0) {
            if (starts || i + 1 == argc) {
                return 0;
            }
            argv[i] = NULL;
        } else if (starts) {
            programs[count++] = &argv[i];
        }
    }
    return count;
}

/* Runs one program to its end and returns its wall time, or a negative
   number where it did not start or did not exit with status 0. */
static double runOnce(char** args, const posix_spawn_file_actions_t* actions)
{
    pid_t pid = 0;
    int status = 0;
    const double start = now();
    const int error = posix_spawn(&pid, args[0], actions, NULL, args, environ);
    if (error != 0) {
        return fail(-1, args[0], strerror(error));
    }
    if (waitpid(pid, &status, 0) < 0) {
        return fail(-1, "waitpid", strerror(errno));
    }
    if (status != 0) {
        return fail(-1, args[0], "did not exit with status 0");
    }
    return now() - start;
}

/* Fills times[p * runs + r] with the wall time of program p in round r.
   Returns 0, or 1 where a run failed. */
static int measure(int count, char** programs[], long runs, double* times)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0 ||
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) != 0) {
        return fail(1, "/dev/null", "cannot be set up as the runs' stdin and stdout");
    }
    for (long r = 0; r < runs; ++r) {
        for (int p = 0; p < count; ++p) {
            const double time = runOnce(programs[p], &actions);
            if (time < 0) {
                return 1;
            }
            times[(size_t)p * (size_t)runs + (size_t)r] = time;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    /* There are fewer programs than arguments. */
    char*** programs = malloc(sizeof(char**) * (size_t)argc);
    if (programs == NULL) {
        return fail(1, "malloc", strerror(errno));
    }
    const long runs = argc < 2 ? 0 : parseRuns(argv[1]);
    const int count = split(argc, argv, programs);
    if (runs < 1 || count == 0) {
        (void)fputs("usage: walltime RUNS PROGRAM [ARG...] [-- PROGRAM [ARG...]]...\n"
                    "RUNS is a whole number from 1 to 100000000\n",
                    stderr);
        free(programs);
        return 2;
    }
    double* times = malloc(sizeof(double) * (size_t)runs * (size_t)count);
    if (times == NULL) {
        free(programs);
        return fail(1, "malloc", strerror(errno));
    }
    int status = measure(count, programs, runs, times);
    for (int p = 0; p < count && status == 0; ++p) {
        double* mine = times + (size_t)p * (size_t)runs;
        qsort(mine, (size_t)runs, sizeof *mine, compare);
        const double median = runs % 2 ? mine[runs / 2] : (mine[runs / 2 - 1] + mine[runs / 2]) / 2;
        if (printf("%.1f\n", median) < 0) {
            status = fail(1, "stdout", strerror(errno));
        }
    }
    free(times);
    free(programs);
    return status;
}
