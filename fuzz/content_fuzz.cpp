// The content loader on one content file of any bytes, with every type the
// runner registers, followed by the checks `runner --check` runs. Bad
// content must end in a ContentError (or a reported error), never in another
// exception, a crash or a sanitizer report. Content that passes the checks
// is played for a few frames: whatever its numbers (particle counts, physics
// step rates, bodies), the frames stay bounded in time and memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/registration/game_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/core/content_report.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool registered = [] {
    engine::Console::SetSinks({});
    runner::RegisterGameTypes();
    return true;
  }();
  (void)registered;
  std::vector<engine::ContentFile> files{
      {"fuzz.json", std::string(reinterpret_cast<const char*>(bytes), size)}};
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  try {
    loader.Load(files);
  } catch (const engine::ContentError&) {
    return 0;
  }
  engine::ContentReport report;
  loader.Validate(report);
  if (report.hasErrors()) return 0;
  engine::EngineSettings settings;
  if (auto found = db.FindAll<engine::PhysicsSettingsAsset>(); !found.empty())
    settings.physics = found.front()->settings();
  engine::Engine engine(settings);
  db.SetEngine(&engine);
  db.EnableAll();
  loader.InstantiateScene(engine.scene());
  engine.Tick(3);
  db.DisableAll();
  return 0;
}
