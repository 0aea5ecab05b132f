#pragma once

// The look shared by every result grid: fonts, colours and row heights of the title,
// data and footer parts, the colours the formatter paints with and the switches of the
// grid options. Read once from Bank.ini when constructed; a later change of the file
// reaches a grid only through a new TGridParam.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/font.h"
#include "ui/ui_types.h"

namespace vantrel {

// One part of a grid: its font, background and row height (read from Bank.ini).
struct TGridStyle {
  TFont Font;
  TColor Color{};
  int RowHeight = 0;
};

// A bad item in a grid's configuration (a colour, a number, a missing list item).
class TGridConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Colour text of the grid column lists: one of the colour names ("clRed" ...,
// without regard to case), or an integer as Bank.ini writes them (decimal, "$" hex).
std::optional<TColor> ParseGridColor(std::string_view text);
// As ParseGridColor; throws TGridConfigError for anything else.
TColor GridColorOf(std::string_view text);

class TGridParam {
 public:
  // Loads everything from BankIniPath() and creates the resource folder when missing.
  TGridParam();

  const TGridStyle& HeaderStyle() const { return headerStyle_; }
  const TGridStyle& DataStyle() const { return dataStyle_; }
  const TGridStyle& FooterStyle() const { return footerStyle_; }

  TColor TitleUpColor() const { return titleUpColor_; }
  TColor TitleHotColor() const { return titleHotColor_; }
  TColor OldColor() const { return oldColor_; }  // rows with an odd record number
  TColor EvenColor() const { return evenColor_; }
  TColor SelectColor() const { return selectColor_; }
  TColor FocusColColor() const { return focusColColor_; }
  TColor TitleLineColor() const { return titleLineColor_; }
  TColor DataLineColor() const { return dataLineColor_; }
  TColor CheckedColor() const { return checkedColor_; }

  bool ChangeHeadColorFlag() const { return changeHeadColorFlag_; }
  bool ChangeDataColorFlag() const { return changeDataColorFlag_; }
  bool Fixed3DFlag() const { return fixed3DFlag_; }
  bool LinesFlag() const { return linesFlag_; }
  bool RowSelectFlag() const { return rowSelectFlag_; }
  bool FooterCountFlag() const { return footerCountFlag_; }
  void SetFooterCountFlag(bool on) { footerCountFlag_ = on; }  // the server list switches it off
  bool ColumnsHintFlag() const { return columnsHintFlag_; }
  bool CreateIndexFlag() const { return createIndexFlag_; }

  // The library's directory and its "res" folder (edit-button glyphs), both with a
  // trailing delimiter.
  const std::string& LibraryPath() const { return libraryPath_; }
  const std::string& ResourcePath() const { return resourcePath_; }

 private:
  TGridStyle headerStyle_;
  TGridStyle dataStyle_;
  TGridStyle footerStyle_;
  // All read by the constructor.
  TColor titleUpColor_{};
  TColor titleHotColor_{};
  TColor oldColor_{};
  TColor evenColor_{};
  TColor selectColor_{};
  TColor focusColColor_{};
  TColor titleLineColor_{};
  TColor dataLineColor_{};
  TColor checkedColor_{};
  bool changeHeadColorFlag_ = false;
  bool changeDataColorFlag_ = false;
  bool fixed3DFlag_ = false;
  bool linesFlag_ = false;
  bool rowSelectFlag_ = false;
  bool footerCountFlag_ = false;
  bool columnsHintFlag_ = false;
  bool createIndexFlag_ = false;
  std::string libraryPath_;
  std::string resourcePath_;
};

}  // namespace vantrel
