// StoredGameData: the saved variables (a record inside the storage system
// asset) and the save file's one-line JSON text. Save maps each variable's
// name, in list order, to a JSON string holding a track's level index in
// decimal or the variable's described fields (defaultValue, val) as a compact
// object, escaped as engine::JsonWriter does (pure ASCII); AnnounceSaved then
// writes "Added data [NAME - TEXT]" per variable of the last Save to the
// console, once the text is safely stored. See Load below.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "framework/storage/save_file_reader.h"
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
  // The "Added data" lines of the last Save, whose text is `saved` (the
  // text it returned); written only when the console has a sink.
  void AnnounceSaved(std::string_view saved);

  enum class LoadResult {
    Loaded,  // an object with members: the listed variables it names are loaded
    // The same, but the members of some of them could not be used (each
    // with a warning): those variables kept their values, or a track went
    // to level 0.
    PartlyLoaded,
    Empty,     // no data (an empty object, an empty or blank text)
    Unusable,  // anything else: not JSON, or not an object
  };
  // Takes any text. Unless it is a JSON object with members it writes "No
  // data found. Data system continues" and changes nothing. Otherwise, for
  // each listed variable whose name is a key, in list order: a track gets the
  // member's decimal int (0 when it is none) as CurrentLevelIndex; another
  // variable gets its same-named fields overwritten, without the setter
  // (members that name no field are skipped, so a newer build's file loads);
  // then its onValueChanged fires. Other keys are ignored. A member that is
  // not a JSON string, or not a valid field object for its variable, leaves
  // the variable as it was (not notified) with a warning naming the key.
  // Listeners may save or load again meanwhile. The save file's own shape is
  // read by a reader made for it (save_file_reader.h); whatever that reader
  // leaves goes to the general JSON parser, with the same outcome.
  LoadResult Load(std::string_view text);
  // The same through the general JSON parser alone (the reference the fast
  // reader is held to).
  LoadResult LoadThroughGeneralParser(std::string_view text);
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
    bool fieldsAscending = true;  // whether the field names come sorted
    // Each field's key as the save file holds it inside the variable's text:
    // \"name\": (quotes escaped once more).
    std::vector<std::string> storedKeys;
    // A spare object of the type: loading reads into it first, so a bad
    // member leaves the real variable untouched.
    std::unique_ptr<engine::Object> scratch;
  };

  TypeEntry& EntryFor(const Variable& variable);
  // Appends the variable's stored text to `out` (always lastText_, which
  // the value writer writes into) as the file holds it: the
  // inner object already escaped as the content of a JSON string.
  void AppendStoredText(Variable& variable, TypeEntry& entry, std::string& out);
  bool ApplyFields(Variable& variable, TypeEntry& entry, std::string_view text,
                   engine::ReadContext& context);
  // ApplyFields for a flat object the save file reader has read, without the general
  // parser; false when it cannot decide (the caller then runs ApplyFields).
  bool ApplyScalars(Variable& variable, TypeEntry& entry,
                    std::span<const MIRN::Systems::Storage::StoredScalar> scalars,
                    engine::ReadContext& context);
  // A member's text as the loader meets it: its content as it stands in the file
  // (escaped when `escaped`) and, when the reader made it out (`flat`), its flat object.
  struct StoredText {
    std::string_view content;
    bool escaped = false;
    bool flat = false;
    std::span<const MIRN::Systems::Storage::StoredScalar> scalars;
  };
  // Loads one member's stored text into its variable and notifies it; false
  // when the text could not be used (the warning is written): the variable
  // keeps its value, or a track goes to level 0 and is notified. `unescaped`
  // is room for the text once unescaped.
  bool LoadMember(Variable& variable, TypeEntry& entry, const StoredText& stored,
                  engine::ReadContext& context, std::string& unescaped);
  struct LoadScratch;
  // Load through the save file reader, with the buffers of `scratch`.
  LoadResult LoadThroughReader(std::string_view text, LoadScratch& scratch);

  std::vector<engine::Ref<Variable>> _dataVariables;

  // Reused between saves, so saving allocates only the output text.
  // The text being saved, built in place (values are written straight into
  // it) and handed out by Save, and where each variable's escaped name and
  // stored text are in it, for the "Added data" lines.
  std::string lastText_;
  size_t lastSize_ = 0;
  std::optional<engine::JsonWriter> valueWriter_;  // writes into lastText_
  std::string escaping_;
  struct Announced {
    size_t nameBegin, nameEnd, textBegin, textEnd;
  };
  std::vector<Announced> announced_;
  std::string line_;
  std::vector<std::unique_ptr<TypeEntry>> types_;

  // Kept between loads, so a load allocates nothing once they have grown. A
  // listener may load again while a load runs: the inner load then makes its own.
  struct LoadScratch {
    MIRN::Systems::Storage::SaveFileReader reader;
    std::string unescaped;
  };
  std::unique_ptr<LoadScratch> spareLoad_;
  std::vector<uint32_t> scalarOrder_;  // ApplyScalars' order of the members, by key
};
