// The animator's pose: binding clips to driven objects, sampling states, blending layers, writing the
// transforms. Everything here that runs per frame works in buffers sized by Bind().
#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/clip_sampling.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace eng {
namespace {

// Positions and scales sit in xyz with w at 0, while a rotation uses all four components, so one
// vec4 per channel holds any of the three properties.
glm::vec4 RestValue(const Transform& rTransform, EAnimProperty rProperty) {
  switch (rProperty) {
    case EAnimProperty::Position: return glm::vec4(rTransform.LocalPosition(), 0.0f);
    case EAnimProperty::Rotation: return FromQuat(rTransform.LocalRotation());
    case EAnimProperty::Scale: return glm::vec4(rTransform.LocalScale(), 0.0f);
  }
  return glm::vec4(0.0f);
}

// Whether a mask entry covers rPath: the path itself or anything below it ("" covers everything).
bool Covers(std::string_view rMask, std::string_view rPath) {
  if (rMask.empty()) return true;
  if (rPath.size() < rMask.size() || rPath.compare(0, rMask.size(), rMask) != 0) return false;
  // The character after the prefix must be a slash: mask "Arm" covers "Arm" and "Arm/Hand" but not
  // "Armor". Reading it is in range, since a path of equal length has already matched on the left.
  return rPath.size() == rMask.size() || rPath[rMask.size()] == '/';
}

// Uses assign rather than resize, so values from an earlier binding, whose channel numbers may
// mean something else, are wiped as well.
void Resize(std::vector<glm::vec4>& rValues, std::vector<float>& rCover, size_t rCount) {
  rValues.assign(rCount, glm::vec4(0.0f));
  rCover.assign(rCount, 0.0f);
}

}  // namespace

void Animator::Bind() {
  // Rest values and handles of paths bound before carry over: those objects may already be posed.
  const std::vector<DrivenPath> oldPaths = std::move(mPaths);
  // Old channels refer to their paths by index into oldPaths, so the two lists are kept side by
  // side until the new ones are built.
  const std::vector<Channel> oldChannels = std::move(mChannels);
  mPaths.clear();
  mChannels.clear();
  std::vector<uint8_t> fresh;  // per channel: needs its rest value read

  // Returns the channel for a path and property, adding either if it is new. Curves of different
  // states and layers that key the same property of the same path share one channel, which is what
  // lets their values be blended by index.
  auto channelOf = [&](const std::string& rPath, EAnimProperty rProperty) {
    int path = -1;
    for (size_t i = 0; i < mPaths.size(); ++i) {
      if (mPaths[i].path == rPath) path = static_cast<int>(i);
    }
    if (path < 0) {
      DrivenPath driven;
      driven.path = rPath;
      for (const DrivenPath& old : oldPaths) {
        // Copies the reported flag along with the handle, so a path already logged as missing is
        // not logged again by a rebind.
        if (old.path == rPath) driven = old;
      }
      mPaths.push_back(std::move(driven));
      path = static_cast<int>(mPaths.size()) - 1;
    }
    for (size_t i = 0; i < mChannels.size(); ++i) {
      if (mChannels[i].path == path && mChannels[i].property == rProperty) return static_cast<int>(i);
    }
    Channel channel{path, rProperty, glm::vec4(0.0f)};
    uint8_t needsRest = 1;
    for (const Channel& old : oldChannels) {
      if (old.property == rProperty && oldPaths[static_cast<size_t>(old.path)].path == rPath) {
        // The object may hold an animated value by now, so the rest value read earlier is kept
        // instead of reading it again.
        channel.rest = old.rest;
        needsRest = 0;
      }
    }
    mChannels.push_back(channel);
    fresh.push_back(needsRest);
    return static_cast<int>(mChannels.size()) - 1;
  };

  const auto& layers = mController->layers;
  mStates.assign(layers.size(), {});
  for (size_t l = 0; l < layers.size(); ++l) {
    const AnimatorLayer& layer = layers[l];
    mStates[l].resize(layer.states.size());
    for (size_t s = 0; s < layer.states.size(); ++s) {
      const AnimatorState& state = layer.states[s];
      const AnimationClip* clip = state.clip.get();
      if (clip == nullptr && !state.sourceClip.empty()) {
        const std::string where = "animator on '" + Owner().Path() + "': state '" + state.name + "' of layer '" + layer.name + "'";
        if (mClipSource == nullptr) {
          // The error leaves clip null, here and in the two cases below: the state then binds no
          // curves and behaves like an empty one, and binding goes on.
          Log::Error(where + " plays clip '" + state.sourceClip + "' of the clip source, but no clip source is set", &Owner());
        } else {
          auto found = std::find_if(mClipSource->begin(), mClipSource->end(),
                                    [&](const AnimationClip& rClip) { return rClip.name == state.sourceClip; });
          if (found == mClipSource->end()) {
            Log::Error(where + ": the clip source has no clip '" + state.sourceClip + "'", &Owner());
          } else if (std::optional<std::string> problem = CheckClip(*found)) {
            Log::Error(where + ": clip '" + state.sourceClip + "' of the clip source is refused: " + *problem, &Owner());
          } else {
            // Points into the vector held by mClipSource, so this binding and its curve pointers
            // are valid only while that vector is kept.
            clip = &*found;
          }
        }
      }
      StateBinding& binding = mStates[l][s];
      binding.clip = clip;
      // A clip of length 0 counts as 1 s, just like no clip, so the length is always above zero.
      binding.length = clip != nullptr && clip->length > 0.0f ? clip->length : 1.0f;
      if (clip == nullptr) continue;
      binding.curves.reserve(clip->curves.size());
      for (const AnimationCurve& curve : clip->curves) binding.curves.push_back({channelOf(curve.path, curve.property), &curve});
    }
  }

  // The channel count is final only once every curve has been walked, so the buffers and masks are
  // sized after that loop.
  const size_t channels = mChannels.size();
  mPose.assign(channels, glm::vec4(0.0f));
  Resize(mSideA.value, mSideA.cover, channels);
  Resize(mSideB.value, mSideB.cover, channels);
  Resize(mSideC.value, mSideC.cover, channels);
  for (size_t l = 0; l < mLayers.size(); ++l) {
    LayerRun& run = mLayers[l];
    Resize(run.snapshot.value, run.snapshot.cover, channels);
    // A fade that was under way when the bindings changed cannot be trusted: finish it.
    if (run.fading && run.fromSnapshot) run.fading = false;
    run.masked.assign(channels, 0);
    const std::vector<std::string>& mask = layers[l].mask;
    for (size_t c = 0; c < channels; ++c) {
      const std::string& path = mPaths[static_cast<size_t>(mChannels[c].path)].path;
      bool covered = mask.empty();
      for (const std::string& entry : mask) covered = covered || Covers(entry, path);
      run.masked[c] = covered ? 1 : 0;
    }
  }

  // Runs after the channels exist because ResolvePath fills their rest values. An object found now
  // gets all its channels read; one whose handle still works gets only the new channels, which
  // this animator was not driving before.
  for (size_t i = 0; i < mPaths.size(); ++i) {
    SceneObject* object = mPaths[i].object.Get();
    if (object == nullptr) {
      ResolvePath(mPaths[i], static_cast<int>(i));
      continue;
    }
    for (size_t c = 0; c < channels; ++c) {
      if (fresh[c] != 0 && mChannels[c].path == static_cast<int>(i)) mChannels[c].rest = RestValue(object->GetTransform(), mChannels[c].property);
    }
  }
  mBound = true;
}

// Reads the rest values from the object just found, for every channel of the path, so a
// replacement object brings its own rest pose. When nothing is found, the handle and the rest
// values stay as they were.
void Animator::ResolvePath(DrivenPath& rPath, int rIndex) {
  SceneObject* object = Owner().Find(rPath.path);
  if (object == nullptr) {
    if (!rPath.reported) {
      Log::Error("animator on '" + Owner().Path() + "': no object at path '" + rPath.path + "' to animate", &Owner());
      rPath.reported = true;
    }
    return;
  }
  rPath.object = object;
  rPath.reported = false;
  for (Channel& channel : mChannels) {
    if (channel.path == rIndex) channel.rest = RestValue(object->GetTransform(), channel.property);
  }
}

void Animator::SampleState(int rLayer, int rState, float rTime, Side& rOut) const {
  // Only the covers are reset. A value whose cover is 0 may be left over from an earlier sample,
  // so the cover has to be checked before the value is used.
  std::fill(rOut.cover.begin(), rOut.cover.end(), 0.0f);
  const StateBinding& binding = mStates[static_cast<size_t>(rLayer)][static_cast<size_t>(rState)];
  if (binding.clip == nullptr) return;
  const float clipTime = ClipTime(*binding.clip, rTime);
  for (const CurveBinding& curve : binding.curves) {
    rOut.value[static_cast<size_t>(curve.channel)] = SampleCurve(*curve.curve, clipTime);
    rOut.cover[static_cast<size_t>(curve.channel)] = 1.0f;
  }
}

namespace {

// Both sides of a cross-fade at rT on one channel. Each side covers part of the value (1 where its
// clip keys it, 0 where it leaves it to the layers below, in between for a frozen fade), so fading
// into a state that does not key a value hands it back to the layers below, and fading out of
// one hands it over from them. The result covers the mix of both covers.
void Combine(EAnimProperty rProperty, const glm::vec4& rFrom, float rFromCover, const glm::vec4& rTo, float rToCover, float rT,
             glm::vec4& rValue, float& rCover) {
  rCover = (1.0f - rT) * rFromCover + rT * rToCover;
  if (rCover <= 0.0f) return;
  // Dividing by the mixed cover gives the share that belongs to the target side. With rT 0.5, a
  // from cover of 0.5 and a to cover of 1, the cover is 0.75 and the blend 0.5 / 0.75, about 0.67.
  // If only one side covers the channel, the factor is 0 or 1 and the other side's leftover value
  // has no effect.
  rValue = BlendValue(rProperty, rFrom, rTo, rT * rToCover / rCover);
}

}  // namespace

// Samples the current state into rOut and, during a cross-fade, mixes in the side it comes from.
// mSideB is scratch space here, so rOut must be a different buffer.
void Animator::LayerPose(int rLayer, Side& rOut) {
  LayerRun& run = mLayers[static_cast<size_t>(rLayer)];
  SampleState(rLayer, run.state, run.time, rOut);
  if (!run.fading) return;
  const Side* from = &run.snapshot;
  if (!run.fromSnapshot) {
    SampleState(rLayer, run.fromState, run.fromTime, mSideB);
    from = &mSideB;
  }
  const float t = TransitionProgress(rLayer);
  for (size_t c = 0; c < mChannels.size(); ++c) {
    // Combine writes its cover before it has finished reading the input covers, so it gets
    // separate outputs. Starting from the current value keeps it defined when neither side covers
    // the channel.
    glm::vec4 value = rOut.value[c];
    float cover = 0.0f;
    Combine(mChannels[c].property, from->value[c], from->cover[c], rOut.value[c], rOut.cover[c], t, value, cover);
    rOut.value[c] = value;
    rOut.cover[c] = cover;
  }
}

void Animator::ApplyPose() {
  const size_t channels = mChannels.size();
  // Starting again from rest each time keeps one frame's blend out of the next, and returns a
  // channel that no layer covers to its rest value.
  for (size_t c = 0; c < channels; ++c) mPose[c] = mChannels[c].rest;
  for (int l = 0; l < LayerCount(); ++l) {
    const LayerRun& run = mLayers[static_cast<size_t>(l)];
    if (!(run.weight > 0.0f)) continue;
    LayerPose(l, mSideA);
    for (size_t c = 0; c < channels; ++c) {
      if (run.masked[c] == 0) continue;
      // Weight and cover multiply. Over a rest position of 0, a first layer at weight 1 with value
      // 10 gives 10; a second at weight 0.5 with value 20 then moves it halfway, to 15.
      const float cover = mSideA.cover[c] * run.weight;
      if (cover <= 0.0f) continue;
      mPose[c] = BlendValue(mChannels[c].property, mPose[c], mSideA.value[c], cover);
    }
  }
  for (size_t c = 0; c < channels; ++c) {
    SceneObject* object = mPaths[static_cast<size_t>(mChannels[c].path)].object.Get();
    // Channels of an object that is missing or gone are still blended but not written.
    if (object == nullptr) continue;
    Transform& transform = object->GetTransform();
    const glm::vec4& value = mPose[c];
    switch (mChannels[c].property) {
      case EAnimProperty::Position: transform.SetLocalPosition(glm::vec3(value)); break;
      case EAnimProperty::Rotation: transform.SetLocalRotation(ToQuat(value)); break;
      case EAnimProperty::Scale: transform.SetLocalScale(glm::vec3(value)); break;
    }
  }
}

}  // namespace eng
