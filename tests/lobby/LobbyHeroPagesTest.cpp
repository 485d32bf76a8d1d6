// Hero pages, card unlock and upgrade, messages and pops, on the real lobby.
#include "tests/lobby/LobbyFixture.h"

namespace gk::test {
namespace {

// A copy of what a card shows at one moment, so it stays valid when a purchase rebuilds the page.
struct CardView {
  std::string caption;
  bool locked;
  bool upgradeIcon;
  bool interactable;
  float alpha;
};

class HeroPageTest : public LobbyTest {
 protected:
  // Goes through the heroes tab first, so it also works while another hero's page is open. It sets
  // the page that Card() and Buy() refer to.
  void OpenPage(const std::string& hero) {
    ClickPath("TabBar/HeroesTab");
    ClickPath("HeroesBoard/HeroButton " + hero);
    page = hero + "Board";
  }
  CardView Card(int i) const {
    std::string c = page + "/Card " + std::to_string(i);
    GameObject* btn = G(c + "/BuyButton");
    auto* group = btn->GetComponent<CanvasGroup>();
    // A button without a CanvasGroup counts as fully opaque.
    return {TextOf(c + "/BuyButton/Text (TMP)"), G(c + "/Lock")->activeSelf(),
            G(c + "/BuyButton/UpgradeIcon")->activeSelf(), btn->GetComponent<Button>()->interactable,
            group ? group->alpha : 1.0f};
  }
  // A real click, so a button that is not interactable ignores it. Tests that need the refusal
  // itself call the manager directly.
  void Buy(int i) { ClickPath(page + "/Card " + std::to_string(i) + "/BuyButton"); }
  std::string page;
};

TEST_F(HeroPageTest, AFreshInstallOffersTheArrowUpgradeAndPricedUnlocks) {
  Open();
  for (const char* hero : {"Inventor", "Wizard", "Samurai"}) {
    SCOPED_TRACE(hero);
    OpenPage(hero);
    EXPECT_TRUE(G(page)->activeSelf());
    EXPECT_FALSE(G("HeroesBoard")->activeSelf());
    CardView arrow = Card(0);
    EXPECT_EQ(arrow.caption, "100");
    EXPECT_FALSE(arrow.locked);
    EXPECT_TRUE(arrow.upgradeIcon);
    EXPECT_EQ(TextOf(page + "/Card 0/LevelBadge"), "1");
    const char* prices[] = {"150", "250", "350"};
    for (int i = 1; i < 4; ++i) {
      // Cards 1 to 3 start locked. With no gold stored, their buttons are dimmed and the level
      // badge stays hidden until there is a level to show.
      CardView c = Card(i);
      EXPECT_EQ(c.caption, prices[i - 1]);
      EXPECT_TRUE(c.locked);
      EXPECT_FALSE(c.upgradeIcon);
      EXPECT_FALSE(c.interactable) << "no coins yet";
      EXPECT_FLOAT_EQ(c.alpha, 0.45f);
      EXPECT_FALSE(G(page + "/Card " + std::to_string(i) + "/LevelBadge")->activeSelf());
    }
  }
}

TEST_F(HeroPageTest, UnlockingOnOnePageUnlocksTheWeaponOnEveryPage) {
  keys::GoldMain.Set(500);
  Open();
  OpenPage("Wizard");
  // Cleared after the page is open, so only the purchase is counted.
  flushes = 0;
  Buy(2);  // Axe
  EXPECT_EQ(keys::GoldMain.Get(), 250);
  EXPECT_EQ(Settings::GetInt("Axe", 0), 1);
  EXPECT_EQ(Settings::GetInt("Axe_level", 0), 1);
  EXPECT_GE(flushes, 1);
  // Nothing may be left waiting: gold, unlock and level have to be written out together with the
  // purchase.
  EXPECT_EQ(Settings::pendingCount(), 0u);
  EXPECT_EQ(TextOf("CoinsCounter/CoinsText"), "250");
  EXPECT_EQ(Messages(), std::vector<std::string>{"-250  •  Unlocked!"});
  EXPECT_EQ(Card(2).caption, "100") << "the page is rebuilt: the card now offers its upgrade";
  OpenPage("Inventor");
  EXPECT_FALSE(Card(2).locked);
  EXPECT_EQ(Card(2).caption, "100");
}

TEST_F(HeroPageTest, UpgradesRaiseTheLevelAndThePrice) {
  keys::GoldMain.Set(1000);
  Open();
  OpenPage("Samurai");
  Buy(0);
  // The price is 100 times the current level: going from level 1 to 2 costs 100, and the card then
  // asks 200.
  EXPECT_EQ(Settings::GetInt("Arrow_level", 0), 2);
  EXPECT_EQ(keys::GoldMain.Get(), 900);
  EXPECT_EQ(Card(0).caption, "200");
  EXPECT_EQ(TextOf(page + "/Card 0/LevelBadge"), "2");
  EXPECT_EQ(Messages(), std::vector<std::string>{"-100  •  Level Up!"});
}

TEST_F(HeroPageTest, AnUpgradeTheGoldDoesNotCoverIsDimmedAndCannotBePressed) {
  keys::GoldMain.Set(250);
  Settings::SetInt("Axe", 1);
  // Level 3 makes the next upgrade cost 300, which is 50 more than the gold stored above.
  Settings::SetInt("Axe_level", 3);
  Open();
  OpenPage("Inventor");
  CardView axe = Card(2);
  EXPECT_EQ(axe.caption, "300");
  EXPECT_FALSE(axe.interactable);
  EXPECT_FLOAT_EQ(axe.alpha, 0.45f);
  Buy(2);
  EXPECT_EQ(keys::GoldMain.Get(), 250);
  EXPECT_EQ(Settings::GetInt("Axe_level", 0), 3);
  // These calls bypass the disabled button, so the manager has to check the price itself. The
  // upgrade costs 300 and the unlock of card 3 costs 350, against 250 gold.
  lobby->UpgradeCard("Inventor", 2);  // the scene's own calls refuse too, with a message
  lobby->UnlockCard("Inventor", 3);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Not enough coins!", "Not enough coins!"}));
  EXPECT_EQ(keys::GoldMain.Get(), 250);
  EXPECT_EQ(Settings::GetInt("Stone", 0), 0);
}

TEST_F(HeroPageTest, TheLobbyGoldIsNeverStoredBelowZero) {
  Open();
  lobby->SetCoins(-30);
  EXPECT_EQ(keys::GoldMain.Get(), 0);
  EXPECT_EQ(TextOf("CoinsCounter/CoinsText"), "0");
}

TEST_F(HeroPageTest, AStoredLevelOfZeroShowsTheCardLockedWithItsUnlockPrice) {
  Settings::SetInt("Bomb", 1);
  // The unlock flag alone is not enough: with level 0 the card still counts as locked and offers
  // no upgrade.
  Settings::SetInt("Bomb_level", 0);
  Open();
  OpenPage("Wizard");
  CardView bomb = Card(1);
  EXPECT_TRUE(bomb.locked);
  EXPECT_EQ(bomb.caption, "150");
  EXPECT_FALSE(bomb.upgradeIcon);
}

TEST_F(HeroPageTest, APriceListOfTheWrongLengthMakesEveryCardOfThatHeroFree) {
  Open();
  // Three prices for four cards spoil the whole list, which becomes zeros. The second list has the
  // right length, so just its entries are corrected: -1 becomes 0, and so does the 40 of the first
  // card, which is not sold.
  lobby->inventorUnlockPrices = {5, 10, 20};
  lobby->wizardUnlockPrices = {40, -1, 150, 250};
  lobby->EnsurePriceArrays();
  EXPECT_EQ(lobby->inventorUnlockPrices, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(lobby->wizardUnlockPrices, (std::vector<int>{0, 0, 150, 250}));
  OpenPage("Inventor");
  EXPECT_EQ(Card(3).caption, "0");
  EXPECT_TRUE(Card(3).interactable);
  Buy(3);
  EXPECT_EQ(Settings::GetInt("Stone", 0), 1);
  // At a price of 0 the message leaves out the amount and its separator.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Unlocked!"}) << "a free unlock is never refused";
}

TEST_F(HeroPageTest, UnlockPricesOutsideTheListAreOutOfReach) {
  Open();
  // An index outside the list gives a price too high to pay, not an error. For upgrades, level 0
  // is priced like level 1.
  EXPECT_EQ(lobby->GetUnlockPrice("Wizard", -1), 999999);
  EXPECT_EQ(lobby->GetUnlockPrice("Wizard", 4), 999999);
  EXPECT_EQ(lobby->GetUnlockPrice("Nobody", 1), 150) << "any other name is the Samurai";
  EXPECT_EQ(lobby->GetUpgradePrice(0), 100);
  EXPECT_EQ(lobby->GetUpgradePrice(3), 300);
}

TEST_F(HeroPageTest, MessagesSitOnTheOpenHeroPageElseOnTheCanvasAndFadeAway) {
  Open();
  OpenPage("Wizard");
  // Line breaks and tabs become single spaces, so the message stays on one line.
  lobby->ShowMessage("two\nlines\tand a tab", lobby->greenOK);
  EXPECT_EQ(Messages(), std::vector<std::string>{"two lines and a tab"});
  GameObject* onPage = G(page)->transform()->Find("Message")->gameObject();
  ASSERT_NE(onPage, nullptr);
  // Leaving the page closes it, so a message placed there would not be seen.
  ClickPath("TabBar/RankingTab");
  lobby->ShowTransaction("Thanks", 0, lobby->greenOK);
  EXPECT_NE(canvas->Find("Message"), nullptr) << "after a tab switch messages sit on the coin label's canvas";
  Frames(90);  // 1.5 s: past fade in, hold and fade out
  EXPECT_TRUE(Messages().empty());
}

TEST_F(HeroPageTest, PopsStartAboveZeroAndNeverPeakBelowFullSize) {
  Open();
  // Both values are out of range on purpose: a start of 0 is raised to 0.01, and a peak of 0.8 is
  // raised to 1.
  lobby->popStartScale = 0;
  lobby->popPeakScale = 0.8f;
  GameObject* g = G("HeroesBoard");
  lobby->PopOpen(g);
  EXPECT_TRUE(g->activeSelf());
  EXPECT_FLOAT_EQ(g->transform()->localScale().x, 0.01f);
  float peak = 0;
  // The scale is followed frame by frame, because the peak lies within the animation and the end
  // value alone would not show it.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    peak = std::max(peak, g->transform()->localScale().x);
  }
  EXPECT_NEAR(peak, 1.0f, 1e-4f);
  EXPECT_NEAR(g->transform()->localScale().x, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace gk::test
