/* Runs a command (standard input and output passed on) and writes the CPU
   seconds (user + system) it used, to the microsecond, to RESULT_FILE.
   Exits with the command's status.
   Usage: cpu_time RESULT_FILE COMMAND [ARGS...] */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: cpu_time RESULT_FILE COMMAND [ARGS...]\n");
    return 2;
  }
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) < 0) {
    perror("cpu_time");
    return 1;
  }
  double seconds = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  FILE* result = fopen(argv[1], "w");
  if (!result) {
    perror(argv[1]);
    return 1;
  }
  fprintf(result, "%.6f\n", seconds);
  fclose(result);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
