// Game flow and progression: start-up, the game status, switching between the shop and the level
// scenes, the player data, the event center, the view configuration, the SDK start-up, the skin
// table with the selected skin's look, and the home stage seam the reward panel calls the shop by.
// May call: the engine, the SDK layer and the view framework; panels only by table name through the
// view controller (UIManager, UIPanel), never by their classes. The screens and cloth play call into
// this folder (GameManager, GameData, EventCenter, HomeStage, SkinTable), not the other way round.
#pragma once

// Registers this folder's component types for asset documents. Call at start-up, before the first
// scene loads; calling again is harmless.
void RegisterGameFlowComponents();
