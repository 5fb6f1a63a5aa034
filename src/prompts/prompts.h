// The basic prompt routines. Each prints one question on the console, reads the answer, and
// asks again until it has one it accepts; none reports a failure to its caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

/// Asks `message` with its default and returns the first word of the answer, or `defaultValue`
/// for an empty answer or at the end of input. Never asks again.
std::string promptWithDefault(Console& console, std::string_view message,
                              std::string_view defaultValue);

/// Asks `message` with its default and returns the answer as a decimal signed 64-bit integer;
/// an empty answer or the end of input gives `defaultValue` silently, an answer that is no such
/// integer gives it with a red line. Never asks again.
int64_t promptIntWithDefault(Console& console, std::string_view message, int64_t defaultValue);

/// Asks a yes/no question until the answer is yes, y, no or n in any case. Throws InputEnded
/// when the input ends before such an answer.
bool promptBool(Console& console, std::string_view message, std::string_view docLink);

/// Asks `message` until the answer is a non-empty word, and returns it. Throws InputEnded when
/// the input ends first.
std::string promptNonEmpty(Console& console, std::string_view message, std::string_view docLink);

/// As promptNonEmpty, for a secret: at a terminal the answer is not drawn (a line feed follows
/// it) and is never offered for recall.
std::string promptSecret(Console& console, std::string_view message, std::string_view docLink);

/// Asks for a password (echo off at a terminal) until it is not empty after trimming; returns
/// the trimmed password's base64 form and never prints it. Throws InputEnded when the input ends
/// or the terminal fails (then after its red line, the InputEnded marked reported).
std::string promptPassword(Console& console, std::string_view promptText);

/// Asks for a comma-separated list of subnet IDs on one line until every piece is one, and
/// returns the trimmed pieces in the order typed. Throws InputEnded when the input ends first.
std::vector<std::string> promptMultipleValues(Console& console, std::string_view message,
                                              std::string_view docLink);
