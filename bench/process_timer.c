/* Times whole processes: runs groups of commands RUNS times each, the groups taking
 * turns (and the order turning round every run), and prints each group's median and
 * mean wall time in microseconds. A group is one or more commands run one after the
 * other, started directly (no shell), so that nothing but the programs is timed.
 *   process_timer RUNS -- NAME CMD ARGS... [+ CMD ARGS...] [-- NAME CMD ...]...
 * Prints one line per group: NAME MEDIAN_US MEAN_US. Exits 1 when a command fails. */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { kMaxGroups = 8, kMaxCommands = 8 };

struct Group {
  const char* name;
  char** commands[kMaxCommands];
  int command_count;
  double* times;
};

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

/* Runs the group's commands in order; returns the wall time in microseconds, or -1. */
static double RunGroup(const struct Group* group) {
  const double start = Now();
  for (int i = 0; i < group->command_count; ++i) {
    pid_t pid;
    if (posix_spawnp(&pid, group->commands[i][0], NULL, NULL, group->commands[i], environ) != 0)
      return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1;
  }
  return Now() - start;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[2], "--") != 0) {
    fputs("usage: process_timer RUNS -- NAME CMD ARGS... [+ CMD...] [-- NAME ...]\n", stderr);
    return 2;
  }
  const int runs = atoi(argv[1]);
  struct Group groups[kMaxGroups];
  int group_count = 0;
  for (int i = 2; i < argc;) {
    if (strcmp(argv[i], "--") != 0 || i + 2 >= argc || group_count == kMaxGroups) return 2;
    struct Group* group = &groups[group_count++];
    argv[i] = NULL;
    group->name = argv[i + 1];
    group->command_count = 0;
    i += 2;
    while (i < argc && strcmp(argv[i], "--") != 0) {
      if (group->command_count == kMaxCommands) return 2;
      group->commands[group->command_count++] = &argv[i];
      while (i < argc && strcmp(argv[i], "--") != 0 && strcmp(argv[i], "+") != 0) ++i;
      if (i < argc && strcmp(argv[i], "+") == 0) argv[i++] = NULL;
    }
    group->times = calloc((size_t)runs, sizeof(double));
  }
  /* "--" separators end the argument lists too. */
  for (int i = 0; i < argc; ++i)
    if (argv[i] != NULL && strcmp(argv[i], "--") == 0) argv[i] = NULL;
  for (int run = 0; run < runs; ++run) {
    for (int k = 0; k < group_count; ++k) {
      const int g = run % 2 == 0 ? k : group_count - 1 - k;
      const double time = RunGroup(&groups[g]);
      if (time < 0) {
        fprintf(stderr, "process_timer: a command of %s failed\n", groups[g].name);
        return 1;
      }
      groups[g].times[run] = time;
    }
  }
  for (int g = 0; g < group_count; ++g) {
    double sum = 0;
    for (int run = 0; run < runs; ++run) sum += groups[g].times[run];
    qsort(groups[g].times, (size_t)runs, sizeof(double), Compare);
    const double median = runs % 2 ? groups[g].times[runs / 2]
                                   : (groups[g].times[runs / 2 - 1] + groups[g].times[runs / 2]) / 2;
    printf("%s %.0f %.0f\n", groups[g].name, median, sum / runs);
  }
  return 0;
}
