#pragma once
#include <functional>
#include <string>
#include <vector>

namespace gk {

// One fault in authored content: the file, the member path and what is wrong.
struct ContentFault {
  std::string file;
  std::string member;
  std::string message;
};

// Subsystems add their validators; --check-content runs them all.
class ContentCheck {
 public:
  using Validator = std::function<void(std::vector<ContentFault>& out)>;
  static void Register(std::string name, Validator v);
  static std::vector<ContentFault> RunAll();

 private:
  struct Entry {
    std::string name;
    Validator fn;
  };
  static inline std::vector<Entry> _validators;
};

// Runs the registered validators and prints every fault; 0 when the content is clean, 1 otherwise.
int RunContentCheck();

}  // namespace gk
