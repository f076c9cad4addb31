// What a particle system hands the render list: its live particles as camera-facing quads, the
// material they are drawn with, and whether they show at all. The render list keeps a pointer to each
// registered source (RenderList::AddParticleSource) and reads it while it builds a frame; a source
// removes itself (RemoveParticleSource) before it dies. The span must stay valid and unchanged from
// the build of a frame until that frame is drawn (the same frame step 8, nothing runs in between).
// Particles are drawn after every opaque and blended object, one draw call per source, in the order
// the sources were added; they are not sorted among themselves.
#pragma once

#include <span>

#include "engine/particles/particle_draw.h"

namespace eng {

class Material;

class IParticleSource {
 public:
  virtual ~IParticleSource() = default;
  virtual std::span<const ParticleDraw> Particles() const = 0;
  // nullptr: the default particle look (a soft white disc, alpha-blended). The material's blend mode
  // (AlphaBlend or Additive) and texture apply; it is never lit.
  virtual const Material* ParticleMaterial() const = 0;
  virtual bool ParticlesVisible() const = 0;
};

}  // namespace eng
