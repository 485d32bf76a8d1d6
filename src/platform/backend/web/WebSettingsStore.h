#pragma once
// The browser's settings store: every key with its type in one JSON object
// under one localStorage item, so a commit is a single write that lands
// whole or not at all. An item that cannot be read as settings is copied
// aside under "<item>.broken-<unix time>" (never deleted) and a fresh one
// started, as the desktop does with its file.
#include <map>
#include <string>
#include <vector>

#include "platform/Settings.h"

namespace gk {

class WebSettingsStore : public SettingsStore {
 public:
  explicit WebSettingsStore(std::string item = "gridkeep.settings") : _item(std::move(item)) {}
  bool Load(std::map<std::string, SettingValue>& out, std::string& error) override;
  bool Commit(const std::vector<SettingChange>& changes, std::string& error) override;
  const std::string& movedAsidePath() const { return _movedAside; }

 private:
  std::string _item;
  std::string _movedAside;
  std::map<std::string, SettingValue> _stored;
  bool _loaded = false;
};

}  // namespace gk
