/*
 * Registers the core types in dependency order: the engine's scene and asset types, then events,
 * singletons and systems. A base registered here comes before the types derived from it.
 * Intermediate template types are marked NotCreatable; they are present as links between an engine
 * base and the concrete type. Other registrations build on this one, as the audio framework's does
 * when it derives AudioSystem from MirnSystem.
 */
#include "framework/core/core_types.h"

#include "framework/core/dispatcher.h"
#include "framework/core/events.h"
#include "framework/core/lifecycle_events.h"
#include "framework/core/mirn_system.h"
#include "framework/core/systems_handler.h"
#include "platform/assets/content_loader.h"
#include "platform/scene/scene_types.h"

namespace MIRN::Systems::Core {

// The Raises role marks this method as a way to raise the event, the counterpart of the Hears role
// that EventSound gives its event field.
void Events::SimpleEvent::Describe(engine::TypeBuilder<SimpleEvent>& t) {
  t.Method("Invoke", &SimpleEvent::Invoke, "Raises the event", engine::ReferenceRole::Raises);
}

void RegisterCoreTypes(engine::TypeRegistry& r) {
  // These come first because Component and AssetObject, the engine bases named below, belong to
  // the scene and asset layers.
  engine::RegisterSceneTypes(r);
  engine::RegisterAssetTypes(r);
  using namespace Events;
  using engine::AssetObject;
  using engine::Component;

  // The event without a value has a shorter chain than the others: SimpleEvent derives straight
  // from EventAsset<>, with no Event step between.
  r.Register<EventAsset<>, AssetObject>("EventAsset<>").NotCreatable();
  r.Register<SimpleEvent, EventAsset<>>("SimpleEvent")
      .MenuPath("MIRN/Systems/Core/Events/SimpleEvent")
      .Doc("An event without a value that components raise and hear");
  // Events with one value take three registrations: EventAsset of the value, Event of the value,
  // then the named asset, which alone can be created and has a menu path. A further value type
  // needs the same three in the same order, as int and float show.
  r.Register<EventAsset<bool>, AssetObject>("EventAsset<bool>").NotCreatable();
  r.Register<Event<bool>, EventAsset<bool>>("Event<bool>").NotCreatable();
  r.Register<BoolEvent, Event<bool>>("BoolEvent")
      .MenuPath("MIRN/Systems/Core/Events/BoolEvent")
      .Doc("An event that carries a bool");
  r.Register<EventAsset<int>, AssetObject>("EventAsset<int>").NotCreatable();
  r.Register<Event<int>, EventAsset<int>>("Event<int>").NotCreatable();
  r.Register<IntEvent, Event<int>>("IntEvent")
      .MenuPath("MIRN/Systems/Core/Events/IntEvent")
      .Doc("An event that carries an integer");
  r.Register<EventAsset<float>, AssetObject>("EventAsset<float>").NotCreatable();
  r.Register<Event<float>, EventAsset<float>>("Event<float>").NotCreatable();
  r.Register<FloatEvent, Event<float>>("FloatEvent")
      .MenuPath("MIRN/Systems/Core/Events/FloatEvent")
      .Doc("An event that carries a number");
  // The registered name is free text, separate from the C++ type: std::string appears as "text",
  // and the pointer types below as "entity" and "transform".
  r.Register<EventAsset<std::string>, AssetObject>("EventAsset<text>").NotCreatable();
  r.Register<Event<std::string>, EventAsset<std::string>>("Event<text>").NotCreatable();
  r.Register<StringEvent, Event<std::string>>("StringEvent")
      .MenuPath("MIRN/Systems/Core/Events/StringEvent")
      .Doc("An event that carries a text");
  r.Register<EventAsset<engine::Entity*>, AssetObject>("EventAsset<entity>").NotCreatable();
  r.Register<Event<engine::Entity*>, EventAsset<engine::Entity*>>("Event<entity>").NotCreatable();
  r.Register<EntityEvent, Event<engine::Entity*>>("EntityEvent")
      .MenuPath("MIRN/Systems/Core/Events/EntityEvent")
      .Doc("An event that carries an entity");
  r.Register<EventAsset<engine::Transform*>, AssetObject>("EventAsset<transform>").NotCreatable();
  r.Register<Event<engine::Transform*>, EventAsset<engine::Transform*>>("Event<transform>")
      .NotCreatable();
  r.Register<TransformEvent, Event<engine::Transform*>>("TransformEvent")
      .MenuPath("MIRN/Systems/Core/Events/TransformEvent")
      .Doc("An event that carries a transform");
  {
    using T2B = MIRN::Event_T2<engine::Transform*, bool>;
    using T2F = MIRN::Event_T2<engine::Transform*, float>;
    // Events with two values follow the same three steps, with Event_T2 as the middle type. Each
    // pair of values is its own chain, so the bool and float variants share no registered event
    // base.
    r.Register<EventAsset<engine::Transform*, bool>, AssetObject>("EventAsset<transform,bool>")
        .NotCreatable();
    r.Register<T2B, EventAsset<engine::Transform*, bool>>("Event_T2<transform,bool>")
        .NotCreatable();
    r.Register<TransformBoolEvent, T2B>("TransformBoolEvent")
        .MenuPath("MIRN/Systems/Core/Events/TransformBoolEvent")
        .Doc("An event that carries a transform and a bool");
    r.Register<EventAsset<engine::Transform*, float>, AssetObject>("EventAsset<transform,float>")
        .NotCreatable();
    r.Register<T2F, EventAsset<engine::Transform*, float>>("Event_T2<transform,float>")
        .NotCreatable();
    r.Register<TransformFloatEvent, T2F>("TransformFloatEvent")
        .MenuPath("MIRN/Systems/Core/Events/TransformFloatEvent")
        .Doc("An event that carries a transform and a number");
  }

  using Utility::Dispatcher;
  using Utility::Singleton;
  // Singleton takes the derived class as its template argument, so each singleton has a base type
  // of its own. LifecycleEvents and Dispatcher therefore each register one, just before
  // themselves.
  r.Register<Singleton<LifecycleEvents>, Component>("Singleton<LifecycleEvents>").NotCreatable();
  r.Register<LifecycleEvents, Singleton<LifecycleEvents>>("LifecycleEvents")
      .Doc("Raises event assets on the application's awake, start, pause, resume and quit");
  r.Register<Singleton<Dispatcher>, Component>("Singleton<Dispatcher>").NotCreatable();
  r.Register<Dispatcher, Singleton<Dispatcher>>("Dispatcher")
      .Doc("Runs work posted from other threads during its next frame");

  // Not creatable itself; it is registered as the base that concrete systems name, such as
  // AudioSystem.
  r.Register<MirnSystem, AssetObject>("MirnSystem").NotCreatable();
  using namespace Handler;
  // A record nested in SystemsHandlingSequence, registered ahead of the sequence that holds such
  // entries. Being a plain value, it names no base.
  r.Register<SystemsHandlingSequence::SystemData>("SystemData", engine::TypeKind::Record)
      .Doc("A system to start and the systems it waits for");
  r.Register<SystemsHandlingSequence, AssetObject>("SystemsHandlingSequence")
      .Doc("The systems to start, in order, with what each waits for");
  r.Register<SystemsHandler, AssetObject>("SystemsHandler")
      .Doc("Starts the systems of its sequence when its event is raised");
}

}  // namespace MIRN::Systems::Core
