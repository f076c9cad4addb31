// The media readers: a PNG with its slicing file through the resources store, a glTF model and a
// WAV file. Each either answers an asset that keeps its own rules (a sprite within the size cap and
// with its pixels, mesh indices within their vertices, whole sample frames) or refuses with one
// reason; none answers both or neither.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/resources_store.h"
#include "engine/audio/sound_clip.h"
#include "engine/scene3d/gltf_model.h"
#include "engine/ui/ui_sprite.h"
#include "engine/world.h"
#include "fuzz_scratch.h"

namespace fuzzentry {
namespace fs = std::filesystem;

namespace {

// Answers the first rule the sprite breaks, or an empty string. The size test comes first because
// the pixel count below relies on both sides being positive.
std::string CheckSprite(const eng::Sprite& rSprite) {
  if (rSprite.Width() <= 0 || rSprite.Height() <= 0 || rSprite.Width() > eng::kMaxSpriteSide ||
      rSprite.Height() > eng::kMaxSpriteSide) {
    return "a sprite of " + std::to_string(rSprite.Width()) + "x" + std::to_string(rSprite.Height()) + " loaded";
  }
  // Four elements per pixel, so a 2x3 sprite needs exactly 24. Each side is widened before
  // multiplying, which keeps the product out of int arithmetic.
  if (rSprite.Pixels().size() != static_cast<size_t>(rSprite.Width()) * static_cast<size_t>(rSprite.Height()) * 4u) {
    return "a sprite's pixels do not fill its size";
  }
  // CheckBorder answers something only when the border does not fit the sprite's size, so a true
  // result here is the failure.
  if (eng::Sprite::CheckBorder(rSprite.Border(), rSprite.PixelSize())) return "a sprite loaded with a border it cannot hold";
  return "";
}

std::string CheckModel(const eng::GltfModel& rModel) {
  for (const eng::GltfModel::MeshEntry& entry : rModel.Meshes()) {
    const auto vertices = static_cast<uint32_t>(entry.mesh->VertexCount());
    for (const uint32_t index : entry.mesh->Triangles()) {
      // Indices count from 0: with 8 vertices, 7 is the last one allowed.
      if (index >= vertices) return "mesh '" + entry.name + "' indexes past its vertices";
    }
    for (const eng::SubMesh& part : entry.mesh->SubMeshes()) {
      // The sum is made in size_t, after widening firstIndex. In a list of 36 indices a part
      // starting at 30 may hold 6, as it ends exactly at 36; with 7 it is reported.
      if (static_cast<size_t>(part.firstIndex) + part.indexCount > entry.mesh->Triangles().size()) {
        return "mesh '" + entry.name + "' has a part past its index list";
      }
    }
  }
  for (const eng::GltfModel::Node& node : rModel.Nodes()) {
    // The sizes are cast to int so that the comparison stays signed: a negative mesh or parent
    // passes, where an unsigned comparison would turn it into a huge index and report it.
    if (node.mesh >= static_cast<int>(rModel.Meshes().size())) return "node '" + node.name + "' names a missing mesh";
    if (node.parent >= static_cast<int>(rModel.Nodes().size())) return "node '" + node.name + "' has a missing parent";
  }
  return "";
}

// Answer-or-reason: exactly one of the two.
std::string CheckAnswer(bool rAnswered, const std::string& rReason) {
  if (rAnswered && !rReason.empty()) return "an asset was answered together with a reason: " + rReason;
  if (!rAnswered && rReason.empty()) return "nothing was answered and no reason given";
  // Only a refusal gets this far with a non-empty reason, since an asset that came with one has
  // already been reported.
  if (rReason.find('\n') != std::string::npos) return "a reason spread over several lines: " + rReason;
  return "";
}

}  // namespace

// The folder is emptied on each run, so a slicing file from an earlier input cannot apply to a
// sprite that came without one. The store and world live in an inner block and are gone before the
// errors are collected, so lines logged during their teardown count too.
Outcome RunSprite(std::span<const uint8_t> rBytes) {
  PrepareProcess();
  const fs::path assets = FreshFolder("sprite") / "assets";
  const std::vector<std::string_view> parts = SplitParts(rBytes, 2);
  WriteFile(assets / "Sprites/F.png", parts[0]);
  if (parts.size() > 1) WriteFile(assets / "Sprites/F.sprite.json", parts[1]);
  Outcome outcome;
  ErrorCapture errors;
  {
    eng::World world;
    eng::ResourcesStore store(world, assets);
    const std::shared_ptr<const eng::Sprite> sprite = store.LoadAsset<eng::Sprite>("Sprites/F");
    if (sprite != nullptr && errors.Count() != 0) outcome.broken = "a sprite loaded but logged: " + errors.Errors()[0];
    // The store reports a refusal only through the log, so a null sprite must have left exactly
    // one line: none means a silent failure, two or more a repeated one.
    if (sprite == nullptr && errors.Count() != 1) {
      outcome.broken = "a sprite failed with " + std::to_string(errors.Count()) + " error lines";
    }
    if (outcome.broken.empty() && sprite != nullptr) outcome.broken = CheckSprite(*sprite);
  }
  outcome.errors = errors.Errors();
  if (outcome.broken.empty()) outcome.broken = errors.Broken();
  return outcome;
}

// The bytes go straight to the reader and are not written to disk; the store stands over a folder
// that holds no asset files. The refusal comes back in reason rather than through the log, so
// reason is what fills outcome.errors, while captured log lines are only checked for their form.
Outcome RunGltf(std::span<const uint8_t> rBytes) {
  PrepareProcess();
  const fs::path assets = FreshFolder("gltf") / "assets";
  fs::create_directories(assets / "Models");
  Outcome outcome;
  ErrorCapture errors;
  {
    eng::World world;
    eng::ResourcesStore store(world, assets);
    std::string reason;
    const std::shared_ptr<const eng::GltfModel> model = eng::GltfModel::Read(rBytes, "Models/F.glb", &store, reason);
    outcome.broken = CheckAnswer(model != nullptr, reason);
    if (!reason.empty()) outcome.errors.push_back(reason);
    if (outcome.broken.empty() && model != nullptr) outcome.broken = CheckModel(*model);
  }
  if (outcome.broken.empty()) outcome.broken = errors.Broken();
  return outcome;
}

// Decoding works from memory alone, so this entry needs no scratch folder, world or log capture.
Outcome RunWav(std::span<const uint8_t> rBytes) {
  Outcome outcome;
  std::string reason;
  const std::shared_ptr<eng::SoundClip> clip = eng::DecodeWav(rBytes, "Sounds/F", reason);
  outcome.broken = CheckAnswer(clip != nullptr, reason);
  if (!reason.empty()) outcome.errors.push_back(reason);
  if (outcome.broken.empty() && clip != nullptr) {
    // The channel test has to stay first: it keeps a count of 0 from reaching the remainder below
    // as a divisor. There, 7 samples in stereo leave a remainder of 1, half a frame. Both ends of
    // the rate range are allowed, and the size cap is in bytes, counted at two per sample.
    if (clip->Channels() != 1 && clip->Channels() != 2) outcome.broken = "a clip of " + std::to_string(clip->Channels()) + " channels";
    else if (clip->Rate() < 8000 || clip->Rate() > 192000) outcome.broken = "a clip at " + std::to_string(clip->Rate()) + " Hz";
    else if (clip->Samples().size() % static_cast<size_t>(clip->Channels()) != 0) outcome.broken = "a clip ends inside a frame";
    else if (clip->Samples().size() * 2u > eng::kMaxSoundDataBytes) outcome.broken = "a clip past the size cap";
  }
  return outcome;
}

}  // namespace fuzzentry
