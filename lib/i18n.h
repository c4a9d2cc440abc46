// Message-catalogue access: every user-visible text goes through _() so that
// it is looked up in the domain "quillmark"; N_() marks a text for the
// catalogue where it must be translated later (tables of messages).
#pragma once

#include <libintl.h>

#define _(text) gettext(text)
#define N_(text) text

// Sets the locale from the environment and opens the domain "quillmark".
void i18n_init();
