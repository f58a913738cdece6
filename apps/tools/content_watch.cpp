#include "apps/tools/content_watch.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "framework/core/systems_handler.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "framework/variables/variable.h"
#include "platform/core/trace.h"

namespace runner {
namespace {

using MIRN::Systems::Core::Handler::SystemsHandler;
using MIRN::Systems::Core::ReactiveVariables::Variable;
using MIRN::Systems::UI::UIState;
using MIRN::Systems::UI::UISystem;

}  // namespace

void ContentWatch::Say(const std::string& what) const {
  if (tellStandardError) std::fprintf(stderr, "runner: %s\n", what.c_str());
  if (engine::Trace::enabled()) engine::Trace::Write(what);
}

ContentWatch::ContentWatch(ContentSources sources, engine::Engine& engine,
                           std::unique_ptr<LoadedContent>& content,
                           const std::vector<engine::Entity*>& appEntities)
    : sources_(std::move(sources)), engine_(engine), content_(content), stamps_(Scan()) {
  for (engine::Entity* entity : appEntities)
    if (entity) appEntities_.emplace_back(entity);
}

ContentWatch::~ContentWatch() = default;

std::vector<ContentWatch::Stamp> ContentWatch::Scan() const {
  std::vector<Stamp> stamps;
  // The folders' layers follow the shipped one, when it is there.
  int layer = sources_.withShipped ? 1 : 0;
  for (const std::filesystem::path folder : sources_.folders) {
    const int folderLayer = layer++;
    std::error_code ec;
    // A file that goes away while it is listed is simply not stamped: the
    // next scan sees the folder as it is then.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code fileError;
      if (!it->is_regular_file(fileError)) continue;
      // Only what the content is made of: its JSON files and the sound files
      // its clips name. An editor's swap and backup files are not.
      if (it->path().extension() != ".json" &&
          !NamedByAClip(*content_, folderLayer,
                        std::filesystem::relative(it->path(), folder, fileError).generic_string()))
        continue;
      Stamp stamp{it->path().generic_string(), it->last_write_time(fileError), 0};
      stamp.size = it->file_size(fileError);
      if (!fileError) stamps.push_back(std::move(stamp));
    }
  }
  std::sort(stamps.begin(), stamps.end(),
            [](const Stamp& a, const Stamp& b) { return a.path < b.path; });
  return stamps;
}

void ContentWatch::Frame() {
  retired_.reset();  // the content a reload replaced, a frame later
  if (restoring_) Restore();
  const uint64_t frame = engine_.clock().frameCount();
  if (frame - lastPoll_ < kPollFrames) return;
  lastPoll_ = frame;
  std::vector<Stamp> now = Scan();
  if (now == stamps_) return;
  stamps_ = std::move(now);
  Reload();
}

bool ContentWatch::Reload() {
  auto fresh = std::make_unique<LoadedContent>();
  const ContentLoad load = LoadSourcesContent(*fresh, sources_, false);
  if (load.errors) {
    Say("reload: refused, " + std::to_string(load.errors) +
        (load.errors == 1 ? " error" : " errors") + "; the game goes on unchanged");
    return false;
  }
  Say("reload: " + std::to_string(load.files) + " files, content is good");
  Keep();
  Rebuild(std::move(fresh));
  return true;
}

void ContentWatch::Keep() {
  // A reload that lands before the previous one gave its values back keeps
  // the values it was going to give.
  if (restoring_) return;
  values_.clear();
  uiStates_.clear();
  for (const Variable* variable : content_->assets.FindAll<Variable>())
    values_.insert_or_assign(variable->name(),
                             Kept{std::type_index(typeid(*variable)), variable->ValueText()});
  for (const UISystem* system : content_->assets.FindAll<UISystem>()) {
    std::vector<std::string>& states = uiStates_[system->name()];
    // A pop-up goes back over the state it covers.
    if (const UIState* covered = system->memorized()) states.push_back(covered->name());
    if (const UIState* state = system->CurrentState.get()) states.push_back(state->name());
  }
}

void ContentWatch::Rebuild(std::unique_ptr<LoadedContent> fresh) {
  if (beforeRebuild) beforeRebuild();
  // What runs belongs to the scene being unloaded, the interface's too.
  engine_.scheduler().KillAll();
  engine_.tweens().KillAll();
  engine_.uiScheduler().KillAll();
  engine_.uiTweens().KillAll();
  for (engine::Entity* root : engine_.scene().roots()) {
    const bool app = std::any_of(appEntities_.begin(), appEntities_.end(),
                                 [root](const auto& kept) { return kept.get() == root; });
    if (!app) engine_.scene().DestroyImmediate(root);
  }
  content_->assets.DisableAll();
  retired_ = std::move(content_);
  content_ = std::move(fresh);
  content_->assets.SetEngine(&engine_);
  content_->assets.EnableAll();
  content_->loader.InstantiateScene(engine_.scene());
  restoring_ = true;
  if (afterRebuild) afterRebuild();
}

void ContentWatch::Restore() {
  // The new start-up sequence loads the saved values first; the running
  // values go over them once it is over.
  for (const SystemsHandler* handler : content_->assets.FindAll<SystemsHandler>())
    if (!handler->AllSystemsHandled()) return;
  restoring_ = false;
  size_t kept = 0;
  for (Variable* variable : content_->assets.FindAll<Variable>()) {
    auto it = values_.find(variable->name());
    if (it == values_.end() || it->second.type != std::type_index(typeid(*variable))) continue;
    ++kept;
    if (variable->ValueText() != it->second.text) variable->WriteFromText(it->second.text);
  }
  std::string shown = "-";
  for (UISystem* system : content_->assets.FindAll<UISystem>()) {
    auto it = uiStates_.find(system->name());
    if (it == uiStates_.end()) continue;
    for (const std::string& name : it->second) {
      auto* state = content_->assets.Find<UIState>(name);
      if (!state || state->_system.get() != system) continue;
      if (system->CurrentState.get() != state) system->ChangeState(state);
    }
    if (shown == "-" && system->CurrentState) shown = system->CurrentState->name();
  }
  values_.clear();
  uiStates_.clear();
  Say("reload: scene rebuilt, " + std::to_string(kept) + " variables kept, ui state " + shown);
}

}  // namespace runner
