/* The floor of read_and_split.h as a program of its own: prints the number
   of words of FILE. Usage: read_and_split FILE */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "read_and_split.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: read_and_split FILE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  unsigned long words = ReadAndSplitWords(fd);
  close(fd);
  printf("%lu\n", words);
  return 0;
}
