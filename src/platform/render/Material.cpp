/*
 * Gives property names small integer ids and looks up material values by them. One process-wide
 * table holds the ids and each shader's declared properties; a PropertySet stores values under
 * those ids, and Material adds its own colour defaults on top. Ids follow the order in which names
 * are first seen, so they may differ between runs and are no substitute for names in saved data.
 */
#include "platform/render/Material.h"

#include <atomic>
#include <unordered_map>

namespace gk {

namespace {

// `ids` and `names` are inverses: an id is the index of its name in `names`, so entries must not
// be removed or reordered.
struct ShaderTable {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
  std::map<std::string, std::set<int>> shaders;
};

ShaderTable& Table() {
  // Built on first use so the ids are stable for the whole process.
  static ShaderTable t;
  return t;
}

int Intern(const std::string& name) {
  ShaderTable& t = Table();
  auto it = t.ids.find(name);
  if (it != t.ids.end()) return it->second;
  int id = static_cast<int>(t.names.size());
  t.names.push_back(name);
  t.ids.emplace(name, id);
  return id;
}

// Runs from the lookups, Exists and Declares; Register does not call it, so registering the
// built-ins cannot recurse.
void EnsureBuiltIns() {
  static bool done = false;
  if (done) return;
  done = true;
  Shader::Register("Sprites/Default", {"_Color", "_MainTex", "_EmissionColor"});
  Shader::Register("Sprites/Unlit", {"_Color", "_MainTex"});
  Shader::Register("Lit", {"_Color", "_BaseColor", "_MainTex", "_BaseMap", "_BaseMap_ST", "_EmissionColor"});
}

}  // namespace

int Shader::PropertyToID(const std::string& name) { return Intern(name); }

const std::string& Shader::IDToName(int id) {
  static const std::string kUnknown;
  const ShaderTable& t = Table();
  return id >= 0 && static_cast<size_t>(id) < t.names.size() ? t.names[static_cast<size_t>(id)] : kUnknown;
}

// Repeated property names collapse in the set, and a second call with the same shader name
// replaces the earlier list.
void Shader::Register(const std::string& name, std::vector<std::string> properties) {
  std::set<int> ids;
  for (const std::string& p : properties) ids.insert(Intern(p));
  Table().shaders[name] = std::move(ids);
}

bool Shader::Exists(const std::string& name) {
  EnsureBuiltIns();
  return Table().shaders.count(name) != 0;
}

// An unknown shader declares nothing, so Material::HasProperty then depends on explicitly set
// values alone.
bool Shader::Declares(const std::string& shader, int propertyId) {
  EnsureBuiltIns();
  const auto& shaders = Table().shaders;
  auto it = shaders.find(shader);
  return it != shaders.end() && it->second.count(propertyId) != 0;
}

const std::string& Shader::defaultName() {
  static const std::string kDefault = "Sprites/Default";
  return kDefault;
}

// Cached in a static, so the string lookup happens on the first call only; this relies on ids
// never changing once given.
int ShaderIds::Color() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}
int ShaderIds::MainTex() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}
int ShaderIds::EmissionColor() {
  static const int id = Shader::PropertyToID("_EmissionColor");
  return id;
}

// Relaxed order is enough because the numbers only have to differ; they do not publish other data
// between threads.
uint64_t PropertySet::NextVersion() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

float PropertySet::GetFloat(int id, float fallback) const {
  auto it = _values.find(id);
  if (it == _values.end()) return fallback;
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

// A vector's w is read as alpha, and Vec4 defaults w to 0, so one set with three components reads
// as fully transparent.
Color PropertySet::GetColor(int id, Color fallback) const {
  auto it = _values.find(id);
  if (it == _values.end()) return fallback;
  if (const Color* c = std::get_if<Color>(&it->second)) return *c;
  if (const Vec4* v = std::get_if<Vec4>(&it->second)) return {v->x, v->y, v->z, v->w};
  return fallback;
}

Vec4 PropertySet::GetVector(int id, Vec4 fallback) const {
  auto it = _values.find(id);
  if (it == _values.end()) return fallback;
  if (const Vec4* v = std::get_if<Vec4>(&it->second)) return *v;
  if (const Color* c = std::get_if<Color>(&it->second)) return Vec4(*c);
  return fallback;
}

// An empty result covers both an unset id and a value of another kind; Has only tells whether
// something is set.
std::string PropertySet::GetTexture(int id) const {
  auto it = _values.find(id);
  if (it == _values.end()) return {};
  if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
  return {};
}

Material::Material(std::string shaderName) : shader(std::move(shaderName)) {}

Color Material::GetColor(int id) const {
  // An unset "_Color" is white so untouched materials leave tints alone;
  // any other unset colour (emission included) is black.
  Color fallback = id == ShaderIds::Color() ? Color::white() : Color::black();
  return _props.GetColor(id, fallback);
}

Color Material::color() const { return GetColor(ShaderIds::Color()); }
std::string Material::mainTexture() const { return GetTexture(ShaderIds::MainTex()); }
// Takes a new version even when the path is unchanged, since SetTexture does not compare values.
void Material::SetMainTexture(std::string path) { SetTexture(ShaderIds::MainTex(), std::move(path)); }

}  // namespace gk
