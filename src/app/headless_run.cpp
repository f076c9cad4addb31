#include "app/headless_run.h"

#include <chrono>
#include <iomanip>
#include <optional>
#include <random>
#include <variant>

#include "app/object_locator.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/terminal_text.h"
#include "app/trace_sources.h"
#include "app/trace_target.h"
#include "app/trace_writer.h"
#include "app/widget_locator.h"
#include "engine/assets/project_font.h"
#include "engine/log.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/platform/game_window.h"
#include "engine/prefs/prefs_store.h"
#include "engine/world.h"
#include "sdk/analytics.h"
#include "sdk/social.h"

namespace app {
namespace {

// Stops the trace writer from reading the World once the World is about to go.
class DetachTraceClock {
 public:
  explicit DetachTraceClock(TraceWriter* rWriter) : mWriter(rWriter) {}
  ~DetachTraceClock() {
    if (mWriter != nullptr) mWriter->SetWorld(nullptr);
  }
  DetachTraceClock(const DetachTraceClock&) = delete;
  DetachTraceClock& operator=(const DetachTraceClock&) = delete;

 private:
  TraceWriter* mWriter;
};

int Refused(std::ostream& rErr, const std::string& rMessage, int rCode) {
  rErr << "tailor: " << eng::EscapeForTerminal(rMessage) << "\n";
  return rCode;
}

// The one run of the game, headless or in a window (rOptions.headless). The two differ only in what
// shows the frames: the headless driver alone, or the window, which presents every frame, takes
// screenshots and, without a script, drives frames with the real clock. Everything the run makes is
// held here, in the order it is made (members are destroyed in the reverse order), so that a window
// whose frames come from a browser can keep the whole run alive after RunGame has returned.
class GameRun {
 public:
  // Everything that can refuse the run, then everything made before the first frame. nullptr, with
  // rExitCode set and the line printed, when the run is refused or the game does not start.
  static std::unique_ptr<GameRun> Start(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut,
                                        std::ostream& rErr, int& rExitCode);
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;
  ~GameRun() { sdk::Social::Instance().ClearCallbacks(); }

  // Whether Play's frames go on after it returns (a browser page; see eng::GameWindow).
  bool FramesOutlivePlay() const { return !mRunner && mWindow && mWindow->FramesOutliveRun(); }

  // After each frame the window presents: --exit-after-first-frame's measure.
  void AfterPresent();

  // The script, or frames until the game quits or the window closes, then the bootstrap's finish;
  // rEnded gets the exit code.
  void Play(std::function<void(int)> rEnded);

 private:
  GameRun(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut, std::ostream& rErr)
      : mOptions(rOptions), mBootstrap(rBootstrap), mOut(rOut), mErr(rErr) {}
  int Finish(int rExitCode);

  const Options mOptions;  // copies: a page's frames outlive the caller's
  const GameBootstrap mBootstrap;
  std::ostream& mOut;
  std::ostream& mErr;
  std::optional<Script> mScript;
  std::filesystem::path mAssets;
  std::unique_ptr<TraceWriter> mTraceWriter;
  std::unique_ptr<eng::SqlitePrefsStore> mPrefs;
  eng::World mWorld;
  std::optional<DetachTraceClock> mDetachTrace;
  std::optional<TraceSources> mSources;
  // The game's services point into the World (templates, the scene source) and report their
  // teardown to the trace: they go before it.
  ServiceShelf mServices;
  std::unique_ptr<eng::GameWindow> mWindow;
  std::optional<eng::HeadlessDriver> mDriver;
  ScriptHooks mHooks;
  std::optional<UiWidgetLocator> mWidgets;
  std::optional<ColliderObjectLocator> mObjects;
  RunControl mControl;
  std::optional<GameContext> mContext;
  std::optional<ScriptRunner> mRunner;
  bool mFirstScreenSeen = false;
};

std::unique_ptr<GameRun> GameRun::Start(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut,
                                        std::ostream& rErr, int& rExitCode) {
  const bool windowed = !rOptions.headless;
  const auto refuse = [&](const std::string& rMessage, int rCode) -> std::unique_ptr<GameRun> {
    rExitCode = Refused(rErr, rMessage, rCode);
    return nullptr;
  };
  std::unique_ptr<GameRun> run(new GameRun(rOptions, rBootstrap, rOut, rErr));
  // --- everything that can refuse the run, before anything is created ---
  if (rOptions.autoplay && !rBootstrap.startAutoplay) {
    return refuse("--autoplay: this build of the game has no built-in player", kUsageExitCode);
  }
  if (rOptions.exitAfterFirstFrame && !rBootstrap.firstScreenShown) {
    return refuse("--exit-after-first-frame: this build of the game does not say when its first screen shows",
                  kUsageExitCode);
  }
  if (rOptions.script) {
    ScriptParse parsed = LoadScript(*rOptions.script);
    if (auto* error = std::get_if<ScriptError>(&parsed)) return refuse(error->Message(), kUsageExitCode);
    run->mScript = std::move(std::get<Script>(parsed));
  }
  const std::optional<Script>& script = run->mScript;
  // The widget and object locators are made once the World exists; screenshots need the window.
  const ScriptSupport support{true, true, windowed};
  if (script) {
    if (std::optional<ScriptError> unsupported = ScriptRunner::FindUnsupported(*script, support)) {
      return refuse(unsupported->Message(), kUsageExitCode);
    }
  }
  run->mAssets = rOptions.assets.value_or(std::filesystem::path());
  if (rBootstrap.needsAssets) {
    std::string error;
    run->mAssets = FindAssetsDir(rOptions, error);
    if (run->mAssets.empty()) return refuse(error, 1);
  }
  if (std::string error = PrepareDataDir(rOptions); !error.empty()) return refuse(error, 1);
  if (rOptions.trace) {
    // Opening the trace empties its file: it must not be one this run keeps, reads or writes.
    TraceNeighbours neighbours{rOptions.dataDir, std::nullopt, rOptions.script, {}};
    if (!run->mAssets.empty()) neighbours.assets = run->mAssets;
    if (script) {
      for (const ScriptCommand& command : script->commands) {
        if (command.kind == EScriptCommand::Screenshot) neighbours.screenshots.emplace_back(command.argument);
      }
    }
    if (std::string clash = CheckTraceTarget(*rOptions.trace, neighbours); !clash.empty()) {
      return refuse(clash, kUsageExitCode);
    }
    std::string error;
    run->mTraceWriter = TraceWriter::Open(*rOptions.trace, error);
    if (!run->mTraceWriter) return refuse("--trace: " + error, 1);
  }

  // --- the run ---
  run->mPrefs = eng::SqlitePrefsStore::Open(rOptions.dataDir / "prefs.sqlite3");
  eng::World& world = run->mWorld;
  run->mDetachTrace.emplace(run->mTraceWriter.get());
  if (run->mTraceWriter) run->mTraceWriter->SetWorld(&world);
  run->mSources.emplace(world, run->mPrefs.get());
  world.SetPrefs(run->mPrefs.get());
  world.SetScreenSize({static_cast<float>(rOptions.width), static_cast<float>(rOptions.height)});
  const uint64_t seed = rOptions.seed.value_or((uint64_t{std::random_device{}()} << 32) ^ std::random_device{}());
  world.GetRandom().Seed(seed);
  if (!rOptions.seed)
    eng::Log::Info("random seed " + std::to_string(seed) + " (repeat this run with --seed " + std::to_string(seed) +
                   ")");
  sdk::Analytics::Instance().SetDataFolder(rOptions.dataDir);

  if (windowed) {
    // The window sets the World's screen size to its drawable's pixels before the game builds.
    eng::GameWindowConfig windowConfig;
    windowConfig.width = rOptions.width;
    windowConfig.height = rOptions.height;
    windowConfig.vsync = !script;  // scripted frames do not wait for the display
    // The font the project names, when it is installed; else the renderer's system sans.
    eng::UiFontChoice font;
    if (!run->mAssets.empty()) font = eng::ChooseUiFont(run->mAssets);
    windowConfig.fontFile = font.file;
    std::string windowError;
    run->mWindow = eng::OpenGameWindow(world, windowConfig, windowError);
    if (!run->mWindow) return refuse("no game window: " + windowError, 1);
    eng::LogUiFontChoice(font);
  }

  eng::HeadlessDriver& driver = run->mDriver.emplace(world);
  ScriptHooks& hooks = run->mHooks;
  hooks.widgets = &run->mWidgets.emplace(world);
  hooks.objects = &run->mObjects.emplace(world);
  GameRun* self = run.get();
  if (run->mWindow) {
    hooks.screenshot = [self](const std::filesystem::path& rFile, std::string& rError) {
      return self->mWindow->Screenshot(rFile, rError);
    };
    // Checked after every scripted frame: that frame is drawn and presented here (frame step 8).
    hooks.stopRequested = [self] {
      self->mWindow->Present();
      return self->mControl.QuitRequested() || self->mWindow->CloseRequested();
    };
  } else {
    hooks.stopRequested = [self] { return self->mControl.QuitRequested(); };
  }
  GameContext& context =
      run->mContext.emplace(GameContext{world, driver, run->mOptions, run->mAssets, run->mControl, run->mOut, run->mServices});
  // Built before the game so that what the game's start-up emits counts for the first `wait-until`.
  if (script) run->mRunner.emplace(world, driver, hooks);

  if (!rBootstrap.build || !rBootstrap.build(context)) {
    return refuse("the game could not start (see the log above)", 1);
  }
  rExitCode = 0;
  return run;
}

void GameRun::Play(std::function<void(int)> rEnded) {
  if (mRunner) {
    int exitCode = 0;
    const ScriptOutcome outcome = mRunner->Run(*mScript);
    if (outcome.end == EScriptEnd::Failed) exitCode = Refused(mErr, outcome.error, 1);
    if (outcome.end == EScriptEnd::Stopped) exitCode = mControl.ExitCode();
    rEnded(Finish(exitCode));
    return;
  }
  if (mOptions.autoplay && !mBootstrap.startAutoplay(*mContext)) {
    rEnded(Refused(mErr, "--autoplay: the built-in player could not start (see the log above)", 1));
    return;
  }
  if (mWindow && mOptions.autoplay && !mWindow->FramesOutliveRun()) {
    // The built-in player taps through the frame driver, so its frames are the fixed steps of a
    // scripted run, each drawn and presented; the window's own pointer input is dropped.
    while (!mControl.QuitRequested() && !mWindow->CloseRequested()) {
      mDriver->Frame();
      mWindow->Present();
    }
    rEnded(Finish(mControl.ExitCode()));
    return;
  }
  if (mWindow) {
    mWindow->SetShownChangedHandler([](bool rShown) { sdk::Social::Instance().NotifyShown(rShown); });
    // The stop test runs after every frame's present (and once before the first frame).
    mWindow->Run(
        [this] {
          AfterPresent();
          return mControl.QuitRequested();
        },
        [this, rEnded] { rEnded(Finish(mControl.ExitCode())); });
    return;
  }
  while (!mControl.QuitRequested()) mDriver->Frame();
  rEnded(Finish(mControl.ExitCode()));
}

void GameRun::AfterPresent() {
  if (!mOptions.exitAfterFirstFrame || mFirstScreenSeen || !mBootstrap.firstScreenShown(*mContext)) return;
  mFirstScreenSeen = true;
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - mOptions.started;
  // Printed and flushed before anything is torn down: a harness that times the line's arrival
  // measures start-up, not the exit.
  mOut << "start-up: first frame of the shop presented after " << std::fixed << std::setprecision(1) << took.count()
       << " ms\n";
  mOut.flush();
  mControl.RequestQuit(0);
}

int GameRun::Finish(int rExitCode) {
  if (mBootstrap.finish) mBootstrap.finish(*mContext);
  if (mTraceWriter && mTraceWriter->Failed()) {
    return Refused(mErr, "--trace: " + mTraceWriter->Failure() + "; the trace is incomplete", 1);
  }
  return rExitCode;
}

}  // namespace

int RunGame(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut, std::ostream& rErr) {
  int exitCode = 0;
  std::unique_ptr<GameRun> run = GameRun::Start(rOptions, rBootstrap, rOut, rErr, exitCode);
  if (!run) return exitCode;
  if (run->FramesOutlivePlay()) {
    // A page's frames come from the browser after this returns: the run stays for as long as the page
    // shows it (a page is closed, it does not end its program).
    run.release()->Play([](int) {});
    return 0;
  }
  std::optional<int> ended;
  run->Play([&ended](int rExitCode) { ended = rExitCode; });
  return ended.value_or(1);
}

int RunHeadless(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut, std::ostream& rErr) {
  Options headless = rOptions;
  headless.headless = true;
  return RunGame(headless, rBootstrap, rOut, rErr);
}

int RunApp(const std::vector<std::string>& rArguments, const Environment& rEnvironment, const GameBootstrap& rBootstrap,
           std::ostream& rOut, std::ostream& rErr) {
  ParsedOptions parsed = ParseOptions(rArguments, rEnvironment);
  rOut << parsed.out;
  rErr << parsed.err;
  if (!parsed.options) return parsed.exitCode;
  return RunGame(*parsed.options, rBootstrap, rOut, rErr);
}

}  // namespace app
