// EditorEvent: a callback list whose entries can also be authored.
//
// Authored entries are calls written in content: a target object, the name of
// an operation the target's type describes (TypeBuilder::Method) and an
// optional fixed argument:
//   "onClick": [{"target": "Coins", "method": "Add", "arg": 10}]
// Invoke runs the authored calls first (skipping destroyed targets), in
// authored order, then the run-time callbacks added with AddListener, which
// behave as a CallbackList (snapshot at the start of the fire).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/reflection.h"

namespace engine {

struct AuthoredCall {
  Ref<Object> target;
  const MethodInfo* method = nullptr;
  std::shared_ptr<void> arg;  // null when the method takes none

  void Call() const {
    if (Object* t = target.get()) method->invoke(t, arg.get());
  }
};

template <class... Args>
class EditorEvent {
 public:
  void AddListener(const Callback<Args...>& callback) { listeners_.Add(callback); }
  void RemoveListener(const Callback<Args...>& callback) { listeners_.Remove(callback); }
  void RemoveAllListeners() { listeners_.Clear(); }

  void Invoke(Args... args) const {
    if (!calls_.empty()) {
      // Copy so that a call that changes the list does not disturb this run.
      auto calls = calls_;
      for (auto& call : calls) call.Call();
    }
    listeners_.Fire(args...);
  }

  std::vector<AuthoredCall>& calls() { return calls_; }
  const std::vector<AuthoredCall>& calls() const { return calls_; }
  const CallbackList<Args...>& listeners() const { return listeners_; }

 private:
  std::vector<AuthoredCall> calls_;
  CallbackList<Args...> listeners_;
};

namespace detail {
void ReadAuthoredCalls(std::vector<AuthoredCall>& calls, const Json& j, ReadContext& ctx);
void WriteAuthoredCalls(const std::vector<AuthoredCall>& calls, JsonWriter& w);
void CopyAuthoredCalls(std::vector<AuthoredCall>& dst, const std::vector<AuthoredCall>& src,
                       CopyContext& ctx);
// Each call's target, in the role of its operation (else in `role`).
inline void VisitAuthoredCalls(const std::vector<AuthoredCall>& calls, ReferenceRole role,
                               const ReferenceVisitor& visit) {
  for (auto& call : calls)
    if (const Object* target = call.target.get())
      visit(*target,
            call.method && call.method->role != ReferenceRole::None ? call.method->role : role);
}
}  // namespace detail

template <class... Args>
struct FieldTraits<EditorEvent<Args...>> {
  static std::string Describe() {
    return "a list of calls ([{\"target\": ..., \"method\": \"Name\", \"arg\": ...}])";
  }
  static Json Schema() { return schema::Calls(); }
  static void Read(EditorEvent<Args...>& v, const Json& j, ReadContext& ctx) {
    detail::ReadAuthoredCalls(v.calls(), j, ctx);
  }
  static void Write(const EditorEvent<Args...>& v, JsonWriter& w) {
    detail::WriteAuthoredCalls(v.calls(), w);
  }
  static void Copy(EditorEvent<Args...>& dst, const EditorEvent<Args...>& src, CopyContext& ctx) {
    detail::CopyAuthoredCalls(dst.calls(), src.calls(), ctx);
  }
  static void VisitReferences(const EditorEvent<Args...>& v, ReferenceRole role,
                              const ReferenceVisitor& visit) {
    detail::VisitAuthoredCalls(v.calls(), role, visit);
  }
};

}  // namespace engine
