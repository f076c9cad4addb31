// Generated asset documents for the template benchmarks: trees of nodes (each with a transform, a roll
// and a tag, with references inside the tree) and a throw-away asset folder that holds them. Node i's
// parent is (i - 1) / 4; references are paths from the document's root.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/assets/assets.h"

namespace benchdocs {

constexpr int kBranching = 4;

class BenchRoll final : public eng::Component {
 public:
  float length = 0.0f;
  int turns = 0;
  glm::vec3 axis{0.0f};
  eng::Ref<eng::SceneObject> anchor;
  std::vector<eng::Ref<eng::SceneObject>> pins;
};

class BenchTag final : public eng::Component {
 public:
  std::string label;
  glm::vec4 tint{1.0f};
  eng::Ref<BenchRoll> roll;
};

inline void RegisterBenchComponents() {
  eng::RegisterComponent<BenchRoll>("BenchRoll")
      .Field("length", &BenchRoll::length)
      .Field("turns", &BenchRoll::turns)
      .Field("axis", &BenchRoll::axis)
      .Field("anchor", &BenchRoll::anchor)
      .Field("pins", &BenchRoll::pins);
  eng::RegisterComponent<BenchTag>("BenchTag")
      .Field("label", &BenchTag::label)
      .Field("tint", &BenchTag::tint, eng::kColor)
      .Field("roll", &BenchTag::roll);
}

// The path of node rNode from the document's root, for a tree that sits at rPrefix ("": the tree is
// the document's root, whose path is "/"; "Item3": the tree is the root's child Item3).
inline std::string PathOf(int rNode, std::string_view rPrefix) {
  std::vector<int> chain;
  for (int node = rNode; node != 0; node = (node - 1) / kBranching) chain.push_back(node);
  std::string path(rPrefix);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += 'N';
    path += std::to_string(*it);
  }
  return path.empty() ? "/" : path;
}

// Node rNode and its subtree of a tree of rNodes nodes; the tree's root is named rRootName.
// Built by appending (g++ 12 at -O3 warns falsely about chains of std::string operator+).
inline std::string NodeJson(int rNode, int rNodes, std::string_view rRootName, std::string_view rPrefix) {
  const int parent = rNode == 0 ? 0 : (rNode - 1) / kBranching;
  const std::string self = std::to_string(rNode);
  std::string json;
  json.append("{\"name\":\"").append(rNode == 0 ? std::string(rRootName) : "N" + self);
  json.append("\",\"transform\":{\"pos\":[").append(std::to_string(rNode % 7));
  json.append(",1,0],\"rot\":[0,").append(std::to_string(rNode * 10 % 360)).append(",0]},\"components\":[");
  json.append("{\"type\":\"BenchRoll\",\"length\":").append(self).append(".5,\"turns\":3,\"axis\":[0,0,1],");
  json.append("\"anchor\":{\"ref\":\"").append(PathOf(parent, rPrefix)).append("\"},");
  json.append("\"pins\":[{\"ref\":\"").append(PathOf(0, rPrefix)).append("\"},{\"ref\":\"").append(PathOf(rNode, rPrefix)).append("\"}]},");
  json.append("{\"type\":\"BenchTag\",\"label\":\"node\",\"tint\":\"#80FF40\",");
  json.append("\"roll\":{\"ref\":\"").append(PathOf(parent, rPrefix)).append("\",\"component\":\"BenchRoll\"}}]");
  std::string children;
  for (int child = rNode * kBranching + 1; child <= rNode * kBranching + kBranching && child < rNodes; ++child) {
    if (!children.empty()) children += ',';
    children += NodeJson(child, rNodes, rRootName, rPrefix);
  }
  if (!children.empty()) json.append(",\"children\":[").append(children).append("]");
  json += '}';
  return json;
}

// A whole template document: a tree of rNodes nodes whose root is named rRootName.
inline std::string TreeJson(int rNodes, std::string_view rRootName = "N0") { return NodeJson(0, rNodes, rRootName, ""); }

// A throw-away asset folder.
class BenchAssets {
 public:
  BenchAssets()
      : mBase(std::filesystem::temp_directory_path() / ("tailor_bench_assets_" + std::to_string(::getpid()) + "_" + std::to_string(++sCount))) {
    std::filesystem::create_directories(mBase / "assets");
  }
  ~BenchAssets() {
    std::error_code error;
    std::filesystem::remove_all(mBase, error);
  }
  BenchAssets(const BenchAssets&) = delete;
  BenchAssets& operator=(const BenchAssets&) = delete;

  std::filesystem::path Root() const { return mBase / "assets"; }
  void Write(std::string_view rRelativeFile, std::string_view rText) const {
    const std::filesystem::path file = Root() / rRelativeFile;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << rText;
  }

 private:
  static inline int sCount = 0;
  std::filesystem::path mBase;
};

}  // namespace benchdocs
