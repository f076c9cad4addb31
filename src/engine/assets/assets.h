// Assets: the resources store (templates, data tables and other asset kinds loaded by resources path
// below the asset folder, cached and unloaded by handle count), the component registry (types, field
// tables, records, enums, object extensions) and scenes built from documents listed in Project.json.
// Documents are JSON:
//   { "name": "StartBtn", "active": true, "layer": 0,
//     "transform": { "pos": [0, 1, 0], "rot": [0, 90, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "ClothRoll", "length": 30, "next": { "ref": "Roll2", "component": "ClothRoll" },
//                       "clothes": [ "Rolls/Collar" ] } ],
//     "children": [ { "name": "Roll2", ... } ] }
// References inside a document are {"ref": path from the root} ("/" is the root), references to
// other assets are resources paths. Every bad document fails its load with one error line
// "file: JSON pointer: reason" and leaves the World as it was.
#pragma once

#include "engine/assets/asset_scene_source.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/resources_store.h"
