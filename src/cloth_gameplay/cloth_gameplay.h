// Cloth play: what happens inside a level scene. Rolled pieces of cloth unroll and roll back on
// presses (ClothRoll over a ClothMeshCreate sheet), the play controller turns presses into those
// actions, keeps the spread order, applies the layering rule and plays the finish; around them the
// camera's close-up of the paper, particle effects and object pools, and small movers.
// May call: the engine (scene objects, meshes, raycasts, tweens, timed sequences, the cloth
// simulation components) and the game flow (GameManager to report a finished or refused level,
// GameData for the level counter, LevelManager and the level table). Never the screens: panels
// learn what happens here through the game flow.
#pragma once

// Registers this folder's component types for asset documents. Call at start-up, before the first
// scene loads; calling again is harmless.
void RegisterClothGameplay();
