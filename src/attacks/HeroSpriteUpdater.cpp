/*
 * Fills the portrait paths that are still empty from registered resources, then goes through the
 * scene's images and gives each matching one a portrait picked by its world height. Loading must
 * come first, because an empty path leaves the image as it was.
 */
#include "attacks/HeroSpriteUpdater.h"

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Image.h"

namespace gk {

namespace {
// Resources are registered relative to the content dir; images name sprites
// relative to content/sprites.
void LoadIfEmpty(std::string& field, const char* resource) {
  if (!field.empty() || !Assets::Has(resource)) return;
  std::string path = Assets::Path(resource);
  constexpr std::string_view kPrefix = "sprites/";
  // For example, "sprites/a/b.png" becomes "a/b.png"; a path without the prefix is kept whole.
  if (path.compare(0, kPrefix.size(), kPrefix) == 0) path.erase(0, kPrefix.size());
  field = path;
}

void Put(Image* image, const std::string& sprite, const char* line) {
  if (sprite.empty()) return;
  image->sprite = sprite;
  Log::Info(line);
}
}  // namespace

void HeroSpriteUpdater::UpdateHeroSprites() {
  LoadIfEmpty(samuraiSprite, "Sprites/Hero/samurai");
  LoadIfEmpty(wizardSprite, "Sprites/Hero/Wizard");
  LoadIfEmpty(inventorSprite, "Sprites/Hero/inventor");
  for (Image* image : FindObjectsOfType<Image>(true)) {
    if (image->gameObject()->name != "Character") continue;
    float y = image->transform()->position().y;
    // Tested from the top down: 1580 fails the first bound and gets the samurai, while 1560 or
    // lower matches no hero.
    if (y > 1590)
      Put(image, inventorSprite, "Updated Inventor character sprite");
    else if (y > 1570)
      Put(image, samuraiSprite, "Updated Samurai character sprite");
    else if (y > 1560)
      Put(image, wizardSprite, "Updated Wizard character sprite");
  }
}

}  // namespace gk
