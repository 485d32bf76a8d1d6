#pragma once
// Points the asset loader at a content folder for one scope and puts the
// previous folder back, so later tests in the same process read their own.
#include <string>

#include "platform/Assets.h"

namespace gk::test {

class ScopedContentDir {
 public:
  explicit ScopedContentDir(const std::string& dir) : _saved(Assets::contentDir()) {
    Assets::SetContentDir(dir);
  }
  ~ScopedContentDir() { Assets::SetContentDir(_saved); }
  ScopedContentDir(const ScopedContentDir&) = delete;
  ScopedContentDir& operator=(const ScopedContentDir&) = delete;

 private:
  std::string _saved;
};

}  // namespace gk::test
