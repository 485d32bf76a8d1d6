/*
 * Takes the program from its command line to its exit code: options, content, data directory,
 * backend, engine, input source and first scene, then the frames, then teardown. An AppSession
 * carries the options, the backend and the loop between the steps. StartApp builds it or says why
 * the program is done, TickApp runs one frame, and EndApp consumes the session. RunApp chains
 * them, either letting the loop run itself or handing single ticks to a host that owns the frames.
 * Settings, Engine, AudioSystem and Renderer are shared state, so what is set up here must be
 * undone in order.
 */
#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppLoop.h"
#include "app/Balance.h"
#include "app/CommandLine.h"
#include "app/Recording.h"
#include "app/Signals.h"
#include "attacks/CardData.h"
#include "battle/BattleContent.h"
#include "battle/StoredKeys.h"
#include "bot/AutoPlayer.h"
#include "content/AttackTemplates.h"
#include "data/ContentCheck.h"
#include "platform/Analytics.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/render/Renderer.h"
#include "scenes/AttackGallery.h"
#include "scenes/LobbyScene.h"
#include "scenes/Scenes.h"
#include "ui/PlayerSettings.h"
#include "weapongrid/WeaponData.h"

namespace gk {

namespace {

void Fail(const std::string& msg) { std::fprintf(stderr, "gridkeep: %s\n", msg.c_str()); }

// Reads and checks the recording to replay; false with the fault printed (exit 2).
bool LoadReplay(const std::string& path, const std::string& contentDir, Recording& out) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  // A file that did not open has failbit set and eofbit clear, so it ends here and its empty
  // string never reaches the parser.
  if (!in.good() && !in.eof()) {
    Fail("cannot read the recording " + path);
    return false;
  }
  if (!ParseRecording(bytes, out, error)) {
    Fail("cannot replay " + path + ": " + error);
    return false;
  }
  if (!RecordingFits(out.header, contentDir, error)) {
    Fail("cannot replay " + path + ": " + error);
    return false;
  }
  if (out.frames.empty()) {
    Fail("cannot replay " + path + ": it holds no frames");
    return false;
  }
  // Only a warning: a recording whose run broke off still plays the frames it holds, and the
  // function returns true.
  if (out.cutShort || !out.exitCode)
    std::fprintf(stderr, "gridkeep: the recorded run did not end cleanly; replaying its %zu frames\n",
                 out.frames.size());
  return true;
}

// Everything the program opens in the data dir; a failure here is exit 4.
bool OpenDataDir(const AppOptions& opts, std::string& dataDir) {
  dataDir = opts.dataDir.empty() ? DefaultDataDir() : opts.dataDir;
  if (dataDir.empty()) {
    Fail("cannot find a per-user data directory; pass --data-dir DIR");
    return false;
  }
  std::string error;
  if (!PrepareDataDir(dataDir, error)) {
    Fail(error);
    return false;
  }
  namespace fs = std::filesystem;
  // Needs the directory prepared above. It comes before the replay return, so a replay writes to
  // this log as well.
  Log::OpenFile((fs::path(dataDir) / "gridkeep.log").string());
  // A replay plays on the stored settings it recorded and leaves the real
  // ones, and the analytics file, alone.
  if (!opts.replay.empty()) return true;
  if (!Settings::Use(CreateSettingsStore(dataDir))) {
    Fail("cannot open the settings store in " + dataDir);
    return false;
  }
  Analytics::Open((fs::path(dataDir) / "analytics.jsonl").string());
  return true;
}

// The records every scene builds from. A fault the game cannot survive stops
// the program here, before a window or a frame, with what --check-content
// prints, so a player never gets an empty scene.
bool LoadContent() {
  bool ok = BattleContent::Shared() && WeaponCatalogue::Shared();
  // A local library, loaded only to find its faults and dropped on return. It is loaded even when
  // the check above failed, so its error is logged in the same run.
  CardLibrary cards;
  std::string error;
  if (!cards.Load(error, &AttackTemplates::HasTemplate)) {
    Log::Error(error);
    ok = false;
  }
  if (ok) return true;
  Fail("the content in " + Assets::contentDir() + " has faults the game cannot run with:");
  RegisterContentValidators();
  // Run for the report it prints. Its result is ignored because the start has already failed.
  RunContentCheck();
  return false;
}

// The window comes back where and as the player left it; --window and
// --fullscreen win over what is stored.
void RestoreWindow(const AppOptions& opts, BackendOptions& bo) {
  if (opts.windowGiven || opts.fullscreen) return;
  bo.fullscreen = keys::Fullscreen.Get() != 0;
  const int w = keys::WindowW.Get(), h = keys::WindowH.Get();
  // Both sides must lie in 64 to 16384, or neither is used: a stored 800 x 40 fails on its height,
  // and the size already in bo stays.
  if (w >= 64 && h >= 64 && w <= 16384 && h <= 16384) {
    bo.windowW = w;
    bo.windowH = h;
  }
  if (keys::WindowX.Exists() && keys::WindowY.Exists()) {
    bo.windowPlaced = true;  // the backend centres it when no display shows that spot any more
    bo.windowX = keys::WindowX.Get();
    bo.windowY = keys::WindowY.Get();
  }
}

void RememberWindow(const Backend& backend) {
  Backend::WindowFrame f;
  // With no frame to read, the stored values stay as they were.
  if (!backend.GetWindowFrame(f)) return;
  keys::Fullscreen.Set(f.fullscreen ? 1 : 0);
  if (f.fullscreen) return;  // the windowed frame is the one to come back to
  keys::WindowX.Set(f.x);
  keys::WindowY.Set(f.y);
  keys::WindowW.Set(f.w);
  keys::WindowH.Set(f.h);
}

}  // namespace

// Each return of nullptr sets exitCode first: the parser's own code, the content check's result, 1
// for content faults, 2 for a bad replay or unknown scene, 3 for no display, 4 for the data
// directory, 5 for the recorder or the loop's preparation. On success exitCode is left untouched.
std::unique_ptr<AppSession> StartApp(int argc, char** argv, int& exitCode) {
  IgnoreFileSizeSignal();
  auto app = std::make_unique<AppSession>();
  AppOptions& opts = app->opts;
  std::string message;
  SetVersionDetails(std::function<std::string()>(PlatformVersionText));
  // Zero means the message is the answer and goes to stdout, a positive value is an error and its
  // exit code, and a negative one lets the start go on.
  int parsed = ParseCommandLine(argc, argv, opts, message);
  if (parsed == 0) {
    std::printf("%s\n", message.c_str());
    exitCode = 0;
    return nullptr;
  }
  if (parsed > 0) {
    std::fprintf(stderr, "%s\n", message.c_str());
    exitCode = parsed;
    return nullptr;
  }
  Log::SetMinLevel(opts.logLevel);
  Assets::SetContentDir(opts.contentDir);

  // Comes before LoadContent, so faulty content gives the check's own exit code and not 1.
  if (opts.checkContent) {
    RegisterContentValidators();
    exitCode = RunContentCheck();
    return nullptr;
  }
  if (!LoadContent()) {
    exitCode = 1;
    return nullptr;
  }

  Recording replay;
  if (!opts.replay.empty()) {
    if (!LoadReplay(opts.replay, opts.contentDir, replay)) {
      exitCode = 2;
      return nullptr;
    }
    // The header replaces the options here, before the seed, the window size and the first scene
    // are taken from them.
    opts.seed = replay.header.seed;
    opts.scene = replay.header.scene;
    opts.windowWidth = replay.header.width;
    opts.windowHeight = replay.header.height;
  }

  std::string dataDir;
  if (!OpenDataDir(opts, dataDir)) {
    exitCode = 4;
    return nullptr;
  }

  // Kept in a variable because the auto player and the recording header must get the same number
  // as Random, even when it came from the clock.
  uint64_t seed = opts.seed
                      ? *opts.seed
                      : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::InitState(seed);

  BackendOptions bo;
  bo.headless = opts.headless;
  bo.windowW = opts.windowWidth;
  bo.windowH = opts.windowHeight;
  bo.fullscreen = opts.fullscreen;
  bo.mute = opts.mute || opts.headless;
  bo.contentDir = opts.contentDir;
  if (!opts.headless) RestoreWindow(opts, bo);
  app->backend = CreateBackend(bo);
  Backend* backend = app->backend.get();
  if (!backend) {
    Fail("cannot start the display; try --headless");
    // The engine is not up yet, so the stop lambda's teardown does not apply; only the settings
    // need writing.
    Settings::Flush();
    exitCode = 3;
    return nullptr;
  }
  // After the backend: SDL turns these signals into a quit event of its own.
  InstallStopSignals();
  // The size the backend really has, which may differ from the one asked for; the recording header
  // takes it from here.
  Screen::width = backend->width();
  Screen::height = backend->height();

  Engine::Init();
  RegisterGameScenes();
  if (!opts.attack.empty()) AttackGallery::attack = opts.attack;
  LobbySceneOptions::devTools = opts.dev;
  if (opts.count) AttackGallery::count = *opts.count;
  AudioSystem::SetBackend(backend);
  AudioSystem::muted = bo.mute;
  AudioSystem::LoadRecipes(opts.contentDir);
  PlayerSettings::Install();
  Renderer::Install(backend);

  // Must stay above the move of replay further down, which leaves its header unusable.
  if (!opts.replay.empty()) Settings::Use(std::make_unique<MemorySettingsStore>(replay.header.settings));
  app->runner = std::make_unique<AppLoop>(opts, *backend);
  // Undoes the start once the engine is up. The engine goes first, while audio and renderer still
  // have their backend, and the flush follows it to catch what its shutdown wrote. The runner
  // holds a reference to the backend, so it is destroyed before it.
  auto stop = [&](int code) {
    Engine::Shutdown();
    Settings::Flush();
    AudioSystem::SetBackend(nullptr);
    Renderer::Install(nullptr);
    app->runner.reset();
    app->backend.reset();
    exitCode = code;
    return nullptr;
  };
  // Resolved before recording starts, so the header names the actual scene even when none was
  // given.
  std::string first = opts.scene.empty() ? DefaultSceneName() : opts.scene;
  if (!opts.replay.empty()) app->runner->UseSource(std::make_unique<ReplayPlayer>(std::move(replay)));
  if (opts.autoplay)
    app->runner->UseSource(std::make_unique<AutoPlayer>(seed, opts.autoplaySkill, opts.autoplayLevels));
  if (!opts.record.empty()) {
    RecordingHeader h;
    h.version = GRIDKEEP_VERSION;
    h.content = ContentFingerprint(opts.contentDir);
    h.seed = seed;
    h.scene = first;
    h.width = Screen::width;
    h.height = Screen::height;
    std::string error;
    if (!Settings::store().Load(h.settings, error))
      Log::Warning("The recording starts without the stored settings: " + error);
    auto recorder = std::make_unique<Recorder>();
    if (!recorder->Open(opts.record, h, message)) {
      Fail(message);
      return stop(5);
    }
    app->runner->UseRecorder(std::move(recorder));
  }
  // Prepare hooks the trace to the current input source, so the UseSource calls must come before
  // it. A script it loads replaces that source. It also starts the trace before the first scene
  // loads.
  if (!app->runner->Prepare(message)) {
    Fail(message);
    return stop(5);
  }
  if (!SceneManager::LoadSceneNow(first)) {
    std::string names;
    for (auto& n : SceneManager::SceneNames()) names += (names.empty() ? "" : ", ") + n;
    Fail("unknown scene '" + first + "' (scenes: " + names + "); see --help");
    return stop(2);
  }
  return app;
}

// The first call runs Begin, which hooks input polling and saves the render function that End puts
// back. Once this returns false, the caller goes on to EndApp.
bool TickApp(AppSession& app, float dt) {
  if (!app.begun) app.runner->Begin();
  app.begun = true;
  return app.runner->Tick(dt);
}

int EndApp(std::unique_ptr<AppSession> app) {
  int code = app->runner->End();  // the code Run returned, if it ran
  // Before the flush below, so the window's place is saved with the rest, and while the backend
  // still exists.
  if (app->backend) RememberWindow(*app->backend);
  Engine::Shutdown();
  // What the scene's teardown wrote; a failure here is as bad as one in the run.
  if (!Settings::Flush() && code != 4) {
    Fail("progress cannot be saved: " + Settings::flushError());
    code = 4;
  }
  AudioSystem::SetBackend(nullptr);
  Renderer::Install(nullptr);
  app->runner.reset();
  app->backend.reset();
  Log::CloseFile();
  return code;
}

int RunApp(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
  // Shifts the arguments by one, so RunBalance sees "balance" where a program name would stand.
  if (argc >= 2 && std::string_view(argv[1]) == "balance") return RunBalance(argc - 1, argv + 1);
#endif
  int code = 0;
  std::unique_ptr<AppSession> app = StartApp(argc, argv, code);
  if (!app) return code;
  if (HostRunsFrames()) {
    // The host calls back once per frame after this returns; the session lives until the run ends.
    static std::unique_ptr<AppSession> hosted;
    // Static, so the callbacks below can reach the session after this function has returned.
    hosted = std::move(app);
    // The clamp keeps a stalled host from causing a huge step: a gap of 0.5 s becomes 0.1 s, and a
    // gap of zero becomes 0.0001 s. The second callback moves the session into EndApp, which
    // destroys it; the exit code is dropped there.
    RunHostFrames([](float dt) { return TickApp(*hosted, AppLoop::ClampWallDelta(dt)); },
                  [] { EndApp(std::move(hosted)); });
    return 0;
  }
  // Run calls Begin and End itself, so TickApp is not used on this path and begun stays false.
  app->runner->Run();
  return EndApp(std::move(app));
}

}  // namespace gk
