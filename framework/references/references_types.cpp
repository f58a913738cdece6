/*
 * Registers two parallel families, one for Transform and one for VirtualCamera, and then the asset
 * list component. In each family a reference asset holds the shared object and a setter component
 * fills it when enabled. Template forms are entered as not creatable, directly before the concrete
 * class that derives from them, and the core and render types come ahead of them all.
 */
#include "framework/references/references_types.h"

#include "framework/core/core_types.h"
#include "framework/references/asset_referencer.h"
#include "framework/references/scriptable_reference.h"
#include "platform/render/render_types.h"

namespace MIRN::Systems::References {

void RegisterReferenceTypes(engine::TypeRegistry& r) {
  Core::RegisterCoreTypes(r);
  engine::RegisterRenderTypes(r);  // VirtualCamera, which the references below name
  // The template form carries the description of thisReference; the concrete class below declares
  // no fields of its own.
  r.Register<ScriptableReference<engine::Transform>, engine::AssetObject>(
       "ScriptableReference<transform>")
      .NotCreatable();
  r.Register<TransformReference, ScriptableReference<engine::Transform>>("TransformReference")
      .MenuPath("MIRN/References/Transform")
      .Doc("Shares one scene transform between components authored apart");
  // The setter's base is Component rather than AssetObject, because it sits on the entity whose
  // transform it publishes.
  r.Register<ReferenceSetter<engine::Transform>, engine::Component>("ReferenceSetter<transform>")
      .NotCreatable();
  r.Register<TransformReferenceSetter, ReferenceSetter<engine::Transform>>(
       "TransformReferenceSetter")
      .Doc("Gives a transform reference its entity's transform");
  r.Register<ScriptableReference<engine::VirtualCamera>, engine::AssetObject>(
       "ScriptableReference<virtualCamera>")
      .NotCreatable();
  r.Register<VirtualCameraReference, ScriptableReference<engine::VirtualCamera>>(
       "VirtualCameraReference")
      .MenuPath("MIRN/References/Virtual Camera")
      .Doc("Shares one virtual camera between components authored apart");
  r.Register<ReferenceSetter<engine::VirtualCamera>, engine::Component>(
       "ReferenceSetter<virtualCamera>")
      .NotCreatable();
  r.Register<VirtualCameraReferenceSetter, ReferenceSetter<engine::VirtualCamera>>(
       "VirtualCameraReferenceSetter")
      .Doc("Gives a virtual camera reference its entity's virtual camera");
  r.Register<AssetReferencer, engine::Component>("AssetReferencer")
      .Doc("Keeps a list of assets loaded with the scene");
}

}  // namespace MIRN::Systems::References
