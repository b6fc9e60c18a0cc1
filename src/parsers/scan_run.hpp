#pragma once

// One run of a generated reentrant scanner over one stream. While it lives the
// reader's scanner handle is set; when it ends, however it ends, the scanner
// is destroyed and the grammar's values in the parse arena are released.

#include <iosfwd>

namespace dravo {

class ParseArena;

// The entry points flex generates for one scanner prefix.
struct ScannerEntryPoints {
  const char* language;  // for the error text when the scanner cannot start
  int (*lex_init)(void** scanner);
  int (*lex_destroy)(void* scanner);
  void (*set_extra)(std::istream* in, void* scanner);
};

class ScanRun {
 public:
  ScanRun(const ScannerEntryPoints& scanner, void*& handle, ParseArena& values, std::istream& in);
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;
  ~ScanRun();

 private:
  const ScannerEntryPoints& scanner_;
  void*& handle_;
  ParseArena& values_;
};

}  // namespace dravo
