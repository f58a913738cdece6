// Builders of the content the screen tests load: a canvas of 1080 x 1920
// whose screens fill it, each with a "Content" child that fills the screen.
#pragma once

#include <string>
#include <vector>

namespace MIRN::Systems::UI::testing {

// Builder for one screen's JSON. The setters change the object and return it, so calls can be
// chained on a temporary inside the list given to CanvasJson. Strings go into the JSON unescaped,
// so a name holding a quote or backslash would break the text.
struct TestScreen {
  TestScreen(std::string screenName, std::vector<std::string> stateNames,
             std::string transitionName = "FromLeft")
      : name(std::move(screenName)),
        transition(std::move(transitionName)),
        states(std::move(stateNames)) {}
  TestScreen& StartOpen() {
    open = true;
    return *this;
  }
  TestScreen& WithoutContent() {
    withContent = false;
    return *this;
  }
  TestScreen& ContentChildren(std::string json) {
    contentChildren = std::move(json);
    return *this;
  }
  TestScreen& ScreenChildren(std::string json) {
    screenChildren = std::move(json);
    return *this;
  }

  std::string name;
  std::string transition;
  std::vector<std::string> states;
  std::string extraComponents;  // ", {...}" appended to the screen's components
  std::string contentChildren;  // children of "Content", as JSON entities
  bool open = false;
  float time = 0.5f;
  bool withContent = true;
  std::string screenChildren;  // further children of the screen, ", {...}"
};

// An empty list gives an empty string, so "activeStates" becomes []; {"A", "B"} gives "A", "B"
// with the quotes.
inline std::string Quoted(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out;
}

// Two JSON members without braces, to be spliced into an entity. Anchors from 0 to 1 with a zero
// sizeDelta give the rect its parent's size.
inline std::string Stretch() {
  return R"("transformType": "RectTransform", "transform": {"anchorMin": {"x": 0, "y": 0},
    "anchorMax": {"x": 1, "y": 1}, "sizeDelta": {"x": 0, "y": 0}})";
}

// Without content the screen still gets a child, but under the name "Other", and contentChildren
// is dropped. screenChildren follows that first child directly, so it has to bring its own leading
// comma.
inline std::string ScreenJson(const TestScreen& s) {
  std::string content =
      s.withContent
          ? R"({"name": "Content", )" + Stretch() + R"(, "children": [)" + s.contentChildren + "]}"
          : std::string(R"({"name": "Other", "transformType": "RectTransform"})");
  return R"({"name": ")" + s.name + R"(", )" + Stretch() + R"(,
    "components": [{"type": "GroupFader", "alpha": 0},
      {"type": "UIBehaviour", "uiSystem": "UI", "activeStates": [)" +
         Quoted(s.states) + R"(], "transition": ")" + s.transition + R"(", "time": )" +
         std::to_string(s.time) + R"(, "_isOpen": )" + (s.open ? "true" : "false") + "}" +
         s.extraComponents + R"(],
    "children": [)" +
         content + s.screenChildren + "]}";
}

// Unlike screenChildren, extra takes no leading comma: one is added only when a screen precedes
// it. It comes after all screens in the canvas's child list.
inline std::string CanvasJson(const std::vector<TestScreen>& screens,
                              const std::string& extra = "") {
  std::string children;
  for (auto& s : screens) children += (children.empty() ? "" : ",") + ScreenJson(s);
  if (!extra.empty()) children += (children.empty() ? "" : ",") + extra;
  return R"({"scene": [{"name": "Canvas", "transformType": "RectTransform",
    "components": [{"type": "Canvas"}], "children": [)" +
         children + "]}]}";
}

}  // namespace MIRN::Systems::UI::testing
