/*
 * Screens raw JSON text with one pass that builds no values, before the library's parser sees it.
 * CheckJsonText stops at the first breach of the size, depth or number limit and turns its byte
 * offset into a line and column through JsonPosition. ParseJsonLimited runs this check first and
 * parses only text that passes; JsonParseReason then trims the library's message, so faults from
 * both stages fill the same JsonFault.
 */
#include "platform/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace gk {

std::string JsonFault::Where() const {
  if (line == 0) return reason;
  return fmt::format("{}:{}: {}", line, column, reason);
}

void JsonPosition(std::string_view text, size_t offset, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  const size_t end = std::min(offset, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

std::string JsonParseReason(const std::exception& e) {
  std::string what = e.what();
  if (size_t close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
    what = what.substr(close + 2);
  // "parse error at line 1, column 5: reason": the caller gives the place.
  if (what.rfind("parse error", 0) == 0) {
    size_t col = what.find("column ");
    size_t colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
    if (colon != std::string::npos) what = what.substr(colon + 2);
  }
  return what;
}

bool CheckJsonText(std::string_view text, const JsonLimits& limits, JsonFault& fault) {
  fault = {};
  if (text.size() > limits.maxBytes) {
    fault.reason =
        fmt::format("the text is {} bytes, more than the limit of {}", text.size(), limits.maxBytes);
    return false;
  }
  auto failAt = [&](size_t at, std::string reason) {
    JsonPosition(text, at, fault.line, fault.column);
    fault.reason = std::move(reason);
    return false;
  };
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Skip the string; a missing end is the parser's to report.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '[' || c == '{') {
      // The depth counts open brackets of both kinds, so with a limit of 64 the 65th one fails.
      if (++depth > limits.maxDepth)
        return failAt(i, fmt::format("values nest deeper than {} levels", limits.maxDepth));
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // Takes the whole run of number characters, well formed or not; a run such as 1-2 passes
      // here and is left to the parser.
      size_t end = i;
      while (end < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' || text[end] == '+' ||
              text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
        ++end;
      const std::string token(text.substr(i, end - i));
      const double v = std::strtod(token.c_str(), nullptr);
      // strtod returns infinity on overflow, as for 1e999, while a number too small for a double
      // passes. The message quotes at most 40 characters.
      if (std::isinf(v)) return failAt(i, "the number " + token.substr(0, 40) + " is out of range");
      // The loop's own ++i then lands on the first character after the number.
      i = end - 1;
    }
  }
  return true;
}

}  // namespace gk
