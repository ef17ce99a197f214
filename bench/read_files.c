/* The reference of the command-line benchmarks: a minimal program that reads
 * the files it is given, each whole, and prints how many bytes they hold.
 *   bench_read_files FILE...
 * It does what any program that answers from those files must do at least:
 * start, open and read each, print, end. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char block[1 << 16];
  long long total = 0;
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY);
    if (fd < 0) {
      perror(argv[i]);
      return 1;
    }
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) total += n;
    close(fd);
    if (n < 0) {
      perror(argv[i]);
      return 1;
    }
  }
  printf("%lld\n", total);
  return 0;
}
