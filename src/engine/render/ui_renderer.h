// The UI half of the renderer: every active canvas, lowest sort order first, refreshed and walked in
// sibling order, depth first (later siblings and children on top): images from their meshes (sprites
// as textures, the "UI/CircleMask" material as a cover with a clear circle of "_Slider" canvas units
// across around "_Center", in the image's rect space), texts in the UI font; a scroll view's content
// is clipped to the scroll view's rect. Then the frame-time overlay when there is one. What the walk
// finds goes through the UI batcher (ui_batcher.h), is sent in one streamed upload of vertices and
// indices a frame (buffers that keep the largest size a frame needed), and drawn a batch a call.
// Internal to the renderer; needs the current context.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl_program.h"
#include "engine/render/texture_cache.h"
#include "engine/render/ui_batcher.h"
#include "engine/render/ui_font.h"
#include "engine/ui/ui_image.h"

namespace eng {
class SceneObject;
class UiImage;
class UiText;
class World;
}  // namespace eng

namespace eng::render {

class UiRenderer {
 public:
  // nullptr, with rError set, when the UI program does not build. rFont may be null: texts are left out.
  static std::unique_ptr<UiRenderer> Create(TextureCache& rTextures, std::unique_ptr<UiFont> rFont, std::string& rError);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Gathers rWorld's canvases for a framebuffer of rWidth x rHeight pixels.
  void Gather(World& rWorld, int rWidth, int rHeight);
  // Adds the frame-time overlay's line in the top-left corner over a dark band, on top of the rest.
  void GatherOverlay(std::string_view rLine);
  // Draws what was gathered over the bound framebuffer; returns the draw calls it made.
  int Submit();

 private:
  UiRenderer(TextureCache& rTextures, std::unique_ptr<UiFont> rFont) : mTextures(rTextures), mFont(std::move(rFont)) {}
  void GatherNode(const SceneObject& rNode, bool rIsCanvasRoot);
  void GatherImage(const UiImage& rImage);
  void GatherText(const UiText& rText);
  void PushClip(const SceneObject& rNode);
  UiDrawState State(GLuint rTexture, EDrawMode rMode);
  // Takes the scratch mesh from a widget's rect space to screen pixels.
  void ToScreen(const glm::mat4& rModel);

  TextureCache& mTextures;
  std::unique_ptr<UiFont> mFont;
  UiProgram mProgram;
  GLuint mVao = 0;
  GLuint mVertexBuffer = 0;
  GLuint mIndexBuffer = 0;
  size_t mVertexCapacity = 0;  // bytes the GL buffers hold
  size_t mIndexCapacity = 0;
  glm::vec2 mScreen{1.0f};
  UiBatcher mBatcher;
  UiMesh mMesh;               // scratch, reused for every widget
  TextLayout mLayout;         // scratch, reused for every text
  std::vector<UiClip> mClips;  // scroll views being walked, innermost last
};

}  // namespace eng::render
