// Internal to the 3D scene module: the glTF reader with the switches both of its users need (no image
// decoding or writing inside it, no file opened except through our callbacks). gltf_impl.cpp compiles
// its implementation; gltf_model.cpp uses it.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
