/*
 * Keeps a made-up ranking in the settings and shows it in the rows of a board. Start loads the
 * stored ranking or draws a new one, sorts it into the rows, places the player and starts a
 * routine that changes a few entries after each interval, stores them and shows the result. Stored
 * text has to pass checks on size, nesting and types before it replaces any entry.
 * PopulatePlaceholders must run before PopulateYouBoard, which reads its limit from the sorted
 * list.
 */
#include "lobby/LeaderboardManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "battle/StoredKeys.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/ui/Text.h"

namespace gk {

namespace {

using json = nlohmann::json;

// Deepest bracket nesting outside strings; the parser never sees text past the limit.
int NestingDepth(std::string_view text) {
  // Brackets inside a string do not count, and an escaped quote does not end the string: ["a\"["]
  // has a depth of 1.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
      // Gives up at the first bracket past the limit, so the result is then one more than the
      // limit and not the true depth.
      if (deepest > kLeaderboardMaxDepth) return deepest;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

bool ReadInt32(const json& item, const char* key, int32_t& out, std::string& error) {
  auto it = item.find(key);
  if (it == item.end()) return true;
  if (!it->is_number_integer()) {
    error = fmt::format("\"{}\" is not an integer", key);
    return false;
  }
  // The JSON library holds parsed non-negative integers as unsigned 64-bit values. Read as signed,
  // 18446744073709551615 would turn into -1 and pass the range check, so each kind is compared in
  // its own type: 2147483647 is accepted and 2147483648 refused.
  if (it->is_number_unsigned()) {
    auto v = it->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      error = fmt::format("\"{}\" is out of range", key);
      return false;
    }
    out = static_cast<int32_t>(v);
    return true;
  }
  auto v = it->get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    error = fmt::format("\"{}\" is out of range", key);
    return false;
  }
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::optional<LeaderboardData> ParseLeaderboard(std::string_view text, std::string& error) {
  // Size and nesting are checked on the raw text, before the parser builds anything from it.
  if (text.size() > kLeaderboardMaxBytes) {
    error = fmt::format("the text is {} bytes, more than {}", text.size(), kLeaderboardMaxBytes);
    return std::nullopt;
  }
  if (NestingDepth(text) > kLeaderboardMaxDepth) {
    error = "the text nests too deeply";
    return std::nullopt;
  }
  // The last argument turns exceptions off, so bad text comes back as a discarded value.
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    error = "the text is not JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "the text is not an object";
    return std::nullopt;
  }
  LeaderboardData data;
  auto items = root.find("items");
  // Text without the member counts as a valid empty board; LoadOrGenerate then refuses it if its
  // own board has entries.
  if (items == root.end()) return data;
  if (!items->is_array()) {
    error = "\"items\" is not an array";
    return std::nullopt;
  }
  if (items->size() > kLeaderboardMaxItems) {
    error = fmt::format("\"items\" has {} entries, more than {}", items->size(), kLeaderboardMaxItems);
    return std::nullopt;
  }
  data.items.reserve(items->size());
  // One bad entry refuses the whole board, and the reason names its position, counted from 0.
  for (size_t i = 0; i < items->size(); ++i) {
    const json& e = (*items)[i];
    std::string why;
    if (!e.is_object()) {
      error = fmt::format("items[{}] is not an object", i);
      return std::nullopt;
    }
    LeaderboardItem item;
    if (!ReadInt32(e, "index", item.index, why) || !ReadInt32(e, "cups", item.cups, why)) {
      error = fmt::format("items[{}]: {}", i, why);
      return std::nullopt;
    }
    if (auto n = e.find("name"); n != e.end()) {
      if (!n->is_string()) {
        error = fmt::format("items[{}]: \"name\" is not a string", i);
        return std::nullopt;
      }
      item.name = n->get<std::string>();
      if (item.name.size() > kLeaderboardMaxNameBytes) {
        error = fmt::format("items[{}]: \"name\" is longer than {} bytes", i, kLeaderboardMaxNameBytes);
        return std::nullopt;
      }
    }
    item.cups = std::max(0, item.cups);
    data.items.push_back(std::move(item));
  }
  return data;
}

std::string SerializeLeaderboard(const LeaderboardData& data) {
  // The ordered type writes the members in the order they are added; the plain one would sort them
  // by key.
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const LeaderboardItem& i : data.items) {
    nlohmann::ordered_json e;
    e["index"] = i.index;
    e["name"] = i.name;
    e["cups"] = i.cups;
    items.push_back(std::move(e));
  }
  nlohmann::ordered_json root;
  root["items"] = std::move(items);
  // Names come from the store or the pool; replace rather than throw on bad UTF-8.
  return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> LeaderboardManager::DefaultNamePool() {
  return {"Alice",   "Bob",    "Carol",  "Dave",  "Eve",    "Frank",  "Grace", "Heidi",  "Ivan",  "Judy",
          "Mallory", "Niaj",   "Olivia", "Peggy", "Quinn",  "Rupert", "Sybil", "Trent",  "Uma",   "Victor",
          "Wendy",   "Xander", "Yvonne", "Zack",  "Arthur", "Bella",  "Chloe", "Dexter", "Elena", "Felix",
          "Gina",    "Hank",   "Isla",   "Jack",  "Kira",   "Liam",   "Mia",   "Noah",   "Olga",  "Paula"};
}

void LeaderboardManager::Start() {
  LoadOrGenerate();
  PopulatePlaceholders();
  PopulateYouBoard();
  Routines::Start(this, PeriodicUpdate());
}

void LeaderboardManager::Store() {
  keys::Leaderboard.Set(SerializeLeaderboard({lBoardItems}));
  Settings::Flush();
}

void LeaderboardManager::LoadOrGenerate() {
  bool loaded = false;
  if (keys::Leaderboard.Exists()) {
    std::string error;
    auto data = ParseLeaderboard(keys::Leaderboard.Get(), error);
    if (!data)
      Log::Warning("[LeaderboardManager] The stored board is unusable (" + error + "); a new one is drawn.");
    else if (data->items.size() != lBoardItems.size())
      Log::Warning(
          fmt::format("[LeaderboardManager] The stored board has {} entries, not {}; a new one is drawn.",
                      data->items.size(), lBoardItems.size()));
    else {
      // Nothing is replaced until every check has passed, so lBoardItems still has its authored
      // length if a new board must be drawn below.
      lBoardItems = std::move(data->items);
      loaded = true;
    }
  }
  if (!loaded) {
    for (size_t i = 0; i < lBoardItems.size(); ++i) {
      LeaderboardItem item;
      item.index = static_cast<int32_t>(i + 1);
      // An empty pool would have nothing to draw from.
      if (!namePool.empty())
        item.name = namePool[static_cast<size_t>(Random::Range(0, static_cast<int>(namePool.size())))];
      // The upper end is left out, so this gives 0 to 499.
      item.cups = Random::Range(0, 500);
      lBoardItems[i] = std::move(item);
    }
    Store();
  }
  if (!Settings::HasKey(YouKey)) {
    youCups = Random::Range(0, 500);
    Settings::SetInt(YouKey, youCups);
    Settings::Flush();
  } else {
    youCups = Settings::GetInt(YouKey, 0);
  }
}

void LeaderboardManager::FillRow(Transform* row, const std::string& place, const std::string& name,
                                 const std::string& cups) {
  if (!row) return;
  // A missing label, or one without a Text, is passed over, so a row may lack some of them.
  auto set = [](Transform* t, const std::string& s) {
    if (Text* txt = t ? t->gameObject()->GetComponent<Text>() : nullptr) txt->SetText(s);
  };
  set(row->Find("Level/Text_Level"), place);
  set(row->Find("Text_Name"), name);
  // The cups label has one of two places in a row; the one under the trophy icon is used when the
  // first is not found.
  Transform* cupsLabel = row->Find("Text_Name (1)");
  set(cupsLabel ? cupsLabel : row->Find("Icon_Trophy/Text_Name"), cups);
}

void LeaderboardManager::PopulatePlaceholders() {
  // Highest cups first, and ties keep their order, so equal entries do not swap places between
  // updates. This runs even without rows to fill, because PopulateYouBoard needs the order.
  std::stable_sort(lBoardItems.begin(), lBoardItems.end(),
                   [](const LeaderboardItem& a, const LeaderboardItem& b) { return a.cups > b.cups; });
  Transform* rows = content.get();
  if (!rows) return;
  // Stops at the end of the board or of the rows, whichever comes first; entries without a row
  // keep the index they had.
  for (size_t p = 0; p < lBoardItems.size() && p < static_cast<size_t>(rows->childCount()); ++p) {
    LeaderboardItem& item = lBoardItems[p];
    item.index = static_cast<int32_t>(p + 1);
    FillRow(rows->GetChild(static_cast<int>(p)), std::to_string(item.index), item.name,
            std::to_string(item.cups));
  }
}

void LeaderboardManager::PopulateYouBoard() {
  // An empty board has no reference entry; the player then simply ranks first.
  int limit = 0;
  // Entry 49 is the fiftieth; a shorter board uses its last. Drawing below its cups puts it and
  // all entries before it ahead of the player: with 120 cups there, the draw gives 0 to 119 and
  // the rank is at least 51. If the reference has 0 cups, nothing lies below it and the player
  // gets 0 too.
  if (!lBoardItems.empty()) limit = lBoardItems[std::min<size_t>(49, lBoardItems.size() - 1)].cups;
  youCups = limit > 0 ? Random::Range(0, limit) : 0;
  Settings::SetInt(YouKey, youCups);
  Settings::Flush();
  Log::Info(fmt::format("You’s fake cups set to {0} (< {1}) to ensure rank >50", youCups, limit));
  // Only entries with strictly more cups count, so the player ranks ahead of a tie.
  int rank =
      1 + static_cast<int>(std::count_if(lBoardItems.begin(), lBoardItems.end(),
                                         [this](const LeaderboardItem& i) { return i.cups > youCups; }));
  if (GameObject* you = youBoard.get())
    FillRow(you->transform(), std::to_string(rank), "You", std::to_string(youCups));
}

void LeaderboardManager::ApplyRandomUpdates() {
  int k = Random::Range(1, 4);
  Log::Info(fmt::format("Applying {0} random leaderboard updates:", k));
  // Makes one to three changes, and the same entry can be drawn more than once.
  for (int n = 0; n < k && !lBoardItems.empty(); ++n) {
    LeaderboardItem& item =
        lBoardItems[static_cast<size_t>(Random::Range(0, static_cast<int>(lBoardItems.size())))];
    int old = item.cups;
    // Gives -20 to 50, so the cups tend to rise over time. The floor below turns 10 cups and a
    // change of -20 into 0.
    int change = Random::Range(-20, 51);
    item.cups = std::max(0, old + change);
    Log::Info(fmt::format("  {0}: {1} cups {2} → {3}", item.index, item.name, old, item.cups));
  }
  // Saved before the new sort, which loses nothing, as Start sorts again after loading.
  Store();
  PopulatePlaceholders();
  PopulateYouBoard();
}

Routine LeaderboardManager::PeriodicUpdate() {
  for (;;) {
    // The wait comes first, so the board shown by Start stands for one full interval.
    co_await WaitSeconds(updateInterval);
    ApplyRandomUpdates();
  }
}

}  // namespace gk
