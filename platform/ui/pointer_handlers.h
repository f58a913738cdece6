// Pointer handler interfaces: a Component that also derives from one of these
// receives that notification when the pointer acts on its entity or on an
// element below it (the nearest entity with an enabled handler gets it, and
// every enabled handler component on that entity is called in component
// order). See UiEventSystem for when each is sent.
#pragma once

#include "platform/ui/pointer_event_data.h"

namespace engine::ui {

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

// A finger that goes down while another one drives the pointer: it presses,
// drags and clicks nothing, and is told only when it goes down (to the
// element under it) and up again (to the same entity), so that fingers can
// be counted.
class IExtraPointerHandler {
 public:
  virtual ~IExtraPointerHandler() = default;
  virtual void OnExtraPointerDown(PointerEventData& eventData) = 0;
  virtual void OnExtraPointerUp(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
