#include "screen_run.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <tuple>

#include "app/game_bootstrap.h"
#include "app/headless_run.h"
#include "app/options.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/ui/ui.h"
#include "engine/world.h"
#include "engine/world_system.h"
#include "game/panel_backdrop.h"
#include "scratch_folder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace windowtest {
namespace {

// Used both to name the second picture in the script and to recognise its event, so the two cannot
// drift apart.
constexpr const char* kBareSuffix = ".bare.png";

// Runs each stand-in once, its delay after the event that arms it (frame stage 7a, after tweens).
class StandIns final : public eng::WorldSystem {
 public:
  // Only a reference to the list is kept, so it must outlive the world. An arming time of -1 means
  // not armed, since 0 is a valid game time.
  StandIns(eng::World& rWorld, const std::vector<StandIn>& rStandIns) : WorldSystem(rWorld), mStandIns(rStandIns) {
    mArmedAt.assign(mStandIns.size(), -1.0);
    mDone.assign(mStandIns.size(), false);
  }
  eng::FrameStageMask Stages() const override { return eng::StageBit(eng::EFrameStage::LateFrame); }
  void RunStage(eng::EFrameStage /*rStage*/, float /*rDelta*/) override {
    const double now = GetWorld().GetTime().time;
    for (size_t i = 0; i < mStandIns.size(); ++i) {
      if (mDone[i] || mArmedAt[i] < 0.0 || now < mArmedAt[i] + mStandIns[i].delay) continue;
      // Marked before the call, so nothing the action sets off can start it a second time.
      mDone[i] = true;
      mStandIns[i].action(GetWorld());
    }
  }
  void Heard(std::string_view rEvent, const nlohmann::json& rFields) {
    for (size_t i = 0; i < mStandIns.size(); ++i) {
      if (mArmedAt[i] >= 0.0 || mStandIns[i].event != rEvent) continue;
      bool matches = true;
      for (const auto& [field, value] : mStandIns[i].fields) {
        const auto it = rFields.find(field);
        // Strings are compared bare because dump() would add quotes; other values use their JSON
        // text, so 3 matches "3" and true matches "true". A missing field fails the match, and an
        // empty field list matches on the event name alone.
        matches = matches && it != rFields.end() && (it->is_string() ? it->get<std::string>() : it->dump()) == value;
      }
      if (matches) mArmedAt[i] = GetWorld().GetTime().time;
    }
  }

 private:
  const std::vector<StandIn>& mStandIns;
  std::vector<double> mArmedAt;
  std::vector<bool> mDone;
};

// A screen box (origin bottom-left) as the pixels it touches, origin top-left, [min, max).
std::pair<glm::ivec2, glm::ivec2> ToPixels(const eng::UiBox& rBox, float rScreenHeight) {
  // Flips the y axis and rounds outwards. On a 960 high screen, a box from y 100.5 to 140.25
  // starts at row 819 (819.75 cut) and ends before row 860 (859.5 + 0.999, cut).
  return {glm::ivec2(static_cast<int>(rBox.min.x), static_cast<int>(rScreenHeight - rBox.Max().y)),
          glm::ivec2(static_cast<int>(rBox.Max().x + 0.999f), static_cast<int>(rScreenHeight - rBox.min.y + 0.999f))};
}

// An inactive node cuts off its whole subtree. Parents come before their children, an order
// NoteCaptions relies on as the drawing order.
void WalkActive(const eng::SceneObject& rNode, const std::function<void(const eng::SceneObject&)>& rVisit) {
  if (!rNode.ActiveInHierarchy()) return;
  rVisit(rNode);
  for (const auto& child : rNode.Children()) WalkActive(*child, rVisit);
}

// Whether rNode lies in a scroll view's content wholly outside its viewport: scrolled away, not shown.
bool ScrolledAway(const eng::SceneObject& rNode) {
  for (const eng::SceneObject* up = rNode.Parent(); up != nullptr; up = up->Parent()) {
    const eng::UiScrollView* view = up->GetComponent<eng::UiScrollView>();
    // Passes over scroll views whose content does not hold the node; the nearest one that does
    // decides alone.
    if (view == nullptr || view->Content() == nullptr || !rNode.IsDescendantOf(view->Content()->Owner())) continue;
    const eng::UiBox port = eng::UiRect::Of(*up)->ScreenBox();
    const eng::UiBox box = eng::UiRect::Of(rNode)->ScreenBox();
    // A box that merely touches the viewport's edge counts as outside.
    return box.Max().x <= port.min.x || box.min.x >= port.Max().x || box.Max().y <= port.min.y || box.min.y >= port.Max().y;
  }
  return false;
}

// Notes the captions of the shot's panels and hides every text; brings them back for the next shot.
class CaptionTaker {
 public:
  CaptionTaker(const ScreenRun& rRun, ScreenRunResult& rResult) : mRun(rRun), mResult(rResult) {}

  // With a null world, OnScreenshot does nothing.
  void SetWorld(eng::World* rWorld) { mWorld = rWorld; }

  void OnScreenshot(const std::filesystem::path& rFile) {
    eng::SceneObject* canvas = mWorld == nullptr ? nullptr : mWorld->FindObject("Canvas");
    if (canvas == nullptr) return;
    const std::string file = rFile.filename().string();
    // Tested first, because the bare picture would otherwise open a shot of its own, named
    // "shop.bare".
    if (file.size() > std::string(kBareSuffix).size() && file.ends_with(kBareSuffix)) {
      for (auto& [text, color] : mHidden) {
        // A text may have been destroyed since it was hidden; it is then skipped.
        if (eng::UiText* live = text.Get()) live->SetColor(color);
      }
      mHidden.clear();
      return;
    }
    Shot& shot = mResult.shots.emplace_back();
    shot.name = rFile.stem().string();
    // Must come before the hiding below: NoteCaptions skips texts with zero alpha and records the
    // colour they have now.
    NoteCaptions(*canvas, shot);
    if (const auto named = mRun.boxesOf.find(shot.name); named != mRun.boxesOf.end()) {
      for (const std::string& path : named->second) {
        const eng::SceneObject* widget = canvas->Find(path);
        const eng::UiRect* rect = widget == nullptr ? nullptr : eng::UiRect::Of(*widget);
        // A path that leads to no widget gets no entry in boxes, so callers must look it up before
        // use.
        if (rect != nullptr) shot.boxes[path] = ToPixels(rect->ScreenBox(), mWorld->ScreenSize().y);
      }
    }
    WalkActive(*canvas, [&](const eng::SceneObject& rNode) {
      if (eng::UiText* text = rNode.GetComponent<eng::UiText>()) {
        mHidden.emplace_back(eng::Ref<eng::UiText>(text), text->Color());
        // Only the colour changes and the node stays active, so the bare picture differs by the
        // glyphs alone.
        text->SetColor(glm::vec4(0.0f));
      }
    });
  }

 private:
  void NoteCaptions(const eng::SceneObject& rCanvas, Shot& rShot) const {
    // Everything drawn, in drawing order, to tell which images lie over a caption.
    std::vector<const eng::SceneObject*> order;
    WalkActive(rCanvas, [&](const eng::SceneObject& rNode) { order.push_back(&rNode); });
    const auto found = mRun.panelsOf.find(rShot.name);
    // A shot without an entry in panelsOf records no captions at all; one whose entry names other
    // panels still records these captions, as unmeasured.
    if (found == mRun.panelsOf.end()) return;
    const float screenHeight = mWorld->ScreenSize().y;
    for (size_t i = 0; i < order.size(); ++i) {
      const eng::SceneObject& node = *order[i];
      const eng::UiText* text = node.GetComponent<eng::UiText>();
      if (text == nullptr || text->Text().empty() || text->Color().a <= 0.0f || ScrolledAway(node)) continue;
      bool inPanel = false;
      for (const std::string& table : found->second) {
        const eng::SceneObject* panel = rCanvas.Find(table);
        inPanel = inPanel || (panel != nullptr && node.IsDescendantOf(*panel));
      }
      const eng::UiBox box = eng::UiRect::Of(node)->ScreenBox();
      if (box.size.x < 1.0f || box.size.y < 1.0f) continue;  // scaled away (a part not popped in)
      Caption caption;
      const std::string path = node.Path();
      const size_t below = path.find("Canvas/");
      // Skips the 7 characters of "Canvas/": "UI/Canvas/Shop/Title" becomes "Shop/Title".
      caption.path = below == std::string::npos ? path : path.substr(below + 7);
      caption.text = text->Text();
      caption.color = text->Color();
      caption.measured = inPanel;
      std::tie(caption.min, caption.max) = ToPixels(box, screenHeight);
      const glm::ivec2 size = caption.max - caption.min;
      // Only the measured captions need to know what covers them; the rest only claim their pixels.
      for (size_t j = i + 1; j < order.size() && caption.measured; ++j) {
        const eng::UiImage* image = order[j]->GetComponent<eng::UiImage>();
        if (image == nullptr || image->Color().a <= 0.0f || order[j]->IsDescendantOf(node)) continue;
        const eng::UiBox over = eng::UiRect::Of(*order[j])->ScreenBox();
        const bool overlaps = over.min.x < box.Max().x && over.Max().x > box.min.x && over.min.y < box.Max().y && over.Max().y > box.min.y;
        if (!overlaps) continue;
        // The mask is made at the first overlap, so an empty one means no image overlaps. Its size
        // comes from the rounded pixel box, the same width UnderCover uses to index it.
        if (caption.underCover.empty()) caption.underCover.assign(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), false);
        const gametest::ImageSampler cover(*image);
        // Where the image really draws (its sprite's shape), at each pixel's centre.
        for (int y = 0; y < size.y; ++y) {
          for (int x = 0; x < size.x; ++x) {
            // Turns the pixel's centre back into screen coordinates with a bottom-left origin: on
            // a 960 high screen, row 819 is y 140.5.
            const glm::vec2 point(static_cast<float>(caption.min.x + x) + 0.5f, screenHeight - static_cast<float>(caption.min.y + y) - 0.5f);
            if (!over.Contains(point) || cover.At(point).a <= 0.0f) continue;
            caption.underCover[static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)] = true;
          }
        }
        // Adds up over all images: one drawing over the centre is enough, and later ones cannot
        // clear it.
        caption.covered = caption.covered || cover.At(box.Center()).a > 0.0f;
      }
      rShot.captions.push_back(std::move(caption));
    }
  }

  const ScreenRun& mRun;
  ScreenRunResult& mResult;
  eng::World* mWorld = nullptr;
  std::vector<std::pair<eng::Ref<eng::UiText>, glm::vec4>> mHidden;
};

}  // namespace

Picture Picture::Load(const std::filesystem::path& rFile) {
  Picture picture;
  int channels = 0;
  // Asks for 3 channels whatever the file holds, because At() steps 3 bytes per pixel.
  stbi_uc* pixels = stbi_load(rFile.c_str(), &picture.width, &picture.height, &channels, 3);
  // A file that cannot be read gives an empty picture, for which MeasureCaptions returns no
  // results.
  if (pixels == nullptr) return {};
  picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
  stbi_image_free(pixels);
  return picture;
}

const Shot* ScreenRunResult::Find(const std::string& rName) const {
  for (const Shot& shot : shots) {
    // The first shot of that name wins. The pointer leads into shots and is lost if that list
    // grows or goes away.
    if (shot.name == rName) return &shot;
  }
  return nullptr;
}

std::filesystem::path KeptShotsFolder() {
  const char* keep = std::getenv("TAILOR_KEEP_SHOTS");
  return keep == nullptr ? std::filesystem::path() : std::filesystem::path(keep);
}

ScreenRunResult RunOnScreen(const ScreenRun& rRun) {
  ScreenRunResult result;
  testsupport::TempFolder scratch("tailor-screens");
  const std::filesystem::path shots = scratch / "shots";
  std::filesystem::create_directories(shots);
  std::ostringstream script;
  for (const std::string& line : rRun.script) {
    if (line.starts_with("screenshot ")) {
      // Drops the 11 characters of "screenshot ", so "screenshot shop" takes shop.png and then
      // shop.bare.png.
      const std::string name = line.substr(11);
      script << "screenshot " << (shots / (name + ".png")).string() << "\n"
             << "screenshot " << (shots / (name + kBareSuffix)).string() << "\n";
    } else {
      script << line << "\n";
    }
  }
  // Added here so that the run ends without the caller's script asking for it.
  script << "quit\n";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the game starts.
  std::ofstream(scratch / "run.script") << script.str();

  app::Options options;
  options.headless = false;
  options.assets = std::filesystem::path(TAILOR_ASSETS_DIR);
  options.dataDir = scratch / "data";
  options.script = scratch / "run.script";
  options.seed = 7;
  options.width = rRun.width;
  options.height = rRun.height;

  CaptionTaker captions(rRun, result);
  // Stays null until the build has succeeded; the listener is added earlier and must cope with
  // events from the build.
  StandIns* standIns = nullptr;
  const int token = eng::Trace::AddListener([&](std::string_view rEvent, const nlohmann::json& rFields) {
    if (standIns != nullptr) standIns->Heard(rEvent, rFields);
    if (rEvent == "screenshot") captions.OnScreenshot(rFields.value("file", std::string()));
  });
  const app::GameBootstrap game = app::MakeGameBootstrap();
  app::GameBootstrap bootstrap = game;
  bootstrap.build = [&](app::GameContext& rContext) {
    // Calls the untouched copy; going through bootstrap.build would call this lambda again without
    // end. If the build fails, the helpers never get the world.
    if (!game.build(rContext)) return false;
    captions.SetWorld(&rContext.world);
    standIns = &rContext.world.Systems().Ensure<StandIns>(rRun.standIns);
    if (rRun.save) rRun.save();
    return true;
  };
  bootstrap.finish = [&](app::GameContext& rContext) {
    // Both are cut off before the game's own finish, so events traced while it shuts down reach
    // neither.
    standIns = nullptr;
    captions.SetWorld(nullptr);
    if (game.finish) game.finish(rContext);
  };
  std::ostringstream out;
  std::ostringstream err;
  result.exitCode = app::RunGame(options, bootstrap, out, err);
  // The listener captures locals of this function, so it has to go before they do.
  eng::Trace::RemoveListener(token);
  result.out = out.str();
  result.err = err.str();

  const std::filesystem::path keep = KeptShotsFolder();
  if (!keep.empty()) std::filesystem::create_directories(keep);
  for (Shot& shot : result.shots) {
    shot.picture = Picture::Load(shots / (shot.name + ".png"));
    shot.bare = Picture::Load(shots / (shot.name + kBareSuffix));
    if (!keep.empty()) {
      for (const std::string& file : {shot.name + ".png", shot.name + kBareSuffix}) {
        // Without the overwrite option, a second run into the same folder would throw on the files
        // already there.
        std::filesystem::copy_file(shots / file, keep / file, std::filesystem::copy_options::overwrite_existing);
      }
    }
  }
  return result;
}

}  // namespace windowtest
