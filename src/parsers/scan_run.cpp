/*
 * Starts a reentrant scanner on the reader's handle, reading the given stream; destruction
 * destroys the scanner, nulls the handle and clears the parse arena.
 */
#include "parsers/scan_run.hpp"

#include <string>

#include "core/errors.hpp"
#include "parsers/parse_arena.hpp"

namespace dravo {

ScanRun::ScanRun(const ScannerEntryPoints& scanner, void*& handle, ParseArena& values,
                 std::istream& in)
    : scanner_(scanner), handle_(handle), values_(values) {
  // A failed start throws from the constructor, so the destructor never runs on a handle that was
  // never initialised.
  if (scanner_.lex_init(&handle_) != 0) {
    throw InternalError(std::string("Cannot start the ") + scanner_.language + " scanner");
  }
  scanner_.set_extra(&in, handle_);
}

ScanRun::~ScanRun() {
  scanner_.lex_destroy(handle_);
  handle_ = nullptr;
  values_.clear();
}

}  // namespace dravo
