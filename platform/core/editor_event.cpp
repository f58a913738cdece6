/*
 * Reads lists of authored calls from JSON into AuthoredCall entries, writes their targets and
 * methods, and copies them from one list to another. ReadAuthoredCalls passes each element to
 * ReadCall, which resolves the target first, since the target's registered type decides which
 * method names and argument are accepted. A failure leaves ReadCall as a ContentError, which the
 * loop hands to the context before it goes on with the next element.
 */
#include "platform/core/editor_event.h"

namespace engine {
namespace detail {

namespace {

// One call of a list: {"target", "method", "arg"}.
AuthoredCall ReadCall(const Json& c, ReadContext& ctx, const TypeInfo& objectType) {
  if (!c.is_object()) Expected(c, ctx, "a call object");
  for (auto& [key, value] : c.items()) {
    if (key != "target" && key != "method" && key != "arg") {
      ReadContext::Segment s(ctx, key);
      ctx.Fail("unknown member \"" + key + "\" of a call (expected target, method, arg)");
    }
  }
  if (!c.contains("target")) ctx.Fail("a call needs a \"target\"");
  if (!c.contains("method") || !c["method"].is_string()) ctx.Fail("a call needs a \"method\" name");
  AuthoredCall call;
  Object* target;
  {
    ReadContext::Segment s(ctx, "target");
    target = ctx.ResolveReference(c["target"], objectType);
  }
  // Looked up from the object itself: objectType is just the base Object and would not offer the
  // operations of a derived type.
  const TypeInfo* type = TypeRegistry::Global().Of(*target);
  std::string method = c["method"].get<std::string>();
  {
    ReadContext::Segment s(ctx, "method");
    if (!type) ctx.Fail("the target's type is not registered");
    call.method = type->FindMethod(method);
    if (!call.method) {
      // Gathered only on failure: the joined text lists the operations in the message, the vector
      // feeds Suggest.
      std::string known;
      std::vector<std::string> names;
      for (auto* m : type->AllMethods()) {
        known += (known.empty() ? "" : ", ") + m->name;
        names.push_back(m->name);
      }
      ctx.Fail(type->name() + " has no operation " + QuoteName(method) + Suggest(method, names) +
               (known.empty() ? std::string(" (it has none)") : " (it has: " + known + ")"));
    }
  }
  if (call.method->takesArg()) {
    if (!c.contains("arg"))
      ctx.Fail("operation " + method + " needs an \"arg\" (" + call.method->argDescription() + ")");
    ReadContext::Segment a(ctx, "arg");
    call.arg = call.method->parseArg(c["arg"], ctx);
    // checkArg is optional. It sees the parsed argument together with the actual target, and an
    // empty string means no problem.
    if (call.method->checkArg)
      if (std::string problem = call.method->checkArg(*target, call.arg.get()); !problem.empty())
        ctx.Fail(problem);
  } else if (c.contains("arg")) {
    ReadContext::Segment a(ctx, "arg");
    ctx.Fail("operation " + method + " takes no argument");
  }
  call.target = target;
  return call;
}

}  // namespace

// Every call is read even when an earlier one is wrong: the context keeps
// each error (the content loader reports them all) and the bad call is left out.
void ReadAuthoredCalls(std::vector<AuthoredCall>& calls, const Json& j, ReadContext& ctx) {
  if (!j.is_array()) Expected(j, ctx, "a list of calls");
  const TypeInfo* objectType = TypeRegistry::Global().Find<Object>();
  if (!objectType) throw std::logic_error("the Object type is not registered");
  // Collected apart so that `calls` keeps its old content when an exception leaves this function.
  // Of three elements with a bad second one, the first and third remain, in order.
  std::vector<AuthoredCall> result;
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      // Declared inside the try, so unwinding has already ended this segment when Recover runs.
      ReadContext::Segment item(ctx, i);
      result.push_back(ReadCall(j[i], ctx, *objectType));
    } catch (const ContentError& error) {
      ctx.Recover(error);
    }
  }
  calls = std::move(result);
}

void WriteAuthoredCalls(const std::vector<AuthoredCall>& calls, JsonWriter& w) {
  w.BeginArray();
  for (auto& c : calls) {
    w.BeginObject();
    w.Key("target");
    // A destroyed target gives null here, just like an empty one.
    if (Object* t = c.target.get())
      w.String(t->name());
    else
      w.Null();
    w.Key("method");
    w.String(c.method ? c.method->name : "");
    w.EndObject();
  }
  w.EndArray();
}

// The plain copy shares each parsed argument with `src`, as `arg` is a shared_ptr. Only live
// targets are then remapped through the context.
void CopyAuthoredCalls(std::vector<AuthoredCall>& dst, const std::vector<AuthoredCall>& src,
                       CopyContext& ctx) {
  dst = src;
  for (auto& c : dst)
    if (Object* t = c.target.get()) c.target = ctx.Remap(t);
}

}  // namespace detail
}  // namespace engine
