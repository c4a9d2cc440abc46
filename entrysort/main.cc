/*
 * Hands the command line to entrysort_main, whose result becomes the exit status.
 */
#include "entrysort.h"

int main(int argc, char **argv) {
  return entrysort_main(argc, argv);
}
