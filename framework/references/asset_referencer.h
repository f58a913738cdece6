// AssetReferencer: keeps a list of asset objects referenced from the scene,
// so that they are loaded with it. It has no behaviour of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace MIRN::Systems::References {

class AssetReferencer : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<AssetReferencer>& t) {
    t.Field("_folder", &AssetReferencer::_folder,
            "Folder the assets were gathered from (a note for authors)");
    t.Field("assets", &AssetReferencer::assets, "Assets kept loaded with the scene");
  }

  std::string _folder;
  std::vector<engine::Ref<engine::AssetObject>> assets;
};

// ListWrapper<T>: a storable plain object holding one list.
template <class T>
struct ListWrapper {
  static void Describe(engine::TypeBuilder<ListWrapper>& t) {
    t.Field("values", &ListWrapper::values, "The list's items");
  }
  std::vector<T> values;
};

}  // namespace MIRN::Systems::References
