// Quoting of words for the POSIX shell, for the commands that the programs
// build around file names (decompressors, compressors, the print command).
#pragma once

#include <string>
#include <string_view>

// The word in single quotes, each single quote written as '\'' so that the
// shell takes the result as one word and interprets none of its characters.
std::string shell_quote(std::string_view word);
