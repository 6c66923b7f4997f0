/* The I/O floor of an assembler run: a process that reads a source file whole and
 * writes an S19 file of a given size, and does nothing else. Its S1 records carry the
 * source's own bytes, formatted through a table of hexadecimal pairs, so it does the
 * reading, the formatting and the writing that any assembler must do, and no assembling.
 * With --replace the output is written as morva-asm writes it: to a new temporary file
 * beside it, then renamed over the old one (so that no partial file is ever left).
 *   io_floor SOURCE OUTPUT SIZE [--replace] */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const int replace = argc == 5 && strcmp(argv[4], "--replace") == 0;
  if (argc != 4 && !replace) {
    fputs("usage: io_floor SOURCE OUTPUT SIZE [--replace]\n", stderr);
    return 2;
  }
  const size_t size = (size_t)strtoul(argv[3], NULL, 10);
  int fd = open(argv[1], O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return 2;
  unsigned char* source = malloc((size_t)info.st_size + 1);
  char* out = malloc(size + 80);
  if (source == NULL || out == NULL) return 2;
  size_t length = 0;
  for (ssize_t n; (n = read(fd, source + length, (size_t)info.st_size + 1 - length)) > 0;)
    length += (size_t)n;
  close(fd);
  static const char digits[] = "0123456789ABCDEF";
  char pairs[512];
  for (int value = 0; value < 256; ++value) {
    pairs[value * 2] = digits[value >> 4];
    pairs[value * 2 + 1] = digits[value & 15];
  }
  /* S1 records of 32 data bytes each, until the text has the size asked for. */
  size_t written = 0;
  size_t from = 0;
  unsigned address = 0xB600;
  while (written < size) {
    char* record = out + written;
    unsigned sum = 35 + (address >> 8) + (address & 0xFF);
    record[0] = 'S';
    record[1] = '1';
    record[2] = pairs[35 * 2];
    record[3] = pairs[35 * 2 + 1];
    record[4] = pairs[(address >> 8) * 2];
    record[5] = pairs[(address >> 8) * 2 + 1];
    record[6] = pairs[(address & 0xFF) * 2];
    record[7] = pairs[(address & 0xFF) * 2 + 1];
    for (int i = 0; i < 32; ++i) {
      const unsigned char byte = length > 0 ? source[from++ % length] : 0;
      sum += byte;
      record[8 + i * 2] = pairs[byte * 2];
      record[9 + i * 2] = pairs[byte * 2 + 1];
    }
    record[72] = pairs[(~sum & 0xFF) * 2];
    record[73] = pairs[(~sum & 0xFF) * 2 + 1];
    record[74] = '\n';
    written += 75;
    address = (address + 32) & 0xFFFF;
  }
  if (!replace) {
    fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || write(fd, out, size) != (ssize_t)size || close(fd) != 0) return 2;
    return 0;
  }
  char temporary[4096];
  const char* slash = strrchr(argv[2], '/');
  const int directory = slash == NULL ? 0 : (int)(slash - argv[2] + 1);
  snprintf(temporary, sizeof temporary, "%.*s.io_floor-XXXXXX", directory, argv[2]);
  fd = mkstemp(temporary);
  if (fd < 0 || fchmod(fd, 0644) != 0 || write(fd, out, size) != (ssize_t)size || close(fd) != 0 ||
      rename(temporary, argv[2]) != 0)
    return 2;
  return 0;
}
