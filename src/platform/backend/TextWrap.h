#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gk {

// Word-wraps one paragraph (no newlines) into `lines` at `wrap` pixels; a
// wrap of 0 or less keeps it whole. `width(s)` measures a string; `fitBytes(s)`
// gives the byte length of the longest prefix of s that fits, at least one
// character. Each text backend supplies its own font measures.
template <class WidthFn, class FitFn>
void WrapParagraph(const std::string& para, int wrap, WidthFn&& width, FitFn&& fitBytes,
                   std::vector<std::string>& lines) {
  if (wrap <= 0) {
    lines.push_back(para);
    return;
  }
  std::string cur;
  size_t i = 0;
  while (i <= para.size()) {
    size_t j = para.find(' ', i);
    if (j == std::string::npos) j = para.size();
    std::string word = para.substr(i, j - i);
    i = j + 1;
    if (word.empty()) continue;
    std::string candidate = cur.empty() ? word : cur + ' ' + word;
    if (width(candidate) <= wrap) {
      cur = std::move(candidate);
      continue;
    }
    if (!cur.empty()) lines.push_back(std::move(cur));
    cur = std::move(word);
    // A word wider than the box is broken between characters.
    while (width(cur) > wrap) {
      const size_t cut = fitBytes(cur);
      if (cut >= cur.size()) break;
      lines.push_back(cur.substr(0, cut));
      cur.erase(0, cut);
    }
  }
  lines.push_back(std::move(cur));
}

}  // namespace gk
