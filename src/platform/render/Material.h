#pragma once
// Materials as data: a shader name, named properties (colours, floats,
// vectors, textures) and keywords. Renderers read "_Color", "_MainTex" and
// "_EmissionColor"; everything else is carried for the game's own use.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/Math.h"

namespace gk {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vec4(Color c) : x(c.r), y(c.g), z(c.b), w(c.a) {}
  constexpr bool operator==(const Vec4&) const = default;
};

// Shaders are only a name and the properties they declare; a material
// "has" a property when its shader declares it or it was set explicitly.
class Shader {
 public:
  static int PropertyToID(const std::string& name);
  static const std::string& IDToName(int id);
  // Declares (or replaces) a shader's property list.
  static void Register(const std::string& name, std::vector<std::string> properties);
  static bool Exists(const std::string& name);
  static bool Declares(const std::string& shader, int propertyId);
  static const std::string& defaultName();
};

// Ids of the properties the renderer reads.
struct ShaderIds {
  static int Color();
  static int MainTex();
  static int EmissionColor();
};

enum class GlobalIlluminationFlags : uint8_t { None, RealtimeEmissive, BakedEmissive, EmissiveIsBlack };

// Values that can sit in a material or a property block.
using MaterialValue = std::variant<float, Color, Vec4, std::string>;

// Shared storage for Material and MaterialPropertyBlock.
class PropertySet {
 public:
  PropertySet() = default;
  PropertySet(const PropertySet&) = default;
  PropertySet& operator=(const PropertySet&) = default;
  // What is left behind is empty, and so takes a version of its own.
  PropertySet(PropertySet&& o) noexcept : _values(std::move(o._values)), _version(o._version) {
    o._values.clear();
    o.Touch();
  }
  PropertySet& operator=(PropertySet&& o) noexcept {
    if (this != &o) {
      _values = std::move(o._values);
      _version = o._version;
      o._values.clear();
      o.Touch();
    }
    return *this;
  }
  void SetFloat(int id, float v) {
    _values[id] = v;
    Touch();
  }
  void SetColor(int id, Color c) {
    _values[id] = c;
    Touch();
  }
  void SetVector(int id, Vec4 v) {
    _values[id] = v;
    Touch();
  }
  void SetTexture(int id, std::string path) {
    _values[id] = std::move(path);
    Touch();
  }
  bool Has(int id) const { return _values.count(id) != 0; }
  // Absent or of another kind: the fallback. Colours and vectors read as each other.
  float GetFloat(int id, float fallback = 0) const;
  Color GetColor(int id, Color fallback) const;
  Vec4 GetVector(int id, Vec4 fallback = {}) const;
  std::string GetTexture(int id) const;
  void Clear() {
    _values.clear();
    Touch();
  }
  bool empty() const { return _values.empty(); }
  // Process-wide unique per content: every change takes a fresh number and a
  // copy keeps its source's, so equal versions mean equal values. Renderers
  // key their cached lookups by it.
  uint64_t version() const { return _version; }

 private:
  static uint64_t NextVersion();
  void Touch() { _version = NextVersion(); }
  std::map<int, MaterialValue> _values;
  uint64_t _version = NextVersion();
};

class Material {
 public:
  explicit Material(std::string shader = Shader::defaultName());
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  std::string name = "Material";
  std::string shader;
  GlobalIlluminationFlags globalIlluminationFlags = GlobalIlluminationFlags::EmissiveIsBlack;
  int renderQueue = 3000;

  bool HasProperty(const std::string& n) const { return HasProperty(Shader::PropertyToID(n)); }
  bool HasProperty(int id) const { return _props.Has(id) || Shader::Declares(shader, id); }

  void SetFloat(const std::string& n, float v) { SetFloat(Shader::PropertyToID(n), v); }
  void SetFloat(int id, float v) { _props.SetFloat(id, v); }
  float GetFloat(const std::string& n) const { return GetFloat(Shader::PropertyToID(n)); }
  float GetFloat(int id) const { return _props.GetFloat(id); }

  void SetColor(const std::string& n, Color c) { SetColor(Shader::PropertyToID(n), c); }
  void SetColor(int id, Color c) { _props.SetColor(id, c); }
  Color GetColor(const std::string& n) const { return GetColor(Shader::PropertyToID(n)); }
  Color GetColor(int id) const;

  void SetVector(const std::string& n, Vec4 v) { SetVector(Shader::PropertyToID(n), v); }
  void SetVector(int id, Vec4 v) { _props.SetVector(id, v); }
  Vec4 GetVector(const std::string& n) const { return GetVector(Shader::PropertyToID(n)); }
  Vec4 GetVector(int id) const { return _props.GetVector(id); }

  void SetTexture(const std::string& n, std::string path) {
    SetTexture(Shader::PropertyToID(n), std::move(path));
  }
  void SetTexture(int id, std::string path) { _props.SetTexture(id, std::move(path)); }
  std::string GetTexture(const std::string& n) const { return GetTexture(Shader::PropertyToID(n)); }
  std::string GetTexture(int id) const { return _props.GetTexture(id); }

  // "_Color" and "_MainTex" shortcuts.
  Color color() const;
  void SetColor(Color c) { SetColor(ShaderIds::Color(), c); }
  std::string mainTexture() const;
  void SetMainTexture(std::string path);

  void EnableKeyword(const std::string& k) { _keywords.insert(k); }
  void DisableKeyword(const std::string& k) { _keywords.erase(k); }
  bool IsKeywordEnabled(const std::string& k) const { return _keywords.count(k) != 0; }
  const std::set<std::string>& shaderKeywords() const { return _keywords; }

  const PropertySet& properties() const { return _props; }

 private:
  PropertySet _props;
  std::set<std::string> _keywords;
};

// Per-renderer overrides that leave the shared material untouched.
class MaterialPropertyBlock {
 public:
  void SetFloat(const std::string& n, float v) { _props.SetFloat(Shader::PropertyToID(n), v); }
  void SetFloat(int id, float v) { _props.SetFloat(id, v); }
  void SetColor(const std::string& n, Color c) { _props.SetColor(Shader::PropertyToID(n), c); }
  void SetColor(int id, Color c) { _props.SetColor(id, c); }
  void SetVector(const std::string& n, Vec4 v) { _props.SetVector(Shader::PropertyToID(n), v); }
  void SetVector(int id, Vec4 v) { _props.SetVector(id, v); }
  void SetTexture(const std::string& n, std::string p) {
    _props.SetTexture(Shader::PropertyToID(n), std::move(p));
  }
  void SetTexture(int id, std::string p) { _props.SetTexture(id, std::move(p)); }
  float GetFloat(const std::string& n) const { return _props.GetFloat(Shader::PropertyToID(n)); }
  float GetFloat(int id) const { return _props.GetFloat(id); }
  Color GetColor(const std::string& n) const {
    return _props.GetColor(Shader::PropertyToID(n), Color::clear());
  }
  Color GetColor(int id) const { return _props.GetColor(id, Color::clear()); }
  Vec4 GetVector(const std::string& n) const { return _props.GetVector(Shader::PropertyToID(n)); }
  Vec4 GetVector(int id) const { return _props.GetVector(id); }
  std::string GetTexture(const std::string& n) const { return _props.GetTexture(Shader::PropertyToID(n)); }
  bool HasProperty(const std::string& n) const { return _props.Has(Shader::PropertyToID(n)); }
  bool HasProperty(int id) const { return _props.Has(id); }
  bool isEmpty() const { return _props.empty(); }
  void Clear() { _props.Clear(); }
  const PropertySet& properties() const { return _props; }

 private:
  PropertySet _props;
};

}  // namespace gk
