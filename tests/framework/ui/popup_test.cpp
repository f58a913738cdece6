/*
 * Drives a dialog that is opened by an event carrying a title, a description and a list of
 * buttons, and closed by a second event or a direct call. Opening fills the texts, copies a hidden
 * template once per button and makes the dialog's state current; closing drops the copies and goes
 * back to a remembered state. The fixture leaves "Game" as the current state, so this is where
 * most closings should land. Button copies leave the dialog's list at once but are only gone from
 * the scene after a frame, which is why some tests run one before they count children.
 */
#include <gtest/gtest.h>

#include "framework/ui/popup_event_button.h"
#include "framework/ui/ui_behaviour_generic.h"
#include "platform/ui/text.h"
#include "tests/framework/ui/screen_json.h"
#include "tests/framework/ui/ui_fixture.h"

namespace MIRN::Systems::UI::testing {
namespace {

using engine::ui::Button;
using engine::ui::Text;
using Buttons = std::vector<UIBehaviour_Generic::GenericButton>;

class Popup : public UiFixture {
 protected:
  // States and events are created before the load, because the content names them. "Game" is
  // activated last, once the screen is loaded and has had a frame, so that the dialog has a state
  // to return to.
  Popup() {
    game = State("Game");
    dialog = State("Dialog", true);
    open = assets.Create<PopupEvent>("ShowPopup");
    close = assets.Create<Core::Events::SimpleEvent>("ClosePopup");
    // The template is inactive and stays in the row as its first child, so child counts in the
    // tests are one higher than the number of buttons.
    const char* content = R"(
      {"name": "Title", "transformType": "RectTransform", "components": [{"type": "Text"}]},
      {"name": "Description", "transformType": "RectTransform", "components": [{"type": "Text"}]},
      {"name": "Row", "transformType": "RectTransform", "children": [
        {"name": "Template", "active": false, "transformType": "RectTransform",
         "components": [{"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "Label", "transformType": "RectTransform",
                       "components": [{"type": "Text", "text": "?"}]}]}]})";
    TestScreen screen("Popup", {"Dialog"}, "Fade");
    screen.ContentChildren(content);
    // The opener's action targets a UIBehaviour_Generic, which the canvas holds only after the
    // replacement below. That replacement cuts 21 characters, the exact length of the type key
    // with its quoted value, and leaves the screen's remaining fields in place after the new ones.
    // It hits the first match, which is the screen.
    std::string json = CanvasJson({screen}, R"({"name": "Opener", "transformType": "RectTransform",
        "components": [{"type": "Image"}, {"type": "Button"},
          {"type": "PopupEventButton", "_popupEvent": "ShowPopup", "_title": "Quit?",
           "_description": "Progress is kept.",
           "_buttons": [{"text": "Stay", "action": [
                          {"target": "Canvas/Popup:UIBehaviour_Generic", "method": "Close"}]}]}]})");
    // The dialog is a UIBehaviour_Generic, not a plain screen.
    json.replace(json.find(R"("type": "UIBehaviour")"), 21,
                 R"("type": "UIBehaviour_Generic", "_popupEvent": "ShowPopup",
                    "_popupCloseEvent": "ClosePopup", "_system": "UI", "_state": "Dialog",
                    "_title": "Canvas/Popup/Content/Title:Text",
                    "_description": "Canvas/Popup/Content/Description:Text",
                    "_button": "Canvas/Popup/Content/Row/Template:Button")");
    roots = Load(json);
    popup = roots[0]->transform().Find("Popup")->entity().GetComponent<UIBehaviour_Generic>();
    row = roots[0]->transform().Find("Popup/Content/Row");
    Frames(1);
    game->Activate();
  }
  // Uses a checked index, so asking for a button that is not there throws instead of reading past
  // the end.
  std::string Caption(size_t i) {
    return popup->buttons().at(i)->entity().GetComponentInChildren<Text>()->text();
  }
  std::string TextOf(const char* path) {
    return roots[0]->transform().Find(path)->entity().GetComponent<Text>()->text();
  }

  UIState* game;
  UIState* dialog;
  PopupEvent* open;
  Core::Events::SimpleEvent* close;
  UIBehaviour_Generic* popup;
  engine::Transform* row;
  std::vector<engine::Entity*> roots;
};

TEST_F(Popup, OpensOverTheCurrentStateAndClosesBackToIt) {
  // An empty button list is valid and opens a dialog with texts only.
  open->Invoke("Title", "Words", {});
  EXPECT_EQ(system->CurrentState.get(), dialog);
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_EQ(TextOf("Popup/Content/Title"), "Title");
  EXPECT_EQ(TextOf("Popup/Content/Description"), "Words");
  EXPECT_TRUE(popup->buttons().empty());
  close->Invoke();
  EXPECT_EQ(system->CurrentState.get(), game);
  EXPECT_FALSE(popup->IsOpen());
}

TEST_F(Popup, ButtonsAreCopiesOfTheTemplateInOrderAndEachRunsOnlyItsAction) {
  std::string clicked;
  open->Invoke("T", "D",
               Buttons{{"Yes", [&] { clicked += "yes "; }},
                       {"No", [&] { clicked += "no "; }},
                       {"Later", [&] { clicked += "later "; }}});
  ASSERT_EQ(popup->buttons().size(), 3u);
  ASSERT_EQ(row->childCount(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    // Children start at index 1 for the copies, since index 0 is the template.
    EXPECT_EQ(row->GetChild(i + 1), &popup->buttons()[i]->transform());  // after the template
    EXPECT_TRUE(popup->buttons()[i]->entity().activeSelf());
  }
  EXPECT_EQ(Caption(0) + Caption(1) + Caption(2), "YesNoLater");
  // Two clicks on the middle button show that its action can run repeatedly and that its
  // neighbours' actions stay out of it.
  popup->buttons()[1]->Click();
  popup->buttons()[1]->Click();
  EXPECT_EQ(clicked, "no no ");
  EXPECT_TRUE(popup->IsOpen());  // a click does not close the dialog by itself

  popup->Close();
  EXPECT_TRUE(popup->buttons().empty());
  // The copies leave the row during this frame. Opening again afterwards must show the new button
  // alone.
  Frames(1);
  EXPECT_EQ(row->childCount(), 1u);
  open->Invoke("T", "D", Buttons{{"Again", [] {}}});
  ASSERT_EQ(popup->buttons().size(), 1u);
  EXPECT_EQ(Caption(0), "Again");
}

TEST_F(Popup, AButtonThatRaisesTheCloseEventReturnsToThePreviousState) {
  // The action closes the dialog from inside the click of one of its own buttons. The list is
  // empty as soon as the click returns, but the clicked entity stays in the row until the next
  // frame.
  open->Invoke("T", "D", Buttons{{"OK", [this] { close->Invoke(); }}});
  popup->buttons()[0]->Click();
  EXPECT_EQ(system->CurrentState.get(), game);
  EXPECT_TRUE(popup->buttons().empty());
  Frames(1);
  EXPECT_EQ(row->childCount(), 1u);
}

TEST_F(Popup, OpeningAgainWhileOpenAddsButtonsAndStillClosesBackToTheFirstState) {
  open->Invoke("First", "", Buttons{{"A", [] {}}});
  // The second opening replaces the texts but appends its buttons to the first one's. It must not
  // remember the current state again: that is the dialog itself by now, and closing would lead
  // back to it.
  open->Invoke("Second", "", Buttons{{"B", [] {}}, {"C", [] {}}});
  ASSERT_EQ(popup->buttons().size(), 3u);
  EXPECT_EQ(Caption(0) + Caption(1) + Caption(2), "ABC");
  EXPECT_EQ(TextOf("Popup/Content/Title"), "Second");
  EXPECT_EQ(popup->cachedState(), game);
  close->Invoke();
  EXPECT_EQ(system->CurrentState.get(), game);
  EXPECT_FALSE(popup->IsOpen());
}

TEST_F(Popup, CloseWithoutAnOpenDialogWarnsOnceAndChangesNothing) {
  close->Invoke();
  // The event and the direct call both find nothing to close, and together they may give only one
  // warning.
  popup->Close();
  EXPECT_EQ(system->CurrentState.get(), game);
  EXPECT_EQ(Warnings().size(), 1u);
  open->Invoke("T", "D", {});
  close->Invoke();
  State("Later")->Activate();
  close->Invoke();  // closed already: does not drag the game back to "Game"
  EXPECT_EQ(system->CurrentState.get()->name(), "Later");
}

TEST_F(Popup, ClosingOverAPopUpStateSettlesOnTheStateBelowIt) {
  // The second argument makes "Shop" a pop-up state, like the dialog's own, lying over "Game".
  // Closing the dialog skips it and settles on "Game".
  State("Shop", true)->Activate();
  open->Invoke("T", "D", {});
  EXPECT_EQ(system->CurrentState.get(), dialog);
  close->Invoke();
  EXPECT_EQ(system->CurrentState.get(), game);
  EXPECT_FALSE(popup->IsOpen());
  // Settled: later changes land where they are asked to, and the dialog
  // opens and closes again without a warning.
  UIState* later = State("Later");
  later->Activate();
  later->Activate();
  EXPECT_EQ(system->CurrentState.get(), later);
  open->Invoke("T", "D", {});
  close->Invoke();
  EXPECT_EQ(system->CurrentState.get(), later);
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Popup, ClosingWithNoStateBelowLeavesNoStateCurrent) {
  // Clears the current state, so the dialog opens with nothing to remember and closing has to end
  // with a null state.
  system->Reset();
  open->Invoke("T", "D", {});
  EXPECT_TRUE(popup->IsOpen());
  close->Invoke();
  EXPECT_EQ(system->CurrentState.get(), nullptr);
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Popup, AnAuthoredOpenerBuildsTheDialogAndItsButtonClosesIt) {
  auto& opener = roots[0]->transform().Find("Opener")->entity();
  // The whole path runs from content: the click raises the popup event with the authored texts,
  // and the "Stay" button calls Close on the dialog through its target path.
  opener.GetComponent<Button>()->Click();
  EXPECT_EQ(system->CurrentState.get(), dialog);
  EXPECT_EQ(TextOf("Popup/Content/Title"), "Quit?");
  ASSERT_EQ(popup->buttons().size(), 1u);
  EXPECT_EQ(Caption(0), "Stay");
  popup->buttons()[0]->Click();
  EXPECT_EQ(system->CurrentState.get(), game);
}

}  // namespace
}  // namespace MIRN::Systems::UI::testing
