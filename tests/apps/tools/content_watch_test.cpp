// The reload of --watch, in process: which values and UI states survive a
// reload, what a refused reload leaves alone, and how a change is found.
#include "apps/tools/content_watch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "framework/variables/typed_variables.h"
#include "game/registration/game_types.h"
#include "platform/engine/engine.h"
#include "tests/support/temp_folder.h"

namespace runner {
namespace {

using MIRN::Systems::Core::ReactiveVariables::FloatVariable;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;
using MIRN::Systems::UI::UIState;
using MIRN::Systems::UI::UISystem;

// A UI system with a start state, a shop and a pop-up, and two variables;
// `speedType` is the type of "Speed", `withShop` whether the shop exists.
std::string Content(const std::string& speedType = "FloatVariable", bool withShop = true) {
  std::string text = R"({"assets": [
    {"type": "IntVariable", "name": "Score", "defaultValue": 0, "val": 0},
    {"type": ")" + speedType +
                     R"(", "name": "Speed", "defaultValue": 1, "val": 1},
    {"type": "UISystem", "name": "UI"},
    {"type": "UIState", "name": "Start", "_system": "UI"},
    {"type": "UIState", "name": "Pause", "_system": "UI", "isPopUp": true})";
  if (withShop)
    text += R"(,
    {"type": "UIState", "name": "Shop", "_system": "UI"})";
  return text + "]}";
}

class ContentWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();
    sources = {{folder.Path().string()}, false};
    Write(Content());
    ASSERT_EQ(LoadSourcesContent(*content, sources, false).errors, 0u);
    content->assets.SetEngine(&engine);
    content->assets.EnableAll();
    content->loader.InstantiateScene(engine.scene());
    watch = std::make_unique<ContentWatch>(sources, engine, content);
  }
  void TearDown() override {
    watch.reset();
    content->assets.DisableAll();
  }

  void Write(const std::string& text) { std::ofstream(folder / "assets.json") << text; }
  template <class T>
  T* Find(const std::string& name) {
    return content->assets.Find<T>(name);
  }
  void Show(const std::string& state) { Find<UISystem>("UI")->ChangeState(Find<UIState>(state)); }
  std::string Current() {
    UIState* state = Find<UISystem>("UI")->CurrentState.get();
    return state ? state->name() : "-";
  }
  // A reload taken now, with its values given back in the next frame.
  void Reload() {
    ASSERT_TRUE(watch->Reload());
    engine.Tick();
    watch->Frame();
    ASSERT_FALSE(watch->restoring());
  }

  engine::io::testing::TempFolder folder;
  ContentSources sources;
  engine::Engine engine;
  std::unique_ptr<LoadedContent> content = std::make_unique<LoadedContent>();
  std::unique_ptr<ContentWatch> watch;
};

TEST_F(ContentWatchTest, VariablesOfTheSameNameAndTypeAndTheUiStateSurvive) {
  Find<IntVariable>("Score")->SetValue(5);
  Find<FloatVariable>("Speed")->SetValue(2.5f);
  Show("Shop");
  UIState* oldShop = Find<UIState>("Shop");

  Write(Content("IntVariable"));  // Speed changes type: it starts afresh
  Reload();
  EXPECT_EQ(Find<IntVariable>("Score")->Value(), 5);
  EXPECT_EQ(Find<IntVariable>("Speed")->Value(), 1);
  EXPECT_EQ(Current(), "Shop");
  EXPECT_NE(Find<UIState>("Shop"), oldShop);  // the new content's state

  // A pop-up comes back over the state it covered, and closing it returns there.
  Show("Pause");
  Write(Content());
  Reload();
  EXPECT_EQ(Current(), "Pause");
  Show("Start");
  EXPECT_EQ(Current(), "Shop");

  // A state that is gone is not made up: the new content's own start stands.
  Write(Content("FloatVariable", false));
  Reload();
  EXPECT_EQ(Current(), "-");
  EXPECT_EQ(Find<IntVariable>("Score")->Value(), 5);
}

TEST_F(ContentWatchTest, RefusedContentLeavesTheRunningContentAsItWas) {
  Find<IntVariable>("Score")->SetValue(5);
  Show("Shop");
  LoadedContent* running = content.get();
  for (const std::string& bad : {std::string("{\"assets\": ["),
                                 Content().replace(Content().find("UISystem"), 8, "UISystem2")}) {
    Write(bad);
    EXPECT_FALSE(watch->Reload());
    EXPECT_EQ(content.get(), running);
    EXPECT_EQ(Find<IntVariable>("Score")->Value(), 5);
    EXPECT_EQ(Current(), "Shop");
  }
}

TEST_F(ContentWatchTest, APollFindsAChangedContentFileWithinItsFramesAndNothingElse) {
  LoadedContent* first = content.get();
  for (uint64_t i = 0; i < 2 * ContentWatch::kPollFrames; ++i) {
    engine.Tick();
    watch->Frame();
  }
  EXPECT_EQ(content.get(), first);  // nothing changed: nothing read again

  // Files the content is not made of (an editor's swap file, notes) change nothing.
  std::ofstream(folder / ".assets.json.swp") << "swap";
  std::ofstream(folder / "notes.txt") << "to do";
  for (uint64_t i = 0; i < 2 * ContentWatch::kPollFrames; ++i) {
    engine.Tick();
    watch->Frame();
  }
  EXPECT_EQ(content.get(), first);

  Write(Content() + " ");  // one byte more
  for (uint64_t i = 0; i < ContentWatch::kPollFrames && content.get() == first; ++i) {
    engine.Tick();
    watch->Frame();
  }
  EXPECT_NE(content.get(), first);
}

}  // namespace
}  // namespace runner
