/*
 * Hands the command line to info_main, whose result becomes the exit status.
 */
#include "cli.h"

int main(int argc, char **argv) {
  return info_main(argc, argv);
}
