// Tuning of the cloth solver (one set per solver: the world it simulates) and of one cloth material
// (one per body). Units are metres, seconds and kilograms; the game's sheets are 0.05 apart.
// Validate* answer an error naming the first bad field, so a level with bad data is refused whole.
//
// Thickness: a particle is the mid-surface of a sheet. It rests half a thickness above the work
// surface and a whole thickness above an obstacle sheet (half of each). The thickness must stay below
// the grid spacing, or neighbouring layers fight over the same particles and jitter.
#pragma once

#include <glm/vec3.hpp>

#include "clothsim/status.h"

namespace clothsim {

struct SolverSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  // World height of the work surface: an infinite plane, normal +y.
  float surfaceHeight = 0.0f;
  float thickness = 0.005f;
  // Substeps of one fixed step; each runs every link once (the edges twice: again after the
  // contacts). More is stiffer and dearer; XPBD keeps the compliances meaning the same at any count.
  int substeps = 10;
  // Cloth found inside its support (a sheet started under an earlier one) is lifted out at most this
  // fast, and the lift adds no velocity: it surfaces without popping.
  float maxDepenetrationSpeed = 0.5f;
  // Drawn sheets are lifted by this much per layer they lie on (stack level), so a sheet drawn over
  // another never shares its depth where the two touch.
  float renderOffset = 0.0005f;
};

struct ClothMaterial {
  float particleMass = 0.0004f;  // kg; 0.16 kg/m^2 at the game's 0.05 cells
  // XPBD compliances (inverse stiffness, m/N): 0 is inextensible.
  float stretchCompliance = 0.0f;  // grid edges
  float shearCompliance = 0.0f;    // both diagonals of each cell
  float bendCompliance = 0.02f;    // skip-one links across two cells
  // Explicit velocity damping, 1/s: each second of free flight keeps about e^-damping of the speed.
  float damping = 1.0f;
  // Internal friction, 1/s: how fast the velocities of neighbouring particles draw together (along
  // the grid's edges, once per step). It calms a sheet's own vibrations (a strip hanging over an edge)
  // and leaves its motion as a whole alone.
  float internalDamping = 35.0f;
  // Coulomb friction against the surface and obstacles, position based: a particle stays put while its
  // sideways move is below staticFriction times the push that holds it up; kineticFriction slows it.
  float staticFriction = 0.6f;
  float kineticFriction = 0.45f;
};

Status ValidateSettings(const SolverSettings& rSettings);
Status ValidateMaterial(const ClothMaterial& rMaterial);

}  // namespace clothsim
