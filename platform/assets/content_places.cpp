// ContentLoader::PlaceOf: the file, line, column and JSON pointer of what
// a problem found after loading (a component's Validate, the lint) is about.
#include <algorithm>

#include "platform/assets/content_json.h"
#include "platform/assets/content_loader.h"

namespace engine {

std::string ContentLoader::PlaceOf(const std::string& where, const std::string& message,
                                   const std::vector<ContentFile>& files) const {
  std::string file, pointer;
  auto placed = [&](const std::string& f, const std::string& p) {
    file = f;
    pointer = p;
    return true;
  };
  auto asFilePointer = [&] {
    const size_t colon = where.find(":/");
    if (colon == std::string::npos) return false;
    return placed(where.substr(0, colon), where.substr(colon + 1));
  };
  auto asAsset = [&] {
    for (auto& a : assets_)
      if (a.asset->name() == where) return placed(a.file, a.pointer);
    return false;
  };
  auto asEntity = [&] {
    // "BoxCollider: size must not be negative": that component's entry.
    const std::string type = message.substr(0, message.find(':'));
    for (auto& c : components_)
      if (c.type->name() == type && c.component->entity().path() == where)
        return placed(c.file, c.pointer);
    for (auto& e : entities_)
      if (e.entity->path() == where) return placed(e.file, e.pointer);
    return false;
  };
  if (!asFilePointer() && !asAsset() && !asEntity()) return {};
  auto text = std::find_if(files.begin(), files.end(),
                           [&](const ContentFile& f) { return f.name == file; });
  if (text == files.end()) return {};
  const TextPosition at = PositionOf(text->text, LocatePointer(text->text, pointer));
  return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
         (pointer.empty() ? "/" : pointer);
}

}  // namespace engine
