/* The least any import must do: read a file in 64 kB blocks and split it
   into words, each byte's class looked up in a 256-entry table. Prints the
   number of words. Usage: read_and_split FILE */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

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
  /* 1 for a byte that separates words: blanks, commas and line ends. */
  unsigned char separator[256] = {0};
  separator[' '] = separator[','] = separator['\t'] = separator['\n'] = separator['\r'] = 1;
  static unsigned char block[1 << 16];
  unsigned long words = 0;
  unsigned char inWord = 0;
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) {
      unsigned char isWord = !separator[block[i]];
      words += isWord & !inWord;
      inWord = isWord;
    }
  }
  close(fd);
  printf("%lu\n", words);
  return 0;
}
