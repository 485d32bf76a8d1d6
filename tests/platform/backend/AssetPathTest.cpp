/*
 * Checks that AssetPath keeps one shared entry per distinct text, with id 0 for empty text, and
 * that Sync brings a cached path up to date with a string that changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Backend.h"

namespace gk {
namespace {

TEST(AssetPathTest, EqualTextsShareOneEntryAndDistinctOnesDoNot) {
  const std::string built = std::string("fx/") + "hit_spark.svg";
  const AssetPath a("fx/hit_spark.svg"), b(built), c("fx/hit_spark.svg ");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.id(), b.id());
  // Equal addresses prove that both paths refer to one stored string, which comparing characters
  // could not show.
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_FALSE(a == c);
  EXPECT_NE(a.id(), c.id());
  EXPECT_EQ(a, "fx/hit_spark.svg");
  EXPECT_EQ(a.str(), built);

  const AssetPath none, blank("");
  EXPECT_EQ(none, blank);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.id(), 0u);
  EXPECT_NE(a.id(), 0u);
}

TEST(AssetPathTest, SyncFollowsTheTextItMirrors) {
  AssetPath cache;
  std::string text = "enemies/orc.svg";
  EXPECT_EQ(AssetPath::Sync(cache, text), "enemies/orc.svg");
  text = "enemies/goblin.svg";
  EXPECT_EQ(AssetPath::Sync(cache, text), "enemies/goblin.svg");
  EXPECT_EQ(cache, AssetPath("enemies/goblin.svg"));
  // Emptied text must replace the cached path too, or the goblin would linger.
  text.clear();
  EXPECT_TRUE(AssetPath::Sync(cache, text).empty());
}

}  // namespace
}  // namespace gk
