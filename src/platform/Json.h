#pragma once
// Parsing JSON that comes from outside the program (content, scripts,
// recordings, stored text). The library's parser copies and prints values
// recursively and throws on numbers beyond a double, so nesting and size are
// bounded before it runs and every fault comes back with its line.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace gk {

struct JsonLimits {
  size_t maxBytes = size_t{16} << 20;
  int maxDepth = 64;
};

struct JsonFault {
  size_t line = 0;  // 1-based; 0 when the fault has no place (the text is too long)
  size_t column = 0;
  std::string reason;
  // "LINE:COLUMN: reason", or just the reason when it has no place.
  std::string Where() const;
};

// Checks what the parser must not see: text over the size limit, nesting
// deeper than the limit, numbers outside a double. False with the first fault.
bool CheckJsonText(std::string_view text, const JsonLimits& limits, JsonFault& fault);

// The 1-based line and column of a byte offset.
void JsonPosition(std::string_view text, size_t offset, size_t& line, size_t& column);
// The parser's reason without its "[json.exception...]" tag and position.
std::string JsonParseReason(const std::exception& e);

template <class BasicJson>
bool ParseJsonLimited(std::string_view text, BasicJson& out, JsonFault& fault,
                      const JsonLimits& limits = {}) {
  if (!CheckJsonText(text, limits, fault)) return false;
  try {
    out = BasicJson::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is 1-based and points just past the last character read.
    JsonPosition(text, e.byte == 0 ? 0 : e.byte - 1, fault.line, fault.column);
    fault.reason = JsonParseReason(e);
  } catch (const nlohmann::json::exception& e) {
    fault.line = fault.column = 0;
    fault.reason = JsonParseReason(e);
  }
  return false;
}

}  // namespace gk
