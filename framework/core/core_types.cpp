#include "framework/core/core_types.h"

#include "framework/core/dispatcher.h"
#include "framework/core/events.h"
#include "framework/core/lifecycle_events.h"
#include "framework/core/mirn_system.h"
#include "framework/core/systems_handler.h"
#include "platform/assets/content_loader.h"
#include "platform/scene/scene_types.h"

namespace MIRN::Systems::Core {

void Events::SimpleEvent::Describe(engine::TypeBuilder<SimpleEvent>& t) {
  t.Method("Invoke", &SimpleEvent::Invoke, engine::ReferenceRole::Raises);
}

void RegisterCoreTypes(engine::TypeRegistry& r) {
  engine::RegisterSceneTypes(r);
  engine::RegisterAssetTypes(r);
  using namespace Events;
  using engine::AssetObject;
  using engine::Component;

  r.Register<EventAsset<>, AssetObject>("EventAsset<>").NotCreatable();
  r.Register<SimpleEvent, EventAsset<>>("SimpleEvent")
      .MenuPath("MIRN/Systems/Core/Events/SimpleEvent");
  r.Register<EventAsset<bool>, AssetObject>("EventAsset<bool>").NotCreatable();
  r.Register<Event<bool>, EventAsset<bool>>("Event<bool>").NotCreatable();
  r.Register<BoolEvent, Event<bool>>("BoolEvent").MenuPath("MIRN/Systems/Core/Events/BoolEvent");
  r.Register<EventAsset<int>, AssetObject>("EventAsset<int>").NotCreatable();
  r.Register<Event<int>, EventAsset<int>>("Event<int>").NotCreatable();
  r.Register<IntEvent, Event<int>>("IntEvent").MenuPath("MIRN/Systems/Core/Events/IntEvent");
  r.Register<EventAsset<float>, AssetObject>("EventAsset<float>").NotCreatable();
  r.Register<Event<float>, EventAsset<float>>("Event<float>").NotCreatable();
  r.Register<FloatEvent, Event<float>>("FloatEvent")
      .MenuPath("MIRN/Systems/Core/Events/FloatEvent");
  r.Register<EventAsset<std::string>, AssetObject>("EventAsset<text>").NotCreatable();
  r.Register<Event<std::string>, EventAsset<std::string>>("Event<text>").NotCreatable();
  r.Register<StringEvent, Event<std::string>>("StringEvent")
      .MenuPath("MIRN/Systems/Core/Events/StringEvent");
  r.Register<EventAsset<engine::Entity*>, AssetObject>("EventAsset<entity>").NotCreatable();
  r.Register<Event<engine::Entity*>, EventAsset<engine::Entity*>>("Event<entity>").NotCreatable();
  r.Register<EntityEvent, Event<engine::Entity*>>("EntityEvent")
      .MenuPath("MIRN/Systems/Core/Events/EntityEvent");
  r.Register<EventAsset<engine::Transform*>, AssetObject>("EventAsset<transform>").NotCreatable();
  r.Register<Event<engine::Transform*>, EventAsset<engine::Transform*>>("Event<transform>")
      .NotCreatable();
  r.Register<TransformEvent, Event<engine::Transform*>>("TransformEvent")
      .MenuPath("MIRN/Systems/Core/Events/TransformEvent");
  {
    using T2B = MIRN::Event_T2<engine::Transform*, bool>;
    using T2F = MIRN::Event_T2<engine::Transform*, float>;
    r.Register<EventAsset<engine::Transform*, bool>, AssetObject>("EventAsset<transform,bool>")
        .NotCreatable();
    r.Register<T2B, EventAsset<engine::Transform*, bool>>("Event_T2<transform,bool>")
        .NotCreatable();
    r.Register<TransformBoolEvent, T2B>("TransformBoolEvent")
        .MenuPath("MIRN/Systems/Core/Events/TransformBoolEvent");
    r.Register<EventAsset<engine::Transform*, float>, AssetObject>("EventAsset<transform,float>")
        .NotCreatable();
    r.Register<T2F, EventAsset<engine::Transform*, float>>("Event_T2<transform,float>")
        .NotCreatable();
    r.Register<TransformFloatEvent, T2F>("TransformFloatEvent")
        .MenuPath("MIRN/Systems/Core/Events/TransformFloatEvent");
  }

  using Utility::Dispatcher;
  using Utility::Singleton;
  r.Register<Singleton<LifecycleEvents>, Component>("Singleton<LifecycleEvents>").NotCreatable();
  r.Register<LifecycleEvents, Singleton<LifecycleEvents>>("LifecycleEvents");
  r.Register<Singleton<Dispatcher>, Component>("Singleton<Dispatcher>").NotCreatable();
  r.Register<Dispatcher, Singleton<Dispatcher>>("Dispatcher");

  r.Register<MirnSystem, AssetObject>("MirnSystem").NotCreatable();
  using namespace Handler;
  r.Register<SystemsHandlingSequence::SystemData>("SystemData", engine::TypeKind::Record);
  r.Register<SystemsHandlingSequence, AssetObject>("SystemsHandlingSequence");
  r.Register<SystemsHandler, AssetObject>("SystemsHandler");
}

}  // namespace MIRN::Systems::Core
