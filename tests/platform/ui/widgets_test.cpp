/*
 * Checks slider values and text wrapping. The slider tests share one slider and a list that its
 * listener fills, so they can compare the value the slider reports with the changes it announced.
 * Wrapping is tested first as a bare function, against a table of line starts, and then through a
 * text component whose breaks must follow its rect, wrap flag and font metrics.
 */
#include <cmath>

#include "platform/ui/basic_text.h"
#include "platform/ui/display.h"
#include "platform/ui/slider.h"
#include "tests/platform/ui/ui_fixture.h"

namespace engine::ui {
namespace {

class SliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    slider = Ui("Bar")->AddComponent<Slider>();
    slider->onValueChanged.AddListener(
        Callback<float>(nullptr, &notified, [this](float v) { notified.push_back(v); }));
  }
  // Hands over the values notified since the last call and leaves the list empty, so each check
  // sees only the newest changes.
  std::vector<float> Take() { return std::exchange(notified, {}); }

  Slider* slider = nullptr;
  std::vector<float> notified;
};

TEST_F(SliderTest, ClampsIntoTheRangeAndNotifiesOnlyChanges) {
  struct Step {
    float input;
    float value;
    bool notifies;
  };
  // Order matters, as each step starts from the value the one before left: 2 clamps to 1, so the 1
  // after it changes nothing and stays silent. NAN leaves the 0 of the -1 step in place.
  const Step steps[] = {{0.5f, 0.5f, true}, {2, 1, true},    {1, 1, false},
                        {-1, 0, true},      {NAN, 0, false}, {0.25f, 0.25f, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.input);
    slider->SetValue(s.input);
    EXPECT_EQ(slider->value(), s.value);
    EXPECT_EQ(Take(), s.notifies ? std::vector<float>{s.value} : std::vector<float>{});
  }
  slider->SetValueWithoutNotify(0.75f);
  EXPECT_EQ(slider->value(), 0.75f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(SliderTest, WholeNumbersRoundAndTheRangeReclamps) {
  // The value is still 0 here, so widening the range adds no entry to the list that Take() returns
  // below.
  slider->SetMaxValue(10);
  slider->SetValue(3.6f);
  slider->SetWholeNumbers(true);  // re-rounds the current value
  EXPECT_EQ(slider->value(), 4);
  slider->SetValue(2.5f);  // half away from zero
  EXPECT_EQ(slider->value(), 3);
  // Rounding gives -3, which the minimum then lifts to 0.
  slider->SetValue(-2.5f);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(Take(), (std::vector<float>{3.6f, 4, 3, 0}));

  // A health bar: the maximum shrinks under the value, which follows.
  slider->SetValue(8);
  slider->SetMaxValue(5);
  EXPECT_EQ(slider->value(), 5);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
  // Reversed and empty ranges.
  slider->SetMinValue(20);
  EXPECT_EQ(slider->value(), 5);
  // With the minimum at 20 and the maximum at 5, values are held between 5 and 20 whichever bound
  // is which: 5 stayed as it was, and 30 comes down to 20.
  slider->SetValue(30);
  EXPECT_EQ(slider->value(), 20);
  slider->SetMinValue(0);
  slider->SetMaxValue(0);
  EXPECT_EQ(slider->value(), 0);
  // An empty range has no width to divide by, so the normalized value is 0 rather than NaN.
  EXPECT_EQ(slider->normalizedValue(), 0);
}

TEST_F(SliderTest, FillFollowsTheValueAndAuthoredValuesReadInRange) {
  Entity* fill = Ui("Fill", &slider->entity());
  slider->SetFillRect(GetRectTransform(*fill));
  slider->SetValue(0.25f);
  EXPECT_EQ(Rt(fill).anchorMin().x, 0);
  EXPECT_EQ(Rt(fill).anchorMax().x, 0.25f);

  Entity* other = Ui("Other");
  // Inactive while its fields are read, so the check after activation shows that enabling the
  // slider keeps the same reported value.
  other->SetActive(false);
  auto* authored = other->AddComponent<Slider>();
  ReadContext ctx("test.json");
  TypeRegistry::Global().Find<Slider>()->ReadFields(
      authored,
      Json::parse(R"({"minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 12.4})"), ctx);
  EXPECT_EQ(authored->value(), 10);  // read as it is; reported in range
  other->SetActive(true);
  EXPECT_EQ(authored->value(), 10);
}

// One row: the text, the width to wrap at (0 turns wrapping off) and the byte offset at which each
// line starts.
struct WrapCase {
  const char* text;
  float width;
  std::vector<size_t> starts;
};

TEST(BasicTextWrap, LineStartsTable) {
  // Fixed advances at size 20: every code point is 10 wide.
  const WrapCase cases[] = {
      {"hello world foo", 120, {0, 12}},  // the wrapping blank stays on line 1
      {"hello world foo", 100, {0, 6}},
      {"abcd efgh", 40, {0, 5}},    // a word that fits exactly
      {"a  b", 20, {0, 3}},         // blanks overhang, the break is at the word
      {"hello world foo", 0, {0}},  // no width: no wrapping
      {"ab\ncd", 0, {0, 3}},
      {"a\n", 0, {0, 2}},
      {"", 100, {0}},
      {"abcdefghij", 40, {0, 4, 8}},  // a word wider than a line is broken
      {"ab\n   abcdefgh", 40, {0, 3, 6, 10}},
      {"h\xC3\xA9llo w\xC3\xB6rld", 60, {0, 7}},  // byte offsets of UTF-8 text
  };
  // For "hello world foo" at 120, "hello world" takes 110 and its blank fills the line, so "foo"
  // starts line two at byte 12. In the UTF-8 row the two-byte letter moves "world" to byte 7,
  // though only six code points precede it.
  FixedAdvanceMetrics metrics;
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" at " << c.width);
    EXPECT_EQ(WrapLines(c.text, c.width, 20, metrics), c.starts);
  }
}

// An advance of 20 at size 20, twice the 10 of the fixed metrics, so a 120 wide rect breaks where
// a 60 wide one did before.
struct DoubleAdvance : FontMetrics {
  float Advance(char32_t, float fontSize) const override { return fontSize; }
};

TEST_F(UiTest, BasicTextWrapsToItsRectAndRelaysOutOnChange) {
  Entity* e = Ui("Label");
  Rt(e).SetSizeDelta({120, 40});
  BasicText* text = e->AddComponent<BasicText>();
  text->SetFontSize(20);
  text->SetText("hello world foo");
  EXPECT_EQ(text->lineStartIndices(), (std::vector<size_t>{0, 12}));
  // No frame runs between the change and the query, so the breaks must be up to date as soon as
  // they are read.
  Rt(e).SetSizeDelta({60, 40});
  EXPECT_EQ(text->lineStartIndices(), (std::vector<size_t>{0, 6, 12}));
  text->SetWrap(false);
  EXPECT_EQ(text->lineCount(), 1u);
  text->SetWrap(true);
  Rt(e).SetSizeDelta({120, 40});

  Display metrics;
  metrics.SetFontMetrics(std::make_shared<DoubleAdvance>());
  scene.SetService(&metrics);
  EXPECT_EQ(text->lineStartIndices(), (std::vector<size_t>{0, 6, 12})) << "the display's metrics";
  // Takes the local display out of the scene before it goes out of scope, and leaves the text's
  // own metrics as the only source of the wide advance below.
  scene.SetService<Display>(nullptr);
  text->SetFontMetrics(std::make_shared<DoubleAdvance>());
  EXPECT_EQ(text->lineStartIndices(), (std::vector<size_t>{0, 6, 12}));
  text->SetFontMetrics(nullptr);
  EXPECT_EQ(text->lineStartIndices(), (std::vector<size_t>{0, 12}));
}

}  // namespace
}  // namespace engine::ui
