// PointerEventData: what a pointer notification carries, in screen pixels
// with the origin at the bottom-left and y up. One pointer drives the UI at a
// time (the first finger down, or the mouse); fingers that join it have a
// record of their own (see IExtraPointerHandler). The same record travels
// from press to release; a press handler may clear useDragThreshold so that a
// drag starts with the first movement.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class Entity;
}

namespace engine::ui {

enum class PointerButton { Left, Right, Middle };

struct PointerEventData {
  int pointerId = 0;  // which finger (the mouse is 0)
  PointerButton button = PointerButton::Left;
  Vec2 position;                      // now
  Vec2 delta;                         // since the previous pointer event
  Vec2 pressPosition;                 // where the press began
  Ref<Entity> pointerPressRaycast;    // the element the press hit
  Ref<Entity> pointerCurrentRaycast;  // the element under the pointer now; none off every element
  Ref<Entity> pointerPress;           // the entity whose handler took the press
  Ref<Entity> pointerDrag;            // the entity that receives the drag
  bool eligibleForClick = false;      // false once a drag has started
  bool dragging = false;
  bool useDragThreshold = true;
};

}  // namespace engine::ui
