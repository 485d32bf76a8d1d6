/*
 * Turns the card and hero JSON into owned records and links them by name. Load reads the cards
 * before the heroes, because heroes keep raw pointers found through FindCard. Each parser builds a
 * fresh list and swaps it in only once the whole file has passed. Template names stay plain
 * strings until BindTemplates resolves them through a lookup.
 */
#include "attacks/CardData.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "data/JsonFields.h"
#include "platform/Assets.h"

namespace gk {

namespace {

using json = nlohmann::json;
using namespace jsonf;

// The array comes back by reference, so `j` has to outlive the result.
const json& List(const json& j, const char* key, const std::string& file) {
  if (!j.is_object()) Fault(file, "(root)", "expected an object");
  const json& a = Member(j, key, file, "(root)");
  if (!a.is_array()) Fault(file, key, "expected an array");
  return a;
}

std::string Name(const json& e, const std::string& file, const std::string& path) {
  const json& n = Member(e, "name", file, path);
  if (!n.is_string() || n.get<std::string>().empty()) Fault(file, path + ".name", "expected a name");
  return n.get<std::string>();
}

}  // namespace

// Duplicates are looked for in `out` and not in `cards`, so parsing the same file again does not
// clash with its earlier load.
void CardLibrary::ParseCards(const json& j, const std::string& file, const TemplateNameCheck& known) {
  const json& list = List(j, "cards", file);
  std::vector<std::unique_ptr<CardSO>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string path = fmt::format("cards[{}]", i);
    const json& e = list[i];
    if (!e.is_object()) Fault(file, path, "expected an object");
    auto card = std::make_unique<CardSO>();
    card->name = Name(e, file, path);
    // Names must be unique because FindCard returns the first match, which would hide a later card
    // of the same name.
    for (auto& other : out)
      if (other->name == card->name) Fault(file, path + ".name", "duplicate card \"" + card->name + "\"");
    card->cardName = OptString(e, "cardName", "", file, path);
    card->artwork = OptString(e, "artwork", "", file, path);
    card->defaultBaseDmg = OptInt(e, "defaultBaseDmg", 0, file, path);
    const json& kind = Member(e, "attackType", file, path);
    if (kind.is_string()) {
      auto t = ParseAttackType(kind.get<std::string>());
      if (!t) Fault(file, path + ".attackType", "unknown attack type \"" + kind.get<std::string>() + "\"");
      card->attackType = *t;
    } else if (kind.is_number_integer()) {
      // Numbers outside the kinds load: such a card only drifts.
      card->attackType = static_cast<AttackType>(kind.get<int>());
    } else {
      Fault(file, path + ".attackType", "expected an attack type name or number");
    }
    card->fireObjectName = RequiredString(e, "fireObject", file, path);
    if (known && !known(card->fireObjectName))
      Fault(file, path + ".fireObject", "unknown template \"" + card->fireObjectName + "\"");
    card->OnEnable();
    out.push_back(std::move(card));
  }
  // A fault above throws before this point and leaves the old cards in place. The swap frees them,
  // so the card pointers held by heroes end here and ParseHeroes has to run again.
  cards = std::move(out);
}

// Needs `cards` filled already, since card names are resolved here and an unknown one is a fault.
void CardLibrary::ParseHeroes(const json& j, const std::string& file, const TemplateNameCheck& known) {
  const json& list = List(j, "heroes", file);
  std::vector<std::unique_ptr<HeroSO>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string path = fmt::format("heroes[{}]", i);
    const json& e = list[i];
    if (!e.is_object()) Fault(file, path, "expected an object");
    auto hero = std::make_unique<HeroSO>();
    hero->name = Name(e, file, path);
    for (auto& other : out)
      if (other->name == hero->name) Fault(file, path + ".name", "duplicate hero \"" + hero->name + "\"");
    hero->heroName = OptString(e, "heroName", "", file, path);
    hero->heroImg = OptString(e, "heroImg", "", file, path);
    hero->cardImg = OptString(e, "cardImg", "", file, path);
    hero->heroCardName = OptString(e, "heroCard", "", file, path);
    // Unlike a card's fireObject, this template is optional: an empty name skips the check.
    if (known && !hero->heroCardName.empty() && !known(hero->heroCardName))
      Fault(file, path + ".heroCard", "unknown template \"" + hero->heroCardName + "\"");
    if (e.contains("heroCards")) {
      const json& cs = e.at("heroCards");
      if (!cs.is_array()) Fault(file, path + ".heroCards", "expected an array");
      for (size_t k = 0; k < cs.size(); ++k) {
        // The third hero's first card gives "heroes[2].heroCards[0]", so a fault points at the
        // exact entry.
        std::string cpath = fmt::format("{}.heroCards[{}]", path, k);
        if (!cs[k].is_string()) Fault(file, cpath, "expected a card name");
        CardSO* c = FindCard(cs[k].get<std::string>());
        if (!c) Fault(file, cpath, "unknown card \"" + cs[k].get<std::string>() + "\"");
        // File order is kept, and a card listed twice is stored twice. The library still owns the
        // card.
        hero->heroCards.push_back(c);
      }
    }
    std::string main = OptString(e, "heroCarcd", "", file, path);
    if (!main.empty()) {
      hero->heroCarcd = FindCard(main);
      if (!hero->heroCarcd) Fault(file, path + ".heroCarcd", "unknown card \"" + main + "\"");
    }
    out.push_back(std::move(hero));
  }
  heroes = std::move(out);
}

bool CardLibrary::Load(std::string& error, const TemplateNameCheck& known) {
  try {
    // The order matters: ParseHeroes looks its cards up in the list that ParseCards has just
    // stored.
    for (const char* file : {"data/cards.json", "data/heroes.json"}) {
      json j;
      if (!Assets::LoadJson(file, j, error)) return false;
      if (std::string(file) == "data/cards.json")
        ParseCards(j, file, known);
      else
        ParseHeroes(j, file, known);
    }
  } catch (const ContentError& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Exact match by linear scan, null when absent. Records sit behind unique_ptr, so the pointer
// holds until the next ParseCards replaces the list.
CardSO* CardLibrary::FindCard(const std::string& name) const {
  for (auto& c : cards)
    if (c->name == name) return c.get();
  return nullptr;
}

HeroSO* CardLibrary::FindHero(const std::string& name) const {
  for (auto& h : heroes)
    if (h->name == name) return h.get();
  return nullptr;
}

void CardLibrary::BindTemplates(const TemplateLookup& lookup) {
  // Calling an empty std::function would throw, so without a lookup nothing is bound.
  if (!lookup) return;
  // Only null pointers are filled, so one already set survives another call.
  for (auto& c : cards)
    if (!c->fireObject) c->fireObject = lookup(c->fireObjectName);
  for (auto& h : heroes)
    if (!h->heroCard && !h->heroCardName.empty()) h->heroCard = lookup(h->heroCardName);
}

}  // namespace gk
