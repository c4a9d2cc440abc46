// Builders of compiled key file bytes for the tests of the compiler, the
// writer and the reader.
#pragma once

#include <initializer_list>
#include <string>

namespace keyfile_test {

// The bytes given, as a string (NULs included).
inline std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list)
    s += static_cast<char>(b);
  return s;
}

// One binding record: the key bytes, a NUL and the action number.
inline std::string rec(const std::string &keys, int action) {
  return keys + std::string(1, '\0') + static_cast<char>(action);
}

// One setting record: name, NUL, value, NUL.
inline std::string var(const std::string &name, const std::string &value) {
  return name + std::string(1, '\0') + value + std::string(1, '\0');
}

// A section: code, two base-64 length digits, data.
inline std::string section(char code, const std::string &data) {
  return code + bytes({static_cast<int>(data.size() % 64), static_cast<int>(data.size() / 64)}) +
         data;
}

// What every compiled key file begins and ends with.
inline const std::string HEAD = bytes({0x01, 'I', 'n', 'f', '5', '.', '1', 0});
inline const std::string TAIL = "Alfn";

}  // namespace keyfile_test
