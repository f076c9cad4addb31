// Animation clips and animator controllers written in documents. A clip:
//   { "name": "Clap", "length": 0.6, "loop": true,
//     "curves": [ { "path": "Body/ArmL", "property": "Rotation", "keys": [[0, 0, 0, 0], [0.3, 0, 0, 40], [0.6, 0, 0, 0]] },
//                 { "path": "Body", "property": "Position", "interpolation": "Step", "keys": [[0, 0, 1, 0], [0.3, 0, 1.1, 0]] } ] }
// A key is [time, x, y, z]; a rotation key is [time, x, y, z] in Euler degrees (z, then x, then y, as
// transforms take them) or [time, x, y, z, w] as a quaternion. "property" is Position, Rotation or
// Scale; "interpolation" Linear (the default) or Step; "path" defaults to "" (the animated object).
// Times rise strictly; "length" defaults to the last key's time and may not end before it; "loop"
// defaults to false. A clip asset is such a document in its own file ("Animations/Clap" ->
// assets/Animations/Clap.json), named after its file unless it has a "name".
// A controller:
//   { "parameters": { "Walk": false, "Clap": false },      (or a list of names, all false)
//     "layers": [ { "name": "Base", "weight": 1, "mask": ["Body/LegL"], "default": "Idle",
//                   "states": [ { "name": "Idle", "clip": "Animations/Idle" },          (a clip asset)
//                               { "name": "Walk", "clip": { ...a clip... }, "speed": 1.2 },
//                               { "name": "Clap", "sourceClip": "Clap" } ],         (the animator's clip source)
//                   "transitions": [ { "from": "Idle", "to": "Walk", "when": { "Walk": true }, "blend": 0.2 },
//                                    { "from": "*", "to": "Idle", "exitTime": 1 } ] } ] }
// Every reader fails with the reason at the JSON pointer of the bad value ("file: /pointer: reason").
#pragma once

#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/field_reader.h"
#include "engine/assets/resources_store.h"

namespace eng {

bool ReadClip(const Json& rValue, AnimationClip& rClip, FieldReader& rReader);
// Reads and links; clip assets of states are loaded through the reader's store.
bool ReadController(const Json& rValue, AnimatorController& rController, FieldReader& rReader);
// The animator's "controller" field: an inline controller, or the resources path of a controller
// document (read as a data table of the store, so its errors name its own file).
bool ReadControllerField(const Json& rValue, std::shared_ptr<const AnimatorController>& rOut, FieldReader& rReader);
// The loader of the "animation clip" asset kind (.json).
std::shared_ptr<const AnimationClip> LoadClipAsset(const AssetSource& rSource, std::string& rError);

}  // namespace eng
