// The one place that compiles the glTF reader (see gltf_reader.h): images are not decoded by it (the
// sprite module owns the PNG decoder) and files are opened only through the callbacks of
// gltf_model.cpp, which keep every read inside the asset folder; nothing is ever written.
#define TINYGLTF_IMPLEMENTATION
#include "engine/scene3d/gltf_reader.h"
