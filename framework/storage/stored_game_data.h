// StoredGameData: the list of saved variables (stored inside the storage
// system asset) and the save file's text form.
//
// Save gives one line of JSON: an object mapping each listed variable's
// name, in list order, to a JSON string holding, for an upgrade track, its
// level index in decimal, and for any other variable its stored fields (the
// reflection description the content loader uses: defaultValue then val) as
// a compact JSON object. Strings are escaped as engine::JsonWriter does, so
// the file is pure ASCII. Each variable also writes the console line
// "Added data [NAME - TEXT]".
//
// Load takes any text. Unless it is a JSON object with members it writes
// "No data found. Data system continues" and changes nothing. Otherwise,
// for each listed variable in list order whose name is a key: a track gets
// the member's decimal int (0 when it is not one) as CurrentLevelIndex;
// another variable has its same-named fields overwritten without the value
// setter; then its onValueChanged fires. Keys of no listed variable are
// ignored. A member that is not a JSON string, or not a valid field object
// for its variable, leaves that variable as it was (not notified) with a
// warning naming the key. Listeners may save or load again while it runs.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "framework/variables/variable.h"
#include "platform/core/content_report.h"
#include "platform/core/json_writer.h"
#include "platform/core/reflection.h"

class UpgradeSystem;

class StoredGameData {
 public:
  using Variable = MIRN::Systems::Core::ReactiveVariables::Variable;

  static void Describe(engine::TypeBuilder<StoredGameData>& t);

  StoredGameData() = default;
  StoredGameData(const StoredGameData&) = delete;
  StoredGameData& operator=(const StoredGameData&) = delete;
  ~StoredGameData();

  std::string Save();
  void Load(std::string_view text);
  // ResetValue on every listed variable, in list order.
  void Reset();

  // Errors for entries that name no variable and for two entries with the
  // same name (their keys in the file would collide).
  void Validate(engine::ContentReport& report, const std::string& owner) const;

  std::vector<engine::Ref<Variable>>& dataVariables() { return _dataVariables; }
  const std::vector<engine::Ref<Variable>>& dataVariables() const { return _dataVariables; }

  // Deepest JSON nesting the reader accepts.
  static constexpr int kMaxDepth = 64;

 private:
  // What saving and loading need to know about one variable type, found once.
  struct TypeEntry {
    const std::type_info* cppType;
    const engine::TypeInfo* info;  // null when the type is not registered
    bool isTrack;
    std::vector<const engine::FieldInfo*> fields;
    // A spare object of the type: loading reads into it first, so a bad
    // member leaves the real variable untouched.
    std::unique_ptr<engine::Object> scratch;
  };

  TypeEntry& EntryFor(const Variable& variable);
  void AppendStoredText(Variable& variable, TypeEntry& entry, std::string& out);
  bool ApplyFields(Variable& variable, TypeEntry& entry, std::string_view text,
                   engine::ReadContext& context);

  std::vector<engine::Ref<Variable>> _dataVariables;

  // Reused between saves, so saving allocates only the output text.
  std::string inner_;
  std::string line_;
  std::optional<engine::JsonWriter> innerWriter_;
  size_t lastSize_ = 0;
  std::vector<std::unique_ptr<TypeEntry>> types_;
};
