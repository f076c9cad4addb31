// Assets: the resources store (templates, data tables and other asset kinds loaded by resources path
// below the asset folder, cached and unloaded by handle count), the component registry (types, field
// tables, records, enums, object extensions) and scenes built from documents listed in Project.json.
// Documents are JSON:
//   { "name": "StartBtn", "active": true, "layer": 0,
//     "transform": { "pos": [0, 1, 0], "rot": [0, 90, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "ClothRoll", "length": 30, "next": { "ref": "Roll2", "component": "ClothRoll" },
//                       "clothes": [ "Rolls/Collar" ] } ],
//     "children": [ { "name": "Roll2", ... } ] }
// References inside a document are {"ref": path from the root} ("/" is the root; in a scene, paths
// start with a root's name) or relative to the object whose field it is ("../Body", "./Mesh"),
// references to other assets are resources paths. A layer is 0..31; a key is written once per object.
// An object entry may place a template instead (a copy of it, its own references re-pointed to the
// copy), changing what it names and nothing else:
//   { "template": "Templates/Roll", "name": "Sleeve", "active": true, "layer": 8,
//     "transform": { "pos": [0.4, 0, -0.2] },              // only the keys given; a rect is given whole
//     "override": [ { "path": "", "component": "ClothRoll", "length": 24, "partner": { "ref": "../Body" } },
//                   { "path": "Mesh", "active": false, "children": [ objects added below Mesh ] } ],
//     "children": [ objects added below the copy's root ] }
// An override names an object of the copy by path ("" is its root) and either a component type (one
// such component on that object) with fields, or object keys. Fields and references in overrides and
// added children are this document's: they resolve here, and this document can refer into the copy by
// path ("Sleeve/Mesh"). Placed templates may place others, to any depth but never themselves.
// Every bad document fails its load with one error line "file: JSON pointer: reason", naming the file
// where the bad entry is written, and leaves the World and the store as they were.
#pragma once

#include "engine/assets/asset_scene_source.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/resources_store.h"
