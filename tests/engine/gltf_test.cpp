// Models from glTF files written by the test: a mesh, a material, a node tree and a two-key node
// animation arrive mirrored into our left-handed space; broken files are one error line each.
#include <gtest/gtest.h>

#include <cstring>

#include "assets_fixture.h"
#include "engine/scene3d/scene3d.h"
#include "engine/ui/ui_fields.h"

namespace {

using enginetest::AssetsTest;

// Little-endian bytes of a buffer, and the offset each block starts at.
struct BufferWriter {
  std::vector<uint8_t> bytes;
  // The caller names T because it fixes the width of each value: Add<float>({0, 1}) stores 8
  // bytes, while a deduced int list would store integers that the accessors then misread as
  // floats.
  template <class T>
  size_t Add(std::initializer_list<T> rValues) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    // Taken after the padding, so every block starts on a multiple of 4, which glTF requires of
    // float data. The blocks land at 0, 48, 80, 92, 100 and 124, and the whole buffer is 156 bytes
    // long.
    const size_t offset = bytes.size();
    for (const T& value : rValues) {
      uint8_t raw[sizeof(T)];
      std::memcpy(raw, &value, sizeof(T));
      bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    return offset;
  }
};

// A 1 x 1 sheet in glTF's own space (+x to the right of a model that faces +z), under a root node, with
// a denim material and an animation: the sheet slides from x = 0 to x = 2 (linear) and snaps a
// quarter turn about y at 1 s (step).
class GltfTest : public AssetsTest {
 protected:
  GltfTest() {
    // Registration runs before each test body, because the scene documents below name component
    // types such as Model and MeshHolder as text.
    eng::RegisterUiComponents();
    eng::RegisterSceneComponents();
    BufferWriter buffer;
    positions = buffer.Add<float>({0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1});
    uvs = buffer.Add<float>({0, 0, 1, 0, 1, 1, 0, 1});
    // Corners 0, 2, 1 run counter-clockwise seen from above: (1,0,1) x (1,0,0) = (0,1,0), so the
    // sheet faces +y in the file.
    indices = buffer.Add<uint16_t>({0, 2, 1, 0, 3, 2});
    times = buffer.Add<float>({0, 1});
    moves = buffer.Add<float>({0, 0, 0, 2, 0, 0});
    // A quaternion holds the sine and cosine of half the angle. For a quarter turn that is 45
    // degrees, so both y and w are sqrt(0.5).
    const float half = std::sqrt(0.5f);
    turns = buffer.Add<float>({0, 0, 0, 1, 0, half, 0, half});
    bin.assign(buffer.bytes.begin(), buffer.bytes.end());
  }

  // Builds the glTF text around the offsets the constructor recorded. The URI and byte length are
  // parameters, so a test can claim a buffer that differs from the one on disk. Accessors are
  // numbered by their position in the list, 0 to 5 in the order of the Add calls, and the mesh and
  // the samplers refer to them by those numbers.
  std::string Document(const std::string& rBufferUri, size_t rByteLength) const {
    return R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Root", "children": [1], "translation": [1, 2, 3]},
            {"name": "Sheet", "mesh": 0, "rotation": [0, 0.7071068, 0, 0.7071068]}],
  "meshes": [{"name": "Sheet", "primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2, "material": 0}]}],
  "materials": [{"name": "Denim", "doubleSided": true, "alphaMode": "BLEND",
                 "pbrMetallicRoughness": {"baseColorFactor": [0.21404114, 0.21404114, 1.0, 0.5]}}],
  "buffers": [{"uri": ")" + rBufferUri + R"(", "byteLength": )" + std::to_string(rByteLength) + R"(}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": )" + std::to_string(rByteLength) + R"(}],
  "accessors": [
    {"bufferView": 0, "byteOffset": )" + std::to_string(positions) + R"(, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0,0,0], "max": [1,0,1]},
    {"bufferView": 0, "byteOffset": )" + std::to_string(uvs) + R"(, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 0, "byteOffset": )" + std::to_string(indices) + R"(, "componentType": 5123, "count": 6, "type": "SCALAR"},
    {"bufferView": 0, "byteOffset": )" + std::to_string(times) + R"(, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
    {"bufferView": 0, "byteOffset": )" + std::to_string(moves) + R"(, "componentType": 5126, "count": 2, "type": "VEC3"},
    {"bufferView": 0, "byteOffset": )" + std::to_string(turns) + R"(, "componentType": 5126, "count": 2, "type": "VEC4"}],
  "animations": [{"name": "Slide", "samplers": [{"input": 3, "output": 4}, {"input": 3, "output": 5, "interpolation": "STEP"}],
                  "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}},
                               {"sampler": 1, "target": {"node": 1, "path": "rotation"}}]}]
})";
  }

  // The buffer goes beside the document because its URI is a bare file name, which glTF resolves
  // relative to the document's own folder.
  void WriteModel(const std::string& rName) const {
    files.Write("Models/" + rName + ".bin", std::string(bin.begin(), bin.end()));
    files.Write("Models/" + rName + ".gltf", Document(rName + ".bin", bin.size()));
  }

  // Byte offsets into bin, set once by the constructor and pasted into the accessors by Document.
  size_t positions = 0, uvs = 0, indices = 0, times = 0, moves = 0, turns = 0;
  std::vector<char> bin;
};

TEST_F(GltfTest, LoadsAMeshAMaterialTheNodesAndATwoKeyAnimationIntoOurSpace) {
  WriteModel("Sheet");
  const auto model = store.LoadAsset<eng::GltfModel>("Models/Sheet.gltf");
  // The message checks for an empty error list first, since calling front() on an empty vector is
  // undefined.
  ASSERT_NE(model, nullptr) << (Errors().empty() ? "" : Errors().front());
  EXPECT_TRUE(Errors().empty());

  ASSERT_EQ(model->Meshes().size(), 1u);
  const eng::Mesh& mesh = *model->Meshes()[0].mesh;
  ASSERT_EQ(mesh.VertexCount(), 4);
  // x is mirrored; texture v counts from the image's bottom.
  EXPECT_EQ(mesh.Positions()[1], glm::vec3(-1, 0, 0));
  EXPECT_EQ(mesh.Positions()[2], glm::vec3(-1, 0, 1));
  // The file stores (1, 1) for this corner, and 1 - 1 = 0 gives the flipped v.
  EXPECT_EQ(mesh.Uvs()[2], glm::vec2(1, 0));
  // glTF's counter-clockwise front (facing +y here) stays the front: the winding turns with the mirror.
  const std::vector<uint32_t> triangles(mesh.Triangles().begin(), mesh.Triangles().end());
  // Swapping the last two corners of each triangle turns 0, 2, 1 into 0, 1, 2 and 0, 3, 2 into 0,
  // 2, 3.
  EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  // The file has no NORMAL attribute, so these normals come from the loaded triangles. Mirroring x
  // without turning the winding would make them point to -y.
  for (const glm::vec3& normal : mesh.Normals()) EXPECT_NEAR(normal.y, 1.0f, 1e-5f);

  ASSERT_EQ(model->Materials().size(), 1u);
  const eng::Material& denim = *model->FindMaterial("Denim");
  // Compares addresses: the lookup by name and the mesh's material slot must lead to the same
  // object, not to two equal copies.
  EXPECT_EQ(&denim, model->Meshes()[0].materials[0].get());
  EXPECT_TRUE(denim.doubleSided);
  EXPECT_EQ(denim.blend, eng::EBlendMode::AlphaBlend);
  // glTF colours are linear: 0.214 linear is 0.5 as authored.
  EXPECT_NEAR(denim.baseColor.r, 0.5f, 1e-3f);
  EXPECT_NEAR(denim.baseColor.b, 1.0f, 1e-5f);
  // Alpha is coverage, not colour, so 0.5 stays 0.5 while the red channel is converted.
  EXPECT_FLOAT_EQ(denim.baseColor.a, 0.5f);

  ASSERT_EQ(model->Nodes().size(), 2u);
  EXPECT_EQ(model->Nodes()[0].path, "Root");
  EXPECT_EQ(model->Nodes()[1].path, "Root/Sheet");
  EXPECT_EQ(model->Nodes()[0].position, glm::vec3(-1, 2, 3));
  // A quarter turn about y turns the other way in a mirrored space.
  EXPECT_NEAR(glm::degrees(glm::angle(model->Nodes()[1].rotation)), 90.0f, 1e-3f);
  // The mirror across x negates the quaternion's y and z and keeps x and w, so the angle stays 90
  // degrees and the axis flips from +y to -y.
  EXPECT_NEAR(glm::axis(model->Nodes()[1].rotation).y, -1.0f, 1e-5f);

  ASSERT_EQ(model->Clips().size(), 1u);
  const eng::AnimationClip& clip = *model->FindClip("Slide");
  // The length is the time of the last key.
  EXPECT_FLOAT_EQ(clip.length, 1.0f);
  // glTF has no loop flag, so the clip arrives as one that plays once.
  EXPECT_FALSE(clip.loop);
  // Curves follow the order of the channels: translation first, then rotation.
  ASSERT_EQ(clip.curves.size(), 2u);
  const eng::AnimationCurve& slide = clip.curves[0];
  EXPECT_EQ(slide.path, "Root/Sheet");
  EXPECT_EQ(slide.property, eng::EAnimProperty::Position);
  EXPECT_EQ(slide.interpolation, eng::EKeyInterpolation::Linear);
  EXPECT_EQ(slide.times, (std::vector<float>{0, 1}));
  // Key values get the same mirror as node positions, so the slide to x = 2 becomes one to x = -2.
  EXPECT_EQ(glm::vec3(slide.values[1]), glm::vec3(-2, 0, 0));
  const eng::AnimationCurve& turn = clip.curves[1];
  EXPECT_EQ(turn.property, eng::EAnimProperty::Rotation);
  EXPECT_EQ(turn.interpolation, eng::EKeyInterpolation::Step);
  // (x, y, z, w) of the mirrored quarter turn.
  EXPECT_NEAR(turn.values[1].y, -std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(turn.values[1].w, std::sqrt(0.5f), 1e-6f);
}

TEST_F(GltfTest, APlacedModelBuildsItsNodesAndAHolderNamesOneOfItsMeshes) {
  WriteModel("Sheet");
  files.Write("Scenes/Shop.json", R"({ "roots": [
    { "name": "Client", "components": [ { "type": "Model", "model": "Models/Sheet.gltf" } ] },
    { "name": "Cloth", "components": [ { "type": "MeshHolder", "mesh": "Models/Sheet.gltf#Sheet" },
                                       { "type": "MeshRenderer" } ] } ] })");
  // The roots are built outside the world, and FindObject can reach them only after the loop below
  // has moved each one in.
  auto roots = store.BuildSceneDocument(world, "Scenes/Shop");
  ASSERT_TRUE(roots.has_value()) << (Errors().empty() ? "" : Errors().front());
  for (auto& root : *roots) world.Attach(std::move(root));
  // The Model component turned the file's nodes into child objects, so the node path Root/Sheet
  // continues below the object that carries it.
  eng::SceneObject* sheet = world.FindObject("Client/Root/Sheet");
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->GetComponent<eng::MeshRenderer>(), nullptr);
  EXPECT_EQ(sheet->GetComponent<eng::MeshRenderer>()->MaterialFor(0)->name, "Denim");
  const eng::MeshRenderer& cloth = *world.FindObject("Cloth")->GetComponent<eng::MeshRenderer>();
  EXPECT_EQ(cloth.MaterialFor(0)->name, "Denim") << "a renderer without materials takes the model's";
  // Equal pointers show that the placed model and the holder naming '#Sheet' share one loaded
  // mesh.
  EXPECT_EQ(cloth.Holder()->DrawnMesh(), sheet->GetComponent<eng::MeshHolder>()->DrawnMesh());
}

TEST_F(GltfTest, BrokenModelsAreOneErrorLineEachNamingTheFileAndTheReason) {
  struct Case {
    const char* name;
    std::string document;
    std::string bin;
    const char* reason;
  };
  // 40 of the 156 bytes, which is less than the 48 the positions alone need, while the document
  // still claims the full length.
  std::string shortBin(bin.begin(), bin.begin() + 40);
  std::string badIndex = Document("Bad.bin", bin.size());
  // An empty bin means that no buffer file is written for the case.
  const std::vector<Case> cases = {
      {"NotJson", "{ this is not json", "", "not a readable glTF file"},
      {"Outside", Document("../../outside.bin", bin.size()), "", "outside the asset folder"},
      {"Short", Document("Short.bin", bin.size()), shortBin, "not a readable glTF file"},
      {"NoAccessor", [&] {
         std::string text = Document("NoAccessor.bin", bin.size());
         // Twelve characters is the exact length of the text being replaced. The document has
         // accessors 0 to 5, so index 9 names none.
         text.replace(text.find("\"indices\": 2"), 12, "\"indices\": 9");
         return text;
       }(), std::string(bin.begin(), bin.end()), "indices accessor out of bounds"},
      {"Past", [&] {
         std::string text = Document("Past.bin", bin.size());
         // The first match is the positions accessor. With 400 corners of 12 bytes it would need
         // 4800 bytes from a buffer of 156.
         const std::string from = "\"count\": 4, \"type\": \"VEC3\"";
         text.replace(text.find(from), from.size(), "\"count\": 400, \"type\": \"VEC3\"");
         return text;
       }(), std::string(bin.begin(), bin.end()), "reaches past the end of its buffer"},
  };
  // The file really exists, so the Outside case has to fail on its path and not on a missing file.
  // The temporary stream closes at the end of this statement, before any case loads.
  std::ofstream(files.Outside() / "outside.bin", std::ios::binary) << std::string(bin.begin(), bin.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the errors of the case before, so the count of one below belongs to this case alone.
    log.Clear();
    if (!c.bin.empty()) files.Write(std::string("Models/") + c.name + ".bin", c.bin);
    files.Write(std::string("Models/") + c.name + ".gltf", c.document);
    EXPECT_EQ(store.LoadAsset<eng::GltfModel>(std::string("Models/") + c.name + ".gltf"), nullptr);
    const std::vector<std::string> errors = Errors();
    // An ASSERT, because the next lines index errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("assets/Models/") + c.name + ".gltf"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
  }
}

TEST_F(GltfTest, ADocumentNamingAMissingModelLoadsAndDrawsAMagentaPlaceholder) {
  files.Write("Scenes/Shop.json", R"({ "roots": [
    { "name": "Counter", "components": [ { "type": "MeshHolder", "mesh": "Models/Gone.glb#Counter" }, { "type": "MeshRenderer" } ] } ] })");
  auto roots = store.BuildSceneDocument(world, "Scenes/Shop");
  // A missing model costs one error line but not the document: the roots still come back.
  ASSERT_TRUE(roots.has_value());
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  // The place is given as a JSON pointer to the failing field, and the model is named without its
  // '#Counter' suffix.
  EXPECT_EQ(errors[0], "assets/Scenes/Shop.json: /roots/0/components/0/mesh: cannot load 'Models/Gone.glb': assets/Models/Gone.glb: no such model; "
                       "drawn as the magenta placeholder");
  for (auto& root : *roots) world.Attach(std::move(root));
  const auto& renderer = *world.FindObject("Counter")->GetComponent<eng::MeshRenderer>();
  EXPECT_TRUE(renderer.Holder()->IsPlaceholder());
  // The placeholder material is a shared object, so its address identifies it.
  EXPECT_EQ(renderer.MaterialFor(0), eng::PlaceholderMaterial().get());
  // Six faces with four corners each, since faces meeting at a corner need normals of their own.
  EXPECT_EQ(renderer.Holder()->DrawnMesh()->VertexCount(), 24) << "a box";
}

}  // namespace
