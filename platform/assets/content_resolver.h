// ContentLoader::Resolver: the read context fields are read through. It
// resolves the references written in one tree (or in an asset, with no
// tree) and keeps each problem for the loader's report. Private to the
// loader's sources.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/content_loader.h"

namespace engine {

// A read context positioned at a JSON pointer given as text.
class PositionedContext : public ReadContext {
 public:
  PositionedContext(std::string file, const std::string& pointer);
};

// Marks an error caused by an earlier one (a reference to an asset that
// could not be made): not reported again.
class ContentLoader::FollowOnError : public ContentError {
 public:
  using ContentError::ContentError;
};

class ContentLoader::Resolver : public PositionedContext {
 public:
  // `aliases`: the template copies the reference was written in (see
  // CopyAlias); `inTemplate`: the tree is a template's, whose references may
  // not reach into another template's entities.
  Resolver(ContentLoader& loader, std::string file, const std::string& pointer,
           const std::vector<Entity*>* treeRoots, std::string where,
           const CopyAlias* aliases = nullptr, bool inTemplate = false);

  void Recover(const ContentError& error) override { loader_.Report(error, where_); }
  Object* ResolveReference(const Json& value, const TypeInfo& expected) override;

 private:
  [[noreturn]] void FailFollowOn(const std::string& name);
  Object* FindAsset(const std::string& name, const TypeInfo& expected);
  void CheckType(const Object& o, const TypeInfo& expected, const std::string& what);
  Entity* FindEntity(const std::string& path);
  Object* FindInTree(const std::string& text, const TypeInfo& expected);
  // " (did you mean ...?)" for a path whose first missing step is misspelt.
  std::string SuggestPath(const std::string& path) const;
  std::string RootNames() const;

  static inline const std::vector<Entity*> kNoRoots;
  ContentLoader& loader_;
  const std::vector<Entity*>& roots_;
  std::string where_;
  const CopyAlias* aliases_;
  bool inTemplate_;
};

}  // namespace engine
