/*
 * Checks which events form controls raise: a new text set by code raises change, the same text
 * raises nothing, and a picked entry raises click instead. The tests build a small form of two
 * controls, drive it as code or as a user would, and then read counters or the names an observer
 * gathered.
 */
#include <gtest/gtest.h>

#include "core/form/controls.h"

namespace zuno {
namespace {

struct Box : Form {
  // Controls() lists these in declaration order, so swapping the two breaks the last test.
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
  // Typing "5mi" raises change; the handler sets "Nothing" and is entered again, where it sets the
  // text already held, which raises nothing and ends the recursion.
  b.combo.change = [&] {
    ++changes;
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
  EXPECT_EQ(clicks, 1);
  // Clearing empties the list but leaves the chosen text.
  b.combo.Clear();
  EXPECT_EQ(b.combo.Text(), "b");
  EXPECT_EQ(b.combo.ListCount(), 0);
}

TEST(Form, ObserversSeeEveryPropertyChangeAtOnce) {
  Box b;
  std::vector<std::string> seen;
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

TEST(Form, KnowsItsControlsInOrder) {
  Box b;
  ASSERT_EQ(b.Controls().size(), 2u);
  EXPECT_EQ(b.Controls()[0], &b.combo);
  EXPECT_EQ(b.Controls()[1], &b.label);
}

}  // namespace
}  // namespace zuno
