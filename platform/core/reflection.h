// Reflection: the one description of every authorable type.
//
// Each authorable type (asset object, component, plain record) names its
// authored fields, and the operations that authored wiring may call, once:
//
//   static void Describe(TypeBuilder<ForwardMove>& t) {
//     t.Field("_moveSpeed", &ForwardMove::_moveSpeed);
//     t.Method("StartMoving", &ForwardMove::StartMoving);
//   }
//
// and a module registers its types in one function (no global constructors):
//
//   registry.Register<ForwardMove, Component>("ForwardMove");
//
// The content loader reads fields from JSON through this description, template
// copying copies them (remapping references inside the template), and the save
// file writes the same fields. A type's fields are its base's fields followed
// by its own. Field traits exist for bool, integers, float, double, text, the
// math types, registered enumerations, Ref<T>, std::vector<T>, registered
// records and editor-bound events; a type without traits fails to compile.
//
// Each type, field and operation carries a one-line description for authors
// (`runner --types`, the content schema), given where it is described:
//
//   t.Doc("Moves its entity forward at a steady speed");
//   t.Field("_moveSpeed", &ForwardMove::_moveSpeed, "Metres per second");
//
// Field traits may also give Schema(): the JSON Schema (draft 2020-12) of the
// authored value, with a short "title" naming the value's type.
//
// A field that names another object may say what its owner does with it
// (ReferenceRole), after its description:
//   t.Field("_event", &LevelTimer::_event, "Raised when time is up", ReferenceRole::Raises);
// An operation may say what a call of it does to its target:
//   t.Method("Add", &IntVariable::Add, "Adds the argument", ReferenceRole::Writes).
// The content lint reads these roles to find events nobody hears, variables
// nobody saves, ...
//
// A numeric field may state the values it accepts, right after it is
// described; every number in its value (a number, each member of a Vec3 or
// colour, each item of a list) must then lie in the range, or reading fails
// with a content error naming the range:
//   t.Field("maxParticles", &ParticleSystem::maxParticles, "...").Range(0, 100000);
//   t.Field("volume", &AudioData::volume, "...").AtLeast(0);
// The range is also the schema's minimum and maximum and part of the field's
// description for authors.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/json_arena.h"
#include "platform/core/json_writer.h"
#include "platform/core/math.h"
#include "platform/core/message_text.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"

namespace engine {

// nlohmann's JSON value with its nodes taken through JsonAllocator, so that a
// parsed content file can live in one arena (platform/core/json_arena.h).
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, double, JsonAllocator>;
class TypeInfo;
class TypeRegistry;

enum class TypeKind { Asset, Entity, Component, Record, Other };

// A content error: what was expected, where (file and JSON pointer; the line,
// column and entity path when the loader knows them). what() reads
//   file:/pointer: message                               (no line known)
//   file:line:column: /pointer (Entity/Path): message    (the path when known)
// with long names in the pointer and path cut.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string pointer, std::string message);
  const std::string& file() const { return file_; }
  const std::string& pointer() const { return pointer_; }
  const std::string& detail() const { return detail_; }
  size_t line() const { return line_; }  // 0: unknown
  size_t column() const { return column_; }
  const std::string& entityPath() const { return entityPath_; }

  // The same error at a known line and column (0 for unknown), within the
  // entity (or asset) `entityPath`.
  ContentError Located(size_t line, size_t column, std::string entityPath) const;

 private:
  ContentError(std::string file, size_t line, size_t column, std::string pointer,
               std::string entityPath, std::string message);
  std::string file_, pointer_, detail_;
  size_t line_ = 0, column_ = 0;
  std::string entityPath_;
};

// What field reading needs from its caller: where it is (for errors) and how
// to turn a written reference into an object.
class ReadContext {
 public:
  explicit ReadContext(std::string file = {}) : file_(std::move(file)) {}
  virtual ~ReadContext() = default;

  // The object a reference written as `value` names, of type `expected` (or a
  // type derived from it). Throws ContentError (through Fail) when there is none.
  virtual Object* ResolveReference(const Json& value, const TypeInfo& expected);

  // Path of the value being read, as a JSON pointer ("/assets/3/val").
  std::string Pointer() const;
  const std::string& file() const { return file_; }
  [[noreturn]] void Fail(const std::string& message) const;

  // Whether members that name no field are skipped instead of refused. Content refuses
  // them; the save file skips them, so that an older build reads a newer build's file.
  bool ignoresUnknownMembers() const { return ignoreUnknownMembers_; }
  void IgnoreUnknownMembers(bool ignore) { ignoreUnknownMembers_ = ignore; }

  // Whether a number outside its field's range or type is brought to the
  // nearest value in range (each such change noted in `clamped()`) instead of
  // refused. Content refuses them; the save file brings them in range.
  bool clampsOutOfRange() const { return clampOutOfRange_; }
  void ClampOutOfRange(bool clamp) { clampOutOfRange_ = clamp; }
  // Says what was changed ("/val: 99999999999 is out of range ...; 2147483647 is used").
  void NoteClamped(const std::string& what) { clamped_.push_back(Pointer() + ": " + what); }
  std::vector<std::string>& clamped() { return clamped_; }

  // Called with the error of one part (a field) when reading goes on with
  // the next part. By default it throws the error again, so reading stops at
  // the first; the content loader collects every error instead.
  virtual void Recover(const ContentError& error) { throw error; }

  // Keeps the pointer segment for the scope of a nested read.
  class Segment {
   public:
    Segment(ReadContext& ctx, std::string segment) : ctx_(ctx) {
      ctx_.segments_.push_back(std::move(segment));
    }
    Segment(ReadContext& ctx, size_t index) : Segment(ctx, std::to_string(index)) {}
    ~Segment() { ctx_.segments_.pop_back(); }

   private:
    ReadContext& ctx_;
  };

 protected:
  // Starts the context at a known place (a pointer segment, unescaped).
  void PushSegment(std::string segment) { segments_.push_back(std::move(segment)); }

 private:
  std::string file_;
  std::vector<std::string> segments_;
  bool ignoreUnknownMembers_ = false;
  bool clampOutOfRange_ = false;
  std::vector<std::string> clamped_;
};

// Remaps references while copying a template: objects of the template map to
// their copies; everything else maps to itself.
class CopyContext {
 public:
  virtual ~CopyContext() = default;
  virtual Object* Remap(Object* original) { return original; }
};

// Names of JSON value types, for error messages.
std::string JsonTypeName(const Json& value);

// Called with each object a field names and the role it is named in.
using ReferenceVisitor = std::function<void(const Object&, ReferenceRole)>;

template <class T>
struct FieldTraits;  // specialised below and by types that add their own

template <class T>
concept HasFieldTraits = requires {
  FieldTraits<T>::Describe();
};

template <class T>
concept HasReferences = requires(const T& v, ReferenceRole r, const ReferenceVisitor& f) {
  FieldTraits<T>::VisitReferences(v, r, f);
};

template <class T>
concept DescribedRecord = !std::is_base_of_v<Object, T> && requires(T t) {
  T::Describe;
};

// The closed range of numbers a field accepts; a side without a bound is infinite.
struct FieldRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool Contains(double value) const { return value >= min && value <= max; }
  // "0 to 100000", "at least 0", "at most 1".
  std::string Describe() const;
  // Fails through `ctx` unless every number in `value` (nested in lists and
  // objects, each at its own pointer) lies in the range.
  void Check(const Json& value, ReadContext& ctx) const;
  // `value` with every number brought into the range, each change noted in
  // `ctx` (for a context that clamps).
  Json Clamp(const Json& value, ReadContext& ctx) const;
  bool AllWithin(const Json& value) const;
};

struct FieldInfo {
  std::string name;
  std::string doc;  // one line for authors; empty when not given
  ReferenceRole role = ReferenceRole::None;
  // "a number", "a list of texts", ...; computed on demand since a type may
  // refer to itself before it is registered.
  std::string (*describe)() = nullptr;
  std::string valueDescription() const { return describe ? describe() : std::string(); }
  // `owner` is an Object* for object types and the record's address for records.
  std::function<void(void* owner, const Json&, ReadContext&)> read;
  std::function<void(const void* owner, JsonWriter&)> write;
  std::function<void(void* dst, const void* src, CopyContext&)> copy;
  // The JSON Schema of the authored value; null when the traits give none.
  Json (*schema)() = nullptr;
  // Visits the objects the field names (null for fields that name none); an
  // object is visited with the field's role, or `inherited` when it has none.
  std::function<void(const void* owner, ReferenceRole inherited, const ReferenceVisitor&)>
      references;
  // The numbers the field accepts, when it states them (TypeBuilder::Range).
  std::optional<FieldRange> range;
};

struct MethodInfo {
  std::string name;
  std::string doc;                           // one line for authors; empty when not given
  ReferenceRole role = ReferenceRole::None;  // what a call does to its target
  std::string (*describeArg)() = nullptr;    // null when the method takes no argument
  std::string argDescription() const { return describeArg ? describeArg() : std::string(); }
  // Parses an authored argument into a value the invoker understands.
  std::function<std::shared_ptr<void>(const Json&, ReadContext&)> parseArg;
  std::function<void(Object* target, const void* arg)> invoke;
  bool takesArg() const { return describeArg != nullptr; }
  // The JSON Schema of the argument; null when it takes none or its traits give none.
  Json (*argSchema)() = nullptr;
  // Checks an authored argument against its target once both are read: what
  // is wrong, or empty. Null when any argument of the type will do.
  std::function<std::string(const Object& target, const void* arg)> checkArg;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> members;
  const std::string* NameOf(int64_t value) const;
  std::optional<int64_t> ValueOf(std::string_view name) const;
};

class TypeInfo {
 public:
  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_; }
  TypeKind kind() const { return kind_; }
  std::type_index cppType() const { return cppType_; }
  const std::string& menuPath() const { return menuPath_; }
  // One line for authors on what the type is for; empty when not given.
  const std::string& doc() const { return doc_; }
  TypeInfo& Doc(std::string text) {
    doc_ = std::move(text);
    return *this;
  }
  // Marks a base or generic type that content may not create by itself.
  TypeInfo& NotCreatable() {
    create_ = nullptr;
    return *this;
  }
  // Marks a component type an entity may hold once (a second is a content error).
  TypeInfo& OncePerEntity() {
    oncePerEntity_ = true;
    return *this;
  }
  bool oncePerEntity() const { return oncePerEntity_; }
  // Sets the asset-creation menu path (for authoring tools).
  TypeInfo& MenuPath(std::string path) {
    menuPath_ = std::move(path);
    return *this;
  }
  bool IsA(const TypeInfo& other) const;
  bool CanCreate() const { return static_cast<bool>(create_); }
  std::unique_ptr<Object> Create() const { return create_ ? create_() : nullptr; }
  // The object cast to this type's address as fields expect it.
  void* Address(Object* object) const { return object; }

  // Own fields only; AllFields adds the bases' fields first.
  const std::vector<FieldInfo>& ownFields() const { return fields_; }
  std::vector<const FieldInfo*> AllFields() const;
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  // Own operations first, then the bases'; an operation a derived type
  // describes again (an override) is listed once, as the derived one.
  std::vector<const MethodInfo*> AllMethods() const;
  const std::vector<MethodInfo>& ownMethods() const { return methods_; }

  // Every field of a default-made instance (never added to a scene), as
  // written by the fields' write functions, in field order; null when the
  // type cannot be made on its own (abstract, or without a default constructor).
  nlohmann::ordered_json DefaultFields() const;

  // Reads every member of `object` into the same-named field; unknown members
  // are a content error. Members absent keep their values.
  void ReadFields(void* owner, const Json& object, ReadContext& ctx) const;
  // The same, leaving out the members named in `skip` (read by the caller).
  void ReadFields(void* owner, const Json& object, ReadContext& ctx,
                  std::span<const std::string_view> skip) const;
  // Writes all fields as one JSON object.
  void WriteFields(const void* owner, JsonWriter& writer) const;
  void CopyFields(void* dst, const void* src, CopyContext& ctx) const;
  // Visits every object the fields of `owner` name, with its role.
  void VisitReferences(const void* owner, const ReferenceVisitor& visit,
                       ReferenceRole inherited = ReferenceRole::None) const;

 private:
  friend class TypeRegistry;
  template <class T>
  friend class TypeBuilder;
  std::string name_;
  const TypeInfo* base_ = nullptr;
  TypeKind kind_ = TypeKind::Other;
  std::type_index cppType_ = typeid(void);
  std::string menuPath_;
  std::string doc_;
  bool oncePerEntity_ = false;
  std::function<std::unique_ptr<Object>()> create_;
  // Writes a default-made instance's fields (see DefaultFields).
  std::function<void(const TypeInfo&, JsonWriter&)> writeDefaults_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A field or operation with a role and no description (test types).
  template <class M, class C>
  requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member,
                                                      ReferenceRole role) {
    return Field(std::move(name), member, std::string(), role);
  }
  template <class C, class R>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*method)(),
                                                       ReferenceRole role) {
    return Method(std::move(name), method, std::string(), role);
  }
  template <class C, class R, class A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*method)(A),
                                                       ReferenceRole role) {
    return Method(std::move(name), method, std::string(), role);
  }

  template <class M, class C>
  requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member,
                                                      std::string doc = {},
                                                      ReferenceRole role = ReferenceRole::None) {
    static_assert(HasFieldTraits<M>, "no FieldTraits for this field's type");
    FieldInfo f;
    f.name = std::move(name);
    f.doc = std::move(doc);
    f.role = role;
    if constexpr (HasReferences<M>)
      f.references = [member, role](const void* owner, ReferenceRole inherited,
                                    const ReferenceVisitor& visit) {
        FieldTraits<M>::VisitReferences(Self(const_cast<void*>(owner))->*member,
                                        role != ReferenceRole::None ? role : inherited, visit);
      };
    f.describe = &FieldTraits<M>::Describe;
    f.schema = SchemaOf<M>();
    f.read = [member](void* owner, const Json& j, ReadContext& ctx) {
      FieldTraits<M>::Read(Self(owner)->*member, j, ctx);
    };
    f.write = [member](const void* owner, JsonWriter& w) {
      FieldTraits<M>::Write(Self(const_cast<void*>(owner))->*member, w);
    };
    f.copy = [member](void* dst, const void* src, CopyContext& ctx) {
      FieldTraits<M>::Copy(Self(dst)->*member, Self(const_cast<void*>(src))->*member, ctx);
    };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // A field reached through accessors, e.g. a rotation authored as Euler angles.
  template <class V, class C, class R>
  requires std::is_base_of_v<C, T> TypeBuilder& Property(std::string name, R (C::*get)() const,
                                                         void (C::*set)(V), std::string doc = {}) {
    using M = std::remove_cvref_t<V>;
    static_assert(HasFieldTraits<M>, "no FieldTraits for this property's type");
    FieldInfo f;
    f.name = std::move(name);
    f.doc = std::move(doc);
    f.describe = &FieldTraits<M>::Describe;
    f.schema = SchemaOf<M>();
    f.read = [get, set](void* owner, const Json& j, ReadContext& ctx) {
      M value = (Self(owner)->*get)();
      FieldTraits<M>::Read(value, j, ctx);
      (Self(owner)->*set)(value);
    };
    f.write = [get](const void* owner, JsonWriter& w) {
      FieldTraits<M>::Write((Self(const_cast<void*>(owner))->*get)(), w);
    };
    f.copy = [get, set](void* dst, const void* src, CopyContext&) {
      (Self(dst)->*set)((Self(const_cast<void*>(src))->*get)());
    };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // An operation authored wiring can call: no argument or one argument.
  template <class C, class R>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*method)(),
                                                       std::string doc = {},
                                                       ReferenceRole role = ReferenceRole::None) {
    MethodInfo m;
    m.name = std::move(name);
    m.doc = std::move(doc);
    m.role = role;
    m.invoke = [method](Object* target, const void*) { (static_cast<T*>(target)->*method)(); };
    info_.methods_.push_back(std::move(m));
    return *this;
  }

  template <class C, class R, class A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*method)(A),
                                                       std::string doc = {},
                                                       ReferenceRole role = ReferenceRole::None) {
    using Arg = std::remove_cvref_t<A>;
    static_assert(HasFieldTraits<Arg>, "no FieldTraits for this argument's type");
    MethodInfo m;
    m.name = std::move(name);
    m.doc = std::move(doc);
    m.role = role;
    m.describeArg = &FieldTraits<Arg>::Describe;
    m.argSchema = SchemaOf<Arg>();
    m.parseArg = [](const Json& j, ReadContext& ctx) -> std::shared_ptr<void> {
      auto value = std::make_shared<Arg>();
      FieldTraits<Arg>::Read(*value, j, ctx);
      return value;
    };
    m.invoke = [method](Object* target, const void* arg) {
      (static_cast<T*>(target)->*method)(*static_cast<const Arg*>(arg));
    };
    info_.methods_.push_back(std::move(m));
    return *this;
  }

  // The range of numbers the field described last accepts (see the top of
  // this file). Reading a number outside it, from content or a save file,
  // fails with a content error.
  TypeBuilder& Range(double min, double max) {
    if (info_.fields_.empty() || !(min <= max))
      throw std::logic_error("Range needs a field described before it and min <= max");
    FieldInfo& f = info_.fields_.back();
    FieldRange range{min, max};
    f.range = range;
    if (!f.doc.empty()) f.doc += ' ';
    f.doc.append(1, '(').append(range.Describe()).append(1, ')');
    f.read = [range, read = std::move(f.read)](void* owner, const Json& j, ReadContext& ctx) {
      if (ctx.clampsOutOfRange() && !range.AllWithin(j)) {
        read(owner, range.Clamp(j, ctx), ctx);
        return;
      }
      range.Check(j, ctx);
      read(owner, j, ctx);
    };
    return *this;
  }
  TypeBuilder& AtLeast(double min) { return Range(min, std::numeric_limits<double>::infinity()); }
  TypeBuilder& AtMost(double max) { return Range(-std::numeric_limits<double>::infinity(), max); }

  // A check of the authored argument of the operation described last (see
  // MethodInfo::checkArg); `check` returns what is wrong, or empty.
  template <class A>
  TypeBuilder& CheckArg(std::string (*check)(const T& target, const A& arg)) {
    info_.methods_.back().checkArg = [check](const Object& target, const void* arg) {
      return check(static_cast<const T&>(target), *static_cast<const A*>(arg));
    };
    return *this;
  }

  // The asset-creation menu path, for authoring tools.
  TypeBuilder& MenuPath(std::string path) {
    info_.menuPath_ = std::move(path);
    return *this;
  }

  // One line for authors on what the type is for.
  TypeBuilder& Doc(std::string text) {
    info_.doc_ = std::move(text);
    return *this;
  }

 private:
  template <class M>
  static Json (*SchemaOf())() {
    if constexpr (requires { FieldTraits<M>::Schema(); })
      return &FieldTraits<M>::Schema;
    else
      return nullptr;
  }

  static T* Self(void* owner) {
    if constexpr (std::is_base_of_v<Object, T>)
      return static_cast<T*>(static_cast<Object*>(owner));
    else
      return static_cast<T*>(owner);
  }

  TypeInfo& info_;
};

// The kind of an Object-derived type is decided by the registry's base
// chain; these roots are registered by the engine (scene registers Entity
// and Component, assets registers AssetObject).
class TypeRegistry {
 public:
  static TypeRegistry& Global();

  // Registers T (derived from Base, which must be registered first unless it
  // is void). Registering the same type again returns the existing entry.
  template <class T, class Base = void>
  TypeInfo& Register(std::string name, TypeKind kind = TypeKind::Other) {
    if (auto it = byCpp_.find(typeid(T)); it != byCpp_.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name_ = name;
    info->cppType_ = typeid(T);
    info->kind_ = kind;
    if constexpr (!std::is_void_v<Base>) {
      static_assert(std::is_base_of_v<Base, T>);
      info->base_ = Find(typeid(Base));
      if (!info->base_) throw std::logic_error("base of " + name + " is not registered");
      if (kind == TypeKind::Other) info->kind_ = info->base_->kind_;
    }
    if constexpr (std::is_base_of_v<Object, T> && std::is_default_constructible_v<T> &&
                  !std::is_abstract_v<T>) {
      info->create_ = [] { return std::unique_ptr<Object>(new T()); };
    }
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info->writeDefaults_ = [](const TypeInfo& self, JsonWriter& w) {
        auto value = std::make_unique<T>();
        if constexpr (std::is_base_of_v<Object, T>)
          self.WriteFields(static_cast<const Object*>(value.get()), w);
        else
          self.WriteFields(value.get(), w);
      };
    }
    if constexpr (requires(TypeBuilder<T> & b) { T::Describe(b); }) {
      TypeBuilder<T> builder(*info);
      T::Describe(builder);
    }
    return Add(std::move(info));
  }

  template <class E>
  requires std::is_enum_v<E>
  const EnumInfo& RegisterEnum(std::string name,
                               std::initializer_list<std::pair<const char*, E>> members) {
    if (auto it = enums_.find(typeid(E)); it != enums_.end()) return *it->second;
    auto info = std::make_unique<EnumInfo>();
    info->name = std::move(name);
    for (auto& [n, v] : members) info->members.emplace_back(n, static_cast<int64_t>(v));
    auto& ref = *info;
    enums_.emplace(typeid(E), std::move(info));
    return ref;
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(typeid(T));
  }
  // The most derived registered type of an object (walks to the dynamic type).
  const TypeInfo* Of(const Object& object) const { return Find(typeid(object)); }
  const EnumInfo* FindEnum(std::type_index type) const;
  std::vector<const TypeInfo*> All() const;

 private:
  TypeInfo& Add(std::unique_ptr<TypeInfo> info);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::type_index, TypeInfo*> byCpp_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>> byName_;
  std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
};

// ---------------------------------------------------------------------------
// Schema fragments that field traits build on. Each names its value's type in
// "title". Records and references point at shared definitions
// ("#/$defs/fields.NAME", "#/$defs/ref.NAME", "#/$defs/calls") that the
// content schema defines from the registry.
namespace schema {
// {"type": jsonType, "title": title}
Json Value(const char* jsonType, std::string title);
// A reference to an object of `type` (or of a type derived from it).
Json Reference(const TypeInfo& type);
// A record's object of fields.
Json Record(const TypeInfo& type);
Json Enumeration(const EnumInfo& info);
Json List(const Json& item);
// A list of authored calls (an editor-bound event).
Json Calls();
// `field` with the range's minimum and maximum on every number it describes
// (itself, the members of an object, the items of a list, each branch of anyOf).
Json WithRange(Json field, const FieldRange& range);
// The name authors know a type by: its registered name, or for a generic
// base registered under a C++ template name ("ObjectPool<transform>") the
// creatable types derived from it ("TransformPool").
std::string AuthoredName(const TypeInfo& type);
}  // namespace schema

// ---------------------------------------------------------------------------
// Field traits of the built-in value types.

namespace detail {
[[noreturn]] void Expected(const Json& j, ReadContext& ctx, const std::string& what);
int64_t ReadInteger(const Json& j, ReadContext& ctx, int64_t min, int64_t max,
                    const std::string& what);
double ReadNumber(const Json& j, ReadContext& ctx, const std::string& what);
float ReadFloat(const Json& j, ReadContext& ctx);
// The float nearest to `value`, as a decimal text of it rounds: values past the largest
// float but nearer to it than to 2^128 give the largest float; `outOfRange` is set (and 0
// returned) for values that round to infinity. Infinities and NaN pass through. (A DOM
// number is already a double: a text of 17 or more digits within a double's rounding of the
// halfway point is judged by that double.)
float FloatNearest(double value, bool& outOfRange);
}  // namespace detail

template <class T>
struct DefaultCopy {
  static void Copy(T& dst, const T& src, CopyContext&) { dst = src; }
};

template <>
struct FieldTraits<bool> : DefaultCopy<bool> {
  static std::string Describe() { return "a bool"; }
  static Json Schema() { return schema::Value("boolean", "bool"); }
  static void Read(bool& v, const Json& j, ReadContext& ctx) {
    if (!j.is_boolean()) detail::Expected(j, ctx, Describe());
    v = j.get<bool>();
  }
  static void Write(bool v, JsonWriter& w) { w.Bool(v); }
};

template <std::integral T>
requires(!std::is_same_v<T, bool>) struct FieldTraits<T> : DefaultCopy<T> {
  static std::string Describe() { return sizeof(T) >= 8 ? "a 64-bit integer" : "an integer"; }
  static Json Schema() {
    Json j = schema::Value("integer", "integer");
    j["minimum"] = static_cast<int64_t>(std::numeric_limits<T>::min());
    j["maximum"] =
        static_cast<int64_t>(std::min<uint64_t>(std::numeric_limits<T>::max(), INT64_MAX));
    return j;
  }
  static void Read(T& v, const Json& j, ReadContext& ctx) {
    v = static_cast<T>(detail::ReadInteger(
        j, ctx, static_cast<int64_t>(std::numeric_limits<T>::min()),
        static_cast<int64_t>(std::min<uint64_t>(std::numeric_limits<T>::max(), INT64_MAX)),
        Describe()));
  }
  static void Write(T v, JsonWriter& w) { w.Int(static_cast<int64_t>(v)); }
};

template <>
struct FieldTraits<float> : DefaultCopy<float> {
  static std::string Describe() { return "a number"; }
  static Json Schema() { return schema::Value("number", "number"); }
  static void Read(float& v, const Json& j, ReadContext& ctx) { v = detail::ReadFloat(j, ctx); }
  static void Write(float v, JsonWriter& w) { w.Float(v); }
};

template <>
struct FieldTraits<double> : DefaultCopy<double> {
  static std::string Describe() { return "a number"; }
  static Json Schema() { return schema::Value("number", "number"); }
  static void Read(double& v, const Json& j, ReadContext& ctx) {
    v = detail::ReadNumber(j, ctx, Describe());
  }
  static void Write(double v, JsonWriter& w) { w.Double(v); }
};

template <>
struct FieldTraits<std::string> : DefaultCopy<std::string> {
  static std::string Describe() { return "a text"; }
  static Json Schema() { return schema::Value("string", "text"); }
  static void Read(std::string& v, const Json& j, ReadContext& ctx) {
    if (!j.is_string()) detail::Expected(j, ctx, Describe());
    v = j.get<std::string>();
  }
  static void Write(const std::string& v, JsonWriter& w) { w.String(v); }
};

// Math types are objects with named members ({"x":1,"y":2}); members absent
// keep their values. Arrays ([1,2]) are accepted too.
namespace detail {
struct FloatMember {
  const char* name;
  float* value;
};
// `unit`: each member is 0 to 1 (a colour's channels); another is an error.
void ReadFloatMembers(std::span<FloatMember> members, const Json& j, ReadContext& ctx,
                      const std::string& what, bool unit = false);
void WriteFloatMembers(std::span<const FloatMember> members, JsonWriter& w);
// An object of the named numbers (members absent keep their values), or a
// list of all of them in order.
Json FloatMembersSchema(std::span<const FloatMember> members, std::string title, bool unit = false);
}  // namespace detail

#define ENGINE_FLOAT_RECORD_TRAITS(Type, Title, Description, ...) \
  template <>                                                     \
  struct FieldTraits<Type> : DefaultCopy<Type> {                  \
    static std::string Describe() { return Description; }         \
    static Json Schema() {                                        \
      Type v{};                                                   \
      detail::FloatMember m[] = {__VA_ARGS__};                    \
      return detail::FloatMembersSchema(m, Title);                \
    }                                                             \
    static void Read(Type& v, const Json& j, ReadContext& ctx) {  \
      detail::FloatMember m[] = {__VA_ARGS__};                    \
      detail::ReadFloatMembers(m, j, ctx, Describe());            \
    }                                                             \
    static void Write(const Type& cv, JsonWriter& w) {            \
      Type& v = const_cast<Type&>(cv);                            \
      detail::FloatMember m[] = {__VA_ARGS__};                    \
      detail::WriteFloatMembers(m, w);                            \
    }                                                             \
  };

ENGINE_FLOAT_RECORD_TRAITS(Vec2, "Vec2", "a Vec2 (an object with x, y)", {"x", &v.x}, {"y", &v.y})
ENGINE_FLOAT_RECORD_TRAITS(Vec3, "Vec3", "a Vec3 (an object with x, y, z)", {"x", &v.x},
                           {"y", &v.y}, {"z", &v.z})
ENGINE_FLOAT_RECORD_TRAITS(Quat, "rotation (quaternion)",
                           "a rotation quaternion (an object with x, y, z, w)", {"x", &v.x},
                           {"y", &v.y}, {"z", &v.z}, {"w", &v.w})
#undef ENGINE_FLOAT_RECORD_TRAITS

// A colour's channels and alpha are each 0 to 1.
template <>
struct FieldTraits<ColorRGBA> : DefaultCopy<ColorRGBA> {
  static std::string Describe() { return "a colour (an object with r, g, b, a in 0..1)"; }
  static Json Schema() {
    ColorRGBA v{};
    detail::FloatMember m[] = {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}};
    return detail::FloatMembersSchema(m, "colour", true);
  }
  static void Read(ColorRGBA& v, const Json& j, ReadContext& ctx) {
    detail::FloatMember m[] = {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}};
    detail::ReadFloatMembers(m, j, ctx, Describe(), true);
  }
  static void Write(const ColorRGBA& cv, JsonWriter& w) {
    ColorRGBA& v = const_cast<ColorRGBA&>(cv);
    detail::FloatMember m[] = {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}};
    detail::WriteFloatMembers(m, w);
  }
};

template <>
struct FieldTraits<Vec3Int> : DefaultCopy<Vec3Int> {
  static std::string Describe() { return "a Vec3Int (an object with integer x, y, z)"; }
  static Json Schema();
  static void Read(Vec3Int& v, const Json& j, ReadContext& ctx);
  static void Write(const Vec3Int& v, JsonWriter& w);
};

template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> : DefaultCopy<E> {
  static const EnumInfo& Info() {
    const EnumInfo* info = TypeRegistry::Global().FindEnum(typeid(E));
    if (!info)
      throw std::logic_error(std::string("enumeration not registered: ") + typeid(E).name());
    return *info;
  }
  static std::string Describe() {
    std::string names;
    for (auto& [n, v] : Info().members) names += (names.empty() ? "" : ", ") + n;
    return "one of " + names;
  }
  static Json Schema() { return schema::Enumeration(Info()); }
  static void Read(E& v, const Json& j, ReadContext& ctx) {
    if (!j.is_string()) detail::Expected(j, ctx, Describe());
    const auto& text = j.get_ref<const std::string&>();
    if (auto value = Info().ValueOf(text)) {
      v = static_cast<E>(*value);
      return;
    }
    std::vector<std::string> names;
    for (auto& member : Info().members) names.push_back(member.first);
    ctx.Fail("expected " + Describe() + ", got " + QuoteName(text) + Suggest(text, names));
  }
  static void Write(E v, JsonWriter& w) {
    if (auto* n = Info().NameOf(static_cast<int64_t>(v)))
      w.String(*n);
    else
      w.Int(static_cast<int64_t>(v));
  }
};

// A reference to an object: an asset by name, or an entity or component of
// the same template by path; null or absent for none.
template <class T>
requires std::is_base_of_v<Object, T>
struct FieldTraits<Ref<T>> {
  static const TypeInfo& Info() {
    const TypeInfo* info = TypeRegistry::Global().Find(typeid(T));
    if (!info)
      throw std::logic_error(std::string("referenced type not registered: ") + typeid(T).name());
    return *info;
  }
  static std::string Describe() { return "a reference to " + WithArticle(Info().name()); }
  static Json Schema() { return schema::Reference(Info()); }
  static void Read(Ref<T>& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    Object* o = ctx.ResolveReference(j, Info());
    T* typed = dynamic_cast<T*>(o);
    if (!typed) ctx.Fail("expected " + Describe() + ", but it names another type");
    v = typed;
  }
  static void Write(const Ref<T>& v, JsonWriter& w) {
    if (T* o = v.get())
      w.String(static_cast<const Object*>(o)->name());
    else
      w.Null();
  }
  static void Copy(Ref<T>& dst, const Ref<T>& src, CopyContext& ctx) {
    T* o = src.get();
    dst = o ? dynamic_cast<T*>(ctx.Remap(o)) : nullptr;
  }
  static void VisitReferences(const Ref<T>& v, ReferenceRole role, const ReferenceVisitor& visit) {
    if (const T* o = v.get()) visit(*o, role);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static std::string Describe() { return "a list of (" + FieldTraits<T>::Describe() + ")"; }
  static Json Schema() requires requires { FieldTraits<T>::Schema(); }
  { return schema::List(FieldTraits<T>::Schema()); }
  static void Read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) detail::Expected(j, ctx, Describe());
    std::vector<T> items(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ReadContext::Segment s(ctx, i);
      FieldTraits<T>::Read(items[i], j[i], ctx);
    }
    v = std::move(items);
  }
  static void Write(const std::vector<T>& v, JsonWriter& w) {
    w.BeginArray();
    for (auto& item : v) FieldTraits<T>::Write(item, w);
    w.EndArray();
  }
  static void Copy(std::vector<T>& dst, const std::vector<T>& src, CopyContext& ctx) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldTraits<T>::Copy(dst[i], src[i], ctx);
  }
  static void VisitReferences(const std::vector<T>& v, ReferenceRole role,
                              const ReferenceVisitor& visit) requires HasReferences<T> {
    for (auto& item : v) FieldTraits<T>::VisitReferences(item, role, visit);
  }
};

// A plain record (a struct with a static Describe), registered with
// TypeKind::Record: read and written as a JSON object of its fields.
template <DescribedRecord T>
struct FieldTraits<T> {
  static const TypeInfo& Info() {
    const TypeInfo* info = TypeRegistry::Global().Find(typeid(T));
    if (!info) throw std::logic_error(std::string("record not registered: ") + typeid(T).name());
    return *info;
  }
  static std::string Describe() { return WithArticle(Info().name()) + " object"; }
  static Json Schema() { return schema::Record(Info()); }
  static void Read(T& v, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) detail::Expected(j, ctx, Describe());
    Info().ReadFields(&v, j, ctx);
  }
  static void Write(const T& v, JsonWriter& w) { Info().WriteFields(&v, w); }
  static void Copy(T& dst, const T& src, CopyContext& ctx) { Info().CopyFields(&dst, &src, ctx); }
  static void VisitReferences(const T& v, ReferenceRole role, const ReferenceVisitor& visit) {
    Info().VisitReferences(&v, visit, role);
  }
};

}  // namespace engine
