// The cloth solver module: include this header for all of it. Plain data and maths (glm), no engine
// headers; the engine's cloth components are thin wrappers over it.
//   solver.h          the Solver: bodies, obstacles, Step, reset, switches, the determinism hash
//   settings.h        SolverSettings (world) and ClothMaterial (per body), with their checks
//   grid.h            the sheet grid layout, flat sheets and their triangles
//   limits.h          the largest sheet and the most substeps the solver takes
//   settle_metrics.h  how well a sheet has settled: strain, clearance over its support, speed
//   status.h          Status and Result: every refusal is one line, never an exception
#pragma once

#include "clothsim/grid.h"
#include "clothsim/limits.h"
#include "clothsim/settings.h"
#include "clothsim/settle_metrics.h"
#include "clothsim/solver.h"
#include "clothsim/status.h"
