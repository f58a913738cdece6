#include "framework/storage/stored_game_data.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "framework/core/events.h"
#include "framework/core/log.h"
#include "framework/variables/upgrade_system.h"
#include "framework/variables/value_text.h"
#include "platform/core/console.h"

using MIRN::Systems::Core::ReactiveVariables::ParseDecimalInt;
using MIRN::Systems::Utility::Log;
using MIRN::Systems::Utility::CallbackExtensions::Fire;

namespace {

// Whether no array or object in the text nests deeper than `maxDepth`. A
// scan of the bytes costs less than the parser's per-token callback.
bool NestingWithin(std::string_view text, int maxDepth) {
  // Counts open brackets outside strings. With maxDepth 2, [[1]] passes and [[[1]]] stops at the
  // third bracket. Whether brackets match in kind or number is not checked; the parser refuses
  // such text.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the byte after a backslash: in "a\"[" the escaped quote does not end the string, so
      // the bracket after it is not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Keys written more than once in one object, as content refuses them: at
// the top level (`topLevel`, each named once) or nested (`nested`, the first).
struct RepeatedKeys {
  std::vector<std::string> topLevel;
  std::string nested;
};

// Parses with the nesting depth capped (the parser recurses per level);
// nothing when the text is not JSON.
std::optional<engine::Json> ParseCapped(std::string_view text, std::string* problem = nullptr,
                                        RepeatedKeys* repeated = nullptr) {
  if (!NestingWithin(text, StoredGameData::kMaxDepth)) {
    if (problem)
      *problem = "nesting deeper than " + std::to_string(StoredGameData::kMaxDepth) + " levels";
    return std::nullopt;
  }
  try {
    if (!repeated) return engine::Json::parse(text.begin(), text.end());
    // The keys of each open object, to find one written twice.
    std::vector<std::vector<std::string>> open;
    auto watch = [&](int depth, engine::Json::parse_event_t event, engine::Json& parsed) {
      using Event = engine::Json::parse_event_t;
      if (event == Event::object_start) open.emplace_back();
      if (event == Event::object_end && !open.empty()) open.pop_back();
      if (event == Event::key && !open.empty()) {
        const std::string& key = parsed.get_ref<const std::string&>();
        auto& keys = open.back();
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
          keys.push_back(key);
        } else if (depth == 1) {
          if (std::find(repeated->topLevel.begin(), repeated->topLevel.end(), key) ==
              repeated->topLevel.end())
            repeated->topLevel.push_back(key);
        } else if (repeated->nested.empty()) {
          repeated->nested = key;
        }
      }
      return true;
    };
    return engine::Json::parse(text.begin(), text.end(), watch);
  } catch (const engine::Json::exception& e) {
    if (problem) {
      std::string what = e.what();
      if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
      *problem = what;
    }
    return std::nullopt;
  }
}

void WarnUnused(const std::string& key, const std::string& reason) {
  Log::Warning("Saved data for \"" + key + "\" is not used (" + reason + "); \"" + key +
               "\" keeps its value");
}

}  // namespace

void StoredGameData::Describe(engine::TypeBuilder<StoredGameData>& t) {
  t.Field("_dataVariables", &StoredGameData::_dataVariables,
          "Variables written to the save file, by name", engine::ReferenceRole::Saves);
}

StoredGameData::~StoredGameData() = default;

namespace {

// Whether `text` needs no escape in a JSON string (printable ASCII without
// quote or backslash).
bool IsPlain(std::string_view text) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time, the last eight overlapping those before. A byte
    // is flagged when it is a quote, a backslash, below 32 or above 126; the
    // flags of borrows and carries never reach a byte that has none below it.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    auto flagged = [](const char* p) {
      uint64_t x;
      std::memcpy(&x, p, 8);
      const uint64_t quote = x ^ (kOnes * '"');
      const uint64_t backslash = x ^ (kOnes * '\\');
      return (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
              ((x - kOnes * 32) & ~x) | ((x & ~kHighs) + kOnes) | x) &
             kHighs;
    };
    if (text.size() >= 8) {
      for (; i + 8 <= text.size(); i += 8)
        if (flagged(text.data() + i)) return false;
      return i == text.size() || !flagged(text.data() + text.size() - 8);
    }
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 || c == '"' ||
        c == '\\')
      return false;
  }
  return true;
}

// Appends JSON text (printable ASCII, as JsonWriter writes it) as the
// content of a JSON string: only quotes and backslashes need escaping.
void AppendAsStringContent(std::string& out, std::string_view json) {
  size_t start = 0;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c != '"' && c != '\\') continue;
    out.append(json.data() + start, i - start);
    out.push_back('\\');
    out.push_back(c);
    start = i + 1;
  }
  out.append(json.data() + start, json.size() - start);
}

// Whether a JSON value as JsonWriter writes it holds a quote or a backslash.
// Numbers and the words true, false and null hold neither.
bool HoldsQuoteOrBackslash(std::string_view value) {
  if (value.empty()) return false;
  const char first = value.front();
  if (first == '-' || (first >= '0' && first <= '9') || first == 't' || first == 'f' ||
      first == 'n')
    return false;
  for (char c : value)
    if (c == '"' || c == '\\') return true;
  return false;
}

// A name as a JSON string (with its quotes).
void AppendName(std::string& out, std::string_view name) {
  if (IsPlain(name)) {
    const size_t at = out.size();
    out.resize(at + name.size() + 2);
    char* p = out.data() + at;
    *p = '"';
    std::memcpy(p + 1, name.data(), name.size());
    p[name.size() + 1] = '"';
  } else {
    engine::JsonWriter::AppendEscaped(out, name);
  }
}

}  // namespace

StoredGameData::TypeEntry& StoredGameData::EntryFor(const Variable& variable) {
  const std::type_info& type = typeid(variable);
  // The same type object first: comparing type_info by name costs a strcmp.
  for (auto& entry : types_)
    if (entry->cppType == &type) return *entry;
  for (auto& entry : types_)
    if (*entry->cppType == type) return *entry;
  auto entry = std::make_unique<TypeEntry>();
  entry->cppType = &type;
  entry->info = engine::TypeRegistry::Global().Find(std::type_index(type));
  entry->isTrack = dynamic_cast<const UpgradeSystem*>(&variable) != nullptr;
  if (entry->info) entry->fields = entry->info->AllFields();
  for (size_t i = 1; i < entry->fields.size(); ++i)
    entry->fieldsAscending &= entry->fields[i - 1]->name < entry->fields[i]->name;
  // The opening brace or the comma before each key goes with it: one append.
  for (const engine::FieldInfo* field : entry->fields) {
    std::string key(entry->storedKeys.empty() ? "{" : ",");
    engine::JsonWriter::AppendEscaped(key, field->name);
    key.push_back(':');
    std::string stored;
    AppendAsStringContent(stored, key);
    entry->storedKeys.push_back(std::move(stored));
  }
  types_.push_back(std::move(entry));
  return *types_.back();
}

void StoredGameData::AppendStoredText(Variable& variable, TypeEntry& entry, std::string& out) {
  if (entry.isTrack) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits,
                                static_cast<UpgradeSystem&>(variable).CurrentLevelIndex());
    out.append(digits, result.ptr);
    return;
  }
  // Each field's value is written alone, straight into the text, and
  // escaped where it holds quotes (texts, nested objects). The writer keeps
  // its nesting stack between values; a write that threw half-way leaves it
  // unbalanced, so it is made afresh after a failure.
  if (!valueWriter_) valueWriter_.emplace(out);
  if (entry.fields.empty()) out.push_back('{');
  try {
    for (size_t i = 0; i < entry.fields.size(); ++i) {
      out.append(entry.storedKeys[i]);
      const size_t from = out.size();
      entry.fields[i]->write(static_cast<const engine::Object*>(&variable), *valueWriter_);
      if (HoldsQuoteOrBackslash(std::string_view(out).substr(from))) {
        escaping_.assign(out, from);
        out.resize(from);
        AppendAsStringContent(out, escaping_);
      }
    }
  } catch (...) {
    valueWriter_.reset();
    throw;
  }
  out.push_back('}');
}

std::string StoredGameData::Save() {
  std::string& out = lastText_;
  out.clear();
  out.reserve(lastSize_ + 2);
  out.push_back('{');
  announced_.clear();
  bool first = true;
  for (size_t i = 0; i < _dataVariables.size(); ++i) {
    Variable* variable = _dataVariables[i].get();
    if (!variable) continue;
    if (!first) out.push_back(',');
    first = false;
    Announced at;
    at.nameBegin = out.size() + 1;
    AppendName(out, variable->name());
    at.nameEnd = out.size() - 1;
    out.append(":\"", 2);
    at.textBegin = out.size();
    AppendStoredText(*variable, EntryFor(*variable), out);
    at.textEnd = out.size();
    out.push_back('"');
    announced_.push_back(at);
  }
  out.push_back('}');
  lastSize_ = out.size();
  return std::move(lastText_);
}

void StoredGameData::AnnounceSaved(std::string_view text) {
  if (!engine::Console::HasSinks()) return;  // nobody would read the lines
  for (const Announced& at : announced_) {
    if (at.textEnd >= text.size()) return;  // not the text of the last save
    line_.assign("Added data [");
    MIRN::Systems::Storage::AppendUnescaped(text.substr(at.nameBegin, at.nameEnd - at.nameBegin),
                                            line_);
    line_.append(" - ");
    MIRN::Systems::Storage::AppendUnescaped(text.substr(at.textBegin, at.textEnd - at.textBegin),
                                            line_);
    line_.push_back(']');
    engine::Console::Info(line_);
  }
}

bool StoredGameData::ApplyFields(Variable& variable, TypeEntry& entry, std::string_view text,
                                 engine::ReadContext& context) {
  const std::string& key = variable.name();
  std::string problem;
  RepeatedKeys repeated;
  std::optional<engine::Json> fields = ParseCapped(text, &problem, &repeated);
  if (!fields) {
    WarnUnused(key, "its text is not JSON: " + problem);
    return false;
  }
  if (!repeated.topLevel.empty() || !repeated.nested.empty()) {
    const std::string& twice =
        repeated.topLevel.empty() ? repeated.nested : repeated.topLevel.front();
    WarnUnused(key, "its member \"" + twice + "\" is given twice");
    return false;
  }
  if (!fields->is_object()) {
    WarnUnused(key, "its text is " + engine::JsonTypeName(*fields) + ", not an object of fields");
    return false;
  }
  if (!entry.info) {
    WarnUnused(key, "its type is not registered");
    return false;
  }
  engine::Object* target = &variable;
  context.clamped().clear();  // of a flat read that gave up
  if (!entry.scratch && entry.info->CanCreate()) entry.scratch = entry.info->Create();
  engine::CopyContext copy;
  if (entry.scratch) entry.info->CopyFields(entry.scratch.get(), target, copy);
  try {
    context.IgnoreUnknownMembers(true);
    entry.info->ReadFields(entry.scratch ? entry.scratch.get() : target, *fields, context);
  } catch (const engine::ContentError& e) {
    WarnUnused(key, (e.pointer().empty() ? std::string() : e.pointer() + ": ") + e.detail());
    return false;
  }
  if (entry.scratch) entry.info->CopyFields(target, entry.scratch.get(), copy);
  return true;
}

bool StoredGameData::ApplyScalars(Variable& variable, TypeEntry& entry,
                                  std::span<const MIRN::Systems::Storage::StoredScalar> scalars,
                                  engine::ReadContext& context) {
  using MIRN::Systems::Storage::SameText;
  if (!entry.info || !entry.scratch) return false;
  // The writer's members are the fields, in field order.
  bool asWritten = scalars.size() <= entry.fields.size();
  for (size_t k = 0; k < scalars.size() && asWritten; ++k)
    asWritten = SameText(entry.fields[k]->name, scalars[k].key);
  // The general parser reads the members in the order of their keys (which
  // decides the order of the out-of-range notes) and refuses a key given
  // twice (it then says so). Fields named in sorted order are read as written.
  std::vector<uint32_t>& order = scalarOrder_;
  order.clear();
  bool sorted = asWritten && entry.fieldsAscending;
  if (!sorted) {
    for (uint32_t i = 0; i < scalars.size(); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return scalars[a].key < scalars[b].key; });
    for (size_t i = 1; i < order.size(); ++i)
      if (scalars[order[i - 1]].key == scalars[order[i]].key) return false;
  }
  engine::Object* target = &variable;
  engine::CopyContext copy;
  entry.info->CopyFields(entry.scratch.get(), target, copy);
  try {
    for (size_t k = 0; k < scalars.size(); ++k) {
      const auto& scalar = scalars[sorted ? k : order[k]];
      const engine::FieldInfo* field = nullptr;
      if (sorted) {
        field = entry.fields[k];
      } else {
        for (const engine::FieldInfo* candidate : entry.fields)
          if (SameText(candidate->name, scalar.key)) field = candidate;
      }
      if (!field) continue;  // a member of a newer build
      // The member's name goes into the path only for a note on a number out
      // of range: the note is made again, with it (errors go to the general path).
      const size_t notes = context.clamped().size();
      const engine::Json value = scalar.ToJson();
      field->read(entry.scratch.get(), value, context);
      if (context.clamped().size() != notes) {
        context.clamped().resize(notes);
        engine::ReadContext::Segment segment(context, std::string(scalar.key));
        field->read(entry.scratch.get(), value, context);
      }
    }
  } catch (const engine::ContentError&) {
    return false;  // the general path says what is wrong
  }
  entry.info->CopyFields(target, entry.scratch.get(), copy);
  return true;
}

bool StoredGameData::LoadMember(Variable& variable, TypeEntry& entry, const StoredText& stored,
                                engine::ReadContext& context, std::string& unescaped) {
  // The text itself, unescaped only when asked for (the reader has checked its escapes).
  auto text = [&]() -> std::string_view {
    if (!stored.escaped) return stored.content;
    unescaped.clear();
    MIRN::Systems::Storage::AppendUnescaped(stored.content, unescaped);
    return unescaped;
  };
  if (entry.isTrack) {
    int index = 0;
    const std::string_view level = text();
    if (!ParseDecimalInt(level, index)) {
      index = 0;
      Log::Warning("Saved level of upgrade track \"" + variable.name() + "\" is not an int (\"" +
                   std::string(level) + "\"); it starts at level 0");
      static_cast<UpgradeSystem&>(variable).SetCurrentLevelIndex(index);
      Fire(variable.onValueChanged);
      return false;
    }
    // A level the track does not have is brought to the nearest one it has
    // (the track warns); a copy of the file keeps the level it held.
    auto& track = static_cast<UpgradeSystem&>(variable);
    track.SetCurrentLevelIndex(index);
    if (track.CurrentLevelIndex() != index) {
      Fire(variable.onValueChanged);
      return false;
    }
  } else {
    // The spare object is made before the flat read needs it.
    if (!entry.scratch && entry.info && entry.info->CanCreate())
      entry.scratch = entry.info->Create();
    context.clamped().clear();
    if (!(stored.flat && ApplyScalars(variable, entry, stored.scalars, context)) &&
        !ApplyFields(variable, entry, text(), context))
      return false;
    // Numbers out of range were brought to the nearest in range: said once
    // for the variable, and a copy of the file keeps what it held.
    if (!context.clamped().empty()) {
      std::string what;
      for (const std::string& note : context.clamped()) what += (what.empty() ? "" : ", ") + note;
      Log::Warning("Saved data for \"" + variable.name() + "\" is out of range (" + what + ")");
      Fire(variable.onValueChanged);
      return false;
    }
  }
  Fire(variable.onValueChanged);
  return true;
}

StoredGameData::LoadResult StoredGameData::Load(std::string_view text) {
  // The kept scratch, unless an outer load (whose listener runs this one) holds it.
  std::unique_ptr<LoadScratch> scratch = std::move(spareLoad_);
  if (!scratch) scratch = std::make_unique<LoadScratch>();
  const LoadResult result = LoadThroughReader(text, *scratch);
  if (!spareLoad_) spareLoad_ = std::move(scratch);
  return result;
}

StoredGameData::LoadResult StoredGameData::LoadThroughReader(std::string_view text,
                                                             LoadScratch& scratch) {
  using MIRN::Systems::Storage::SameText;
  using MIRN::Systems::Storage::SaveFileMember;
  MIRN::Systems::Storage::SaveFileReader& reader = scratch.reader;
  if (!reader.Read(text)) return LoadThroughGeneralParser(text);
  if (reader.empty()) {
    engine::Console::Info("No data found. Data system continues");
    return LoadResult::Empty;
  }
  // The file as this build writes it: its keys are the listed variables'
  // names in list order, each once, and are read in turn without lookups.
  bool inOrder = true;
  size_t next = 0;
  for (size_t i = 0; i < _dataVariables.size() && inOrder; ++i) {
    const Variable* variable = _dataVariables[i].get();
    if (!variable) continue;
    inOrder = next < reader.count() && SameText(reader.MemberAt(next).key, variable->name());
    ++next;
  }
  inOrder = inOrder && next == reader.count();
  next = 0;
  engine::ReadContext context;
  context.IgnoreUnknownMembers(true);
  context.ClampOutOfRange(true);
  bool whole = true;
  // By index: a listener may run anything, even code that edits the list.
  for (size_t i = 0; i < _dataVariables.size(); ++i) {
    Variable* variable = _dataVariables[i].get();
    if (!variable) continue;
    bool repeated = false;
    const SaveFileMember* member = nullptr;
    // Checked again: a listener of a variable loaded before may edit the list.
    if (inOrder && next < reader.count() && SameText(reader.MemberAt(next).key, variable->name())) {
      member = &reader.MemberAt(next++);
    } else {
      inOrder = false;
      member = reader.Find(variable->name(), &repeated);
    }
    if (!member) continue;
    if (repeated) {
      WarnUnused(variable->name(), "its key is given twice in the file");
      whole = false;
      continue;
    }
    const StoredText stored{member->content, member->escaped, member->flat,
                            reader.ScalarsOf(*member)};
    whole &= LoadMember(*variable, EntryFor(*variable), stored, context, scratch.unescaped);
  }
  return whole ? LoadResult::Loaded : LoadResult::PartlyLoaded;
}

StoredGameData::LoadResult StoredGameData::LoadThroughGeneralParser(std::string_view text) {
  RepeatedKeys repeated;
  std::optional<engine::Json> document = ParseCapped(text, nullptr, &repeated);
  if (!document || !document->is_object() || document->empty()) {
    engine::Console::Info("No data found. Data system continues");
    if (document && document->is_object()) return LoadResult::Empty;
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    return blank ? LoadResult::Empty : LoadResult::Unusable;
  }
  engine::ReadContext context;  // reused: its path stack keeps its capacity
  context.IgnoreUnknownMembers(true);
  context.ClampOutOfRange(true);
  std::string unescaped;  // unused: the parser has unescaped the texts
  bool whole = true;
  // By index: a listener may run anything, even code that edits the list.
  for (size_t i = 0; i < _dataVariables.size(); ++i) {
    Variable* variable = _dataVariables[i].get();
    if (!variable) continue;
    auto member = document->find(variable->name());
    if (member == document->end()) continue;
    if (std::find(repeated.topLevel.begin(), repeated.topLevel.end(), variable->name()) !=
        repeated.topLevel.end()) {
      WarnUnused(variable->name(), "its key is given twice in the file");
      whole = false;
      continue;
    }
    if (!member->is_string()) {
      WarnUnused(variable->name(),
                 "the value is " + engine::JsonTypeName(*member) + ", not a text");
      whole = false;
      continue;
    }
    const StoredText stored{member->get_ref<const std::string&>(), false, false, {}};
    whole &= LoadMember(*variable, EntryFor(*variable), stored, context, unescaped);
  }
  return whole ? LoadResult::Loaded : LoadResult::PartlyLoaded;
}

// Changes the variables only; the file follows with the next save.
void StoredGameData::Reset() {
  for (size_t i = 0; i < _dataVariables.size(); ++i)
    if (Variable* variable = _dataVariables[i].get()) variable->ResetValue();
}

void StoredGameData::Validate(engine::ContentReport& report, const std::string& owner) const {
  std::unordered_map<std::string, size_t> seen;
  for (size_t i = 0; i < _dataVariables.size(); ++i) {
    const Variable* variable = _dataVariables[i].get();
    const std::string where = owner + "/_gameData/_dataVariables/" + std::to_string(i);
    if (!variable) {
      report.Error(where, "names no variable");
      continue;
    }
    // emplace keeps the first index: with one name at entries 0, 2 and 5, both 2 and 5 are
    // reported against 0.
    auto [it, added] = seen.emplace(variable->name(), i);
    if (!added)
      report.Error(where, "\"" + variable->name() + "\" is listed twice (also entry " +
                              std::to_string(it->second) +
                              "); each saved variable needs its own name, its key in the file");
  }
}
