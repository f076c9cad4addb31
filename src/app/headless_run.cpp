#include "app/headless_run.h"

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
#include "engine/log.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/platform/sdl/sdl_driver.h"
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

}  // namespace

// The one run of the game, headless or in a window (rOptions.headless). The two differ only in what
// shows the frames: the headless driver alone, or the window, which presents every frame, takes
// screenshots and, without a script, drives frames with the real clock.
int RunGame(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut, std::ostream& rErr) {
  const bool windowed = !rOptions.headless;
  // --- everything that can refuse the run, before anything is created ---
  if (rOptions.autoplay && !rBootstrap.startAutoplay) {
    return Refused(rErr, "--autoplay: this build of the game has no built-in player", kUsageExitCode);
  }
  std::optional<Script> script;
  if (rOptions.script) {
    ScriptParse parsed = LoadScript(*rOptions.script);
    if (auto* error = std::get_if<ScriptError>(&parsed)) return Refused(rErr, error->Message(), kUsageExitCode);
    script = std::move(std::get<Script>(parsed));
  }
  // The widget and object locators are made once the World exists; screenshots need the window.
  const ScriptSupport support{true, true, windowed};
  if (script) {
    if (std::optional<ScriptError> unsupported = ScriptRunner::FindUnsupported(*script, support)) {
      return Refused(rErr, unsupported->Message(), kUsageExitCode);
    }
  }
  std::filesystem::path assets = rOptions.assets.value_or(std::filesystem::path());
  if (rBootstrap.needsAssets) {
    std::string error;
    assets = FindAssetsDir(rOptions, error);
    if (assets.empty()) return Refused(rErr, error, 1);
  }
  if (std::string error = PrepareDataDir(rOptions); !error.empty()) return Refused(rErr, error, 1);
  std::unique_ptr<TraceWriter> traceWriter;
  if (rOptions.trace) {
    // Opening the trace empties its file: it must not be one this run keeps, reads or writes.
    TraceNeighbours neighbours{rOptions.dataDir, std::nullopt, rOptions.script, {}};
    if (!assets.empty()) neighbours.assets = assets;
    if (script) {
      for (const ScriptCommand& command : script->commands) {
        if (command.kind == EScriptCommand::Screenshot) neighbours.screenshots.emplace_back(command.argument);
      }
    }
    if (std::string clash = CheckTraceTarget(*rOptions.trace, neighbours); !clash.empty()) {
      return Refused(rErr, clash, kUsageExitCode);
    }
    std::string error;
    traceWriter = TraceWriter::Open(*rOptions.trace, error);
    if (!traceWriter) return Refused(rErr, "--trace: " + error, 1);
  }

  // --- the run; declaration order is the reverse of the order things must go away ---
  std::unique_ptr<eng::SqlitePrefsStore> prefs = eng::SqlitePrefsStore::Open(rOptions.dataDir / "prefs.sqlite3");
  eng::World world;
  DetachTraceClock detachTrace(traceWriter.get());
  if (traceWriter) traceWriter->SetWorld(&world);
  TraceSources sources(world, prefs.get());
  // The game's services point into the World (templates, the scene source) and report their
  // teardown to the trace: they go first.
  ServiceShelf services;
  world.SetPrefs(prefs.get());
  world.SetScreenSize({static_cast<float>(rOptions.width), static_cast<float>(rOptions.height)});
  const uint64_t seed = rOptions.seed.value_or((uint64_t{std::random_device{}()} << 32) ^ std::random_device{}());
  world.GetRandom().Seed(seed);
  if (!rOptions.seed)
    eng::Log::Info("random seed " + std::to_string(seed) + " (repeat this run with --seed " + std::to_string(seed) +
                   ")");
  sdk::Analytics::Instance().SetDataFolder(rOptions.dataDir);

  std::unique_ptr<eng::SdlDriver> window;
  if (windowed) {
    // The window sets the World's screen size to its drawable's pixels before the game builds.
    eng::SdlDriverConfig windowConfig;
    windowConfig.width = rOptions.width;
    windowConfig.height = rOptions.height;
    windowConfig.vsync = !script;  // scripted frames do not wait for the display
    std::string windowError;
    window = eng::SdlDriver::Open(world, windowConfig, windowError);
    if (!window) return Refused(rErr, "no game window: " + windowError, 1);
  }

  eng::HeadlessDriver driver(world);
  ScriptHooks hooks;
  UiWidgetLocator widgets(world);
  hooks.widgets = &widgets;
  ColliderObjectLocator objects(world);
  hooks.objects = &objects;
  RunControl control;
  if (window) {
    hooks.screenshot = [&window](const std::filesystem::path& rFile, std::string& rError) {
      return window->Screenshot(rFile, rError);
    };
    // Checked after every scripted frame: that frame is drawn and presented here (frame step 8).
    hooks.stopRequested = [&control, &window] {
      window->Present();
      return control.QuitRequested() || window->CloseRequested();
    };
  } else {
    hooks.stopRequested = [&control] { return control.QuitRequested(); };
  }
  GameContext context{world, driver, rOptions, assets, control, rOut, services};
  // Built before the game so that what the game's start-up emits counts for the first `wait-until`.
  std::optional<ScriptRunner> runner;
  if (script) runner.emplace(world, driver, hooks);

  struct ClearSocial {
    ~ClearSocial() { sdk::Social::Instance().ClearCallbacks(); }
  } clearSocial;

  if (!rBootstrap.build || !rBootstrap.build(context)) {
    return Refused(rErr, "the game could not start (see the log above)", 1);
  }
  int exitCode = 0;
  if (runner) {
    const ScriptOutcome outcome = runner->Run(*script);
    if (outcome.end == EScriptEnd::Failed) exitCode = Refused(rErr, outcome.error, 1);
    if (outcome.end == EScriptEnd::Stopped) exitCode = control.ExitCode();
  } else {
    if (rOptions.autoplay && !rBootstrap.startAutoplay(context)) {
      return Refused(rErr, "--autoplay: the built-in player could not start (see the log above)", 1);
    }
    if (window && rOptions.autoplay) {
      // The built-in player taps through the frame driver, so its frames are the fixed steps of a
      // scripted run, each drawn and presented; the window's own pointer input is dropped.
      while (!control.QuitRequested() && !window->CloseRequested()) {
        driver.Frame();
        window->Present();
      }
    } else if (window) {
      window->SetShownChangedHandler([](bool rShown) { sdk::Social::Instance().NotifyShown(rShown); });
      window->Run([&control] { return control.QuitRequested(); });
    } else {
      while (!control.QuitRequested()) driver.Frame();
    }
    exitCode = control.ExitCode();
  }
  if (rBootstrap.finish) rBootstrap.finish(context);
  if (traceWriter && traceWriter->Failed()) {
    return Refused(rErr, "--trace: " + traceWriter->Failure() + "; the trace is incomplete", 1);
  }
  return exitCode;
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
