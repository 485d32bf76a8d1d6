// Script files: every line through the reader, as --script reads them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/Script.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (gk::Log::SetStderrEnabled(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::optional<gk::ScriptAction> action;
    std::string error;
    if (gk::ParseScriptLine(text.substr(0, end), action, error) && action) {
      // What the player does with a parsed action: print its wait pattern.
      (void)action->waitFor.dump();
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
