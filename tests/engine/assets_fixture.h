// Shared by the asset and resources tests: a few registered component types that cover every field
// kind, a throw-away asset folder that tests write small documents into, and a world fixture with a
// resources store over that folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/assets/assets.h"
#include "world_fixture.h"

namespace enginetest {

enum class ESpool { Small, Large };

// A record inside a component field.
struct Stitch {
  int count = 0;
  float spacing = 0.0f;
  eng::Ref<eng::SceneObject> anchor;
};

class ClothRoll final : public eng::Component {
 public:
  float length = 0.0f;
  int turns = 0;
  bool folded = false;
  std::string label;
  glm::vec3 axis{0.0f};
  glm::vec4 tint{1.0f};
  ESpool spool = ESpool::Small;
  eng::Ref<eng::SceneObject> partner;
  eng::Ref<ClothRoll> next;
  std::vector<eng::Ref<eng::SceneObject>> pins;
  std::vector<glm::vec4> palette;
  eng::TemplateRef higher;
  std::vector<eng::TemplateRef> clothes;
  eng::TableRef table;
  std::vector<Stitch> stitches;
};

// Counts its hooks so tests can tell a prototype (no hooks) from an instance.
class Needle final : public eng::Component {
 public:
  static inline int sCreated = 0;
  float Sharpness() const { return mSharpness; }
  // Needles are never blunter than 0.
  bool SetSharpness(float rValue) {
    if (rValue < 0.0f) return false;
    mSharpness = rValue;
    return true;
  }
  eng::Ref<eng::Component> target;

 protected:
  void OnCreated() override { ++sCreated; }

 private:
  float mSharpness = 1.0f;
};

// A field with an odd shape: "pattern": "3x4".
class Seam final : public eng::Component {
 public:
  int columns = 0;
  int rows = 0;
};

// Not registered: cloning an object that holds one must fail.
class Unlisted final : public eng::Component {};

// Written by the "patch" object extension (the UI layer owns the real "rect").
class Patch final : public eng::Component {
 public:
  glm::vec2 size{0.0f};
};

inline bool ReadSeamPattern(Seam& rSeam, const eng::Json& rValue, eng::FieldReader& rReader) {
  std::string text;
  if (!eng::codec::ReadString(rValue, text, rReader)) return false;
  int columns = 0;
  int rows = 0;
  char by = 0;
  if (std::sscanf(text.c_str(), "%d%c%d", &columns, &by, &rows) != 3 || by != 'x' || columns <= 0 || rows <= 0) {
    return rReader.Fail("expected a pattern like \"3x4\", got '" + text + "'");
  }
  rSeam.columns = columns;
  rSeam.rows = rows;
  return true;
}

inline void RegisterTestComponents() {
  eng::RegisterEnum<ESpool>("ESpool", {{"Small", ESpool::Small}, {"Large", ESpool::Large}});
  eng::RegisterRecord<Stitch>("Stitch")
      .Field("count", &Stitch::count)
      .Required()
      .Field("spacing", &Stitch::spacing)
      .Field("anchor", &Stitch::anchor);
  eng::RegisterComponent<ClothRoll>("ClothRoll")
      .Field("length", &ClothRoll::length)
      .Field("turns", &ClothRoll::turns)
      .Field("folded", &ClothRoll::folded)
      .Field("label", &ClothRoll::label)
      .Field("axis", &ClothRoll::axis)
      .Field("tint", &ClothRoll::tint, eng::kColor)
      .Field("spool", &ClothRoll::spool)
      .Field("partner", &ClothRoll::partner)
      .Field("next", &ClothRoll::next)
      .Field("pins", &ClothRoll::pins)
      .Field("palette", &ClothRoll::palette, eng::kColorList)
      .Field("higher", &ClothRoll::higher)
      .Field("clothes", &ClothRoll::clothes)
      .Field("table", &ClothRoll::table)
      .Field("stitches", &ClothRoll::stitches);
  eng::RegisterComponent<Needle>("Needle")
      .Property("sharpness", &Needle::Sharpness, &Needle::SetSharpness)
      .Field("target", &Needle::target);
  eng::RegisterComponent<Seam>("Seam").Custom("pattern", ReadSeamPattern, [](const Seam& rFrom, Seam& rTo, const eng::CloneMap&) {
    rTo.columns = rFrom.columns;
    rTo.rows = rFrom.rows;
  });
  eng::RegisterComponent<Patch>("Patch").Field("size", &Patch::size);
  eng::RegisterObjectExtension("patch", [](eng::SceneObject& rObject, const eng::Json& rValue, eng::FieldReader& rReader) {
    auto size = rValue.find("size");
    if (!rValue.is_object() || size == rValue.end()) return rReader.Fail("expected {\"size\": [w, h]}");
    auto scope = rReader.Enter("size");
    return eng::FieldCodec<glm::vec2>::Read(*size, rObject.AddComponent<Patch>().size, rReader);
  });
}

// A fresh asset folder named "assets" (so messages read "assets/..."), removed afterwards.
class TempAssets {
 public:
  TempAssets() {
    static int counter = 0;
    mBase = std::filesystem::path(::testing::TempDir()) /
            ("tailor_assets_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(mBase);
    std::filesystem::create_directories(mBase / "assets");
  }
  ~TempAssets() {
    std::error_code error;
    std::filesystem::remove_all(mBase, error);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  std::filesystem::path Root() const { return mBase / "assets"; }
  // The folder around the asset folder, for files that must lie outside it.
  std::filesystem::path Outside() const { return mBase; }
  void Write(std::string_view rRelativeFile, std::string_view rText) const {
    const std::filesystem::path file = Root() / rRelativeFile;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << rText;
  }

 private:
  std::filesystem::path mBase;
};

class AssetsTest : public WorldTest {
 protected:
  AssetsTest() { RegisterTestComponents(); }

  // Error lines logged so far.
  std::vector<std::string> Errors() const {
    std::vector<std::string> lines;
    for (const eng::LogLine& line : log.Lines()) {
      if (line.level == eng::ELogLevel::Error) lines.push_back(line.message);
    }
    return lines;
  }

  TempAssets files;
  eng::ResourcesStore store{world, files.Root()};
};

}  // namespace enginetest
