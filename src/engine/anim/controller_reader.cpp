// Animator controllers from documents (see anim_documents.h).
#include <array>

#include "engine/anim/anim_documents.h"
#include "engine/anim/document_keys.h"
#include "engine/assets/field_codec.h"

namespace eng {
namespace {

// A missing optional field counts as success and leaves rOut alone, so the default set by the
// caller's object stands. ReadFloatAt works the same way.
bool ReadStringAt(const Json* rValue, std::string_view rKey, std::string& rOut, FieldReader& rReader) {
  if (rValue == nullptr) return true;
  auto scope = rReader.Enter(rKey);
  return codec::ReadString(*rValue, rOut, rReader);
}

bool ReadFloatAt(const Json* rValue, std::string_view rKey, float& rOut, FieldReader& rReader) {
  if (rValue == nullptr) return true;
  auto scope = rReader.Enter(rKey);
  return codec::ReadFloat(*rValue, rOut, rReader);
}

// Accepts two forms: {"Open": true} names a parameter with its default, while ["Open"] gives only
// the name and leaves the default as AnimatorParameter sets it. Entries are added to rOut one by
// one, so after a failure it holds those read before.
bool ReadParameters(const Json& rValue, std::vector<AnimatorParameter>& rOut, FieldReader& rReader) {
  // Other kinds of value skip the cap here and get the message about the expected form further
  // down.
  if ((rValue.is_object() || rValue.is_array()) &&
      !dockeys::WithinCap(rValue.size(), dockeys::kMaxControllerEntries, "parameters", "a controller", rReader)) {
    return false;
  }
  if (rValue.is_object()) {
    // Keys of a JSON object are unique, so this form needs no search for repeated names; the array
    // form does.
    for (const auto& [name, value] : rValue.items()) {
      auto scope = rReader.Enter(name);
      AnimatorParameter parameter{name, false};
      if (!codec::ReadBool(value, parameter.defaultValue, rReader)) return false;
      rOut.push_back(std::move(parameter));
    }
    return true;
  }
  if (!rValue.is_array()) {
    return rReader.Fail("expected the bool parameters as {\"Name\": default, ...} or [\"Name\", ...], got " + std::string(JsonKindName(rValue)));
  }
  for (size_t i = 0; i < rValue.size(); ++i) {
    auto scope = rReader.Enter(i);
    AnimatorParameter parameter;
    if (!codec::ReadString(rValue[i], parameter.name, rReader)) return false;
    // A linear search is enough, as the cap of 256 entries allows at most 255 comparisons for a
    // name.
    for (const AnimatorParameter& earlier : rOut) {
      if (earlier.name == parameter.name) return rReader.Fail("parameter " + Quoted(parameter.name) + " is listed twice");
    }
    rOut.push_back(std::move(parameter));
  }
  return true;
}

// A string names a clip asset, which the state then shares; an object is a clip written in place
// and owned through a new pointer. The second form borrows the state's name, so rState.name must
// be read before this runs.
bool ReadStateClip(const Json& rValue, AnimatorState& rState, FieldReader& rReader) {
  if (rValue.is_string()) {
    std::shared_ptr<const void> asset;
    if (!codec::ReadAsset(rValue, std::type_index(typeid(AnimationClip)), asset, rReader)) return false;
    // The asset arrives as a pointer to void and the cast checks nothing. The type given to
    // ReadAsset and the type cast to must stay the same.
    rState.clip = std::static_pointer_cast<const AnimationClip>(asset);
    return true;
  }
  if (!rValue.is_object()) {
    return rReader.Fail("expected a clip (an object) or the resources path of a clip asset, got " + std::string(JsonKindName(rValue)));
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->name = rState.name;
  if (!ReadClip(rValue, *clip, rReader)) return false;
  rState.clip = std::move(clip);
  return true;
}

// The name is required and read first, because a clip written in place takes it as its default
// name.
bool ReadState(const Json& rValue, AnimatorState& rState, FieldReader& rReader) {
  static constexpr std::array<std::string_view, 4> kKeys = {"name", "clip", "sourceClip", "speed"};
  std::array<const Json*, 4> found{};
  if (!dockeys::Take(rValue, kKeys, "an animator state", rReader, found)) return false;
  if (found[0] == nullptr) return rReader.Fail("missing field 'name' of an animator state");
  if (!ReadStringAt(found[0], "name", rState.name, rReader)) return false;
  if (found[1] != nullptr) {
    auto scope = rReader.Enter("clip");
    if (!ReadStateClip(*found[1], rState, rReader)) return false;
  }
  // The && stops at the first failure, so a bad sourceClip is reported and speed is not looked at.
  return ReadStringAt(found[2], "sourceClip", rState.sourceClip, rReader) && ReadFloatAt(found[3], "speed", rState.speed, rReader);
}

// Each entry demands one value of one parameter: {"Open": true, "Busy": false} gives two
// conditions. As the names are object keys, one parameter cannot be asked for twice here. An empty
// object is accepted and adds none.
bool ReadConditions(const Json& rValue, std::vector<AnimatorCondition>& rOut, FieldReader& rReader) {
  if (!rValue.is_object()) {
    return rReader.Fail("expected the conditions as {\"Parameter\": true or false, ...}, got " + std::string(JsonKindName(rValue)));
  }
  for (const auto& [name, value] : rValue.items()) {
    auto scope = rReader.Enter(name);
    AnimatorCondition condition;
    condition.parameter = name;
    if (!codec::ReadBool(value, condition.value, rReader)) return false;
    rOut.push_back(std::move(condition));
  }
  return true;
}

// Both ends must be present, while conditions, blend and exitTime may be left out. The names are
// only stored here, and LinkController runs after the whole controller has been read.
bool ReadTransition(const Json& rValue, AnimatorTransition& rTransition, FieldReader& rReader) {
  static constexpr std::array<std::string_view, 5> kKeys = {"from", "to", "when", "blend", "exitTime"};
  std::array<const Json*, 5> found{};
  if (!dockeys::Take(rValue, kKeys, "an animator transition", rReader, found)) return false;
  if (found[0] == nullptr) return rReader.Fail("missing field 'from' of an animator transition (a state's name, or \"*\" for any)");
  if (found[1] == nullptr) return rReader.Fail("missing field 'to' of an animator transition");
  if (!ReadStringAt(found[0], "from", rTransition.from, rReader) || !ReadStringAt(found[1], "to", rTransition.to, rReader)) return false;
  if (found[2] != nullptr) {
    auto scope = rReader.Enter("when");
    if (!ReadConditions(*found[2], rTransition.conditions, rReader)) return false;
  }
  if (!ReadFloatAt(found[3], "blend", rTransition.blend, rReader)) return false;
  // The field is assigned only when the key is present, so a transition without an exitTime keeps
  // its initial state and is not given the 0 of the local variable.
  if (found[4] != nullptr) {
    float exitTime = 0.0f;
    if (!ReadFloatAt(found[4], "exitTime", exitTime, rReader)) return false;
    rTransition.exitTime = exitTime;
  }
  return true;
}

// Reads an optional array by calling rRead once per element, with the key and the index entered so
// that errors point at the exact element. A missing list succeeds and leaves rOut alone. The cap
// is checked before the resize, so a huge list costs no memory. On failure rOut already has its
// full size, with the later elements still at their defaults.
template <class T>
bool ReadList(const Json* rValue, std::string_view rKey, std::vector<T>& rOut, FieldReader& rReader,
              bool (*rRead)(const Json&, T&, FieldReader&)) {
  if (rValue == nullptr) return true;
  auto scope = rReader.Enter(rKey);
  if (!rValue->is_array()) return rReader.Fail("expected an array, got " + std::string(JsonKindName(*rValue)));
  if (!dockeys::WithinCap(rValue->size(), dockeys::kMaxControllerEntries, rKey, "a controller's list", rReader)) return false;
  rOut.resize(rValue->size());
  for (size_t i = 0; i < rOut.size(); ++i) {
    auto at = rReader.Enter(i);
    if (!rRead((*rValue)[i], rOut[i], rReader)) return false;
  }
  return true;
}

// Gives codec::ReadString the exact signature that ReadList's function pointer asks for.
bool ReadMaskPath(const Json& rValue, std::string& rOut, FieldReader& rReader) { return codec::ReadString(rValue, rOut, rReader); }

// Fields are read in the order of the chain, not of the document, and the first failure ends it.
// States and transitions go through ReadList again, so an error inside one carries the full path
// from the layer down.
bool ReadLayer(const Json& rValue, AnimatorLayer& rLayer, FieldReader& rReader) {
  static constexpr std::array<std::string_view, 6> kKeys = {"name", "weight", "mask", "default", "states", "transitions"};
  std::array<const Json*, 6> found{};
  if (!dockeys::Take(rValue, kKeys, "an animator layer", rReader, found)) return false;
  return ReadStringAt(found[0], "name", rLayer.name, rReader) && ReadFloatAt(found[1], "weight", rLayer.weight, rReader) &&
         ReadList<std::string>(found[2], "mask", rLayer.mask, rReader, ReadMaskPath) &&
         ReadStringAt(found[3], "default", rLayer.defaultState, rReader) &&
         ReadList<AnimatorState>(found[4], "states", rLayer.states, rReader, ReadState) &&
         ReadList<AnimatorTransition>(found[5], "transitions", rLayer.transitions, rReader, ReadTransition);
}

}  // namespace

// Reads into a local controller and links it once parameters and layers are complete. rController
// is replaced only after linking succeeds, so a failed read leaves the old one whole.
bool ReadController(const Json& rValue, AnimatorController& rController, FieldReader& rReader) {
  static constexpr std::array<std::string_view, 2> kKeys = {"parameters", "layers"};
  std::array<const Json*, 2> found{};
  if (!dockeys::Take(rValue, kKeys, "an animator controller", rReader, found)) return false;
  AnimatorController controller;
  if (found[0] != nullptr) {
    auto scope = rReader.Enter("parameters");
    if (!ReadParameters(*found[0], controller.parameters, rReader)) return false;
  }
  // Only a missing key is refused here; an empty array of layers passes ReadList and is left for
  // LinkController to judge.
  if (found[1] == nullptr) return rReader.Fail("missing field 'layers' of an animator controller");
  if (!ReadList<AnimatorLayer>(found[1], "layers", controller.layers, rReader, ReadLayer)) return false;
  if (std::optional<ControllerProblem> problem = LinkController(controller)) {
    // The problem's place is counted from the controller's root. Putting the reader's own pointer
    // in front keeps it right for a controller nested in a larger document: "/controller" and
    // "/layers/0" join to "/controller/layers/0".
    return rReader.FailAt(rReader.Pointer() + problem->place, problem->reason);
  }
  rController = std::move(controller);
  return true;
}

// Takes null, which clears the field, a string, which loads a controller document by its path, or
// an object written in place. rOut keeps its old controller on every failure.
bool ReadControllerField(const Json& rValue, std::shared_ptr<const AnimatorController>& rOut, FieldReader& rReader) {
  if (rValue.is_null()) {
    rOut.reset();
    return true;
  }
  auto controller = std::make_shared<AnimatorController>();
  if (rValue.is_string()) {
    const std::string& path = rValue.get_ref<const std::string&>();
    // A reader can be made without a store, as LoadClipAsset does, so this must be tested before
    // the store is used.
    if (rReader.Store() == nullptr) return rReader.Fail("controller documents cannot be loaded here");
    TableRef table;
    if (!rReader.Store()->LoadTableForField(path, table, rReader)) return false;
    // The loaded document gets its own reader, so places in its errors are counted from its own
    // root. The outer reader then reports that error as one line at the field that named the path.
    FieldReader inner(table->File(), rReader.Store());
    if (!ReadController(table->Root(), *controller, inner)) return rReader.Fail("cannot load " + Quoted(path) + ": " + inner.Error()->Line());
  } else if (!ReadController(rValue, *controller, rReader)) {
    return false;
  }
  rOut = std::move(controller);
  return true;
}

}  // namespace eng
