// The game's panels on the view framework: the transition mask, the begin panel with its level bar,
// the gaming, fail and prize panels, the reward panel, the store with its skin pages and cells, and
// the coin reward effect they pay with. Each panel is a module of its view, opened by table name.
// May call: the engine, the view framework, and the game flow where the game's design has panels
// act on the game (GameManager, GameData, HomeStage, SkinTable, UIManager/UIPanel to open other
// panels by name). Nothing
// outside this folder includes a panel header; a new panel touches this folder, its template and the
// panel table only.
#pragma once

// Registers every panel module, widget component and named click handler of the screens for the
// panel templates. Call at start-up, before the first template loads; calling again is harmless.
void RegisterScreens();
