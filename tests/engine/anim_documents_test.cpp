// Clips and animator controllers in asset documents: an animator written inline, with clips inline,
// from clip assets and from a clip source; a controller shared by resources path; clip assets cached;
// and bad input failing with "file: /json/pointer: reason".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "anim_fixture.h"
#include "assets_fixture.h"

namespace enginetest {
namespace {

using eng::Animator;

// A figure template whose animator has the given controller value.
std::string FigureDocument(const std::string& rController) {
  // The controller text goes in unquoted, so it must be a complete JSON value: an object, or a
  // path that brings its own quotes. The animator is component 0 of the root, which is why the
  // error pointers further down start with /components/0/controller, and the children give the
  // clip paths Body, Body/ArmL and Body/LegL something to drive.
  return R"({ "name": "Client", "components": [ { "type": "Animator", "controller": )" + rController + R"( } ],
    "children": [ { "name": "Body", "children": [ { "name": "ArmL" }, { "name": "LegL" } ] } ] })";
}

// A rotation key of four numbers is a time and Euler degrees, so the arm turns from 0 to 90
// degrees about z in half a second. The clip carries no name of its own; the first test checks
// that it gets "Clap" from its file.
constexpr const char* kClapClip = R"({ "length": 0.5, "curves": [
    { "path": "Body/ArmL", "property": "Rotation", "keys": [[0, 0, 0, 0], [0.5, 0, 0, 90]] } ] })";

// The states take their motion in four ways: no clip, an inline clip, a clip asset by path and a
// clip looked up by name in the clip source. Tests index them by position (1 is Walk, 2 is Clap),
// so their order matters. Blend 0 makes a change complete within one frame, which the frame counts
// below rely on. The LegL keys have five numbers: a time and a quaternion in x, y, z, w order.
constexpr const char* kController = R"({
    "parameters": { "Walk": false, "Clap": false, "Hold": false },
    "layers": [
      { "name": "Base", "default": "Idle",
        "states": [ { "name": "Idle" },
                    { "name": "Walk", "speed": 2,
                      "clip": { "loop": true, "length": 1, "curves": [
                        { "path": "Body", "property": "Position", "keys": [[0, 0, 0, 0], [1, 0, 0, 1]] },
                        { "path": "Body/LegL", "property": "Rotation", "interpolation": "Step",
                          "keys": [[0, 0, 0, 0, 1], [0.5, 0.7071068, 0, 0, 0.7071068]] } ] } },
                    { "name": "Clap", "clip": "Animations/Clap" },
                    { "name": "Hold", "sourceClip": "Hold" } ],
        "transitions": [ { "from": "Idle", "to": "Walk", "when": { "Walk": true }, "blend": 0 },
                         { "from": "Walk", "to": "Idle", "when": { "Walk": false }, "blend": 0.2 },
                         { "from": "*", "to": "Clap", "when": { "Clap": true }, "blend": 0 },
                         { "from": "*", "to": "Hold", "when": { "Hold": true }, "blend": 0 } ] },
      { "name": "Lower", "weight": 0, "mask": ["Body/LegL"], "states": [ { "name": "Empty" } ] } ] })";

// Adds the animation components and a load-and-instantiate step to the asset fixture. GoogleTest
// builds a new fixture object for each test, so the files one test writes through it are set up
// again by the next test that needs them.
class AnimDocuments : public AssetsTest {
 protected:
  // Documents name the component by the string "Animator", so its type has to be registered before
  // a test loads its first template. The base fixture is already constructed at this point.
  AnimDocuments() { eng::RegisterAnimationComponents(); }

  // Returns null when the template does not load, when it cannot be instantiated or when the
  // object has no Animator. ADD_FAILURE marks the test as failed but does not stop it, so callers
  // must assert on the result before using it.
  Animator* LoadFigure(const std::string& rPath) {
    eng::TemplateRef figure = store.LoadTemplate(rPath);
    if (figure == nullptr) {
      // Puts the first logged error into the failure message, since a null template by itself does
      // not say why loading failed. The empty check keeps front() off an empty list.
      ADD_FAILURE() << (Errors().empty() ? "no error logged" : Errors().front());
      return nullptr;
    }
    eng::SceneObject* live = store.Instantiate(figure);
    return live == nullptr ? nullptr : live->GetComponent<Animator>();
  }
};

// Plays one state after another on a single figure and never clears a parameter, so each step
// depends on the one before it: Walk gives way to Clap and Clap to Hold through the any-state
// transitions, while the earlier flags are still true.
TEST_F(AnimDocuments, AWrittenControllerPlaysInlineClipsClipAssetsAndSourceClips) {
  files.Write("Animations/Clap.json", kClapClip);
  files.Write("Clients/ClientA.json", FigureDocument(kController));
  Animator* animator = LoadFigure("Clients/ClientA");
  ASSERT_NE(animator, nullptr);
  // An ASSERT, because the lines below index into the layers.
  ASSERT_EQ(animator->LayerCount(), 2);
  EXPECT_FLOAT_EQ(animator->LayerWeight(1), 0.0f);
  const eng::AnimatorController& controller = *animator->Controller();
  EXPECT_EQ(controller.layers[0].states[2].clip->name, "Clap");  // a clip asset is named after its file
  EXPECT_EQ(controller.layers[0].states[1].clip->name, "Walk");  // an inline clip after its state

  eng::SceneObject& figure = animator->Owner();
  eng::Transform& body = figure.Find("Body")->GetTransform();
  eng::Transform& leg = figure.Find("Body/LegL")->GetTransform();
  eng::Transform& arm = figure.Find("Body/ArmL")->GetTransform();

  // The model's clips come from code (a glTF file's node animations, on the real client),
  // given before the first frame.
  auto model = std::make_shared<std::vector<eng::AnimationClip>>();
  // The name must equal the state's "sourceClip" value, as that is how the state finds it. The 30
  // degrees differ from every angle the document gives the arm, and with a single key the pose is
  // the same at any clip time.
  model->push_back(*Clip("Hold", 1.0f, true, {Curve("Body/ArmL", eng::EAnimProperty::Rotation, {0.0f}, {Euler(0, 0, 30)})}));
  animator->SetClipSource(model);

  animator->SetBool("Walk", true);
  Frames(12);  // Walk at speed 2: 0.4 s into its clip
  EXPECT_EQ(animator->CurrentState(0), "Walk");
  // Position is keyed from z 0 to z 1 over one second with linear interpolation, so z equals the
  // clip time.
  EXPECT_NEAR(body.LocalPosition().z, 0.4f, 1e-3f);
  EXPECT_NEAR(AngleAbout(leg.LocalRotation(), {1, 0, 0}), 0.0f, 0.05f);  // a step key holds until 0.5
  // 15 frames in all: 15 / 60 s at speed 2 is 0.5 s, exactly the time of the second step key. Its
  // quaternion (0.7071068, 0, 0, 0.7071068) is a 90 degree turn about x.
  Frames(3);
  EXPECT_NEAR(AngleAbout(leg.LocalRotation(), {1, 0, 0}), 90.0f, 0.05f);

  animator->SetBool("Clap", true);
  // 15 frames are 0.25 s, half of the 0.5 s clip, so the arm stands halfway between 0 and 90
  // degrees.
  Frames(15);
  EXPECT_EQ(animator->CurrentState(0), "Clap");
  EXPECT_NEAR(AngleAbout(arm.LocalRotation(), {0, 0, 1}), 45.0f, 0.05f);

  // Clap is still true and its any-state transition is listed before Hold's, but an any-state
  // transition does not restart the state that is already playing, so Hold is taken.
  animator->SetBool("Hold", true);
  Frame();
  EXPECT_EQ(animator->CurrentState(0), "Hold");
  EXPECT_NEAR(AngleAbout(arm.LocalRotation(), {0, 0, 1}), 30.0f, 0.05f);
  // Also covers the clip source: a state whose source clip cannot be found is logged as an error,
  // not returned to the caller.
  EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors().front());
}

TEST_F(AnimDocuments, AControllerByResourcesPathIsSharedAndClipAssetsAreLoadedOnce) {
  files.Write("Animations/Clap.json", kClapClip);
  files.Write("Animators/Client.json", kController);
  // The quotes inside the raw string are part of the value, so the document gets a JSON string,
  // read as a resources path, and not an object.
  files.Write("Clients/ClientA.json", FigureDocument(R"("Animators/Client")"));
  files.Write("Clients/ClientB.json", FigureDocument(R"("Animators/Client")"));
  Animator* a = LoadFigure("Clients/ClientA");
  Animator* b = LoadFigure("Clients/ClientB");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Compares the shared pointers, not the contents: two equal copies of the Clap clip would fail
  // here.
  EXPECT_EQ(a->Controller()->layers[0].states[2].clip, b->Controller()->layers[0].states[2].clip);
  // Each animator keeps its own parameters.
  a->SetBool("Walk", true);
  // One frame is enough, because the transition from Idle to Walk has blend 0.
  Frame();
  EXPECT_EQ(a->CurrentState(0), "Walk");
  EXPECT_EQ(b->CurrentState(0), "Idle");
}

// The document also leaves out the layer's name and default state, the clip's length and the
// transition's blend, so it shows that a controller loads without them.
TEST_F(AnimDocuments, ParametersMayBeAListOfNamesAllStartingFalse) {
  files.Write("Movers/Runner.json", FigureDocument(R"({ "parameters": ["Run"], "layers": [ { "states": [
      { "name": "Stand" },
      { "name": "Run", "clip": { "loop": true, "curves": [ { "path": "Body", "property": "Scale", "keys": [[0, 1, 2, 1]] } ] } } ],
      "transitions": [ { "from": "Stand", "to": "Run", "when": { "Run": true } } ] } ] })"));
  Animator* runner = LoadFigure("Movers/Runner");
  ASSERT_NE(runner, nullptr);
  // GetBool returns false for an unknown name too, so this check alone does not prove that the
  // list was read. Reaching Run below does, as that takes a parameter that can be set.
  EXPECT_FALSE(runner->GetBool("Run"));
  runner->SetBool("Run", true);
  Frames(20);  // past the default 0.25 s blend
  EXPECT_EQ(runner->CurrentState(0), "Run");
  // Exact equality works because the fade is over (20 frames are 0.33 s) and the scale has a
  // single key, so nothing is interpolated.
  EXPECT_EQ(runner->Owner().Find("Body")->GetTransform().LocalScale(), glm::vec3(1, 2, 1));
}

struct BadCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* label;
  std::string controller;  // the animator's "controller" value
  std::string error;       // how the one error line starts
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

// The text lands between the brackets of the "states" array, so it may also be several states
// separated by commas, as ManyStates produces.
std::string OneState(const std::string& rState) { return R"({ "layers": [ { "states": [ )" + rState + R"( ] } ] })"; }

// Makes the clip belong to state 0 of layer 0, the place kClipAt points to. Any JSON value will
// do, including a number or a quoted path.
std::string InlineClip(const std::string& rClip) { return OneState(R"({ "name": "A", "clip": )" + rClip + " }"); }

// rCount keys of a scale curve, a frame apart.
std::string ManyKeys(int rCount) {
  std::string text;
  // to_string writes six decimals (0.000000, 0.016667, 0.033333), enough to keep the times
  // strictly rising. Otherwise the rule on rising key times could fail the document instead of the
  // limit on the number of keys.
  for (int i = 0; i < rCount; ++i) text += (i == 0 ? "" : ",") + std::string("[") + std::to_string(i / 60.0) + ", 1, 1, 1]";
  return text;
}
// rCount curves, each keying the scale of its own node.
std::string ManyCurves(int rCount) {
  std::string text;
  for (int i = 0; i < rCount; ++i) {
    // Each path is different (Node0, Node1 and so on), so no two curves key the same value and
    // only their number is wrong.
    text += (i == 0 ? "" : ",") + std::string(R"({ "path": "Node)") + std::to_string(i) + R"(", "property": "Scale", "keys": [[0, 1, 1, 1]] })";
  }
  return text;
}
// Names run from S0 upwards without repeats, since a state defined twice is an error of its own.
std::string ManyStates(int rCount) {
  std::string text;
  for (int i = 0; i < rCount; ++i) text += (i == 0 ? "" : ",") + std::string(R"({ "name": "S)") + std::to_string(i) + R"(" })";
  return text;
}
// Returns the quoted names without the enclosing brackets, all different, because a parameter
// listed twice is refused as well.
std::string ManyNames(int rCount) {
  std::string text;
  for (int i = 0; i < rCount; ++i) text += (i == 0 ? "\"P" : ", \"P") + std::to_string(i) + "\"";
  return text;
}

// Parameterised apart from AnimDocuments, so that the plain TEST_F cases need no parameter.
class AnimDocumentErrors : public AnimDocuments, public ::testing::WithParamInterface<BadCase> {};

// Every case gets the same three faulty assets, but they matter only to a document that refers to
// them: the check for exactly one error would fail if they were read regardless.
TEST_P(AnimDocumentErrors, FailWithFilePointerAndReason) {
  files.Write("Animations/Broken.json", R"({ "curves": [ { "path": "Body", "property": "Position", "keys": [] } ] })");
  files.Write("Animations/Garbled.json", "{ \"curves\": [ nope ] }");
  // The exit time satisfies the rule that a transition needs a condition or an exit time, leaving
  // the missing state "B" as the only mistake.
  files.Write("Animators/Broken.json", R"({ "layers": [ { "states": [ { "name": "A" } ], "transitions": [ { "from": "A", "to": "B", "exitTime": 1 } ] } ] })");
  files.Write("Bad.json", FigureDocument(GetParam().controller));
  EXPECT_EQ(store.LoadTemplate("Bad"), nullptr);
  // Exactly one line, even when the mistake sits in a nested asset: the outer document wraps the
  // inner reason instead of logging a second error. It is an ASSERT because the next line reads
  // the first entry.
  ASSERT_EQ(Errors().size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test. The garbled asset
  // needs that, as its expected text stops before the column number.
  EXPECT_EQ(Errors()[0].rfind(GetParam().error, 0), 0u) << Errors()[0];
}

const std::string kAt = "assets/Bad.json: /components/0/controller";
// Built from kAt, so it must stay below it: strings at namespace scope in one file are initialised
// in the order they are defined.
const std::string kClipAt = kAt + "/layers/0/states/0/clip";

// The pointer leads to the offending value, or to the enclosing object when a field is missing.
// For a broken asset the outer pointer comes first, then the asset's own file and pointer. The
// size cases go one past the limit, such as 257 states where 256 are allowed. Labels end up in
// names like Cases/AnimDocumentErrors.FailWithFilePointerAndReason/NoLayers.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimDocumentErrors,
    ::testing::Values(
        BadCase{"UnknownControllerKey", R"({ "layer": [] })", kAt + "/layer: unknown field 'layer' of an animator controller"},
        BadCase{"NoLayers", R"({ "parameters": {} })", kAt + ": missing field 'layers' of an animator controller"},
        BadCase{"ParameterNotABool", R"({ "parameters": { "Walk": 1 }, "layers": [] })", kAt + "/parameters/Walk: expected a boolean"},
        BadCase{"ParameterTwice", R"({ "parameters": ["Walk", "Walk"], "layers": [] })", kAt + "/parameters/1: parameter 'Walk' is listed twice"},
        BadCase{"StateWithoutName", OneState(R"({ "clip": null })"), kAt + "/layers/0/states/0: missing field 'name' of an animator state"},
        BadCase{"TransitionToNowhere",
                R"({ "parameters": ["Walk"], "layers": [ { "states": [ { "name": "Idle" } ],
                     "transitions": [ { "from": "Idle", "to": "Wlak", "when": { "Walk": true } } ] } ] })",
                kAt + "/layers/0/transitions/0/to: no state 'Wlak' in this layer"},
        BadCase{"ConditionOnAnUnknownParameter",
                R"({ "layers": [ { "states": [ { "name": "Idle" }, { "name": "Run" } ],
                     "transitions": [ { "from": "Idle", "to": "Run", "when": { "Run": true } } ] } ] })",
                kAt + "/layers/0/transitions/0/when/Run: no bool parameter 'Run'"},
        BadCase{"TransitionWithNeitherConditionNorExitTime",
                R"({ "layers": [ { "states": [ { "name": "A" }, { "name": "B" } ], "transitions": [ { "from": "A", "to": "B" } ] } ] })",
                kAt + "/layers/0/transitions/0: a transition needs a condition (\"when\") or an exit time"},
        BadCase{"LayerWeightOutOfRange", R"({ "layers": [ { "weight": 2, "states": [ { "name": "A" } ] } ] })",
                kAt + "/layers/0/weight: a layer weight lies in 0..1"},
        BadCase{"UnknownCurveKey", InlineClip(R"({ "curves": [ { "property": "Position", "keys": [[0, 0, 0, 0]], "ease": "In" } ] })"),
                kClipAt + "/curves/0/ease: unknown field 'ease' of an animation curve"},
        BadCase{"UnknownProperty", InlineClip(R"({ "curves": [ { "property": "Colour", "keys": [[0, 0, 0, 0]] } ] })"),
                kClipAt + "/curves/0/property: expected Position, Rotation or Scale, got 'Colour'"},
        BadCase{"UnknownInterpolation", InlineClip(R"({ "curves": [ { "property": "Scale", "interpolation": "Cubic", "keys": [[0, 1, 1, 1]] } ] })"),
                kClipAt + "/curves/0/interpolation: expected Linear or Step, got 'Cubic'"},
        BadCase{"KeyTimesNotRising", InlineClip(R"({ "curves": [ { "property": "Position", "keys": [[0.5, 0, 0, 0], [0.2, 0, 1, 0]] } ] })"),
                kClipAt + "/curves/0/keys/1/0: key times must rise: 0.2 s does not come after 0.5 s"},
        BadCase{"PositionKeyOfFiveNumbers", InlineClip(R"({ "curves": [ { "property": "Position", "keys": [[0, 0, 0, 0, 1]] } ] })"),
                kClipAt + "/curves/0/keys/0: expected a key [time, x, y, z], got an array of 5"},
        BadCase{"RotationKeyOfThreeNumbers", InlineClip(R"({ "curves": [ { "property": "Rotation", "keys": [[0, 0, 0]] } ] })"),
                kClipAt + "/curves/0/keys/0: expected a key [time, x, y, z] (Euler degrees) or [time, x, y, z, w] (a quaternion), got an array of 3"},
        BadCase{"ZeroQuaternion", InlineClip(R"({ "curves": [ { "property": "Rotation", "keys": [[0, 0, 0, 0, 0]] } ] })"),
                kClipAt + "/curves/0/keys/0: a rotation key cannot be the zero quaternion"},
        BadCase{"NegativeKeyTime", InlineClip(R"({ "curves": [ { "property": "Scale", "keys": [[-1, 1, 1, 1]] } ] })"),
                kClipAt + "/curves/0/keys/0/0: a key time cannot be negative, got -1 s"},
        BadCase{"EmptyKeys", InlineClip(R"({ "curves": [ { "property": "Scale", "keys": [] } ] })"), kClipAt + "/curves/0/keys: a curve needs at least one key"},
        BadCase{"CurveWithoutProperty", InlineClip(R"({ "curves": [ { "path": "Body", "keys": [[0, 1, 1, 1]] } ] })"),
                kClipAt + "/curves/0: missing field 'property' of an animation curve"},
        BadCase{"TwoCurvesKeyingOneValue",
                InlineClip(R"({ "curves": [ { "path": "Body", "property": "Scale", "keys": [[0, 1, 1, 1]] },
                                            { "path": "Body", "property": "Scale", "keys": [[0, 2, 2, 2]] } ] })"),
                kClipAt + "/curves/1: curve 0 already keys scale of 'Body'"},
        BadCase{"LengthBeforeLastKey", InlineClip(R"({ "length": 0.5, "curves": [ { "property": "Scale", "keys": [[0, 1, 1, 1], [1, 2, 2, 2]] } ] })"),
                kClipAt + "/length: the clip cannot end (0.5 s) before its last key (1 s)"},
        BadCase{"ClipNotAnObject", InlineClip("7"), kClipAt + ": expected a clip (an object) or the resources path of a clip asset, got a number"},
        BadCase{"MissingClipAsset", InlineClip(R"("Animations/Nope")"), kClipAt + ": cannot load 'Animations/Nope': assets/Animations/Nope.json: no such animation clip"},
        BadCase{"BrokenClipAsset", InlineClip(R"("Animations/Broken")"),
                kClipAt + ": cannot load 'Animations/Broken': assets/Animations/Broken.json: /curves/0/keys: a curve needs at least one key"},
        BadCase{"ClipAssetThatIsNotJson", InlineClip(R"("Animations/Garbled")"),
                kClipAt + ": cannot load 'Animations/Garbled': assets/Animations/Garbled.json: line 1, column "},
        BadCase{"ClipAssetEscapingTheFolder", InlineClip(R"("../Outside")"), kClipAt + ": cannot load '../Outside': resources path '../Outside' is refused"},
        BadCase{"BrokenControllerAsset", R"("Animators/Broken")",
                kAt + ": cannot load 'Animators/Broken': assets/Animators/Broken.json: /layers/0/transitions/0/to: no state 'B' in this layer"},
        BadCase{"ClipAndSourceClipBoth", OneState(R"({ "name": "A", "sourceClip": "A", "clip": { "curves": [] } })"),
                kAt + "/layers/0/states/0: a state plays either a clip or a source clip, not both"},
        // What a document may ask for: the readers compare curves and names pairwise, the animator
        // walks states and transitions every frame.
        BadCase{"CurveOfTenThousandAndOneKeys",
                InlineClip(R"({ "curves": [ { "property": "Scale", "keys": [)" + ManyKeys(10'001) + "] } ] }"),
                kClipAt + "/curves/0/keys: 10001 keys, more than a curve may hold (10000)"},
        BadCase{"ClipOfOneThousandAndTwentyFiveCurves", InlineClip(R"({ "curves": [)" + ManyCurves(1'025) + "] }"),
                kClipAt + "/curves: 1025 curves, more than a clip may hold (1024)"},
        BadCase{"LayerOfTwoHundredAndFiftySevenStates", OneState(ManyStates(257)),
                kAt + "/layers/0/states: 257 states, more than a controller's list may hold (256)"},
        BadCase{"TwoHundredAndFiftySevenParameters", R"({ "parameters": [)" + ManyNames(257) + R"(], "layers": [] })",
                kAt + "/parameters: 257 parameters, more than a controller may hold (256)"}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

// Stands apart from the table because the bad field belongs to the component, while a BadCase can
// vary only the "controller" value.
TEST_F(AnimDocuments, AnAnimatorSpeedBelowZeroIsRefused) {
  files.Write("Bad.json", R"({ "name": "Bad", "components": [ { "type": "Animator", "speed": -1 } ] })");
  EXPECT_EQ(store.LoadTemplate("Bad"), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "assets/Bad.json: /components/0/speed: an animator's speed must be 0 or more");
}

}  // namespace
}  // namespace enginetest
