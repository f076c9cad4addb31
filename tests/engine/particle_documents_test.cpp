// The particle system's fields in asset documents: every field reaches the component and survives a
// clone, a template instance plays on its own, and bad values fail naming file, pointer and reason.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/particles/particles.h"
#include "engine/scene3d/material.h"
#include "assets_fixture.h"

namespace enginetest {
namespace {

using eng::ParticleSystem;

// Loads particle systems from JSON documents through the resources store and checks both outcomes.
// One test writes a document, loads it as a template, instantiates it twice and compares the
// component's fields, then its live particles, with what was written. The other feeds the store
// documents with one wrong field each and checks the logged error. Both lean on the base fixture's
// shared state: the files, the store, the world that is stepped by frames, and the log behind
// Errors(), which has to be cleared between failing loads.
class ParticleDocuments : public AssetsTest {
 protected:
  // gtest builds a new fixture object for each test, so this runs before each test body and has to
  // stand being repeated within one process.
  ParticleDocuments() { eng::RegisterAnimationComponents(); }
};

TEST_F(ParticleDocuments, EveryFieldLoadsAndAnInstancePlaysItsOwnCopy) {
  // The values mix the accepted spellings on purpose: size is one number while lifetime is a [min,
  // max] pair, and the colour keys use both hex strings and a four-number array.
  files.Write("Effects/Confetti.json", R"({ "name": "Confetti", "components": [ { "type": "ParticleSystem",
      "duration": 2, "loop": true, "playOnActivation": true, "maxParticles": 60, "rate": 10,
      "bursts": [ { "time": 0, "count": 40 }, { "time": 0.5, "count": 5 } ],
      "lifetime": [0.8, 1.4], "speed": [2, 4], "size": 0.15, "rotation": [0, 360], "spin": [-90, 90],
      "color": "#FFD54A", "direction": [0, 0, 1], "spread": 35, "radius": 0.1, "gravity": [0, -6, 0],
      "sizeOverLifetime": [[0, 0.4], [0.2, 1], [1, 0]],
      "colorOverLifetime": [[0, "#FFFFFF"], [0.7, [1, 1, 1, 1]], [1, "#FFFFFF00"]],
      "space": "Local", "material": { "baseColor": "#FFD54A", "blend": "Additive" }, "seed": 77 } ] })");
  eng::TemplateRef confetti = store.LoadTemplate("Effects/Confetti");
  ASSERT_NE(confetti, nullptr) << (Errors().empty() ? "" : Errors().front());
  eng::SceneObject* live = store.Instantiate(confetti);
  ASSERT_NE(live, nullptr);
  const ParticleSystem* system = live->GetComponent<ParticleSystem>();
  ASSERT_NE(system, nullptr);
  EXPECT_FLOAT_EQ(system->duration, 2.0f);
  EXPECT_TRUE(system->loop);
  EXPECT_EQ(system->MaxParticles(), 60);
  EXPECT_FLOAT_EQ(system->rate, 10.0f);
  // The size checks are ASSERTs because the next lines index into the list; an EXPECT would carry
  // on and read past its end.
  ASSERT_EQ(system->bursts.size(), 2u);
  EXPECT_FLOAT_EQ(system->bursts[1].time, 0.5f);
  EXPECT_EQ(system->bursts[1].count, 5);
  EXPECT_FLOAT_EQ(system->lifetime.min, 0.8f);
  EXPECT_FLOAT_EQ(system->lifetime.max, 1.4f);
  // A single number in the document becomes a range whose ends are equal, so 0.15 must show up as
  // both min and max.
  EXPECT_FLOAT_EQ(system->size.min, 0.15f);
  EXPECT_FLOAT_EQ(system->size.max, 0.15f);
  EXPECT_FLOAT_EQ(system->spin.min, -90.0f);
  EXPECT_NEAR(system->color.g, 0xD5 / 255.0f, 1e-6f);
  EXPECT_EQ(system->direction, glm::vec3(0, 0, 1));
  EXPECT_FLOAT_EQ(system->spread, 35.0f);
  EXPECT_FLOAT_EQ(system->radius, 0.1f);
  EXPECT_EQ(system->gravity, glm::vec3(0, -6, 0));
  ASSERT_EQ(system->sizeOverLifetime.keys.size(), 3u);
  // Age 0.1 lies half-way between the keys (0, 0.4) and (0.2, 1), so linear interpolation gives
  // 0.4 + 0.5 * 0.6 = 0.7.
  EXPECT_FLOAT_EQ(system->sizeOverLifetime.Evaluate(0.1f), 0.7f);
  ASSERT_EQ(system->colorOverLifetime.keys.size(), 3u);
  EXPECT_FLOAT_EQ(system->colorOverLifetime.Evaluate(1.0f).a, 0.0f);
  EXPECT_EQ(system->space, eng::EParticleSpace::Local);
  ASSERT_NE(system->ParticleMaterial(), nullptr);
  EXPECT_EQ(system->ParticleMaterial()->blend, eng::EBlendMode::Additive);
  EXPECT_EQ(system->seed, 77u);

  // A second instance of the same template has its own pool; with the fixed seed it looks the same.
  eng::SceneObject* second = store.Instantiate(confetti);
  Frames(2);  // the burst of 40; the rate's first birth is at 0.05 s
  const ParticleSystem* other = second->GetComponent<ParticleSystem>();
  // Two frames are about 0.033 s: too early for the burst at 0.5 s, and well short of the shortest
  // life of 0.8 s, so the count is exactly the first burst.
  EXPECT_EQ(system->ParticleCount(), 40);
  EXPECT_TRUE(system->IsEmitting());
  ASSERT_EQ(other->ParticleCount(), 40);
  for (size_t i = 0; i < 40; ++i) EXPECT_EQ(other->Particles()[i].position, system->Particles()[i].position) << i;
  EXPECT_EQ(other->ParticleMaterial(), system->ParticleMaterial());  // one material of the template
  // Keeps the comparison above meaningful: if all particles sat at one point, the two instances
  // would match whatever the seed did.
  EXPECT_NE(system->Particles()[0].position, system->Particles()[1].position);
}

TEST_F(ParticleDocuments, BadValuesFailNamingTheField) {
  // Each pair is a JSON member to splice in and the start of the expected error. The pointer goes
  // down to the bad element, as in sizeOverLifetime/1/0 for the second key's age, while a missing
  // field is reported at the object that lacks it. Entries ending in ": " pin only the file and
  // pointer and leave the reason's wording free.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("duration": 0)", "assets/Bad.json: /components/0/duration: must be more than 0 seconds, got 0"},
      {R"("maxParticles": 0)", "assets/Bad.json: /components/0/maxParticles: must lie in 1..100000, got 0"},
      {R"("rate": -1)", "assets/Bad.json: /components/0/rate: must be 0 or more, got -1"},
      {R"("lifetime": 0)", "assets/Bad.json: /components/0/lifetime: a lifetime must be more than 0 seconds, got 0"},
      {R"("lifetime": [2, 1])", "assets/Bad.json: /components/0/lifetime: the range's min 2 is above its max 1"},
      {R"("speed": [1, 2, 3])", "assets/Bad.json: /components/0/speed: expected a number or a range [min, max], got an array of 3"},
      {R"("size": [-1, 1])", "assets/Bad.json: /components/0/size: a size must be 0 or more, got -1"},
      {R"("spread": 200)", "assets/Bad.json: /components/0/spread: must lie in 0..180 degrees, got 200"},
      {R"("direction": [0, 0, 0])", "assets/Bad.json: /components/0/direction: a direction cannot be the zero vector"},
      {R"("bursts": [ { "time": 0 } ])", "assets/Bad.json: /components/0/bursts/0: missing field 'count' of a particle burst"},
      {R"("bursts": [ { "time": 0, "count": -3 } ])", "assets/Bad.json: /components/0/bursts/0/count: a burst's count must be 0 or more"},
      {R"("bursts": [ { "at": 0, "count": 3 } ])", "assets/Bad.json: /components/0/bursts/0/at: unknown field 'at' of a particle burst"},
      {R"("sizeOverLifetime": [[0, 1], [0, 2]])", "assets/Bad.json: /components/0/sizeOverLifetime/1/0: ages must rise: 0 does not come after 0"},
      {R"("sizeOverLifetime": [[1.5, 1]])", "assets/Bad.json: /components/0/sizeOverLifetime/0/0: an age lies in 0..1"},
      {R"("colorOverLifetime": [[0, "#GG0000"]])", "assets/Bad.json: /components/0/colorOverLifetime/0/1: "},
      {R"("space": "Screen")", "assets/Bad.json: /components/0/space: "},
      {R"("gravity": -9.8)", "assets/Bad.json: /components/0/gravity: expected an array of 3 numbers"},
      {R"("emitRate": 3)", "assets/Bad.json: /components/0/emitRate: unknown field 'emitRate'"},
  };
  for (const auto& [field, error] : cases) {
    SCOPED_TRACE(field);
    // A fresh folder and store for each case, so nothing loaded earlier under the name "Bad" can
    // answer for this one. The folder is declared first and therefore outlives the store that
    // reads from it.
    TempAssets folder;
    eng::ResourcesStore badStore(world, folder.Root());
    folder.Write("Bad.json", R"({ "name": "Bad", "components": [ { "type": "ParticleSystem", )" + field + " } ] }");
    // The log is shared by all cases; without this, the count of one below would include the
    // errors of earlier cases.
    log.Clear();
    EXPECT_EQ(badStore.LoadTemplate("Bad"), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(Errors()[0].rfind(error, 0), 0u) << Errors()[0];
  }
}

}  // namespace
}  // namespace enginetest
