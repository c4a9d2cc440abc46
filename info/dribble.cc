#include "dribble.h"

FILE *info_dribble_file = nullptr;

void open_dribble_file(const char *filename) {
  close_dribble_file();
  info_dribble_file = fopen(filename, "w");
  // Unbuffered: every key is in the file as soon as it is handed out, so a
  // record survives a crash or a kill.
  if (info_dribble_file) setvbuf(info_dribble_file, nullptr, _IONBF, 0);
}

void close_dribble_file() {
  if (!info_dribble_file) return;
  fflush(info_dribble_file);
  fclose(info_dribble_file);
  info_dribble_file = nullptr;
}

void dribble(unsigned char key) {
  if (info_dribble_file) putc(key, info_dribble_file);
}
