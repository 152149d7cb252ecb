/*
 * Exercises the form's controls without a window system: when a combo box reports change or click,
 * how a form tells its observers about altered controls, and how surfaces and control arrays keep
 * their members. Small forms declare the controls, which register through the form reference they
 * are given. The tests then act as code (SetText, SetCaption) or as the user (UserTyped,
 * UserPicked) and count what is reported.
 */
#include <gtest/gtest.h>

#include "core/form/control_array.h"
#include "core/form/controls.h"

namespace zuno {
namespace {

// The order of declaration matters: the Controls() test expects combo first, then label.
struct Box : Form {
  ComboBox combo{*this, "combo"};
  Label label{*this, "label"};
};

TEST(ComboBox, CodeSettingANewTextReportsOneChangeAndTheSameTextNone) {
  Box b;
  int changes = 0;
  b.combo.change = [&] { ++changes; };
  b.combo.SetText("1min");
  b.combo.SetText("1min");
  EXPECT_EQ(changes, 1);
  b.combo.SetText("2min");
  EXPECT_EQ(changes, 2);
}

TEST(ComboBox, AHandlerThatSetsItsOwnBoxEchoesOnceAndStops) {
  Box b;
  int changes = 0;
  b.combo.change = [&] {
    ++changes;
    // Typing "5mi" raises the first change, and setting "Nothing" raises a second from inside it.
    // That nested call sets "Nothing" again, which is no change, so the recursion ends at two.
    b.combo.SetText(b.combo.Text() == "5mi" ? "Nothing" : b.combo.Text());
  };
  b.combo.UserTyped("5mi");
  EXPECT_EQ(b.combo.Text(), "Nothing");
  EXPECT_EQ(changes, 2);  // the keystroke, then the echo of "Nothing"
}

TEST(ComboBox, PickReportsClickNotChange) {
  Box b;
  b.combo.AddItem("a");
  b.combo.AddItem("b");
  int changes = 0, clicks = 0;
  b.combo.change = [&] { ++changes; };
  b.combo.click = [&] { ++clicks; };
  b.combo.UserPicked(1);
  EXPECT_EQ(b.combo.Text(), "b");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 0);
  b.combo.UserPicked(7);  // no such entry
  // An index past the end is ignored: no click is reported for it.
  EXPECT_EQ(clicks, 1);
  b.combo.Clear();
  // Clear empties the list but leaves the chosen text in place.
  EXPECT_EQ(b.combo.Text(), "b");
  EXPECT_EQ(b.combo.ListCount(), 0);
}

TEST(Form, ObserversSeeEveryPropertyChangeAtOnce) {
  Box b;
  std::vector<std::string> seen;
  // The id is the handle for Unsubscribe; after that call the caption still changes but nothing
  // more is recorded.
  const int id = b.Subscribe([&](const Control& c) { seen.push_back(c.Name()); });
  b.label.SetCaption("x");
  b.label.SetVisible(false);
  b.label.SetVisible(false);  // unchanged: nothing to tell
  b.combo.AddItem("y");
  EXPECT_EQ(seen, (std::vector<std::string>{"label", "label", "combo"}));
  b.Unsubscribe(id);
  b.label.SetCaption("z");
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(b.label.Caption(), "z");
}

TEST(Form, ABatchTellsEachChangedControlOnceAsItEnds) {
  Box b;
  std::vector<std::string> seen;
  std::string captionSeen;
  b.Subscribe([&](const Control& c) {
    seen.push_back(c.Name());
    if (&c == &b.label) captionSeen = b.label.Caption();
  });
  {
    const Form::Batch outer(b);
    b.label.SetCaption("x");
    b.combo.AddItem("y");
    {
      // Ending a nested batch must not release the notices; they wait for the outermost one.
      const Form::Batch inner(b);
      b.label.SetVisible(false);
    }
    EXPECT_TRUE(seen.empty()) << "told before the outer batch ended";
    b.label.SetCaption("z");
  }
  // In the order first changed, each once, in its final state.
  EXPECT_EQ(seen, (std::vector<std::string>{"label", "combo"}));
  // The observer read the caption when it was told, so "z" shows that the notice came after the
  // last change and not at the first.
  EXPECT_EQ(captionSeen, "z");
  b.label.SetCaption("w");
  EXPECT_EQ(seen.size(), 3u) << "after the batch, changes are told at once again";
}

TEST(Form, KnowsItsControlsInOrder) {
  Box b;
  ASSERT_EQ(b.Controls().size(), 2u);
  EXPECT_EQ(b.Controls()[0], &b.combo);
  EXPECT_EQ(b.Controls()[1], &b.label);
}

struct Canvas : Form {
  Window window{*this, "window"};
  PictureBox box{*this, "box"};
  Shape disc{*this, "disc"};
  ControlArray<Line> hand{*this, "hand", 2};
  Shape rule{*this, "rule"};
  Line edge{*this, "edge"};
};

TEST(Surface, DrawsWhatItHoldsInTheOrderGivenAndHoldsItsShapes) {
  Canvas c;
  // Both Hold calls use an order that differs from the declaration order, so a surface that drew
  // in declaration order would fail.
  c.box.Hold({&c.hand[1], &c.disc, &c.hand[0]});
  c.window.Hold({&c.edge, &c.rule});
  const std::vector<const Control*> box{&c.hand[1], &c.disc, &c.hand[0]};
  const std::vector<const Control*> window{&c.edge, &c.rule};
  std::vector<const Control*> drawnInBox, drawnInWindow;
  for (const Graphic& g : c.box.Drawing()) drawnInBox.push_back(&ControlOf(g));
  for (const Graphic& g : c.window.Drawing()) drawnInWindow.push_back(&ControlOf(g));
  EXPECT_EQ(drawnInBox, box);
  EXPECT_EQ(drawnInWindow, window);
  // Hold also records the owner on a shape. A picture box stores itself there, while the window
  // leaves it null.
  EXPECT_EQ(c.disc.container, &c.box);
  EXPECT_EQ(c.rule.container, nullptr);  // on the window itself
}

TEST(Form, KnowsItsWindow) {
  Canvas c;
  Box none;
  EXPECT_EQ(c.GetWindow(), &c.window);
  EXPECT_EQ(none.GetWindow(), nullptr);
}

TEST(ControlArray, EachElementKnowsItsArrayByIndex) {
  Canvas c;
  const std::vector<const Line*> hands{&c.hand[0], &c.hand[1]};
  EXPECT_EQ(ArrayOf(c.hand[1]), hands);
  EXPECT_EQ(ArrayOf(c.hand[0]), hands);
  // A line outside any array yields a list of just itself, so callers need no special case.
  EXPECT_EQ(ArrayOf(c.edge), std::vector<const Line*>{&c.edge});
}

}  // namespace
}  // namespace zuno
