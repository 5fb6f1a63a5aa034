// A console over strings, for the tests of the console and its prompt routines.
#pragma once

#include <string>

#include "console/console.h"
#include "console/testing/memory_streams.h"

/// A console fed with `input`, its standard output and standard error kept in strings apart.
struct Dialogue {
  /// `colour` colours the refusals and the help as on a terminal; one read of the input returns
  /// at most `chunk` bytes.
  explicit Dialogue(std::string input, bool colour = false, size_t chunk = 4096)
      : in(std::move(input), chunk), console(in, out, err, nullptr, colour) {}
  /// The answers, read in order.
  StringSource in;
  /// What the console wrote to standard output and to standard error.
  StringSink out, err;
  /// The console the routine under test is given.
  Console console;
};
