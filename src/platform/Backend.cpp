#include "platform/Backend.h"

#include <deque>
#include <mutex>
#include <ostream>
#include <unordered_map>

namespace gk {

struct AssetPath::Table {
  std::mutex lock;
  std::deque<Entry> entries;  // never move or die: handles point at them
  std::unordered_map<std::string_view, const Entry*> byText;
};

// Where std::string cannot be built at compile time (the browser build's
// library, clang 14 on libstdc++ in the fuzz build), it is zero-initialised
// all the same before any constructor runs.
#if __cpp_lib_constexpr_string >= 201907L && !(defined(__clang__) && __clang_major__ < 15)
constinit
#endif
    const AssetPath::Entry AssetPath::kEmpty{};

const AssetPath::Entry& AssetPath::Intern(std::string_view s) {
  static auto* table = new Table();  // never freed: handles outlive static teardown
  std::lock_guard<std::mutex> hold(table->lock);
  if (auto it = table->byText.find(s); it != table->byText.end()) return *it->second;
  Entry& e =
      table->entries.emplace_back(Entry{std::string(s), static_cast<uint32_t>(table->entries.size() + 1)});
  table->byText.emplace(std::string_view(e.text), &e);
  return e;
}

std::ostream& operator<<(std::ostream& os, const AssetPath& p) { return os << p.str(); }

}  // namespace gk
