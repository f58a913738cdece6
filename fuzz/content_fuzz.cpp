// The content loader on one content file of any bytes, with every type the
// runner registers, followed by the checks `runner --check` runs. Bad
// content must end in a ContentError (or a reported error), never in another
// exception, a crash or a sanitizer report.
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
  return 0;
}
