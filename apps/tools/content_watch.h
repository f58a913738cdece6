// ContentWatch: --watch. Every kPollFrames frames, in the frame's input
// stage, it compares the paths, modification times and sizes of the content
// files under the content folders (the JSON files and the sound files its
// clips name) with those it saw last (no thread, no waiting).
// On a change it loads and checks the content again beside the running one
// (LoadSourcesContent). Content with errors is refused: the errors are
// printed and the game goes on unchanged. Good content replaces the running
// content: every root entity of the live scene but the app's own is
// destroyed (also those content marked to survive scene loads), routines and
// tweens end, the old
// assets are disabled and the new ones enabled and their scene made, as at
// start. Once the new start-up sequence is over (every systems handler has
// handled its systems), each variable that still exists under its name with
// the same type gets its value back, and each UI system whose state still
// exists returns to it (a pop-up over the state it covered). The old content is freed in the next
// frame. The run keeps its engine settings (physics) and cipher keys.
//
// Trace lines: "reload: N files, content is good", "reload: refused, N
// errors", and "reload: scene rebuilt, N variables kept, ui state S" once
// the values are back. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "apps/tools/content_set.h"
#include "platform/engine/engine.h"

namespace runner {

class ContentWatch {
 public:
  static constexpr uint64_t kPollFrames = 15;

  // Watches the folders of `sources`; `content` is the running
  // content, which a taken reload replaces. `appEntities` are root entities
  // the app made itself (its event system), which a reload keeps.
  ContentWatch(ContentSources sources, engine::Engine& engine,
               std::unique_ptr<LoadedContent>& content,
               const std::vector<engine::Entity*>& appEntities = {});
  ~ContentWatch();

  // Polls the folders when due and finishes a reload in progress.
  void Frame();
  // Reads the content again now; true when it was good and taken.
  bool Reload();
  // Keeps a root entity the app made after the watch began across reloads.
  void KeepAppEntity(engine::Entity* entity) { appEntities_.emplace_back(entity); }
  // Whether a taken reload still waits to give the values back.
  bool restoring() const { return restoring_; }

  // Called around a taken reload: before the running scene is unloaded, and
  // once the new content's scene has been made.
  std::function<void()> beforeRebuild;
  std::function<void()> afterRebuild;
  // Whether the reload lines also go to standard error (they always go to
  // the trace); a player without --trace sees them there.
  bool tellStandardError = true;

 private:
  struct Stamp {
    std::string path;
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Kept {
    std::type_index type;
    std::string text;
  };
  std::vector<Stamp> Scan() const;
  void Say(const std::string& what) const;
  void Keep();
  void Rebuild(std::unique_ptr<LoadedContent> fresh);
  void Restore();

  const ContentSources sources_;
  engine::Engine& engine_;
  std::unique_ptr<LoadedContent>& content_;
  std::unique_ptr<LoadedContent> retired_;
  std::vector<engine::Ref<engine::Entity>> appEntities_;
  std::vector<Stamp> stamps_;
  uint64_t lastPoll_ = 0;
  std::unordered_map<std::string, Kept> values_;
  // UI system -> its states to go back to (the covered one first, for a pop-up)
  std::unordered_map<std::string, std::vector<std::string>> uiStates_;
  bool restoring_ = false;
};

}  // namespace runner
