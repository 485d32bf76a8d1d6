/*
 * Reads typed members out of parsed JSON and stops at the first problem by throwing through Fault.
 * The Opt readers return the caller's default only when the key is absent; a present value of the
 * wrong type, null included, is a fault. The In variants read through the plain ones and then
 * check the range. Paths grow by a dot and the key, as in waves[2].count.
 */
#include "data/JsonFields.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace gk::jsonf {

void Fault(const std::string& file, const std::string& path, const std::string& what) {
  throw ContentError(file + ": " + path + ": " + what);
}

// The reference points into obj, so it is valid only as long as obj is.
const json& Member(const json& obj, const char* key, const std::string& file, const std::string& path) {
  if (!obj.contains(key)) Fault(file, path + "." + key, "missing");
  return obj.at(key);
}

// Call this before optional reads: contains is false on anything but an object, so a record that
// is really a number would otherwise read as all defaults.
void ExpectObject(const json& j, const std::string& file, const std::string& path) {
  if (!j.is_object()) Fault(file, path, "expected an object");
}

const json& ArrayMember(const json& obj, const char* key, const std::string& file, const std::string& path,
                        bool required) {
  // Static because the function returns a reference to it, which must outlive the call.
  static const json kEmpty = json::array();
  if (!obj.contains(key)) {
    if (required) Fault(file, path + "." + key, "missing");
    return kEmpty;
  }
  const json& a = obj.at(key);
  if (!a.is_array()) Fault(file, path + "." + key, "expected an array");
  return a;
}

int OptInt(const json& obj, const char* key, int def, const std::string& file, const std::string& path) {
  if (!obj.contains(key)) return def;
  const json& v = obj.at(key);
  if (!v.is_number_integer()) Fault(file, path + "." + key, "expected an integer");
  // Read in 64 bits first, so 3000000000 is reported here instead of being changed by the cast to
  // int.
  int64_t n = v.get<int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) Fault(file, path + "." + key, "out of the 32-bit range");
  return static_cast<int>(n);
}

float OptFloat(const json& obj, const char* key, float def, const std::string& file,
               const std::string& path) {
  if (!obj.contains(key)) return def;
  const json& v = obj.at(key);
  if (!v.is_number()) Fault(file, path + "." + key, "expected a number");
  const double d = v.get<double>();
  // Written as a negated comparison so that NaN, which fails every ordered comparison, is refused
  // as well.
  if (!(std::abs(d) <= kMaxContentNumber)) Fault(file, path + "." + key, "out of range");
  return static_cast<float>(d);
}

int OptIntIn(const json& obj, const char* key, int def, int min, int max, const std::string& file,
             const std::string& path) {
  // The default goes through the range check too: with a min of 1, an absent key and a default of
  // 0 is a fault.
  const int v = OptInt(obj, key, def, file, path);
  if (v < min || v > max) Fault(file, path + "." + key, fmt::format("must be from {} to {}", min, max));
  return v;
}

float OptFloatIn(const json& obj, const char* key, float def, float min, float max, const std::string& file,
                 const std::string& path) {
  const float v = OptFloat(obj, key, def, file, path);
  if (v < min || v > max) Fault(file, path + "." + key, fmt::format("must be from {} to {}", min, max));
  return v;
}

bool OptBool(const json& obj, const char* key, bool def, const std::string& file, const std::string& path) {
  if (!obj.contains(key)) return def;
  const json& v = obj.at(key);
  if (!v.is_boolean()) Fault(file, path + "." + key, "expected true or false");
  return v.get<bool>();
}

std::string OptString(const json& obj, const char* key, const std::string& def, const std::string& file,
                      const std::string& path) {
  if (!obj.contains(key)) return def;
  const json& v = obj.at(key);
  if (!v.is_string()) Fault(file, path + "." + key, "expected a string");
  return v.get<std::string>();
}

std::string RequiredString(const json& obj, const char* key, const std::string& file,
                           const std::string& path) {
  const json& v = Member(obj, key, file, path);
  if (!v.is_string()) Fault(file, path + "." + key, "expected a string");
  return v.get<std::string>();
}

}  // namespace gk::jsonf
