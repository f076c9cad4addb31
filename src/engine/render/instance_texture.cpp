/*
 * Packs a frame's items into float texels and uploads them to one of two textures in turn. Fill
 * switches to the other texture before uploading, so Texture and the list bases describe the new
 * frame only once it has run.
 */
#include "engine/render/instance_texture.h"

#include "engine/render_list/color_space.h"
#include "engine/render_list/render_list.h"
#include "engine/scene3d/material.h"

namespace eng::render {
namespace {

void Write(const std::vector<DrawItem>& rItems, bool rLit, InstanceRecord* rOut) {
  for (const DrawItem& item : rItems) {
    for (int column = 0; column < 4; ++column) rOut->model[column] = item.model[column];
    // The depth program reads neither normals nor colours.
    if (rLit) {
      const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
      // Each column is widened to a vec4 because a texel holds four floats.
      for (int column = 0; column < 3; ++column) rOut->normalMatrix[column] = glm::vec4(normal[column], 0.0f);
      rOut->baseColor = glm::vec4(SrgbToLinear(glm::vec3(item.material->baseColor)), item.material->baseColor.a);
    } else {
      for (int column = 0; column < 3; ++column) rOut->normalMatrix[column] = glm::vec4(0.0f);
      rOut->baseColor = glm::vec4(1.0f);
    }
    ++rOut;
  }
}

}  // namespace

// The default minifying filter expects mipmaps, and none are made here, so without these settings
// the textures would be incomplete.
InstanceTexture::InstanceTexture() {
  glGenTextures(2, mTextures);
  for (GLuint texture : mTextures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    // Records are read whole with texelFetch; nothing is ever filtered.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
}

InstanceTexture::~InstanceTexture() { glDeleteTextures(2, mTextures); }

void InstanceTexture::Fill(const RenderFrame& rFrame) {
  mBlendedBase = static_cast<int>(rFrame.opaque.size());
  mCasterBase = mBlendedBase + static_cast<int>(rFrame.blended.size());
  const size_t count = static_cast<size_t>(mCasterBase) + rFrame.shadowCasters.size();
  // An empty frame returns before the switch, leaving the current texture and its contents as they
  // were.
  if (count == 0) return;
  // Rounds up to whole rows: 300 records give 427 / 128 = 3 rows, and a texture too small for them
  // is made 3 + 1 = 4 rows high.
  const int rows = static_cast<int>((count + kRecordsPerRow - 1) / kRecordsPerRow);
  // Whole rows go up: the last one is padded with records nothing reads.
  mRecords.resize(static_cast<size_t>(rows) * kRecordsPerRow);
  Write(rFrame.opaque, true, mRecords.data());
  Write(rFrame.blended, true, mRecords.data() + mBlendedBase);
  Write(rFrame.shadowCasters, false, mRecords.data() + mCasterBase);

  mCurrent = 1 - mCurrent;
  glBindTexture(GL_TEXTURE_2D, mTextures[mCurrent]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  constexpr GLsizei kWidth = kRecordsPerRow * kRecordTexels;
  // Each texture tracks its own height, so after a larger frame the other one grows only when its
  // turn comes.
  if (rows > mRows[mCurrent]) {
    // Room to grow by half again before the next new size.
    mRows[mCurrent] = rows + rows / 2;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, mRows[mCurrent], 0, GL_RGBA, GL_FLOAT, nullptr);
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, rows, GL_RGBA, GL_FLOAT, mRecords.data());
}

}  // namespace eng::render
