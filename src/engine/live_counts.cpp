/*
 * Walks the object trees from the World's roots, adding one per object plus its component count,
 * then takes the tween and sequence figures from their own systems.
 */
#include "engine/live_counts.h"

#include "engine/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/world.h"

namespace eng {
namespace {

void CountTree(const SceneObject& rObject, LiveCounts& rCounts) {
  ++rCounts.objects;
  rCounts.components += static_cast<int>(rObject.Components().size());
  // A root with two childless children therefore adds 3 objects.
  for (int i = 0; i < rObject.ChildCount(); ++i) CountTree(*rObject.Child(i), rCounts);
}

}  // namespace

LiveCounts CountLive(const World& rWorld) {
  LiveCounts counts;
  for (const auto& root : rWorld.Roots()) CountTree(*root, counts);
  counts.tweens = rWorld.Tweens().RunningCount();
  counts.tweenRecords = rWorld.Tweens().HeldRecordCount();
  counts.sequences = rWorld.Sequences().RunningCount();
  return counts;
}

}  // namespace eng
