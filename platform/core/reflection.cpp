/*
 * Reads, range-checks, writes and copies authored values by walking registered type descriptions,
 * and builds JSON Schema fragments from the same descriptions. TypeInfo::ReadFields matches a JSON
 * member to a field along the base chain and calls that field's reader, which for numbers ends in
 * the detail readers here; a stated FieldRange is applied before the reader runs. One ReadContext
 * is shared by a whole read: nested reads push pointer segments onto it, so a failure or a
 * clamping note can name the exact spot. Types must be registered before they are looked up, bases
 * before the types derived from them, and a lookup that finds nothing gives null.
 */
#include "platform/core/reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

namespace {

// A bound or a value as authors write it: whole numbers without a fraction.
std::string NumberText(double value) {
  // Below 1e15 a whole double converts exactly to int64_t, so 100000.0 gives "100000". NaN and
  // infinities fail the first test and reach the formatted branch, so the cast never sees them.
  if (std::fabs(value) < 1e15 && value == std::floor(value))
    return std::to_string(static_cast<int64_t>(value));
  char text[32];
  // Nine significant digits are enough to tell any two floats apart: 2.5 stays "2.5", and 1e20
  // becomes "1e+20".
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// A pointer or path with each overlong segment cut.
std::string ShownSegments(const std::string& text, char separator) {
  // Segments are cut one by one and the separators kept, so the depth of the path stays visible. A
  // leading separator simply yields an empty first segment, and empty text gives empty text.
  std::string out;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    std::string_view segment(text.data() + start,
                             (end == std::string::npos ? text.size() : end) - start);
    out += segment.size() > kShownNameLength ? CutText(segment) : std::string(segment);
    if (end == std::string::npos) return out;
    out += separator;
    start = end + 1;
  }
}

std::string FormatContentError(const std::string& file, size_t line, size_t column,
                               const std::string& pointer, const std::string& entityPath,
                               const std::string& message) {
  // An empty pointer means the whole document; it is shown as "/" so that the message still has a
  // place in it.
  std::string shownPointer = pointer.empty() ? std::string("/") : ShownSegments(pointer, '/');
  std::string out = file + ":";
  if (line > 0) out += std::to_string(line) + ":" + std::to_string(column) + ": ";
  out += shownPointer;
  if (!entityPath.empty()) out += " (" + ShownSegments(entityPath, '/') + ")";
  return out + ": " + message;
}

}  // namespace

ContentError::ContentError(std::string file, std::string pointer, std::string message)
    : ContentError(std::move(file), 0, 0, std::move(pointer), {}, std::move(message)) {}

// The base class is initialised before the members, so the message is composed from the parameters
// while they are still whole; only afterwards are they moved into the fields.
ContentError::ContentError(std::string file, size_t line, size_t column, std::string pointer,
                           std::string entityPath, std::string message)
    : std::runtime_error(FormatContentError(file, line, column, pointer, entityPath, message)),
      file_(std::move(file)),
      pointer_(std::move(pointer)),
      detail_(std::move(message)),
      line_(line),
      column_(column),
      entityPath_(std::move(entityPath)) {}

ContentError ContentError::Located(size_t line, size_t column, std::string entityPath) const {
  // Builds from the bare detail_, not from what(): the message would otherwise carry the file and
  // pointer twice. This error itself is left unchanged.
  return ContentError(file_, line, column, pointer_, std::move(entityPath), detail_);
}

// The plain context knows no objects, so every written reference fails here; a context that can
// look objects up overrides this.
Object* ReadContext::ResolveReference(const Json&, const TypeInfo& expected) {
  Fail("references to " + expected.name() + " cannot be resolved here");
}

std::string ReadContext::Pointer() const {
  // Segments are stored raw and escaped only here, in one pass per character, so an escape is
  // never escaped again: the segments "a/b" and "~" give "/a~1b/~0". Without segments the result
  // is empty, the pointer to the whole document.
  std::string p;
  for (auto& s : segments_) {
    p += '/';
    // JSON pointer escaping: ~ as ~0, / as ~1.
    for (char c : s) {
      if (c == '~')
        p += "~0";
      else if (c == '/')
        p += "~1";
      else
        p += c;
    }
  }
  return p;
}

void ReadContext::Fail(const std::string& message) const {
  // The pointer is taken before the throw, while the Segment objects of the nested reads are still
  // alive; unwinding pops them. A caller must therefore open its Segment before failing if the
  // error is to name that member.
  throw ContentError(file_, Pointer(), message);
}

std::string JsonTypeName(const Json& value) {
  // The names carry their article because they complete "expected ..., got ...". Both integer
  // storage types read the same to an author; the default covers binary and discarded values.
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

namespace detail {
// Never returns, since Fail throws. Readers rely on this and go on after the call as if the type
// had been checked.
void Expected(const Json& j, ReadContext& ctx, const std::string& what) {
  ctx.Fail("expected " + what + ", got " + JsonTypeName(j));
}

// Brings the three ways JSON holds a number to one int64_t, then tests it against min..max. The
// unsigned branch casts max to uint64_t, so max must not be negative.
int64_t ReadInteger(const Json& j, ReadContext& ctx, int64_t min, int64_t max,
                    const std::string& what) {
  int64_t v = 0;
  // is_number_integer() holds for unsigned values too: test unsigned first, so that
  // values of 2^63 and above are refused rather than wrapped to negative ones.
  auto outOfRange = [&](const std::string& shown, int64_t nearest) {
    // One policy for every range failure: a strict context throws, a clamping one records the
    // change and gets `nearest` back.
    if (!ctx.clampsOutOfRange())
      ctx.Fail("integer " + shown + " out of range " + std::to_string(min) + ".." +
               std::to_string(max));
    ctx.NoteClamped("integer " + shown + " is out of the range " + std::to_string(min) + ".." +
                    std::to_string(max) + "; " + std::to_string(nearest) + " is used");
    return nearest;
  };
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(max)) return outOfRange(std::to_string(u), max);
    // Cannot wrap: u is at most max here, and max fits an int64_t. With max 127, a written 300 has
    // already left through outOfRange as 127 or an error.
    v = static_cast<int64_t>(u);
  } else if (j.is_number_integer()) {
    v = j.get<int64_t>();
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    // 3.0 is accepted as 3, while 3.5 is refused even by a clamping context. NaN is refused here
    // too, as it compares unequal to itself.
    if (d != std::floor(d)) Expected(j, ctx, what + " (a whole number)");
    // Tested before the cast, which is undefined for a double that does not fit. The limit lies a
    // little under 2^63 (about 9.223e18), so everything that passes is convertible. Infinities are
    // caught here, since they equal their own floor.
    if (d < -9.2e18 || d > 9.2e18) {
      if (!ctx.clampsOutOfRange()) ctx.Fail("integer out of range");
      return outOfRange(NumberText(d), d < 0 ? min : max);
    }
    v = static_cast<int64_t>(d);
  } else {
    Expected(j, ctx, what);
  }
  // Catches what fits 64 bits but not the target: with -128..127, a written -200 gives -128 when
  // clamping.
  if (v < min || v > max) return outOfRange(std::to_string(v), v < min ? min : max);
  return v;
}

double ReadNumber(const Json& j, ReadContext& ctx, const std::string& what) {
  if (!j.is_number()) Expected(j, ctx, what);
  // Integers are accepted and converted; beyond 2^53 a double can no longer hold every one of them
  // exactly.
  return j.get<double>();
}

float FloatNearest(double value, bool& outOfRange) {
  // Halfway between the largest float and 2^128: from here on a number rounds to infinity.
  constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;
  outOfRange = false;
  if (!std::isfinite(value)) return static_cast<float>(value);
  // The halfway point itself counts as too large, because a tie rounds to the even neighbour,
  // which is 2^128 and not a float. 3.4028235e38 lies above the largest float but below this
  // limit, so it becomes the largest float.
  if (std::fabs(value) >= kFloatOverflow) {
    outOfRange = true;
    return 0.0f;
  }
  // Between the largest float and the halfway point the nearest float is the largest one.
  if (std::fabs(value) > std::numeric_limits<float>::max())
    return std::copysign(std::numeric_limits<float>::max(), static_cast<float>(value));
  return static_cast<float>(value);
}

float ReadFloat(const Json& j, ReadContext& ctx) {
  bool outOfRange = false;
  const double number = ReadNumber(j, ctx, "a number");
  const float f = FloatNearest(number, outOfRange);
  if (outOfRange) {
    if (!ctx.clampsOutOfRange()) ctx.Fail("number out of the float range");
    // The 0 that FloatNearest returned is not used; the sign comes from the original number, so
    // -1e39 becomes the lowest float, not the highest.
    const float nearest = std::copysign(std::numeric_limits<float>::max(), number);
    ctx.NoteClamped(NumberText(number) + " is out of the float range; " + NumberText(nearest) +
                    " is used");
    return nearest;
  }
  return f;
}

void ReadFloatMembers(std::span<FloatMember> members, const Json& j, ReadContext& ctx,
                      const std::string& what) {
  if (j.is_array()) {
    // A list has no names to match, so it must hold all members in order; a shorter one is refused
    // rather than filled in. The object form below may leave members out.
    if (j.size() != members.size()) Expected(j, ctx, what);
    for (size_t i = 0; i < members.size(); ++i) {
      ReadContext::Segment s(ctx, i);
      *members[i].value = ReadFloat(j[i], ctx);
    }
    return;
  }
  if (!j.is_object()) Expected(j, ctx, what);
  for (auto& [key, value] : j.items()) {
    FloatMember* m = nullptr;
    for (auto& candidate : members)
      if (key == candidate.name) m = &candidate;
    if (!m && ctx.ignoresUnknownMembers()) continue;
    // Opened before the unknown-name failure, so that the error points at the offending member and
    // not at the object around it.
    ReadContext::Segment s(ctx, key);
    if (!m) ctx.Fail("unknown member \"" + key + "\" of " + what);
    *m->value = ReadFloat(value, ctx);
  }
}

Json FloatMembersSchema(std::span<const FloatMember> members, std::string title) {
  Json properties = Json::object();
  // No "required" list is given, so the object form may name some of the members, while the list
  // form is held to the exact count by equal minItems and maxItems.
  for (auto& m : members) properties[m.name] = {{"type", "number"}};
  Json asObject = {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
  Json asList = {{"type", "array"},
                 {"items", {{"type", "number"}}},
                 {"minItems", members.size()},
                 {"maxItems", members.size()}};
  return {{"title", std::move(title)}, {"anyOf", Json::array({asObject, asList})}};
}

void WriteFloatMembers(std::span<const FloatMember> members, JsonWriter& w) {
  // Writes the object form, which ReadFloatMembers accepts back.
  w.BeginObject();
  for (auto& m : members) {
    w.Key(m.name);
    w.Float(*m.value);
  }
  w.EndObject();
}
}  // namespace detail

void FieldTraits<Vec3Int>::Read(Vec3Int& v, const Json& j, ReadContext& ctx) {
  // Only the object form is taken. Components that are absent keep the value v had, and each
  // present one goes through the int32_t reader, with its limits and clamping.
  if (!j.is_object()) detail::Expected(j, ctx, Describe());
  for (auto& [key, value] : j.items()) {
    int32_t* target = key == "x" ? &v.x : key == "y" ? &v.y : key == "z" ? &v.z : nullptr;
    if (!target && ctx.ignoresUnknownMembers()) continue;
    ReadContext::Segment s(ctx, key);
    if (!target) ctx.Fail("unknown member \"" + key + "\" of " + Describe());
    FieldTraits<int32_t>::Read(*target, value, ctx);
  }
}

Json FieldTraits<Vec3Int>::Schema() {
  // Each component carries the int32_t minimum and maximum, the same limits that Read applies.
  Json integer = FieldTraits<int32_t>::Schema();
  return {{"title", "Vec3Int"},
          {"type", "object"},
          {"properties", {{"x", integer}, {"y", integer}, {"z", integer}}},
          {"additionalProperties", false}};
}

void FieldTraits<Vec3Int>::Write(const Vec3Int& v, JsonWriter& w) {
  w.BeginObject();
  w.Key("x");
  w.Int(v.x);
  w.Key("y");
  w.Int(v.y);
  w.Key("z");
  w.Int(v.z);
  w.EndObject();
}

std::string FieldRange::Describe() const {
  // An infinite side counts as no bound and is left out of the text.
  const bool low = std::isfinite(min), high = std::isfinite(max);
  if (low && high) return NumberText(min) + " to " + NumberText(max);
  if (low) return "at least " + NumberText(min);
  if (high) return "at most " + NumberText(max);
  return "any number";
}

// Lets a clamping read leave a value alone when nothing in it needs changing. Texts, bools and
// null hold no number and count as within.
bool FieldRange::AllWithin(const Json& value) const {
  if (value.is_number()) return Contains(value.get<double>());
  if (value.is_array() || value.is_object())
    for (auto& item : value)
      if (!AllWithin(item)) return false;
  return true;
}

Json FieldRange::Clamp(const Json& value, ReadContext& ctx) const {
  if (value.is_number()) {
    const double number = value.get<double>();
    // Returned as it is, so an integer stays stored as an integer and the field's reader sees the
    // type that was written.
    if (Contains(number)) return value;
    const double nearest = std::clamp(number, min, max);
    ctx.NoteClamped(NumberText(number) + " is out of the range " + Describe() + "; " +
                    NumberText(nearest) + " is used");
    if (value.is_number_float()) return nearest;
    return Json(static_cast<int64_t>(nearest < 0 ? std::ceil(nearest) : std::floor(nearest)));
  }
  // Starts from a copy and replaces children in place, so list positions, keys and values that are
  // not numbers survive. The Segment around each child makes its note name the child's own
  // pointer.
  Json out = value;
  if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) {
      ReadContext::Segment s(ctx, i);
      out[i] = Clamp(value[i], ctx);
    }
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      ReadContext::Segment s(ctx, key);
      out[key] = Clamp(member, ctx);
    }
  }
  return out;
}

// Walks the value as Clamp does but throws at the first number outside the range. Values that are
// not numbers pass; judging their type is left to the field's reader.
void FieldRange::Check(const Json& value, ReadContext& ctx) const {
  if (value.is_number()) {
    const double number = value.get<double>();
    if (!Contains(number))
      ctx.Fail(NumberText(number) + " is out of this field's range: " + Describe());
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) {
      ReadContext::Segment s(ctx, i);
      Check(value[i], ctx);
    }
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      ReadContext::Segment s(ctx, key);
      Check(member, ctx);
    }
  }
}

namespace schema {
Json Value(const char* jsonType, std::string title) {
  return {{"type", jsonType}, {"title", std::move(title)}};
}

Json Reference(const TypeInfo& type) {
  // The link uses the registered name, since it must match the key of the shared definition, while
  // the title shows the name authors use.
  return {{"$ref", "#/$defs/ref." + type.name()}, {"title", "reference to " + AuthoredName(type)}};
}

Json Record(const TypeInfo& type) {
  return {{"$ref", "#/$defs/fields." + type.name()}, {"title", type.name()}};
}

Json Enumeration(const EnumInfo& info) {
  Json names = Json::array();
  std::string title;
  for (auto& [n, v] : info.members) {
    names.push_back(n);
    title += (title.empty() ? "one of " : ", ") + n;
  }
  return {{"enum", names}, {"title", title}};
}

Json List(const Json& item) {
  std::string title = "list";
  // Titles nest: an item titled "number" gives "list of number", and a list of that "list of list
  // of number". An item without a title gives plain "list".
  if (item.contains("title")) title += " of " + item["title"].get<std::string>();
  return {{"type", "array"}, {"items", item}, {"title", title}};
}

Json Calls() {
  return {{"$ref", "#/$defs/calls"}, {"title", "calls"}};
}

// Rebuilds the schema with the range on each number it describes inline, recursing through items,
// properties and anyOf. A Vec3 is an anyOf of an object and a list, so both forms receive the
// bounds.
Json WithRange(Json field, const FieldRange& range) {
  if (!field.is_object()) return field;
  if (auto type = field.find("type");
      type != field.end() && type->is_string() && (*type == "number" || *type == "integer")) {
    // A bound is kept where the value's own type is narrower (an int's limits).
    auto bound = [&](const char* key, double value, bool isMin) {
      // An infinite side puts no keyword into the schema.
      if (!std::isfinite(value)) return;
      if (auto old = field.find(key); old != field.end() && old->is_number()) {
        // The tighter bound wins. An int's maximum of 2147483647 gives way to a range maximum of
        // 100000, but an unsigned type's minimum of 0 stays when the range starts at -1.
        const double held = old->get<double>();
        if (isMin ? held >= value : held <= value) return;
      }
      // Integer bounds round inwards, so 0.5 to 2.5 becomes 1 to 2. Adding the key leaves the
      // `type` iterator valid because this Json keeps its objects in a std::map.
      if (*type == "integer")
        field[key] = static_cast<int64_t>(isMin ? std::ceil(value) : std::floor(value));
      else
        field[key] = value;
    };
    bound("minimum", range.min, true);
    bound("maximum", range.max, false);
  }
  if (auto items = field.find("items"); items != field.end())
    *items = WithRange(std::move(*items), range);
  if (auto properties = field.find("properties"); properties != field.end())
    for (auto& [name, member] : properties->items()) member = WithRange(std::move(member), range);
  if (auto branches = field.find("anyOf"); branches != field.end())
    for (auto& branch : *branches) branch = WithRange(std::move(branch), range);
  return field;
}

std::string AuthoredName(const TypeInfo& type) {
  // Only a name with "<" in it, as a C++ template has, needs translating. The search covers the
  // types registered so far, so the answer can change as more are added; with no creatable
  // descendant the raw name is returned.
  if (type.name().find('<') == std::string::npos) return type.name();
  std::string names;
  for (const TypeInfo* t : TypeRegistry::Global().All())
    if (t->CanCreate() && t->IsA(type)) names += (names.empty() ? "" : " or ") + t->name();
  return names.empty() ? type.name() : names;
}
}  // namespace schema

// When two members share a value, the first one listed is returned. The pointer leads into
// `members` and is null for a value without a name.
const std::string* EnumInfo::NameOf(int64_t value) const {
  for (auto& [n, v] : members)
    if (v == value) return &n;
  return nullptr;
}

// The match is exact, including case.
std::optional<int64_t> EnumInfo::ValueOf(std::string_view memberName) const {
  for (auto& [n, v] : members)
    if (n == memberName) return v;
  return std::nullopt;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  // Compares addresses, which works because the registry keeps one TypeInfo per C++ type. A type
  // counts as being itself.
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

// Fields that name no objects have no `references` function and are skipped. `inherited` is handed
// down so that a field without a role of its own, such as one inside a nested record, reports the
// role of the field around it.
void TypeInfo::VisitReferences(const void* owner, const ReferenceVisitor& visit,
                               ReferenceRole inherited) const {
  for (const FieldInfo* f : AllFields())
    if (f->references) f->references(owner, inherited, visit);
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  // The base links lead from derived to base, so the chain is collected first and then walked
  // backwards: for C derived from B derived from A, the fields come out as A's, B's, C's. The
  // pointers lead into each type's own field list and hold only while that list does not grow.
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
  std::vector<const FieldInfo*> fields;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields_) fields.push_back(&f);
  return fields;
}

// Searches from the most derived type upwards, so a derived field is found before a base field of
// the same name.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (auto& f : t->fields_)
      if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (auto& m : t->methods_)
      if (m.name == name) return &m;
  return nullptr;
}

std::vector<const MethodInfo*> TypeInfo::AllMethods() const {
  // Going from derived to base and keeping the first of each name leaves the override in the list,
  // the same choice FindMethod makes.
  std::vector<const MethodInfo*> methods;
  for (const TypeInfo* t = this; t; t = t->base_)
    for (auto& m : t->methods_)
      if (std::none_of(methods.begin(), methods.end(),
                       [&](const MethodInfo* seen) { return seen->name == m.name; }))
        methods.push_back(&m);
  return methods;
}

nlohmann::ordered_json TypeInfo::DefaultFields() const {
  // A type that cannot be made on its own has no writer; the nullptr becomes a JSON null.
  if (!writeDefaults_) return nullptr;
  std::string text;
  JsonWriter writer(text);
  writeDefaults_(*this, writer);
  // Parsed into ordered_json to keep the order in which the fields were written; Json sorts its
  // keys by name.
  return nlohmann::ordered_json::parse(text);
}

void TypeInfo::ReadFields(void* owner, const Json& object, ReadContext& ctx) const {
  ReadFields(owner, object, ctx, {});
}

void TypeInfo::ReadFields(void* owner, const Json& object, ReadContext& ctx,
                          std::span<const std::string_view> skip) const {
  if (!object.is_object()) detail::Expected(object, ctx, "an object of " + name_ + " fields");
  // Members arrive sorted by key, not in file or declaration order, so a field's setter must not
  // count on another field having been read before it.
  for (auto& [key, value] : object.items()) {
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
    const FieldInfo* field = FindField(key);
    if (!field && ctx.ignoresUnknownMembers()) continue;
    // Lives outside the try block, so the context still points at this member while Recover runs.
    ReadContext::Segment s(ctx, key);
    try {
      if (!field) {
        std::vector<std::string> names;
        // The names are gathered only once the lookup has failed, to offer a near match in the
        // message.
        for (const FieldInfo* f : AllFields()) names.push_back(f->name);
        ctx.Fail("unknown field " + QuoteName(key) + " of " + name_ + Suggest(key, names));
      }
      field->read(owner, value, ctx);
    } catch (const ContentError& error) {
      // The default Recover throws again and ends the read at the first error. If an override
      // returns, the loop goes on with the next member, and the failed field may be left unread or
      // partly read.
      ctx.Recover(error);
    }
  }
}

void TypeInfo::WriteFields(const void* owner, JsonWriter& writer) const {
  writer.BeginObject();
  // Base fields come first, and every field is written, whether or not it differs from its
  // default.
  for (const FieldInfo* f : AllFields()) {
    writer.Key(f->name);
    f->write(owner, writer);
  }
  writer.EndObject();
}

// Both addresses must be in the form the fields expect: an Object* for object types, the record's
// own address for records. Own fields are copied before the bases' fields, the reverse of the
// writing order.
void TypeInfo::CopyFields(void* dst, const void* src, CopyContext& ctx) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (auto& f : t->fields_) f.copy(dst, src, ctx);
}

TypeRegistry& TypeRegistry::Global() {
  // Built on first use, which C++ makes thread-safe for a local static; later registrations get no
  // such protection from it. The entries are held by unique_ptr, so the lookup tables' pointers
  // stay good when r is returned.
  static TypeRegistry registry = [] {
    TypeRegistry r;
    // The root of every object type; a reference of this type accepts any object.
    r.Register<Object>("Object").create_ = nullptr;
    return r;
  }();
  return registry;
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  // Tested before anything is stored, so a clash leaves the registry as it was. Registering the
  // same C++ type again returns early in Register; this catches two different types under one
  // name.
  if (byName_.contains(info->name_))
    throw std::logic_error("type name registered twice: " + info->name_);
  // Taken before info is moved away. The object stays at the same address when types_ grows, which
  // the base links and both lookup tables depend on.
  TypeInfo& ref = *info;
  byCpp_.emplace(info->cppType_, &ref);
  byName_.emplace(info->name_, &ref);
  types_.push_back(std::move(info));
  return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  // The map's transparent hash takes the string_view directly, without building a std::string for
  // the lookup.
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  // Matches the exact C++ type and does not fall back to a base, so Of gives null for an object
  // whose own class is not registered.
  auto it = byCpp_.find(type);
  return it == byCpp_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  // A snapshot in registration order: types added later do not appear in it, but the pointers stay
  // valid as long as the registry lives.
  std::vector<const TypeInfo*> all;
  for (auto& t : types_) all.push_back(t.get());
  return all;
}

}  // namespace engine
