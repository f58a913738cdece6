// The save file's reader (StoredGameData::Load, what reads data.pv at start)
// on any bytes, with one variable of every saved kind listed. It must give
// the same outcome and values as the general JSON parser alone, which its
// fast reader leaves whatever it does not read itself. Whatever it reads,
// what the writer then writes must be read back to the same values: saving,
// loading that text and saving again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/storage/storage_types.h"
#include "framework/storage/stored_game_data.h"
#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"
#include "platform/assets/asset_database.h"
#include "platform/core/console.h"
#include "platform/core/reflection.h"

namespace {

using namespace MIRN::Systems::Core::ReactiveVariables;

struct FuzzTrack : UpgradeSystem {};

// Fresh variables for every input, so that each run depends on its input only.
struct SaveFile {
  SaveFile() {
    data.dataVariables() = {db.Create<IntVariable>("Coins"),   db.Create<FloatVariable>("Speed"),
                            db.Create<BoolVariable>("Sound"),  db.Create<StringVariable>("Name"),
                            db.Create<Vector2Variable>("Pad"), db.Create<Vector3Variable>("Spot"),
                            db.Create<FuzzTrack>("Track")};
  }
  engine::AssetDatabase db;
  StoredGameData data;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool registered = [] {
    engine::Console::SetSinks({});
    auto& registry = engine::TypeRegistry::Global();
    MIRN::Systems::Storage::RegisterStorageTypes(registry);
    registry.Register<FuzzTrack, UpgradeSystem>("FuzzTrack");
    return true;
  }();
  (void)registered;
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  SaveFile save;
  const StoredGameData::LoadResult result = save.data.Load(input);
  const std::string first = save.data.Save();
  SaveFile reference;
  const StoredGameData::LoadResult expected = reference.data.LoadThroughGeneralParser(input);
  if (result != expected || reference.data.Save() != first) {
    std::fprintf(stderr, "the reader and the general parser differ: %d %d\n%s\n%s\n",
                 static_cast<int>(result), static_cast<int>(expected), first.c_str(),
                 reference.data.Save().c_str());
    std::abort();
  }
  SaveFile again;
  again.data.Load(first);
  const std::string second = again.data.Save();
  if (second != first) {
    std::fprintf(stderr, "the save file changed on a second round:\n%s\n%s\n", first.c_str(),
                 second.c_str());
    std::abort();
  }
  return 0;
}
