// Game flow and progression: start-up, the game status, switching between the shop and the level
// scenes, the player data, the level table, the shop's home stage and clients, the event center, the
// view configuration, the SDK start-up and the skin table with the selected skin's look.
// May call: the engine, the SDK layer and the view framework; panels only by table name through the
// view controller (UIManager, UIPanel), never by their classes (the home stage reaches the begin
// panel through the interface it implements, IBeginPanelReady). The screens and cloth play call into
// this folder (GameManager, GameData, EventCenter, HomeStage::CallNextClient, the level table,
// SkinTable), not the other way round.
#pragma once

// Registers this folder's component types for asset documents. Call at start-up, before the first
// scene loads; calling again is harmless.
void RegisterGameFlowComponents();
