// ContentLoader::ResolveLayers: which entries of which content layer are
// loaded, and which template each name stands for.
#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/assets/content_loader.h"

namespace engine {
namespace {

const char* SectionWord(int section) {
  return section == 0 ? "asset" : section == 1 ? "template" : "scene root";
}

// "replace" of an entry: absent is false; anything but a bool is an error.
bool ReadReplace(const Json& entry, ReadContext& ctx) {
  if (!entry.contains("replace")) return false;
  ReadContext::Segment s(ctx, "replace");
  bool replace = false;
  FieldTraits<bool>::Read(replace, entry["replace"], ctx);
  return replace;
}

// The name a scene entry gives its root: its own, or its template copy's.
std::string SceneEntryName(const Json& entry) {
  if (!entry.is_object()) return {};
  for (const char* key : {"name", "template"})
    if (entry.contains(key) && entry[key].is_string()) return entry[key].get<std::string>();
  return {};
}

}  // namespace

std::optional<ContentLoader::EntryKey> ContentLoader::EarlierAsset(size_t file, size_t index,
                                                                   const std::string& name) const {
  for (size_t f = 0; f <= file; ++f) {
    auto list = Document(f).find("assets");
    if (list == Document(f).end() || !list->is_array()) continue;
    const size_t end = f == file ? index : list->size();
    for (size_t i = 0; i < end; ++i) {
      const Json& entry = (*list)[i];
      if (entry.is_object() && entry.contains("name") && entry["name"] == name)
        return EntryKey{f, Section::Assets, i};
    }
  }
  return std::nullopt;
}

void ContentLoader::ResolveLayers(const std::vector<ContentFile>& files) {
  skipped_.clear();
  sceneOrder_.clear();
  templateEntries_.clear();
  replacedBy_.clear();
  // Assets and templates share one namespace; scene roots have their own.
  // Hashed by name: a content set may hold hundreds of thousands of entries.
  std::unordered_map<std::string, EntryKey> named, sceneNamed;
  std::map<int, size_t> sceneFileOfLayer;
  auto where = [&](const EntryKey& k) {
    static const char* kSections[] = {"assets", "templates", "scene"};
    return files[k.file].name + ":/" + kSections[static_cast<int>(k.section)] + "/" +
           std::to_string(k.index);
  };
  // With one layer no asset replaces another, and AddAsset finds duplicate
  // names: the assets' names need no table of their own here.
  const bool layered = std::any_of(files.begin(), files.end(), [&](const ContentFile& file) {
    return file.layer != files.front().layer;
  });
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = Document(f);
    const int layer = files[f].layer;
    for (Section section : {Section::Assets, Section::Templates, Section::Scene}) {
      const char* member = section == Section::Assets      ? "assets"
                           : section == Section::Templates ? "templates"
                                                           : "scene";
      if (!doc.contains(member)) continue;
      ReadContext ctx(files[f].name);
      ReadContext::Segment s(ctx, member);
      const Json& list = doc[member];
      if (section == Section::Scene) {
        if (!list.is_array()) ctx.Fail("expected a list of root entities");
        auto [first, isNew] = sceneFileOfLayer.emplace(layer, f);
        if (!isNew)
          ctx.Fail("a second scene in this layer (the first is in " + files[first->second].name +
                   ")");
      }
      if (!list.is_array()) continue;  // reported when the section is read
      auto& names = section == Section::Scene ? sceneNamed : named;
      for (size_t i = 0; i < list.size(); ++i) {
        const EntryKey key{f, section, i};
        ReadContext::Segment item(ctx, i);
        const Json& entry = list[i];
        const std::string name =
            section == Section::Scene ? SceneEntryName(entry)
            : entry.is_object() && entry.contains("name") && entry["name"].is_string()
                ? entry["name"].get<std::string>()
                : std::string();
        const bool replace = entry.is_object() && ReadReplace(entry, ctx);
        if (section == Section::Scene) sceneOrder_.push_back(key);
        if (name.empty()) continue;  // reported when the entry is read
        if (!layered && section == Section::Assets) {
          if (!replace) continue;
          // "replace" in the only layer: an earlier asset of the same name
          // makes it a duplicate (searched on this rare path only).
          if (auto earlier = EarlierAsset(f, i, name)) names.emplace(name, *earlier);
        }
        auto it = names.find(name);
        if (it == names.end()) {
          if (replace) {
            ReadContext::Segment r(ctx, "replace");
            ctx.Fail(
                "\"replace\": true, but no earlier layer has " +
                std::string(section == Section::Scene ? "a scene root" : "an asset or template") +
                " named \"" + name + "\"");
          }
          names.emplace(name, key);
          continue;
        }
        EntryKey& earlier = it->second;
        const bool earlierLayer = files[earlier.file].layer < layer;
        // Scene roots of one layer may share a name; only layers must say "replace".
        if (section == Section::Scene && !earlierLayer) {
          earlier = key;
          continue;
        }
        // Two assets or templates of one layer: refused where the second is
        // added, with both places.
        if (!earlierLayer && !replace) continue;
        if (!replace || !earlierLayer) {
          ReadContext::Segment n(ctx, "name");
          ctx.Fail("duplicate name \"" + name + "\": also the " +
                   SectionWord(static_cast<int>(earlier.section)) + " at " + where(earlier) +
                   (earlierLayer
                        ? " (a later content layer replaces it only with \"replace\": true)"
                        : ""));
        }
        if (earlier.section != section) {
          ReadContext::Segment r(ctx, "replace");
          ctx.Fail(std::string("a ") + SectionWord(static_cast<int>(section)) +
                   " cannot replace the " + SectionWord(static_cast<int>(earlier.section)) + " \"" +
                   name + "\" at " + where(earlier));
        }
        skipped_.insert(earlier);
        if (section == Section::Templates) replacedBy_[key] = earlier;
        if (section == Section::Scene)
          std::replace(sceneOrder_.begin(), sceneOrder_.end() - 1, earlier, key);
        if (section == Section::Scene) sceneOrder_.pop_back();
        earlier = key;
      }
    }
  }
  for (auto& [name, key] : named)
    if (key.section == Section::Templates) templateEntries_.emplace(name, key);
}

}  // namespace engine
