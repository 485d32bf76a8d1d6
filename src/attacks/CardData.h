#pragma once
// The card and hero records of content/data (cards.json, heroes.json).
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "attacks/CardSO.h"

namespace gk {

// Finds a fire or card template by name; null when there is none.
using TemplateLookup = std::function<GameObject*(const std::string& name)>;
using TemplateNameCheck = std::function<bool(const std::string& name)>;

struct CardLibrary {
  std::vector<std::unique_ptr<CardSO>> cards;
  std::vector<std::unique_ptr<HeroSO>> heroes;

  // Throws ContentError ("<file>: <member>: <fault>") on a malformed record.
  // Unknown template names are faults too when `known` is given.
  void ParseCards(const nlohmann::json& j, const std::string& file, const TemplateNameCheck& known = {});
  void ParseHeroes(const nlohmann::json& j, const std::string& file, const TemplateNameCheck& known = {});
  // Reads data/cards.json and data/heroes.json under the content dir. False
  // with `error` naming file, member and fault.
  bool Load(std::string& error, const TemplateNameCheck& known = {});

  CardSO* FindCard(const std::string& name) const;
  HeroSO* FindHero(const std::string& name) const;
  // Points every card at its template again (templates are rebuilt with the engine).
  void BindTemplates(const TemplateLookup& lookup);
};

}  // namespace gk
