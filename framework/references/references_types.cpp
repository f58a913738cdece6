#include "framework/references/references_types.h"

#include "framework/core/core_types.h"
#include "framework/references/asset_referencer.h"
#include "framework/references/scriptable_reference.h"
#include "platform/render/render_types.h"

namespace MIRN::Systems::References {

void RegisterReferenceTypes(engine::TypeRegistry& r) {
  Core::RegisterCoreTypes(r);
  engine::RegisterRenderTypes(r);  // VirtualCamera, which the references below name
  r.Register<ScriptableReference<engine::Transform>, engine::AssetObject>(
       "ScriptableReference<transform>")
      .NotCreatable();
  r.Register<TransformReference, ScriptableReference<engine::Transform>>("TransformReference")
      .MenuPath("MIRN/References/Transform");
  r.Register<ReferenceSetter<engine::Transform>, engine::Component>("ReferenceSetter<transform>")
      .NotCreatable();
  r.Register<TransformReferenceSetter, ReferenceSetter<engine::Transform>>(
      "TransformReferenceSetter");
  r.Register<ScriptableReference<engine::VirtualCamera>, engine::AssetObject>(
       "ScriptableReference<virtualCamera>")
      .NotCreatable();
  r.Register<VirtualCameraReference, ScriptableReference<engine::VirtualCamera>>(
       "VirtualCameraReference")
      .MenuPath("MIRN/References/Virtual Camera");
  r.Register<ReferenceSetter<engine::VirtualCamera>, engine::Component>(
       "ReferenceSetter<virtualCamera>")
      .NotCreatable();
  r.Register<VirtualCameraReferenceSetter, ReferenceSetter<engine::VirtualCamera>>(
      "VirtualCameraReferenceSetter");
  r.Register<AssetReferencer, engine::Component>("AssetReferencer");
}

}  // namespace MIRN::Systems::References
