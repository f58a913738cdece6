#include "framework/references/references_types.h"

#include "framework/core/core_types.h"
#include "framework/references/asset_referencer.h"
#include "framework/references/scriptable_reference.h"

namespace MIRN::Systems::References {

void RegisterReferenceTypes(engine::TypeRegistry& r) {
  Core::RegisterCoreTypes(r);
  r.Register<ScriptableReference<engine::Transform>, engine::AssetObject>(
       "ScriptableReference<transform>")
      .NotCreatable();
  r.Register<TransformReference, ScriptableReference<engine::Transform>>("TransformReference")
      .MenuPath("MIRN/References/Transform");
  r.Register<ReferenceSetter<engine::Transform>, engine::Component>("ReferenceSetter<transform>")
      .NotCreatable();
  r.Register<TransformReferenceSetter, ReferenceSetter<engine::Transform>>(
      "TransformReferenceSetter");
  r.Register<AssetReferencer, engine::Component>("AssetReferencer");
}

}  // namespace MIRN::Systems::References
