// The UI draw list: what the canvases show, in drawing order, and where.
#include "platform/render/ui_draw_list.h"
#include "platform/core/reflection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

namespace engine {
namespace {

class UiDrawListTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::RegisterUiTypes(TypeRegistry::Global()); }

  // Without a parent the entity becomes a root. The RectTransform type is asked for at creation,
  // since the layout calls below work on it.
  Entity* Ui(const std::string& name, Entity* parent) {
    return scene.CreateEntity(name, parent ? &parent->transform() : nullptr,
                              TypeRegistry::Global().Find<ui::RectTransform>());
  }
  Entity* Canvas(const std::string& name, int sortingOrder = 0) {
    Entity* e = Ui(name, nullptr);
    e->AddComponent<ui::Canvas>()->SetSortingOrder(sortingOrder);
    return e;
  }
  // Anchors and pivot all sit at the middle, so centre is the offset from the parent's centre to
  // the box's centre, whatever the parent's size.
  Entity* ImageBox(const std::string& name, Entity* parent, Vec2 centre = {},
                   Vec2 size = {100, 100}) {
    Entity* e = Ui(name, parent);
    ui::GetRectTransform(*e)->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, centre, size);
    e->AddComponent<ui::Image>();
    return e;
  }
  // An entity with both an image and a text gives two items of the same name, so the text one is
  // marked.
  std::vector<std::string> Order() {
    std::vector<std::string> names;
    for (const UiDrawItem& item : CollectUiDrawItems(scene))
      names.push_back(item.graphic->entity().name() + (item.text ? " (text)" : ""));
    return names;
  }

  Scene scene;
};

TEST_F(UiDrawListTest, ParentsBeforeChildrenSiblingsInOrderCanvasesBySortingOrder) {
  Entity* main = Canvas("Main");
  Entity* a = ImageBox("A", main);
  ImageBox("A1", a);
  // Added after the child A1 was made, yet drawn before it: an entity's own graphics come before
  // those of its children.
  a->AddComponent<ui::Text>()->SetText("on A, after its image");
  ImageBox("B", main);
  ImageBox("Inactive", main)->SetActive(false);
  // The parent has just been deactivated, so the lookup needs true to find it.
  ImageBox("InactiveChild", scene.FindEntity("Inactive", true));
  ImageBox("Disabled", main)->GetComponent<ui::Image>()->SetEnabled(false);
  ImageBox("Clear", main)->GetComponent<ui::Image>()->SetColor({1, 1, 1, 0});
  Entity* faded = ImageBox("FadedOut", main);
  // A fader at 0 hides its own entity's image and the one below it, though both images keep their
  // own colour.
  faded->AddComponent<ui::GroupFader>()->SetAlpha(0);
  ImageBox("UnderFadedOut", faded);
  Entity* below = Canvas("Below", -1);  // made later, drawn first
  ImageBox("C", below);

  EXPECT_EQ(Order(), (std::vector<std::string>{"C", "A", "A (text)", "A1", "B"}));
}

TEST_F(UiDrawListTest, ItemsCarryTheEffectiveColourAndTheMapToScreenPixels) {
  Entity* main = Canvas("Main");
  auto* scaler = main->AddComponent<ui::CanvasScaler>();
  scaler->SetReferenceResolution({1080, 1920});
  // 540 / 1080 and 960 / 1920 are both 0.5, so the scale is one half whether width or height
  // decides.
  main->GetComponent<ui::Canvas>()->SetScreenSize({540, 960});  // half the reference
  Entity* group = ImageBox("Group", main, {100, 200}, {400, 300});
  group->AddComponent<ui::GroupFader>()->SetAlpha(0.5f);
  Entity* child = ImageBox("Child", group, {-50, 0}, {100, 50});
  child->GetComponent<ui::Image>()->SetColor({1, 0.5f, 0, 0.8f});
  // Stretches the child across only. The pivot is in the middle, so its centre stays where it was.
  child->transform().SetLocalScale({2, 1, 1});

  auto items = CollectUiDrawItems(scene);
  // The group's image comes first and the child's second.
  ASSERT_EQ(items.size(), 2u);
  const UiDrawItem& c = items[1];
  EXPECT_EQ(c.screenSize, (Vec2{540, 960}));
  // The child's alpha 0.8 times the group's 0.5 gives 0.4; the fader leaves the other channels as
  // they are.
  EXPECT_FLOAT_EQ(c.color.a, 0.4f);
  EXPECT_FLOAT_EQ(c.color.g, 0.5f);
  // The child's centre: canvas point (100 - 50, 200), half size, from the screen's centre.
  Vec2 centre = c.toScreen(c.rect.center());
  // 270 is half of the 540 pixels across, and (100 - 50) * 0.5 adds 25. Upwards it is 480 plus 200
  // * 0.5, so y grows towards the top.
  EXPECT_FLOAT_EQ(centre.x, 270 + 25);
  EXPECT_FLOAT_EQ(centre.y, 480 + 100);
  Vec2 topRight = c.toScreen(c.rect.max());
  EXPECT_FLOAT_EQ(topRight.x - centre.x, 50);  // 100 wide, scaled 2 across, at half size
  // The child is 50 high and not stretched this way: half of that is 25, at half size 12.5.
  EXPECT_FLOAT_EQ(topRight.y - centre.y, 12.5f);
}

}  // namespace
}  // namespace engine
