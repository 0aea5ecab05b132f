#pragma once

// A rich text pane: paragraphs of runs of text, each run with its character attributes,
// each paragraph with its alignment and bullet. Positions (SelStart, SelLength) count
// characters (code points), with one position between paragraphs, as the native rich
// edit counts them.
//
// A run without attributes of its own follows DefAttributes, the pane's default
// character attributes; changing those changes such text too.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"
#include "ui/font.h"

namespace vantrel {

struct TRichRun {
  std::string Text;  // no line breaks
  std::optional<TFont> Attributes;
  bool operator==(const TRichRun&) const = default;
};

struct TRichParagraph {
  std::vector<TRichRun> Runs;
  TAlignment Alignment = TAlignment::LeftJustify;
  bool Bullet = false;
  std::string Text() const;
  int Length() const;  // characters
  bool operator==(const TRichParagraph&) const = default;
};

enum class TScrollBars { None, Horizontal, Vertical, Both };

class TRichEdit : public TControl {
 public:
  TRichEdit(TForm& owner, std::string name);

  TWantedKeys WantedKeys() const override;

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);
  TScrollBars ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollBars bars);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool on) { wantReturns_ = on; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  bool HasBorder() const { return hasBorder_; }
  void SetHasBorder(bool on);

  // --- Content
  const std::vector<TRichParagraph>& Paragraphs() const { return paragraphs_; }
  // The text of each paragraph. An empty pane has no lines.
  std::vector<std::string> Lines() const;
  int LineCount() const;
  // Paragraphs joined by CR LF.
  std::string PlainText() const;
  // Replaces everything with these lines in the default attributes.
  void SetLines(const std::vector<std::string>& lines);
  // Adds `text` after the last line; its lines (split at CR LF, LF or CR) become new
  // paragraphs, in the insertion attributes (see SelAttributes). An empty text adds one
  // empty line.
  void AppendLines(std::string_view text);
  void Clear();
  // Characters in all, counting one per paragraph break.
  int TextLength() const;

  // --- Attributes
  const TFont& DefAttributes() const { return defAttributes_; }
  void SetDefAttributes(const TFont& attributes);
  // The attributes of the first selected character, or with nothing selected those new
  // text gets (the insertion attributes).
  TFont SelAttributes() const;
  // With characters selected: gives them these attributes. With none: sets the
  // insertion attributes.
  void SetSelAttributes(const TFont& attributes);
  // Changes the attributes of every selected run by `change` (each keeps what `change`
  // leaves alone, as setting one property of the selection's attributes does), or the
  // insertion attributes when nothing is selected.
  void ModifySelAttributes(const std::function<void(TFont&)>& change);
  // The paragraphs touched by the selection (or holding the caret).
  void SetParagraphAlignment(TAlignment alignment);
  void SetParagraphBullet(bool on);
  TAlignment ParagraphAlignment() const;
  bool ParagraphBullet() const;

  // --- Selection
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  void SetSelection(int start, int length);
  void SelectAll() { SetSelection(0, TextLength()); }
  // Selected characters, paragraphs joined by CR LF.
  std::string SelText() const;
  void NativeSelectionChanged(int start, int length);

  // --- Files
  // The content as rich text: font and colour tables, bold, italic, underline, sizes,
  // colours, alignment and bullets; text outside ASCII as \uN escapes.
  std::string ToRtf() const;

  TNotifyEvent OnChange;

 private:
  struct TPos {
    int Paragraph = 0;
    int Offset = 0;  // characters into the paragraph
  };
  TPos PosOf(int position) const;
  // Splits runs so that a run boundary falls at the position; returns the run index.
  std::size_t SplitAt(TRichParagraph& paragraph, int offset);
  void ContentChanged();
  TFont Effective(const TRichRun& run) const;

  bool readOnly_ = false;
  TScrollBars scrollBars_ = TScrollBars::Both;
  bool wantReturns_ = true;
  bool wordWrap_ = true;
  bool hasBorder_ = true;
  std::vector<TRichParagraph> paragraphs_;
  TFont defAttributes_;
  std::optional<TFont> insertAttributes_;
  TAlignment nextAlignment_ = TAlignment::LeftJustify;  // for paragraphs added to an empty pane
  bool nextBullet_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
};

}  // namespace vantrel
