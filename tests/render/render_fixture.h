// The renderer tests' fixture: a World with a main camera at the origin looking along +z (60 degrees
// of view) drawn into a real window of kWidth x kHeight on the virtual X screen, and the picture read
// back from a screenshot. One binary defines stb_image's code (render_test.cpp).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <stb_image.h>

#include "engine/log.h"
#include "engine/physics/camera.h"
#include "engine/platform/sdl/sdl_driver.h"
#include "engine/render/renderer.h"
#include "engine/render_list/render_list.h"
#include "engine/world.h"

namespace rendertest {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class Burst final : public eng::IParticleSource {
 public:
  std::span<const eng::ParticleDraw> Particles() const override { return particles; }
  const eng::Material* ParticleMaterial() const override { return material; }
  bool ParticlesVisible() const override { return true; }
  std::vector<eng::ParticleDraw> particles;
  const eng::Material* material = nullptr;
};

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetConsoleEnabled(false);
    world.SetScreenSize({kWidth, kHeight});
    eng::SdlDriverConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.vsync = false;
    std::string error;
    driver = eng::SdlDriver::Open(world, config, error);
    ASSERT_NE(driver, nullptr) << error;
    eng::SceneObject& eye = world.CreateObject("Camera");
    camera = &eye.AddComponent<eng::Camera>();
    camera->isMain = true;
    camera->clearColor = glm::vec4(0, 0, 0, 1);
  }
  void TearDown() override { driver.reset(); }

  // Draws the World and reads the picture back.
  void Shoot() {
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / ("render_test_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(driver->Screenshot(file, error)) << error;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    picture.assign(pixels, pixels + width * height * 3);
    stbi_image_free(pixels);
    std::filesystem::remove(file);
  }
  glm::ivec3 Pixel(int rX, int rYFromTop) const {
    const size_t at = static_cast<size_t>((rYFromTop * kWidth + rX) * 3);
    return {picture[at], picture[at + 1], picture[at + 2]};
  }
  // The colour at a point of the engine's screen (origin bottom-left).
  glm::ivec3 ScreenPixel(glm::vec2 rScreen) const { return Pixel(static_cast<int>(rScreen.x), kHeight - 1 - static_cast<int>(rScreen.y)); }
  const eng::RenderStats& Stats() const { return driver->GetRenderer().LastStats(); }

  eng::World world;
  eng::Camera* camera = nullptr;
  std::unique_ptr<eng::SdlDriver> driver;
  std::vector<uint8_t> picture;
  eng::LogCapture log;
};

}  // namespace rendertest
