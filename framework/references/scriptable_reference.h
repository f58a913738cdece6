// ScriptableReference<T>: an asset that shares one run-time scene object
// (a component of type T) between components authored apart. SetValue fires
// onBeforeChange (old value still held), stores the value, then fires
// onValueChanged; there is no comparison with the old value. Writing
// thisReference directly notifies nobody. A destroyed object reads as absent.
#pragma once

#include "platform/assets/asset_object.h"
#include "platform/core/callback_list.h"
#include "platform/core/reflection.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::References {

template <class T>
class ScriptableReference : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<ScriptableReference>& t) {
    t.Field("thisReference", &ScriptableReference::thisReference,
            "The object shared; set at run time");
  }

  void SetValue(T* value) {
    onBeforeChange.Fire();
    thisReference = value;
    onValueChanged.Fire();
  }
  T* Value() const { return thisReference.get(); }

  engine::Ref<T> thisReference;
  engine::CallbackList<> onValueChanged;
  engine::CallbackList<> onBeforeChange;
};

class TransformReference : public ScriptableReference<engine::Transform> {};
// The virtual camera a level wants live, shared between the scene that holds
// it and the code that raises its priority.
class VirtualCameraReference : public ScriptableReference<engine::VirtualCamera> {};

// ReferenceSetter<T>: publishes the first T on its own entity to its
// reference asset each time it is enabled (empty when there is none).
template <class T>
class ReferenceSetter : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<ReferenceSetter>& t) {
    t.Field("_reference", &ReferenceSetter::_reference,
            "Reference asset that is given this entity's object");
  }

  ScriptableReference<T>* Reference() const { return _reference.get(); }
  void SetReference(ScriptableReference<T>* reference) { _reference = reference; }

  void Validate(engine::ContentReport& report) const override {
    if (!_reference) report.Error(entity().name(), "a reference setter needs its _reference");
  }

 protected:
  void OnEnabled() override {
    if (auto* r = Reference()) r->SetValue(entity().template GetComponent<T>());
  }

 private:
  engine::Ref<ScriptableReference<T>> _reference;
};

class TransformReferenceSetter : public ReferenceSetter<engine::Transform> {};
class VirtualCameraReferenceSetter : public ReferenceSetter<engine::VirtualCamera> {};

}  // namespace MIRN::Systems::References
