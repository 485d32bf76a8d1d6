#pragma once
// Typed reads of authored JSON records. Every fault throws ContentError with
// "<file>: <member path>: <fault>", so loaders report where a record went wrong.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace gk {

// A malformed content file. what() reads "<file>: <member path>: <fault>".
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace jsonf {

using json = nlohmann::json;

[[noreturn]] void Fault(const std::string& file, const std::string& path, const std::string& what);
const json& Member(const json& obj, const char* key, const std::string& file, const std::string& path);
void ExpectObject(const json& j, const std::string& file, const std::string& path);
// An absent optional array reads as empty.
const json& ArrayMember(const json& obj, const char* key, const std::string& file, const std::string& path,
                        bool required);
int OptInt(const json& obj, const char* key, int def, const std::string& file, const std::string& path);
float OptFloat(const json& obj, const char* key, float def, const std::string& file, const std::string& path);
bool OptBool(const json& obj, const char* key, bool def, const std::string& file, const std::string& path);
// The same, refusing values outside [min, max]: sizes and counts that would
// exhaust memory or stall the game are faults, not content.
int OptIntIn(const json& obj, const char* key, int def, int min, int max, const std::string& file,
             const std::string& path);
float OptFloatIn(const json& obj, const char* key, float def, float min, float max, const std::string& file,
                 const std::string& path);
// Beyond this no authored number makes sense, and a float cannot hold it safely.
inline constexpr double kMaxContentNumber = 1e6;
std::string OptString(const json& obj, const char* key, const std::string& def, const std::string& file,
                      const std::string& path);
std::string RequiredString(const json& obj, const char* key, const std::string& file,
                           const std::string& path);

}  // namespace jsonf
}  // namespace gk
