// What a World holds alive right now, counted for leak checks: a long session goes back to the shop
// hundreds of times, and each return must find the same number of scene objects, components, tweens
// and timed sequences as the one before (a level's leftovers piling up shows here long before it
// shows in memory). Every figure is read from the World itself at the moment of the call: its object
// trees (the loaded scene and the persistent set), the components on them, the tween runner and the
// sequence scheduler. Nothing is cached or estimated; a call walks every live object, so it is meant
// for a few calls a scene, not for every frame.
#pragma once

namespace eng {

class World;

struct LiveCounts {
  int objects = 0;       // live scene objects, every depth, destruction requested or not
  int components = 0;    // components on those objects, created or waiting for their object
  int tweens = 0;        // tweens that would step in the next pass (running, target alive)
  int tweenRecords = 0;  // tween records taken from the pool and not yet given back
  int sequences = 0;     // timed sequences that have not ended

  friend bool operator==(const LiveCounts&, const LiveCounts&) = default;
};

LiveCounts CountLive(const World& rWorld);

}  // namespace eng
