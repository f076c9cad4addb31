// glTF files to models: tinygltf parses, this file checks every accessor against its buffer and
// converts into our meshes, materials, nodes and clips (see gltf_model.h for the space conversion).
#include "engine/scene3d/gltf_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include <glm/gtx/matrix_decompose.hpp>
#include "engine/scene3d/gltf_reader.h"

#include "engine/assets/resources_store.h"
#include "engine/log.h"
#include "engine/render_list/color_space.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene3d/mesh_renderer.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// --- file access: inside the asset folder only ---

struct FileGate {
  fs::path root;  // canonical; empty: no file may be read
};

// Compares resolved paths, not spelling: weakly_canonical follows links and folds ".." first, and
// does not need the file to exist. With a root of /data/assets, /data/assets/m/a.bin becomes
// "m/a.bin" and passes, while /data/other/a.bin becomes "../other/a.bin" and is refused. rOut is
// meaningful only when this returns true.
bool Inside(const FileGate& rGate, const std::string& rFile, fs::path& rOut) {
  if (rGate.root.empty()) return false;
  std::error_code error;
  rOut = fs::weakly_canonical(fs::path(rFile), error);
  if (error) return false;
  const fs::path relative = rOut.lexically_relative(rGate.root);
  // An empty relative path means that no way from the root to the file could be formed, such as
  // between two drives, so it counts as outside.
  return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

// Says yes to files outside the folder too, so the read is tried and refused with a reason.
bool GateFileExists(const std::string& rFile, void* rGate) {
  // With no root each file is reported as absent, so a model read without a store can use only the
  // data inside its own bytes.
  if (static_cast<FileGate*>(rGate)->root.empty()) return false;
  std::error_code error;
  return fs::is_regular_file(fs::path(rFile), error);
}

// The name goes back unchanged: "~" and environment variables are not expanded, so a URI means
// just the path it spells.
std::string GateExpand(const std::string& rFile, void*) { return rFile; }

// The loader's way to the disk. A refusal or read failure is appended to rError with the file's
// name, and Read later folds that text into its one-line reason.
bool GateRead(std::vector<unsigned char>* rOut, std::string* rError, const std::string& rFile, void* rGate) {
  fs::path file;
  if (!Inside(*static_cast<FileGate*>(rGate), rFile, file)) {
    if (rError != nullptr) *rError += "file '" + rFile + "' is refused: it lies outside the asset folder\n";
    return false;
  }
  std::string why;
  // Reads the resolved path that Inside checked, not the name as given, so the check and the read
  // speak of the same path. The size limit is the one used for the model file itself.
  if (!ReadAssetBytes(file, kMaxModelFileBytes, *rOut, why)) {
    if (rError != nullptr) *rError += "file '" + rFile + "': " + why + "\n";
    return false;
  }
  return true;
}

// The loader's callback set has a slot for writing; this fills it with a refusal.
bool GateWrite(std::string* rError, const std::string&, const std::vector<unsigned char>&, void*) {
  if (rError != nullptr) *rError += "models are never written\n";
  return false;
}

// --- embedded images ---

struct ImageSink {
  std::string path;
  // An entry is null when its image could not be decoded, and the vector may be shorter than the
  // model's image list. TextureOf has to allow for both.
  std::vector<std::shared_ptr<const Sprite>> decoded;  // by image index
};

// Called by the loader for each image whose bytes it has. It decodes at once into the sink and
// leaves the tinygltf image without pixels, so TextureOf must look in the sink.
bool KeepImage(tinygltf::Image*, const int rIndex, std::string*, std::string* rWarning, int, int, const unsigned char* rBytes, int rSize,
               void* rSink) {
  auto& sink = *static_cast<ImageSink*>(rSink);
  std::string why;
  // The size arrives as a signed int; a negative one becomes an empty span instead of wrapping to
  // a huge size_t. The sprite's name is built from path and index, such as
  // "models/rack.glb#image2".
  auto sprite = DecodeSpritePng(std::span<const uint8_t>(rBytes, static_cast<size_t>(std::max(rSize, 0))),
                                sink.path + "#image" + std::to_string(rIndex), why);
  if (sprite == nullptr && rWarning != nullptr) *rWarning += "image " + std::to_string(rIndex) + ": " + why + "\n";
  // Grows on demand, since the number of images is not known here. Skipped indices stay null.
  if (sink.decoded.size() <= static_cast<size_t>(rIndex)) sink.decoded.resize(static_cast<size_t>(rIndex) + 1);
  sink.decoded[static_cast<size_t>(rIndex)] = std::move(sprite);
  // True even after a failed decode: one bad picture must not reject the whole model. The null
  // entry makes TextureOf report it and use the placeholder, for the materials that name it.
  return true;
}

// Mirrors x: right-handed glTF to our left-handed space.
glm::vec3 FlipPosition(glm::vec3 rValue) { return {-rValue.x, rValue.y, rValue.z}; }
// Mirroring x keeps the turn about x but reverses the turns about y and z, hence the two signs. A
// quarter turn about y, (w 0.707, y 0.707), takes +z to +x in glTF; it becomes y -0.707 and takes
// +z to -x, the mirror image of +x.
glm::quat FlipRotation(glm::quat rValue) { return glm::quat(rValue.w, rValue.x, -rValue.y, -rValue.z); }

}  // namespace

// Turns one parsed glTF document into one GltfModel. Convert runs the steps in order of
// dependence, and each step appends to the model's vectors so that later steps can use indices
// into them. It keeps references to its inputs, so it must not outlive them. After a failure the
// model is half filled and must be dropped, as Read does.
class GltfConverter {
 public:
  GltfConverter(const tinygltf::Model& rSource, GltfModel& rModel, ResourcesStore* rStore, const ImageSink& rImages)
      : mSource(rSource), mModel(rModel), mStore(rStore), mImages(rImages) {}

  bool Convert(std::string& rError) {
    // Fail writes through this pointer, so it has to be set before the first step that can fail.
    mError = &rError;
    // Materials come first because ConvertMesh looks them up by index. Nodes then check their mesh
    // numbers against the finished meshes, and animations need the node paths and mIndexOf that
    // ConvertNodes fills.
    ConvertMaterials();
    for (size_t i = 0; i < mSource.meshes.size(); ++i) {
      if (!ConvertMesh(static_cast<int>(i))) return false;
    }
    if (!ConvertNodes()) return false;
    for (size_t i = 0; i < mSource.animations.size(); ++i) {
      if (!ConvertAnimation(static_cast<int>(i))) return false;
    }
    return true;
  }

 private:
  // Returns false so that a caller can store the reason and leave in one statement, "return
  // Fail(...)". The model's path is not part of the text.
  bool Fail(std::string rWhy) {
    *mError = std::move(rWhy);
    return false;
  }

  // The elements of an accessor as floats (rComponents per element; normalised integers to 0..1).
  bool ReadFloats(int rAccessor, int rComponents, std::vector<float>& rOut, const std::string& rWhat) {
    const tinygltf::Accessor* accessor = nullptr;
    const uint8_t* data = nullptr;
    size_t stride = 0;
    // Locate has checked the range for the accessor's own element type, so the component count
    // must still be compared before the loop reads rComponents values from each element.
    if (!Locate(rAccessor, rWhat, accessor, data, stride)) return false;
    if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor->type)) != rComponents) {
      return Fail(rWhat + ": expected " + std::to_string(rComponents) + " components per element");
    }
    rOut.resize(accessor->count * static_cast<size_t>(rComponents));
    for (size_t i = 0; i < accessor->count; ++i) {
      const uint8_t* element = data + i * stride;
      for (int c = 0; c < rComponents; ++c) {
        float value = 0.0f;
        // Only floats and unsigned bytes and shorts are taken; signed and 32-bit integers end in
        // the default case. A normalised byte of 51 gives 51 / 255 = 0.2, while one that is not
        // normalised gives 51.0.
        switch (accessor->componentType) {
          // Copied bytewise because the element's address in the buffer need not be aligned for a
          // float.
          case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&value, element + 4 * c, 4); break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = static_cast<float>(element[c]) / (accessor->normalized ? 255.0f : 1.0f); break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t raw = 0;
            std::memcpy(&raw, element + 2 * c, 2);
            value = static_cast<float>(raw) / (accessor->normalized ? 65535.0f : 1.0f);
            break;
          }
          default: return Fail(rWhat + ": component type " + std::to_string(accessor->componentType) + " is not supported here");
        }
        // One NaN or infinity would spread into whatever is computed from these values, such as
        // bounds, normals and normalised rotations, so the read stops here and names the element.
        if (!std::isfinite(value)) return Fail(rWhat + ": element " + std::to_string(i) + " is not a finite number");
        rOut[i * static_cast<size_t>(rComponents) + static_cast<size_t>(c)] = value;
      }
    }
    return true;
  }

  // Widens 8, 16 and 32-bit indices to 32 bits. It does not know the vertex count, so the caller
  // must compare the values with it, as ConvertMesh does.
  bool ReadIndices(int rAccessor, std::vector<uint32_t>& rOut, const std::string& rWhat) {
    const tinygltf::Accessor* accessor = nullptr;
    const uint8_t* data = nullptr;
    size_t stride = 0;
    if (!Locate(rAccessor, rWhat, accessor, data, stride)) return false;
    // Only the first component of each element is read below, so a vector type would silently lose
    // the rest.
    if (accessor->type != TINYGLTF_TYPE_SCALAR) return Fail(rWhat + ": indices must be scalars");
    rOut.resize(accessor->count);
    for (size_t i = 0; i < accessor->count; ++i) {
      const uint8_t* element = data + i * stride;
      switch (accessor->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: rOut[i] = element[0]; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t raw = 0;
          std::memcpy(&raw, element, 2);
          rOut[i] = raw;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&rOut[i], element, 4); break;
        default: return Fail(rWhat + ": index component type " + std::to_string(accessor->componentType) + " is not allowed");
      }
    }
    return true;
  }

  // Finds an accessor's first element and stride, and checks that all of it lies in its buffer.
  bool Locate(int rAccessor, const std::string& rWhat, const tinygltf::Accessor*& rAccessorOut, const uint8_t*& rData, size_t& rStride) {
    if (rAccessor < 0 || static_cast<size_t>(rAccessor) >= mSource.accessors.size()) return Fail(rWhat + ": accessor " + std::to_string(rAccessor) + " does not exist");
    const tinygltf::Accessor& accessor = mSource.accessors[static_cast<size_t>(rAccessor)];
    // A sparse accessor keeps replacement values in separate buffers; reading only its base data
    // would give wrong values without any notice.
    if (accessor.sparse.isSparse) return Fail(rWhat + ": sparse accessors are not supported");
    if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= mSource.bufferViews.size()) {
      return Fail(rWhat + ": accessor " + std::to_string(rAccessor) + " has no buffer view");
    }
    const tinygltf::BufferView& view = mSource.bufferViews[static_cast<size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= mSource.buffers.size()) return Fail(rWhat + ": buffer view names no buffer");
    const tinygltf::Buffer& buffer = mSource.buffers[static_cast<size_t>(view.buffer)];
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    // The tinygltf size functions answer with a negative number for types they do not know.
    // Testing it here keeps it from becoming a huge size_t in the next step.
    if (componentSize <= 0 || components <= 0) return Fail(rWhat + ": accessor " + std::to_string(rAccessor) + " has an unknown type");
    const size_t elementSize = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
    // A stride of 0 means tightly packed. Three floats then step by 12 bytes, while interleaved
    // data may step by 32 with the same 12-byte element.
    const size_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
    if (stride < elementSize) return Fail(rWhat + ": the buffer view's stride is smaller than one element");
    const uint64_t start = static_cast<uint64_t>(view.byteOffset) + accessor.byteOffset;
    // The last element counts with its own size, not a full stride, because interleaved data may
    // end right after it. Three 12-byte elements at a stride of 32 cover 2 * 32 + 12 = 76 bytes,
    // not 96. An empty accessor covers none, which also keeps count - 1 from wrapping.
    const uint64_t end = accessor.count == 0 ? start : start + static_cast<uint64_t>(stride) * (accessor.count - 1) + elementSize;
    // Two tests in a chain: the accessor must fit in its view, and the view in its buffer. A view
    // of 48 bytes holds four packed 12-byte elements but not a fifth, which would need 60.
    if (static_cast<uint64_t>(accessor.byteOffset) + (end - start) > view.byteLength ||
        static_cast<uint64_t>(view.byteOffset) + view.byteLength > buffer.data.size()) {
      return Fail(rWhat + ": accessor " + std::to_string(rAccessor) + " reaches past the end of its buffer");
    }
    rAccessorOut = &accessor;
    rData = buffer.data.data() + start;
    rStride = stride;
    return true;
  }

  // Null means that the material names no texture; the placeholder means that it names one that
  // cannot be had. A texture failure is therefore logged and drawn, and does not stop the
  // conversion.
  std::shared_ptr<const Sprite> TextureOf(int rTexture, const std::string& rMaterialName) {
    if (rTexture < 0) return nullptr;
    const auto report = [&](const std::string& rWhy) {
      Log::Error(mModel.mPath + ": material '" + rMaterialName + "': " + rWhy + "; drawn as the magenta placeholder");
      return PlaceholderTexture();
    };
    if (static_cast<size_t>(rTexture) >= mSource.textures.size()) return report("texture " + std::to_string(rTexture) + " does not exist");
    const int image = mSource.textures[static_cast<size_t>(rTexture)].source;
    if (image < 0 || static_cast<size_t>(image) >= mSource.images.size()) return report("its texture has no image");
    // An image that was decoded during parsing is used first. Only when there is none does the URI
    // decide between a file of the store and a report.
    if (static_cast<size_t>(image) < mImages.decoded.size() && mImages.decoded[static_cast<size_t>(image)] != nullptr) {
      return mImages.decoded[static_cast<size_t>(image)];
    }
    const std::string& uri = mSource.images[static_cast<size_t>(image)].uri;
    if (uri.empty()) return report("image " + std::to_string(image) + " could not be decoded");
    // A file beside the model: a PNG sprite of the store, by its resources path.
    if (uri.size() < 4 || uri.compare(uri.size() - 4, 4, ".png") != 0) return report("image '" + uri + "' is not a PNG file");
    // The folder keeps its trailing slash, so the names can simply be joined. The model
    // "props/rack.glb" with the image "cloth.png" asks the store for "props/cloth", without the
    // extension; a model at the top level has an empty folder.
    const size_t slash = mModel.mPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : mModel.mPath.substr(0, slash + 1);
    if (mStore == nullptr) return report("image '" + uri + "' cannot be loaded here");
    // A reader of our own collects the store's error, so its reason can go into the material's
    // message.
    FieldReader scratch(mModel.mPath, mStore);
    std::shared_ptr<const void> loaded;
    if (!mStore->LoadAssetForField(std::type_index(typeid(Sprite)), folder + uri.substr(0, uri.size() - 4), loaded, scratch)) {
      return report(scratch.Error()->reason);
    }
    // The store hands assets back without their type. The cast is right because Sprite is the type
    // that was asked for above.
    return std::static_pointer_cast<const Sprite>(loaded);
  }

  void ConvertMaterials() {
    for (size_t i = 0; i < mSource.materials.size(); ++i) {
      const tinygltf::Material& source = mSource.materials[i];
      auto material = std::make_shared<Material>();
      material->name = source.name.empty() ? "Material" + std::to_string(i) : source.name;
      const std::vector<double>& factor = source.pbrMetallicRoughness.baseColorFactor;
      // glTF gives this factor in linear light, while our materials keep sRGB. The colour is
      // clamped and then encoded, so a linear 0.5 becomes about 0.735. Alpha is a plain fraction
      // and is only clamped. With any other number of values the material keeps its default
      // colour.
      if (factor.size() == 4) {
        const glm::vec3 linear(static_cast<float>(factor[0]), static_cast<float>(factor[1]), static_cast<float>(factor[2]));
        material->baseColor = glm::vec4(LinearToSrgb(glm::clamp(linear, 0.0f, 1.0f)), std::clamp(static_cast<float>(factor[3]), 0.0f, 1.0f));
      }
      material->texture = TextureOf(source.pbrMetallicRoughness.baseColorTexture.index, material->name);
      material->doubleSided = source.doubleSided;
      // Any other alpha mode leaves the material's default blend as it is.
      if (source.alphaMode == "BLEND") material->blend = EBlendMode::AlphaBlend;
      if (source.alphaMode == "MASK") material->blend = EBlendMode::Cutout;
      material->cutoff = std::clamp(static_cast<float>(source.alphaCutoff), 0.0f, 1.0f);
      material->unlit = source.extensions.count("KHR_materials_unlit") != 0;
      // Rough surfaces (cloth) shine little; glTF's default roughness of 1 keeps a faint sheen.
      material->specular = std::clamp(0.5f * (1.0f - static_cast<float>(source.pbrMetallicRoughness.roughnessFactor)) + 0.1f, 0.0f, 1.0f);
      // One material is added per source material, in the same order, so a primitive's material
      // number can be used directly as an index into mMaterials.
      mModel.mMaterials.push_back(std::move(material));
    }
  }

  // Joins a mesh's primitives into one set of vertex arrays, with one sub-mesh and one material
  // for each. The arrays must stay parallel: whatever attribute a primitive lacks is padded to the
  // length of positions. A primitive that is left out adds nothing to any of them, so subMeshes
  // and materials keep matching.
  bool ConvertMesh(int rIndex) {
    const tinygltf::Mesh& source = mSource.meshes[static_cast<size_t>(rIndex)];
    const std::string name = source.name.empty() ? "Mesh" + std::to_string(rIndex) : source.name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    std::vector<std::shared_ptr<Material>> materials;
    // Holds for the mesh as a whole: a single primitive without normals means that they are
    // recalculated for all of it, even where the file supplied some.
    bool allNormals = true;
    bool anyColors = false;
    for (size_t p = 0; p < source.primitives.size(); ++p) {
      const tinygltf::Primitive& primitive = source.primitives[p];
      const std::string what = "mesh '" + name + "' primitive " + std::to_string(p);
      if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
        Log::Warning(mModel.mPath + ": " + what + ": only triangle lists are drawn; this one is left out");
        continue;
      }
      const auto attribute = [&](const char* rName) {
        auto it = primitive.attributes.find(rName);
        return it == primitive.attributes.end() ? -1 : it->second;
      };
      if (attribute("POSITION") < 0) return Fail(what + ": it has no POSITION");
      std::vector<float> values;
      if (!ReadFloats(attribute("POSITION"), 3, values, what + " POSITION")) return false;
      // Where this primitive's vertices begin in the joined arrays. Its indices count from 0, so
      // base is added to each of them below.
      const size_t base = positions.size();
      const size_t count = values.size() / 3;
      for (size_t v = 0; v < count; ++v) positions.push_back(FlipPosition({values[3 * v], values[3 * v + 1], values[3 * v + 2]}));
      if (attribute("NORMAL") >= 0) {
        if (!ReadFloats(attribute("NORMAL"), 3, values, what + " NORMAL")) return false;
        if (values.size() / 3 != count) return Fail(what + ": NORMAL and POSITION differ in count");
        for (size_t v = 0; v < count; ++v) normals.push_back(FlipPosition({values[3 * v], values[3 * v + 1], values[3 * v + 2]}));
      } else {
        allNormals = false;
        // Filler that keeps the normals parallel to the positions for later primitives. It is
        // never shown, since allNormals is now false and the normals are recalculated at the end.
        normals.resize(positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
      }
      if (attribute("TEXCOORD_0") >= 0) {
        if (!ReadFloats(attribute("TEXCOORD_0"), 2, values, what + " TEXCOORD_0")) return false;
        if (values.size() / 2 != count) return Fail(what + ": TEXCOORD_0 and POSITION differ in count");
        // glTF counts v from the top of the image and we count it from the bottom, so 0.25 becomes
        // 0.75.
        for (size_t v = 0; v < count; ++v) uvs.push_back({values[2 * v], 1.0f - values[2 * v + 1]});
      } else {
        uvs.resize(positions.size(), glm::vec2(0.0f));
      }
      if (attribute("COLOR_0") >= 0) {
        const int accessor = attribute("COLOR_0");
        // Colours may be RGB or RGBA, and ReadFloats insists on an exact component count, so the
        // type is looked up first. An accessor number out of range falls to 4, and ReadFloats then
        // reports that it does not exist.
        const int components = static_cast<size_t>(accessor) < mSource.accessors.size() &&
                                       mSource.accessors[static_cast<size_t>(accessor)].type == TINYGLTF_TYPE_VEC3
                                   ? 3
                                   : 4;
        if (!ReadFloats(accessor, components, values, what + " COLOR_0")) return false;
        if (values.size() / static_cast<size_t>(components) != count) return Fail(what + ": COLOR_0 and POSITION differ in count");
        // Earlier primitives may have had no colours; their vertices become white here, which
        // leaves them untinted. If 100 such vertices precede a primitive of 20 coloured ones, the
        // array grows to 100 and then to 120. When colours were already being kept it has this
        // length and nothing changes.
        colors.resize(base, glm::vec4(1.0f));
        for (size_t v = 0; v < count; ++v) {
          const float* c = &values[v * static_cast<size_t>(components)];
          // Vertex colours are linear in glTF and are stored in sRGB, like the base colour.
          // Without a fourth component the vertex is opaque.
          colors.push_back({LinearToSrgb(glm::vec3(c[0], c[1], c[2])), components == 4 ? c[3] : 1.0f});
        }
        anyColors = true;
      } else if (anyColors) {
        // Once any primitive has brought colours, those without them must pad too, or later
        // colours would land on the wrong vertices.
        colors.resize(positions.size(), glm::vec4(1.0f));
      }
      std::vector<uint32_t> local;
      if (primitive.indices >= 0) {
        if (!ReadIndices(primitive.indices, local, what + " indices")) return false;
      } else {
        // A primitive without indices uses its vertices in order, three to a triangle, so it gets
        // 0, 1, 2 and so on, and shares the path below.
        local.resize(count);
        for (size_t v = 0; v < count; ++v) local[v] = static_cast<uint32_t>(v);
      }
      if (local.size() % 3 != 0) return Fail(what + ": " + std::to_string(local.size()) + " indices do not make whole triangles");
      // Taken before the indices are appended, so the first number is where this sub-mesh starts.
      // After a primitive of 300 indices, one of 60 gets {300, 60}.
      SubMesh sub{static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(local.size())};
      // Mirroring x turns each triangle's winding round, so the last two corners are swapped to
      // keep its front side in front. With a base of 100, the triangle 0, 1, 2 is stored as 100,
      // 102, 101.
      for (size_t t = 0; t + 2 < local.size(); t += 3) {
        for (size_t corner : {size_t{0}, size_t{2}, size_t{1}}) {  // mirrored space: reverse the winding
          // Compared with this primitive's own count before base is added. Otherwise an index that
          // is too large could quietly point at the vertices of another primitive.
          if (local[t + corner] >= count) return Fail(what + ": index " + std::to_string(local[t + corner]) + " is past its " + std::to_string(count) + " vertices");
          indices.push_back(static_cast<uint32_t>(base) + local[t + corner]);
        }
      }
      subMeshes.push_back(sub);
      const int material = primitive.material;
      // A primitive without a material, or with a number that does not exist, gets the default
      // one, so materials has an entry for each sub-mesh.
      materials.push_back(material >= 0 && static_cast<size_t>(material) < mModel.mMaterials.size() ? mModel.mMaterials[static_cast<size_t>(material)]
                                                                                                    : DefaultMaterial());
    }
    if (anyColors) colors.resize(positions.size(), glm::vec4(1.0f));
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetPositions(positions);
    mesh->SetUvs(uvs);
    mesh->SetColors(colors);
    std::string why;
    if (!mesh->SetTriangles(indices, subMeshes, &why)) return Fail("mesh '" + name + "': " + why);
    // Normals come last because recalculating them needs the positions and triangles to be in the
    // mesh already.
    if (allNormals) {
      mesh->SetNormals(normals);
    } else {
      mesh->RecalculateNormals();
    }
    // Each source mesh adds exactly one entry or ends the conversion, so glTF mesh numbers are
    // also indices into mMeshes. AddNode relies on this.
    mModel.mMeshes.push_back({name, std::move(mesh), std::move(materials)});
    return true;
  }

  // First finds the parent of each node and refuses a node that is claimed twice, then walks down
  // from the roots of the scene. Nodes that no root reaches are not converted.
  bool ConvertNodes() {
    const size_t count = mSource.nodes.size();
    // -1 means not converted. AddNode uses it to notice repeats, and ConvertAnimation to skip
    // channels for nodes outside the scene.
    mIndexOf.assign(count, -1);
    std::vector<int> parents(count, -1);
    for (size_t i = 0; i < count; ++i) {
      for (int child : mSource.nodes[i].children) {
        if (child < 0 || static_cast<size_t>(child) >= count) return Fail("node " + std::to_string(i) + " names child " + std::to_string(child) + ", which does not exist");
        // This also catches a node that lists itself, or lists the same child twice.
        if (parents[static_cast<size_t>(child)] >= 0 || static_cast<size_t>(child) == i) return Fail("node " + std::to_string(child) + " has two parents");
        parents[static_cast<size_t>(child)] = static_cast<int>(i);
      }
    }
    std::vector<int> roots;
    // A file that names no default scene gets its first one. If that does not exist either, each
    // node without a parent counts as a root.
    const int scene = mSource.defaultScene >= 0 ? mSource.defaultScene : 0;
    if (static_cast<size_t>(scene) < mSource.scenes.size()) {
      roots = mSource.scenes[static_cast<size_t>(scene)].nodes;
    } else {
      for (size_t i = 0; i < count; ++i) {
        if (parents[i] < 0) roots.push_back(static_cast<int>(i));
      }
    }
    for (int root : roots) {
      // A root that also has a parent would be reached by two ways, or would be part of a loop, so
      // the file is refused.
      if (root < 0 || static_cast<size_t>(root) >= count || parents[static_cast<size_t>(root)] >= 0) return Fail("scene root " + std::to_string(root) + " is not a root node");
      if (!AddNode(root, -1, "", 0)) return false;
    }
    return true;
  }

  // Adds a node and then, depth first, its children. A parent is therefore always stored before
  // its descendants, which BuildNodes depends on.
  bool AddNode(int rSource, int rParent, const std::string& rParentPath, int rDepth) {
    if (rDepth > 256) return Fail("the node tree is deeper than 256 levels (a loop?)");
    // Catches a root that the scene lists twice; parents alone does not show that.
    if (mIndexOf[static_cast<size_t>(rSource)] >= 0) return Fail("node " + std::to_string(rSource) + " appears twice in the scene");
    const tinygltf::Node& source = mSource.nodes[static_cast<size_t>(rSource)];
    GltfModel::Node node;
    node.name = source.name.empty() ? "Node" + std::to_string(rSource) : source.name;
    // The path is made of the names from the root down, such as "Rack/Shelf/Hook". Animation
    // curves name their target by it.
    node.path = rParentPath.empty() ? node.name : rParentPath + "/" + node.name;
    node.parent = rParent;
    if (source.mesh >= 0) {
      if (static_cast<size_t>(source.mesh) >= mModel.mMeshes.size()) return Fail("node '" + node.name + "' names mesh " + std::to_string(source.mesh) + ", which does not exist");
      node.mesh = source.mesh;
    }
    if (source.matrix.size() == 16) {
      glm::mat4 matrix(1.0f);
      // glTF stores matrices by columns, as glm does: value 12 goes to matrix[3][0], the x
      // translation.
      for (int i = 0; i < 16; ++i) matrix[i / 4][i % 4] = static_cast<float>(source.matrix[static_cast<size_t>(i)]);
      const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
      // Mirroring on both sides converts the input and the output of the matrix. An x translation
      // of 2 becomes -2, and rotations change as in FlipRotation, so both ways of writing a node
      // end in the same space.
      matrix = mirror * matrix * mirror;
      glm::vec3 skew;
      glm::vec4 perspective;
      // Nodes hold only position, rotation and scale; skew and perspective are outputs that the
      // call requires and are not kept.
      glm::decompose(matrix, node.scale, node.rotation, node.position, skew, perspective);
    } else {
      if (source.translation.size() == 3) {
        node.position = FlipPosition({static_cast<float>(source.translation[0]), static_cast<float>(source.translation[1]), static_cast<float>(source.translation[2])});
      }
      if (source.rotation.size() == 4) {
        // glTF lists a quaternion as x, y, z, w, but the glm constructor takes w first, hence
        // index 3 before 0, 1 and 2.
        node.rotation = glm::normalize(FlipRotation(glm::quat(static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
                                                              static_cast<float>(source.rotation[1]), static_cast<float>(source.rotation[2]))));
      }
      if (source.scale.size() == 3) {
        // Scale needs no flip: a scale along the axes is the same after mirroring x.
        node.scale = {static_cast<float>(source.scale[0]), static_cast<float>(source.scale[1]), static_cast<float>(source.scale[2])};
      }
    }
    const int index = static_cast<int>(mModel.mNodes.size());
    // Entered before the children are visited, so a path that leads back to this node is refused
    // as a repeat.
    mIndexOf[static_cast<size_t>(rSource)] = index;
    // Copied because the node is moved away on the next line while the children still need its
    // path.
    const std::string path = node.path;
    mModel.mNodes.push_back(std::move(node));
    if (rParent < 0) {
      mModel.mRoots.push_back(index);
    } else {
      // The parent is reached by index and not by a kept reference, since push_back may move the
      // nodes to new memory.
      mModel.mNodes[static_cast<size_t>(rParent)].children.push_back(index);
    }
    for (int child : source.children) {
      if (!AddNode(child, index, path, rDepth + 1)) return false;
    }
    return true;
  }

  // Makes one clip per animation and one curve per channel that moves, turns or scales a converted
  // node. Values go through the same flips as the nodes, so a key equal to a node's rest pose
  // stays equal to it.
  bool ConvertAnimation(int rIndex) {
    const tinygltf::Animation& source = mSource.animations[static_cast<size_t>(rIndex)];
    AnimationClip clip;
    clip.name = source.name.empty() ? "Animation" + std::to_string(rIndex) : source.name;
    for (size_t c = 0; c < source.channels.size(); ++c) {
      const tinygltf::AnimationChannel& channel = source.channels[c];
      const std::string what = "animation '" + clip.name + "' channel " + std::to_string(c);
      AnimationCurve curve;
      if (channel.target_path == "translation") {
        curve.property = EAnimProperty::Position;
      } else if (channel.target_path == "rotation") {
        curve.property = EAnimProperty::Rotation;
      } else if (channel.target_path == "scale") {
        curve.property = EAnimProperty::Scale;
      } else {
        continue;  // morph weights: no morph targets here
      }
      if (channel.target_node < 0 || static_cast<size_t>(channel.target_node) >= mIndexOf.size()) return Fail(what + ": it targets no node");
      const int node = mIndexOf[static_cast<size_t>(channel.target_node)];
      if (node < 0) continue;  // a node outside the default scene
      curve.path = mModel.mNodes[static_cast<size_t>(node)].path;
      if (channel.sampler < 0 || static_cast<size_t>(channel.sampler) >= source.samplers.size()) return Fail(what + ": it has no sampler");
      const tinygltf::AnimationSampler& sampler = source.samplers[static_cast<size_t>(channel.sampler)];
      const bool cubic = sampler.interpolation == "CUBICSPLINE";
      // Cubic curves are played as linear ones through their key values; the tangents are read but
      // not used.
      curve.interpolation = sampler.interpolation == "STEP" ? EKeyInterpolation::Step : EKeyInterpolation::Linear;
      std::vector<float> times;
      std::vector<float> values;
      const int components = curve.property == EAnimProperty::Rotation ? 4 : 3;
      // The component count follows from the property, so a rotation channel with three-component
      // values fails here.
      if (!ReadFloats(sampler.input, 1, times, what + " times") || !ReadFloats(sampler.output, components, values, what + " values")) return false;
      const size_t perKey = cubic ? 3 : 1;  // cubic keys: in-tangent, value, out-tangent
      // Ten cubic rotation keys need 10 * 3 * 4 = 120 floats, and ten plain position keys need 10
      // * 3 = 30. The pointer arithmetic in the loop relies on this match.
      if (values.size() != times.size() * perKey * static_cast<size_t>(components)) return Fail(what + ": the key times and values differ in count");
      for (size_t k = 0; k < times.size(); ++k) {
        // Equal times are allowed, so two keys may share a moment; only a step back is refused.
        if (k > 0 && times[k] < times[k - 1]) return Fail(what + ": key times must not go backwards");
        // For cubic keys the value lies between its two tangents, hence the + 1. Key 2 of a cubic
        // rotation starts at (2 * 3 + 1) * 4 = 28, and that of a plain one at 2 * 4 = 8.
        const float* v = &values[(k * perKey + (cubic ? 1 : 0)) * static_cast<size_t>(components)];
        glm::vec4 value(0.0f);
        if (curve.property == EAnimProperty::Rotation) {
          const glm::quat q = glm::normalize(FlipRotation(glm::quat(v[3], v[0], v[1], v[2])));
          // Curve values are vec4 for all properties: a rotation is kept as x, y, z, w, the others
          // with 0 in w.
          value = glm::vec4(q.x, q.y, q.z, q.w);
        } else if (curve.property == EAnimProperty::Position) {
          value = glm::vec4(FlipPosition({v[0], v[1], v[2]}), 0.0f);
        } else {
          value = glm::vec4(v[0], v[1], v[2], 0.0f);
        }
        curve.times.push_back(times[k]);
        curve.values.push_back(value);
        // The clip lasts until the latest key of any of its curves, so shorter curves end before
        // it does.
        clip.length = std::max(clip.length, times[k]);
      }
      clip.curves.push_back(std::move(curve));
    }
    mModel.mClips.push_back(std::move(clip));
    return true;
  }

  // Source, model, store and images are borrowed from Read, which keeps them alive for the whole
  // conversion.
  const tinygltf::Model& mSource;
  GltfModel& mModel;
  ResourcesStore* mStore;
  const ImageSink& mImages;
  std::vector<int> mIndexOf;  // glTF node index -> index into the model's nodes
  std::string* mError = nullptr;
};

// The first entry with the name wins, since a file may use a name twice. The pointer leads into
// the model's own vector, so it is good only while the model lives. FindClip works the same way.
const GltfModel::MeshEntry* GltfModel::FindMesh(std::string_view rName) const {
  for (const MeshEntry& entry : mMeshes) {
    if (entry.name == rName) return &entry;
  }
  return nullptr;
}

// Gives out the shared material itself and not a copy, so a change made through it shows wherever
// the model's material is used.
std::shared_ptr<Material> GltfModel::FindMaterial(std::string_view rName) const {
  for (const auto& material : mMaterials) {
    if (material->name == rName) return material;
  }
  return nullptr;
}

const AnimationClip* GltfModel::FindClip(std::string_view rName) const {
  for (const AnimationClip& clip : mClips) {
    if (clip.name == rName) return &clip;
  }
  return nullptr;
}

// Creates one scene object per node below rParent. Each call makes new objects, but the meshes and
// materials handed to them are the model's own shared ones.
void GltfModel::BuildNodes(World& rWorld, SceneObject& rParent) const {
  std::vector<SceneObject*> made(mNodes.size(), nullptr);
  // Parents come before their children in mNodes.
  for (size_t i = 0; i < mNodes.size(); ++i) {
    const Node& node = mNodes[i];
    // A root node hangs directly under rParent. For the others the parent's entry in made is
    // already filled, thanks to the order that AddNode keeps.
    SceneObject* parent = node.parent >= 0 ? made[static_cast<size_t>(node.parent)] : &rParent;
    // The object gets its transform and components while still detached, so it joins the world
    // complete.
    std::unique_ptr<SceneObject> object = rWorld.CreateDetached(node.name);
    object->GetTransform().SetLocalPosition(node.position);
    object->GetTransform().SetLocalRotation(node.rotation);
    object->GetTransform().SetLocalScale(node.scale);
    if (node.mesh >= 0) {
      const MeshEntry& entry = mMeshes[static_cast<size_t>(node.mesh)];
      // The holder is given its mesh and materials before the renderer is added, so the renderer
      // has them from the start.
      auto& holder = object->AddComponent<MeshHolder>();
      holder.SetSharedMesh(entry.mesh);
      holder.SetModelMaterials(entry.materials);
      object->AddComponent<MeshRenderer>();
    }
    made[i] = &rWorld.Attach(std::move(object), parent);
  }
}

// Parses the bytes with tinygltf and converts the result. It returns null with a reason in rError
// if either step fails, so a caller never sees a partly converted model.
std::shared_ptr<const GltfModel> GltfModel::Read(std::span<const uint8_t> rBytes, std::string rPath, ResourcesStore* rStore, std::string& rError) {
  // The loader takes the length as an unsigned int, so the size is limited before the casts below
  // could cut it short.
  if (rBytes.size() > 0x7fffffffu) {
    rError = "the file is too large";
    return nullptr;
  }
  FileGate gate;
  std::string folder;
  // Without a store the gate keeps its empty root, and files beside the model are refused.
  if (rStore != nullptr) {
    gate.root = rStore->Root();
    const size_t slash = rPath.rfind('/');
    // The folder against which the loader resolves relative URIs: for "props/rack.gltf" it is the
    // props folder under the store's root.
    folder = (rStore->Root() / (slash == std::string::npos ? std::string() : rPath.substr(0, slash))).string();
  }
  ImageSink images{rPath, {}};
  tinygltf::TinyGLTF loader;
  // The loader keeps bare pointers to gate and images, so both are declared before it and outlive
  // its use.
  loader.SetFsCallbacks({&GateFileExists, &GateExpand, &GateRead, &GateWrite, &gate});
  loader.SetImageLoader(&KeepImage, &images);
  tinygltf::Model source;
  std::string error;
  std::string warning;
  // A binary file is known by its first four bytes and not by its extension, so a .gltf path with
  // binary content still loads. The length is tested first because memcmp would read past a
  // shorter input.
  const bool binary = rBytes.size() >= 4 && std::memcmp(rBytes.data(), "glTF", 4) == 0;
  bool parsed = false;
  // An exception from the parser becomes an ordinary error text; parsed is still false then, so
  // the branch below handles both kinds of failure.
  try {
    parsed = binary ? loader.LoadBinaryFromMemory(&source, &error, &warning, rBytes.data(), static_cast<unsigned>(rBytes.size()), folder)
                    : loader.LoadASCIIFromString(&source, &error, &warning, reinterpret_cast<const char*>(rBytes.data()),
                                                 static_cast<unsigned>(rBytes.size()), folder);
  } catch (const std::exception& rException) {
    error = rException.what();
  }
  if (!parsed) {
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    // The loader may report several lines; they are joined with ";" so the reason fits into one
    // log line.
    for (char& c : error) c = c == '\n' ? ';' : c;
    rError = "not a readable glTF file (" + (error.empty() ? std::string("no reason given") : error) + ")";
    return nullptr;
  }
  auto model = std::make_shared<GltfModel>();
  model->mPath = rPath;
  GltfConverter converter(source, *model, rStore, images);
  if (!converter.Convert(rError)) return nullptr;
  return model;
}

// Ties the model kind to its reader. This has to run before a model is asked for by its resources
// path.
void RegisterModelAssets() {
  RegisterAssetKind<GltfModel>("model", "", [](const AssetSource& rSource, std::string& rError) -> std::shared_ptr<const GltfModel> {
    const std::string& path = rSource.path;
    // The path must be at least as long as the ending, or the subtraction would wrap. Letter case
    // counts, so ".GLB" is not accepted.
    const auto endsWith = [&](std::string_view rEnd) { return path.size() >= rEnd.size() && path.compare(path.size() - rEnd.size(), rEnd.size(), rEnd) == 0; };
    if (!endsWith(".gltf") && !endsWith(".glb")) {
      rError = "a model's resources path ends in .gltf or .glb";
      return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!ReadAssetBytes(rSource.file, kMaxModelFileBytes, bytes, rError)) return nullptr;
    // The store is passed on so that buffers and PNG files beside the model can be found.
    return GltfModel::Read(bytes, path, rSource.store, rError);
  });
}

}  // namespace eng
