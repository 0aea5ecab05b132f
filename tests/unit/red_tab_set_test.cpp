// The painted tab strip TRedTabSet and its list TTabList, headless: the list's effect on
// the selection, the selection's events, accelerators, scrolling with the arrow buttons,
// the mouse, and the drawing as recorded canvas calls (the headless font: an ASCII
// character 6 pixels wide, any other 11, a line 11 high). Last, the base form replacing
// a real strip's captions from Bank.ini.

#include "controls/red_tab_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "common/text.h"
#include "forms/none_form.h"
#include "test_support.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

using Strings = std::vector<std::string>;

class RedTabSet : public ::testing::Test {
 protected:
  RedTabSet() {
    form->SetBounds(10, 10, 400, 200);
    strip.SetBounds(0, 100, 193, 19);
    strip.OnClick = [this](TComponent&) { clicks.push_back(strip.TabIndex()); };
    strip.OnChange = [this](TComponent&, int newTab, bool& allow) {
      asked.push_back(newTab);
      allow = allowChange;
    };
    form->ShowForm();
  }

  // Fills the strip without events and clears what was recorded.
  void Start(const Strings& tabs, int selected) {
    strip.ReplaceTabs(tabs);
    if (selected >= 0) strip.SetTabIndex(selected);
    clicks.clear();
    asked.clear();
  }

  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmStrip");
  TButton& btnOk = form->Make<TButton>(*form, "btnOk");
  TEdit& txtMemo = form->Make<TEdit>(*form, "txtMemo");
  TRedTabSet& strip = form->Make<TRedTabSet>(*form, "RTBIOKind");
  std::vector<int> clicks;  // TabIndex seen by each OnClick
  std::vector<int> asked;   // NewTab of each OnChange
  bool allowChange = true;
};

TEST_F(RedTabSet, ANewStripHasTheDesignDefaults) {
  auto fresh = CreateForm<TForm>("frmFresh");
  fresh->SetFont(TFont{"宋体", -12});
  auto& s = fresh->Make<TRedTabSet>(*fresh, "RTBOther");
  EXPECT_EQ(s.Width(), 185);
  EXPECT_EQ(s.Height(), 21);
  EXPECT_EQ(s.TabIndex(), -1);
  EXPECT_TRUE(s.Tabs().Empty());
  EXPECT_TRUE(s.Values().empty());
  EXPECT_EQ(s.Style(), TTabStyle::tsStandard);
  EXPECT_EQ(s.TabHeight(), 20);
  EXPECT_EQ(s.StartMargin(), 5);
  EXPECT_EQ(s.EndMargin(), 5);
  EXPECT_EQ(s.SelectedColor(), clBtnFace);
  EXPECT_EQ(s.UnselectedColor(), clWindow);
  EXPECT_EQ(s.BackgroundColor(), clBtnFace);
  EXPECT_TRUE(s.DitherBackground());
  EXPECT_EQ(s.LineColor(), clRed);
  EXPECT_EQ(s.SelectedFontColor(), clRed);
  EXPECT_FALSE(s.SoftTop());
  EXPECT_TRUE(s.AutoScroll());
  EXPECT_FALSE(s.ReverseFlag());
  EXPECT_EQ(s.VisibleTabs(), 0);
  EXPECT_FALSE(s.Arrows().Visible);
  // Its own font, the platform's default, not the form's.
  EXPECT_FALSE(s.ParentFont());
  EXPECT_EQ(s.Font(), TFont{});
  // The height of "T" plus 4.
  EXPECT_EQ(s.StripHeight(), 15);
  EXPECT_FALSE(s.Focusable());
  EXPECT_FALSE(s.TabStop());
}

TEST_F(RedTabSet, SettingTheIndexAsksOnChangeThenRaisesOnClick) {
  Start({"全部", "入金", "出金"}, -1);
  strip.SetTabIndex(2);
  EXPECT_EQ(asked, (std::vector<int>{2}));
  EXPECT_EQ(clicks, (std::vector<int>{2}));  // OnClick sees the new index
  // The same index again: nothing is asked or raised.
  strip.SetTabIndex(2);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(clicks.size(), 1u);
  // A refused change leaves the selection and raises no click.
  allowChange = false;
  strip.SetTabIndex(0);
  EXPECT_EQ(asked, (std::vector<int>{2, 0}));
  EXPECT_EQ(strip.TabIndex(), 2);
  EXPECT_EQ(clicks.size(), 1u);
  allowChange = true;
  strip.SetTabIndex(-1);
  EXPECT_EQ(strip.TabIndex(), -1);
  EXPECT_EQ(clicks, (std::vector<int>{2, -1}));
}

TEST_F(RedTabSet, AnIndexOutOfBoundsIsAnErrorThatKeepsTheSelection) {
  Start({"全部", "入金", "出金"}, 1);
  for (int bad : {-2, 3, 100}) {
    try {
      strip.SetTabIndex(bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Tab index out of bounds");
    }
    EXPECT_EQ(strip.TabIndex(), 1);
  }
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(clicks.empty());
  // With no tabs only -1 is valid.
  Start({}, -1);
  EXPECT_THROW(strip.SetTabIndex(0), std::out_of_range);
  EXPECT_NO_THROW(strip.SetTabIndex(-1));
}

struct TListCase {
  const char* Name;
  int Selected;  // before
  std::function<void(TTabList&)> Change;
  Strings Tabs;  // after
  int SelectedAfter;
  std::vector<int> Clicks;
};

TEST_F(RedTabSet, ListChangesKeepTheSelectionConsistent) {
  const Strings abcd{"A", "B", "C", "D"};
  const std::vector<TListCase> cases = {
      {"delete the selected last tab", 3, [](TTabList& l) { l.Delete(3); }, {"A", "B", "C"}, 2, {2}},
      {"delete the selected middle tab", 1, [](TTabList& l) { l.Delete(1); }, {"A", "C", "D"}, 1, {1}},
      {"delete before the selected", 2, [](TTabList& l) { l.Delete(0); }, {"B", "C", "D"}, 2, {}},
      {"delete after the selected", 1, [](TTabList& l) { l.Delete(3); }, {"A", "B", "C"}, 1, {}},
      {"delete with none selected", -1, [](TTabList& l) { l.Delete(0); }, {"B", "C", "D"}, -1, {}},
      {"delete the only tabs",
       0,
       [](TTabList& l) {
         l.Delete(3);
         l.Delete(2);
         l.Delete(1);
         l.Delete(0);
       },
       {},
       -1,
       {-1}},
      {"insert before the selected",
       1,
       [](TTabList& l) { l.Insert(0, "X"); },
       {"X", "A", "B", "C", "D"},
       2,
       {}},
      {"insert at the selected", 1, [](TTabList& l) { l.Insert(1, "X"); }, {"A", "X", "B", "C", "D"}, 2, {}},
      {"insert after the selected",
       1,
       [](TTabList& l) { l.Insert(2, "X"); },
       {"A", "B", "X", "C", "D"},
       1,
       {}},
      {"insert at the end", 3, [](TTabList& l) { l.Insert(4, "X"); }, {"A", "B", "C", "D", "X"}, 3, {}},
      {"insert with none selected",
       -1,
       [](TTabList& l) { l.Insert(0, "X"); },
       {"X", "A", "B", "C", "D"},
       -1,
       {}},
      {"add a duplicate", 2, [](TTabList& l) { l.Add("A"); }, {"A", "B", "C", "D", "A"}, 2, {}},
      {"replace the selected", 2, [](TTabList& l) { l.Put(2, "X"); }, {"A", "B", "X", "D"}, 2, {}},
      {"clear", 2, [](TTabList& l) { l.Clear(); }, {}, -1, {}},
      {"add many",
       0,
       [](TTabList& l) {
         l.AddStrings({"E", "F"});
       },
       {"A", "B", "C", "D", "E", "F"},
       0,
       {}},
      {"assign",
       3,
       [](TTabList& l) {
         l.Assign({"E", "F"});
       },
       {"E", "F"},
       -1,
       {}},
      // Move is a delete and an insert: the selected index stays where it was unless
      // the insert lands at or before it.
      {"move the selected tab on", 0, [](TTabList& l) { l.Move(0, 2); }, {"B", "C", "A", "D"}, 0, {0}},
      {"move a tab before the selected", 2, [](TTabList& l) { l.Move(3, 0); }, {"D", "A", "B", "C"}, 3, {}},
      {"move to the same place", 1, [](TTabList& l) { l.Move(1, 1); }, {"A", "B", "C", "D"}, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Start(abcd, c.Selected);
    c.Change(strip.Tabs());
    EXPECT_EQ(strip.Tabs().Items(), c.Tabs);
    EXPECT_EQ(strip.TabIndex(), c.SelectedAfter);
    EXPECT_EQ(clicks, c.Clicks);
    // The list sets the index itself: OnChange is never asked.
    EXPECT_TRUE(asked.empty());
  }
}

TEST_F(RedTabSet, ListIndexesOutOfRangeThrowAndChangeNothing) {
  const Strings abc{"A", "B", "C"};
  const std::vector<std::pair<const char*, std::function<void(TTabList&)>>> cases = {
      {"Delete(3)", [](TTabList& l) { l.Delete(3); }},
      {"Delete(-1)", [](TTabList& l) { l.Delete(-1); }},
      {"Insert(4)", [](TTabList& l) { l.Insert(4, "X"); }},
      {"Insert(-1)", [](TTabList& l) { l.Insert(-1, "X"); }},
      {"Put(3)", [](TTabList& l) { l.Put(3, "X"); }},
      {"[3]", [](TTabList& l) { (void)l[3]; }},
      {"Move(0, 3)", [](TTabList& l) { l.Move(0, 3); }},
      {"Move(3, 0)", [](TTabList& l) { l.Move(3, 0); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    Start(abc, 1);
    EXPECT_THROW(change(strip.Tabs()), std::out_of_range);
    EXPECT_EQ(strip.Tabs().Items(), abc);
    EXPECT_EQ(strip.TabIndex(), 1);
    EXPECT_TRUE(clicks.empty());
  }
  EXPECT_EQ(strip.Tabs().IndexOf("C"), 2);
  EXPECT_EQ(strip.Tabs().IndexOf("c"), -1);
  EXPECT_EQ(&strip.Tabs().Strip(), &strip);
}

TEST_F(RedTabSet, EveryListChangeRepaintsAndAddingManyRepaintsOnce) {
  Start({"A", "B"}, 0);
  const std::vector<std::pair<const char*, std::function<void(TTabList&)>>> changes = {
      {"Add", [](TTabList& l) { l.Add("C"); }},
      {"Insert", [](TTabList& l) { l.Insert(0, "X"); }},
      {"Delete", [](TTabList& l) { l.Delete(0); }},
      {"Put", [](TTabList& l) { l.Put(0, "Y"); }},
      {"Clear", [](TTabList& l) { l.Clear(); }},
      {"AddStrings",
       [](TTabList& l) {
         l.AddStrings({"1", "2", "3", "4"});
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const int before = ui.InvalidateCount(strip);
    change(strip.Tabs());
    EXPECT_EQ(ui.InvalidateCount(strip), before + 1);
  }
}

TEST_F(RedTabSet, SettingTabsSelectsTheFirstButReplacingLeavesNoneSelected) {
  strip.SetTabs({"全部", "入金", "出金"});
  EXPECT_EQ(strip.TabIndex(), 0);
  EXPECT_EQ(asked, (std::vector<int>{0}));
  EXPECT_EQ(clicks, (std::vector<int>{0}));
  strip.SetTabIndex(2);
  // The base form's way: the list's content replaced, no events.
  clicks.clear();
  asked.clear();
  strip.ReplaceTabs({"全部明细", "存入", "取出", "其他"});
  EXPECT_EQ(strip.TabCaptions(), (Strings{"全部明细", "存入", "取出", "其他"}));
  EXPECT_EQ(strip.TabIndex(), -1);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(asked.empty());
  strip.SetTabs({});
  EXPECT_EQ(strip.TabIndex(), -1);
  EXPECT_TRUE(clicks.empty());

  strip.SetValues({"", "1", "0"});
  EXPECT_EQ(strip.Values(), (Strings{"", "1", "0"}));
  EXPECT_TRUE(strip.Tabs().Empty());  // the strip keeps them apart
}

// --- Accelerators ---------------------------------------------------------------------------

TEST(Accelerators, TheCharacterAfterASingleAmpersand) {
  const std::vector<std::pair<std::string, char32_t>> cases = {
      {"&In", U'I'},    {"O&ut", U'u'}, {"全部(&A)", U'A'}, {"a&&b", 0},      {"a&&&b", U'b'},
      {"trailing&", 0}, {"none", 0},    {"&&", 0},          {"&全部", U'全'}, {"x&1", U'1'},
  };
  for (const auto& [caption, accelerator] : cases) EXPECT_EQ(AcceleratorOf(caption), accelerator) << caption;
  EXPECT_TRUE(IsAccelerator(U'i', "&In"));
  EXPECT_TRUE(IsAccelerator(U'I', "&in"));
  EXPECT_FALSE(IsAccelerator(U'n', "&In"));
  EXPECT_FALSE(IsAccelerator(0, "none"));
}

TEST_F(RedTabSet, TypingAnAcceleratorSelectsItsTab) {
  Start({"全部(&A)", "&In", "O&ut", "a&&b", "&Inner", "&全"}, 0);
  btnOk.SetFocus();  // a control that takes no characters
  struct TCase {
    const char* Typed;
    int Selected;
  };
  const std::vector<TCase> cases = {
      {"u", 2},  {"a", 0}, {"I", 1}, {"i", 1},  // the first of two tabs with "I" wins
      {"b", 1},                                 // "&&" marks no accelerator
      {"全", 5}, {"U", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    ui.TypeText(*form, c.Typed);
    EXPECT_EQ(strip.TabIndex(), c.Selected);
  }
  // Typing the accelerator of the selected tab again asks nothing.
  asked.clear();
  ui.TypeText(*form, "u");
  EXPECT_TRUE(asked.empty());
}

TEST_F(RedTabSet, AnAcceleratorIsConsumedOnlyWhenItMatches) {
  Start({"&In", "O&ut"}, 0);
  std::vector<char32_t> reachedForm;
  form->SetKeyPreview(true);
  form->OnKeyPress = [&](TComponent&, char32_t& ch) { reachedForm.push_back(ch); };
  btnOk.SetFocus();
  ui.TypeText(*form, "uz");
  EXPECT_EQ(strip.TabIndex(), 1);
  EXPECT_EQ(reachedForm, (std::vector<char32_t>{U'z'}));
  // An edit takes its characters: the accelerator is typed into it.
  txtMemo.SetFocus();
  ui.TypeText(*form, "i");
  EXPECT_EQ(strip.TabIndex(), 1);
  EXPECT_EQ(txtMemo.Text(), "i");
  // A hidden strip picks nothing.
  strip.Hide();
  btnOk.SetFocus();
  ui.TypeText(*form, "i");
  EXPECT_EQ(strip.TabIndex(), 1);
}

// --- Painting ---------------------------------------------------------------------------------

// The edge pictures of a painting: (left x, picture number) in drawing order, told apart
// by the first point and colour of each picture's polygon inside its clip.
std::vector<std::pair<int, int>> Edges(const TRecordingCanvas& canvas, const TRedTabSet& strip) {
  std::vector<std::pair<int, int>> out;
  for (const auto& call : canvas.CallsOf(TCanvasOp::Polygon)) {
    if (!call.Clip || call.Clip->Width() != TRedTabSet::EdgeSize) continue;
    const int left = call.Clip->Left;
    const TPoint first{call.Points[0].X - left, call.Points[0].Y};
    int picture = -1;
    if (first == TPoint{4, 0}) picture = 0;
    if (first == TPoint{3, 1}) picture = 1;
    if (first == TPoint{6, 1}) picture = call.Brush.Color == strip.SelectedColor() ? 2 : 3;
    out.emplace_back(left, picture);
  }
  return out;
}

std::vector<TCanvasCall> LinesIn(const TRecordingCanvas& canvas, TColor color) {
  std::vector<TCanvasCall> out;
  for (const auto& call : canvas.CallsOf(TCanvasOp::Line)) {
    if (call.Pen.Color == color && !call.Clip) out.push_back(call);
  }
  return out;
}

TEST_F(RedTabSet, PaintsTheTabsHangingFromTheLine) {
  Start({"全部", "入金", "出金"}, 1);
  auto canvas = ui.Paint(strip);
  // Tabs 22 wide (two Chinese characters), 9 apart, from StartMargin + 9.
  using Slot = TRedTabSet::TTabSlot;
  EXPECT_EQ(strip.TabSlots(), (std::vector<Slot>{{14, 22}, {45, 22}, {76, 22}}));
  EXPECT_EQ(strip.VisibleTabs(), 3);
  EXPECT_FALSE(strip.Arrows().Visible);

  // The background first, as high as the tabs and 5 more.
  const auto fills = canvas.CallsOf(TCanvasOp::FillRect);
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0].Rect, (TRect{0, 0, 193, 20}));
  EXPECT_EQ(fills[0].Brush.Color, clBtnFace);
  const std::vector<std::pair<TRect, TColor>> faces = {
      {{14, 0, 36, 15}, clWindow}, {{45, 0, 67, 15}, clBtnFace}, {{76, 0, 98, 15}, clWindow}};
  for (std::size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(fills[i + 1].Rect, faces[i].first) << i;
    EXPECT_EQ(fills[i + 1].Brush.Color, faces[i].second) << i;
  }

  // Captions centred 2 pixels below the top, the selected one in red.
  const auto texts = canvas.CallsOf(TCanvasOp::TextRect);
  ASSERT_EQ(texts.size(), 3u);
  const Strings captions{"全部", "入金", "出金"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i].Text, captions[i]);
    EXPECT_EQ(texts[i].Rect, (TRect{faces[i].first.Left, 2, faces[i].first.Right, 15}));
    EXPECT_EQ(texts[i].Flags & tf::NoPrefix, 0u) << "the accelerator must show";
    EXPECT_EQ(texts[i].Flags & tf::Center, tf::Center);
    EXPECT_EQ(texts[i].Font.Color, i == 1 ? clRed : clWindowText);
    EXPECT_EQ(texts[i].Brush.Style, TBrushStyle::Clear);
  }

  // Edges: first unselected, unselected-to-selected, selected-to-unselected, last unselected.
  EXPECT_EQ(Edges(canvas, strip),
            (std::vector<std::pair<int, int>>{{5, 1}, {36, 3}, {36, 0}, {67, 1}, {67, 2}, {98, 3}}));

  // Red lines outside the pictures: the top edge, each tab's lower border, and the top
  // of the unselected tabs only.
  std::vector<std::pair<TPoint, TPoint>> red;
  for (const auto& call : LinesIn(canvas, clRed)) red.emplace_back(call.Points[0], call.Points[1]);
  const std::vector<std::pair<TPoint, TPoint>> expected = {{{0, 0}, {193, 0}},   {{14, 14}, {36, 14}},
                                                           {{14, 0}, {37, 0}},   {{45, 14}, {67, 14}},
                                                           {{76, 14}, {98, 14}}, {{76, 0}, {99, 0}}};
  EXPECT_EQ(red, expected);
}

TEST_F(RedTabSet, EdgePicturesFollowTheSelection) {
  struct TCase {
    int Selected;
    std::vector<std::pair<int, int>> Edges;
  };
  const std::vector<TCase> cases = {
      {-1, {{5, 1}, {36, 1}, {36, 3}, {67, 1}, {67, 3}, {98, 3}}},
      {0, {{5, 0}, {36, 1}, {36, 2}, {67, 1}, {67, 3}, {98, 3}}},
      {2, {{5, 1}, {36, 1}, {36, 3}, {67, 3}, {67, 0}, {98, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Selected);
    Start({"全部", "入金", "出金"}, c.Selected);
    EXPECT_EQ(Edges(ui.Paint(strip), strip), c.Edges);
  }
  // ReverseFlag puts the closing edge a tab's width left of the last tab.
  strip.SetReverseFlag(true);
  EXPECT_EQ(Edges(ui.Paint(strip), strip).back(), (std::pair<int, int>{76 - 22, 2}));
}

TEST_F(RedTabSet, EdgePicturesAreDrawnInsideTheirNinePixels) {
  Start({"全部", "入金"}, 0);
  strip.SetSelectedColor(clYellow);
  strip.SetUnselectedColor(clAqua);
  strip.SetLineColor(clBlue);
  auto canvas = ui.Paint(strip);
  int inPictures = 0;
  for (const auto& call : canvas.Calls()) {
    if (call.Op == TCanvasOp::Clip || !call.Clip) continue;
    ++inPictures;
    EXPECT_EQ(call.Clip->Top, 0);
    EXPECT_EQ(call.Clip->Bottom, strip.StripHeight());
    EXPECT_EQ(call.Clip->Width(), 9);
    EXPECT_TRUE(call.Pen.Color == clYellow || call.Pen.Color == clAqua || call.Pen.Color == clBlue);
  }
  EXPECT_GT(inPictures, 0);
  // The clip is lifted after each picture.
  EXPECT_FALSE(canvas.Calls().back().Clip.has_value());
  // Picture 0 of the first tab, H = 14: its polygon and slanted line.
  const auto polygons = canvas.CallsOf(TCanvasOp::Polygon);
  ASSERT_FALSE(polygons.empty());
  EXPECT_EQ(polygons[0].Points, (std::vector<TPoint>{{9, 0}, {14, 14}, {14, 14}, {14, 0}, {9, 0}}));
  EXPECT_EQ(polygons[0].Brush.Color, clYellow);
  EXPECT_EQ(polygons[0].Pen.Color, clYellow);
}

TEST_F(RedTabSet, SoftTopDrawsTheTopCornersInTheBackgroundColour) {
  Start({"全部", "入金"}, 0);
  strip.SetBackgroundColor(clGreen);
  auto count = [&](bool soft) {
    strip.SetSoftTop(soft);
    int n = 0;
    for (const auto& call : ui.Paint(strip).CallsOf(TCanvasOp::Line)) {
      if (call.Clip && call.Pen.Color == clGreen) ++n;
    }
    return n;
  };
  EXPECT_EQ(count(false), 0);
  // Picture 1 (before "入金") and picture 3 (its closing edge).
  EXPECT_EQ(count(true), 2);
}

TEST_F(RedTabSet, TheBackgroundIsDitheredWithWhitePixels) {
  Start({}, -1);
  strip.SetBackgroundColor(clSilver);
  auto white = [&]() {
    // Every white line is a diagonal down to the left, its end point not drawn.
    std::set<std::pair<int, int>> pixels;
    for (const auto& call : LinesIn(ui.Paint(strip), clWhite)) {
      const TPoint a = call.Points[0], b = call.Points[1];
      EXPECT_EQ(a.X - b.X, b.Y - a.Y);
      for (int i = 0; i < b.Y - a.Y; ++i) {
        if (a.X - i >= 0 && a.X - i < 193) pixels.insert({a.X - i, a.Y + i});
      }
    }
    return pixels;
  };
  const auto pixels = white();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 193; ++x) EXPECT_EQ(pixels.count({x, y}) == 1, (x + y) % 2 == 0) << x << "," << y;
  }
  strip.SetDitherBackground(false);
  EXPECT_TRUE(white().empty());
}

TEST_F(RedTabSet, OwnerDrawHandsMeasuringAndDrawingToTheEvents) {
  struct TDrawn {
    TRect R;
    int Index;
    bool Selected;
    bool operator==(const TDrawn&) const = default;
  };
  std::vector<TDrawn> drawn;
  strip.OnMeasureTab = [](TComponent&, int index, int& width) {
    EXPECT_EQ(width, 24);  // the caption's own width comes in
    width = 30 + index;
  };
  strip.OnDrawTab = [&](TComponent&, TCanvas& canvas, const TRect& r, int index, bool selected) {
    drawn.push_back({r, index, selected});
    canvas.TextAt(r.Left, r.Top, "x");
  };
  strip.SetTabHeight(18);
  EXPECT_EQ(strip.StripHeight(), 15);  // standard style: the font decides
  strip.SetStyle(TTabStyle::tsOwnerDraw);
  EXPECT_EQ(strip.StripHeight(), 18);
  Start({"Tab0", "Tab1"}, 1);
  auto canvas = ui.Paint(strip);
  EXPECT_EQ(drawn, (std::vector<TDrawn>{{{14, 0, 44, 18}, 0, false}, {{53, 0, 84, 18}, 1, true}}));
  EXPECT_TRUE(canvas.CallsOf(TCanvasOp::TextRect).empty());
  EXPECT_EQ(canvas.Texts(), (Strings{"x", "x"}));
}

TEST_F(RedTabSet, ATabHeightThePicturesCannotTakeIsRefused) {
  strip.SetStyle(TTabStyle::tsOwnerDraw);
  strip.SetTabHeight(24);
  EXPECT_THROW(strip.SetTabHeight(0), std::invalid_argument);
  EXPECT_EQ(strip.TabHeight(), 24);
  EXPECT_EQ(strip.StripHeight(), 24);
  // Standard style does not use the height, so it is kept; owner-draw then refuses it.
  strip.SetStyle(TTabStyle::tsStandard);
  strip.SetTabHeight(-3);
  EXPECT_EQ(strip.TabHeight(), -3);
  EXPECT_THROW(strip.SetStyle(TTabStyle::tsOwnerDraw), std::invalid_argument);
  EXPECT_EQ(strip.Style(), TTabStyle::tsStandard);
  EXPECT_EQ(strip.StripHeight(), 15);
}

TEST_F(RedTabSet, AFontChangeResizesTheTabs) {
  Start({"全部"}, 0);
  TFont big;
  big.Height = -16;
  strip.SetFont(big);
  EXPECT_EQ(strip.StripHeight(), 20);
  ui.Paint(strip);
  EXPECT_EQ(strip.TabSlots(), (std::vector<TRedTabSet::TTabSlot>{{14, 32}}));
}

// --- Scrolling ----------------------------------------------------------------------------------

// Eight tabs of 24 pixels in a strip of 185: 5 fit without arrows, 4 beside them.
class RedTabSetScrolling : public RedTabSet {
 protected:
  void SetUp() override {
    strip.SetWidth(185);
    Start({"Tab0", "Tab1", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "Tab7"}, 0);
    ui.Paint(strip);
  }
  std::vector<int> Shown() {
    ui.Paint(strip);
    std::vector<int> out;
    for (int n = 0; n < strip.VisibleTabs(); ++n) out.push_back(strip.TopTab() + n);
    return out;
  }
  void Press(const TRect& r) {
    const TPoint c{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ui.MouseDown(strip, TMouseButton::Left, c.X, c.Y);
    ui.MouseUp(strip, TMouseButton::Left, c.X, c.Y);
  }
};

TEST_F(RedTabSetScrolling, ArrowsAppearAtTheRightWhenTabsAreLeftOut) {
  EXPECT_EQ(strip.VisibleTabs(), 4);
  const auto& arrows = strip.Arrows();
  EXPECT_TRUE(arrows.Visible);
  EXPECT_EQ(arrows.Min, 0);
  EXPECT_EQ(arrows.Max, 8 - 4);
  EXPECT_EQ(arrows.Position, 0);
  // 3 from the top, 2 from the right edge.
  EXPECT_EQ(strip.LeftArrowRect(), (TRect{157, 3, 170, 16}));
  EXPECT_EQ(strip.RightArrowRect(), (TRect{170, 3, 183, 16}));
  // The arrows are drawn last, over the strip; the left one greyed at the start.
  auto canvas = ui.Paint(strip);
  const auto polygons = canvas.CallsOf(TCanvasOp::Polygon);
  ASSERT_GE(polygons.size(), 2u);
  const auto& left = polygons[polygons.size() - 2];
  const auto& right = polygons.back();
  EXPECT_TRUE(strip.LeftArrowRect().Contains(left.Points[0]));
  EXPECT_TRUE(strip.RightArrowRect().Contains(right.Points[0]));
  EXPECT_EQ(left.Brush.Color, clBtnShadow);
  EXPECT_EQ(right.Brush.Color, clBtnText);

  strip.SetAutoScroll(false);
  EXPECT_FALSE(strip.Arrows().Visible);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4}));  // the rest simply not shown
  EXPECT_FALSE(strip.Arrows().Visible);
}

TEST_F(RedTabSetScrolling, TheArrowsScrollWithinTheirRange) {
  Press(strip.RightArrowRect());
  EXPECT_EQ(strip.TopTab(), 1);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(strip.Arrows().Position, 1);
  for (int i = 0; i < 6; ++i) Press(strip.RightArrowRect());
  EXPECT_EQ(strip.TopTab(), 4);
  EXPECT_EQ(Shown(), (std::vector<int>{4, 5, 6, 7}));
  Press(strip.LeftArrowRect());
  EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6}));
  for (int i = 0; i < 6; ++i) Press(strip.LeftArrowRect());
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3}));
  // Scrolling never selects.
  EXPECT_EQ(strip.TabIndex(), 0);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(asked.empty());
}

TEST_F(RedTabSetScrolling, SelectingAHiddenTabScrollsItIntoView) {
  strip.SetTabIndex(6);
  // It becomes the last visible tab.
  EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6}));
  strip.SetTabIndex(7);
  EXPECT_EQ(Shown(), (std::vector<int>{4, 5, 6, 7}));
  // One before the first visible becomes the first.
  strip.SetTabIndex(1);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4}));
  // A visible one does not scroll.
  strip.SetTabIndex(3);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4}));
  // A refused change does not scroll either.
  allowChange = false;
  strip.SetTabIndex(7);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RedTabSetScrolling, TheSelectedTabEndsTheViewAtAnyWidth) {
  for (int width = 150; width <= 270; ++width) {
    SCOPED_TRACE(width);
    strip.SetWidth(width);
    Start({"Tab0", "Tab1", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "Tab7"}, 0);
    const std::vector<int> before = Shown();
    if (before.back() >= 6) continue;
    strip.SetTabIndex(6);
    const std::vector<int> after = Shown();
    EXPECT_EQ(after.back(), 6);
    EXPECT_EQ(after.size(), before.size());
  }
}

// Whether the arrows take their room depends on where the view starts; the selected
// tab is shown whole however the widths fall, also with exactly one tab left out.
TEST_F(RedTabSetScrolling, TheSelectedTabIsAlwaysShownWhole) {
  struct TCase {
    int Width;
    Strings Tabs;
    int Selected;
    int TopTab;
  };
  const std::vector<TCase> cases = {
      {120, {"A", "B", "C", "DDDDDDDDDD"}, 3, 3}, {120, {"&A", "B", "C", "&DDDDDDDDDD"}, 3, 3},  // typed: "d"
      {130, {"A", "B", "C", "DDDDDDDDDD"}, 3, 2}, {130, {"AAAAAA", "B", "CCCC", "DD"}, 3, 1},
      {100, {"A", "BBBBBBBBBB", "C"}, 2, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " " + c.Tabs.back());
    strip.SetWidth(c.Width);
    Start(c.Tabs, 0);
    ASSERT_LT(Shown().back(), c.Selected) << "the tab starts out of view";
    if (c.Tabs[0][0] == '&') {
      btnOk.SetFocus();
      ui.TypeText(*form, "d");
    } else {
      strip.SetTabIndex(c.Selected);
    }
    EXPECT_EQ(strip.TabIndex(), c.Selected);
    EXPECT_EQ(strip.TopTab(), c.TopTab);
    EXPECT_EQ(Shown().back(), c.Selected);
  }
  // Every tab selected in turn, from either side, at every width that shows it at all.
  const std::vector<Strings> sets = {{"A", "B", "C", "DDDDDDDDDD"},
                                     {"AAAAAAAA", "B", "CC", "D", "EEEEEEEEEEE", "F"},
                                     {"Tab0", "T1", "Tab2xx", "T3", "Tab4", "Tab5yyyy", "T6"}};
  for (const Strings& tabs : sets) {
    for (int width = 60; width <= 260; ++width) {
      SCOPED_TRACE(std::to_string(width) + " " + tabs[0]);
      strip.SetWidth(width);
      Start(tabs, 0);
      const int count = static_cast<int>(tabs.size());
      const std::vector<int> order = {count - 1, 0, count / 2, count - 2, 1, count - 1};
      for (const int t : order) {
        // A tab wider than the strip beside the arrows cannot be shown whole.
        if (strip.TabWidthOf(t) + TRedTabSet::EdgeSize > width - strip.EndMargin() -
                                                             (TRedTabSet::ArrowsWidth - 4) -
                                                             strip.StartMargin() - TRedTabSet::EdgeSize)
          continue;
        strip.SetTabIndex(t);
        const std::vector<int> shown = Shown();
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), t) != shown.end()) << "tab " << t;
      }
    }
  }
}

TEST_F(RedTabSetScrolling, ResizingShowsWhatFitsAndKeepsTheSelectionInView) {
  strip.SetTabIndex(7);
  EXPECT_EQ(Shown(), (std::vector<int>{4, 5, 6, 7}));
  strip.SetWidth(400);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(strip.Arrows().Visible);
  strip.SetWidth(185);
  EXPECT_EQ(Shown(), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_TRUE(strip.Arrows().Visible);
  EXPECT_EQ(strip.Arrows().Position, 4);
}

TEST_F(RedTabSetScrolling, DeletingTabsNeverLeavesTheViewPastTheEnd) {
  for (int i = 0; i < 7; ++i) Press(strip.RightArrowRect());
  ASSERT_EQ(strip.TopTab(), 4);
  for (int i = 0; i < 5; ++i) strip.Tabs().Delete(strip.Tabs().Count() - 1);
  EXPECT_EQ(Shown(), (std::vector<int>{2}));
  strip.Tabs().Clear();
  strip.Tabs().AddStrings({"Tab0", "Tab1"});
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
}

// --- Mouse ------------------------------------------------------------------------------------------

TEST_F(RedTabSet, APressOnATabSelectsItWithinItsSlantedEdges) {
  Start({"全部", "入金", "出金"}, 0);
  ui.Paint(strip);  // slots (14, 22), (45, 22), (76, 22); StripHeight 15
  struct TCase {
    int X, Y;
    int Selected;  // -1: the press selects nothing
  };
  const std::vector<TCase> cases = {
      {50, 7, 1},  {42, 6, 1},   {41, 6, -1},  // upper half: 3 pixels beside the caption
      {41, 7, 1},  {40, 7, -1},                // lower half: 4 pixels
      {69, 3, 1},  {70, 3, -1},  {70, 12, 1},  {71, 12, -1},
      {72, 12, 2}, {80, 15, 2},  {80, 16, -1},  // not below the tabs
      {5, 5, -1},  {150, 5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    Start({"全部", "入金", "出金"}, 0);
    ui.Paint(strip);
    ui.MouseDown(strip, TMouseButton::Left, c.X, c.Y);
    ui.MouseUp(strip, TMouseButton::Left, c.X, c.Y);
    ui.Click(strip);  // the click that follows the release is no selection
    EXPECT_EQ(strip.TabIndex(), c.Selected < 0 ? 0 : c.Selected);
    EXPECT_EQ(clicks, c.Selected < 0 ? std::vector<int>{} : std::vector<int>{c.Selected});
  }
  // Only the left button selects.
  Start({"全部", "入金", "出金"}, 0);
  ui.MouseDown(strip, TMouseButton::Right, 50, 7);
  EXPECT_EQ(strip.TabIndex(), 0);
  // The press does not move the focus away from the input.
  txtMemo.SetFocus();
  ui.Focus(strip);
  ui.MouseDown(strip, TMouseButton::Left, 50, 7);
  EXPECT_EQ(strip.TabIndex(), 1);
  EXPECT_TRUE(txtMemo.Focused());
}

// --- The base form ---------------------------------------------------------------------------------

class TStripForm : public TfrmNoneForm {
 public:
  TStripForm(std::uintptr_t owner, bool asDialog)
      : TfrmNoneForm(owner, asDialog, "frmTabStrip"),
        RTBIOKind(Make<TRedTabSet>(PanStatu, "RTBIOKind")),
        RTBOther(Make<TRedTabSet>(*this, "RTBOther")) {
    RTBIOKind.SetTabs({"全部", "入金", "出金"});
    RTBOther.SetTabs({"一", "二"});
    RTBIOKind.OnClick = [this](TComponent&) { ++clicks; };
    OnCreate = [this](TComponent& sender) { FormCreate(sender); };
  }
  TRedTabSet& RTBIOKind;
  TRedTabSet& RTBOther;
  int clicks = 0;
};

class RedTabSetOnBaseForm : public ::testing::Test {
 protected:
  TempDir dir_;
  TPathsScope paths_{dir_.Path()};
  THeadlessBackend ui;
};

TEST_F(RedTabSetOnBaseForm, CaptionsComeFromTheSectionNamedLikeTheStrip) {
  WriteFileAtomic(dir_.Path() + "Bank.ini",
                  Utf8ToGbk("[RTBIOKind]\r\nA=全部明细\r\nB=存入\r\nC=取出&O\r\n[Other]\r\nx=1\r\n"));
  auto form = TfrmNoneForm::Create<TStripForm>(0, false);
  EXPECT_EQ(form->RTBIOKind.Tabs().Items(), (Strings{"全部明细", "存入", "取出&O"}));
  // Replaced as a list: nothing selected, no click until the form selects one.
  EXPECT_EQ(form->RTBIOKind.TabIndex(), -1);
  EXPECT_EQ(form->clicks, 0);
  // A strip without a section of its own loses its design tabs.
  EXPECT_TRUE(form->RTBOther.Tabs().Empty());
  EXPECT_EQ(form->RTBOther.TabIndex(), -1);

  form->ShowForm();
  form->RTBIOKind.SetTabIndex(0);
  auto canvas = ui.Paint(form->RTBIOKind);
  EXPECT_EQ(canvas.Texts(), (Strings{"全部明细", "存入", "取出&O"}));
}

TEST_F(RedTabSetOnBaseForm, WithoutBankIniTheStripHasNoTabs) {
  auto form = TfrmNoneForm::Create<TStripForm>(0, false);
  EXPECT_TRUE(form->RTBIOKind.Tabs().Empty());
  EXPECT_EQ(form->RTBIOKind.TabIndex(), -1);
  form->ShowForm();
  auto canvas = ui.Paint(form->RTBIOKind);
  EXPECT_TRUE(canvas.Texts().empty());
  EXPECT_FALSE(form->RTBIOKind.Arrows().Visible);
}

}  // namespace
}  // namespace vantrel
