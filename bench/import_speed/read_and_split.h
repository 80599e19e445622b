/* The least any import must do: read a file in 64 kB blocks and split it
   into words at blanks, commas and line ends, each byte's class looked up in
   a 256-entry table. The floor that the import's speed is compared with, in
   C so that the script's stand-alone program and the benchmark share it. */
#ifndef KIVO_READ_AND_SPLIT_H
#define KIVO_READ_AND_SPLIT_H

#include <unistd.h>

/* The words of what is left to read of `fd`. */
static inline unsigned long ReadAndSplitWords(int fd) {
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
  return words;
}

#endif
