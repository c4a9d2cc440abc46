/*
 * Prepares gettext lookups: locale first, then catalogue directory, then default domain.
 */
#include "i18n.h"

#include <clocale>

void i18n_init() {
  setlocale(LC_ALL, "");
  bindtextdomain(PACKAGE, LOCALEDIR);
  textdomain(PACKAGE);
}
