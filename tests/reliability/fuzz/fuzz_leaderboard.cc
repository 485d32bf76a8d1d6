// The stored leaderboard text, as the lobby reads it back; what it accepts must
// write out and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lobby/LeaderboardManager.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (gk::Log::SetStderrEnabled(false), true);
  (void)quiet;
  std::string error;
  const auto board = gk::ParseLeaderboard(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!board) return 0;
  const std::string again = gk::SerializeLeaderboard(*board);
  const auto back = gk::ParseLeaderboard(again, error);
  if (!back || back->items.size() != board->items.size()) std::abort();
  for (size_t i = 0; i < board->items.size(); ++i)
    if (back->items[i].name != board->items[i].name || back->items[i].cups != board->items[i].cups ||
        back->items[i].index != board->items[i].index)
      std::abort();
  return 0;
}
