/*
 * Keeps a pane of formatted text as paragraphs of runs and writes it out as rich text. A selection
 * position goes through PosOf to a paragraph and an offset, SplitAt cuts runs there, and
 * utf8::Offset turns characters into bytes. Edits of the text end in ContentChanged, which fits
 * the selection to the new length and raises OnChange; changes of formatting alone report
 * TProp::Content without OnChange. Paragraph formatting chosen while the pane is empty waits in
 * nextAlignment_ and nextBullet_, character formatting for new text in insertAttributes_.
 */
#include "ui/rich_edit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/text.h"
#include "common/utf8.h"

namespace vantrel {

std::string TRichParagraph::Text() const {
  std::string text;
  for (const auto& run : Runs) text += run.Text;
  return text;
}

int TRichParagraph::Length() const {
  int length = 0;
  for (const auto& run : Runs) length += static_cast<int>(utf8::Length(run.Text));
  return length;
}

TRichEdit::TRichEdit(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::RichEdit) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
  // Copied once here; after that only SetDefAttributes changes it, so runs without attributes do
  // not follow a later change of the control's own font.
  defAttributes_ = Font();
}

TWantedKeys TRichEdit::WantedKeys() const {
  TWantedKeys keys = wkArrows | wkChars;
  if (wantReturns_) keys |= wkReturn;
  return keys;
}

void TRichEdit::SetReadOnly(bool on) {
  if (on == readOnly_) return;
  readOnly_ = on;
  Changed(TProp::Style);
}

void TRichEdit::SetScrollBars(TScrollBars bars) {
  if (bars == scrollBars_) return;
  scrollBars_ = bars;
  Changed(TProp::Style);
}

void TRichEdit::SetWordWrap(bool on) {
  if (on == wordWrap_) return;
  wordWrap_ = on;
  Changed(TProp::Style);
}

void TRichEdit::SetHasBorder(bool on) {
  if (on == hasBorder_) return;
  hasBorder_ = on;
  Changed(TProp::Style);
}

std::vector<std::string> TRichEdit::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(paragraphs_.size());
  for (const auto& p : paragraphs_) lines.push_back(p.Text());
  return lines;
}

int TRichEdit::LineCount() const { return static_cast<int>(paragraphs_.size()); }

std::string TRichEdit::PlainText() const {
  std::string text;
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += paragraphs_[i].Text();
  }
  return text;
}

// A paragraph break counts as one position although PlainText writes it as CR LF: "ab" and "c"
// give 2 + 1 + 1 = 4 here, but five characters in PlainText. The empty pane needs its own case, as
// the formula would give -1.
int TRichEdit::TextLength() const {
  int length = 0;
  for (const auto& p : paragraphs_) length += p.Length();
  return paragraphs_.empty() ? 0 : length + static_cast<int>(paragraphs_.size()) - 1;
}

// The runs get no attributes of their own, so they go on following DefAttributes. An empty line
// becomes a paragraph without runs. OnChange is raised even if the text is the same as before.
void TRichEdit::SetLines(const std::vector<std::string>& lines) {
  paragraphs_.clear();
  for (const auto& line : lines) {
    TRichParagraph p;
    p.Alignment = nextAlignment_;
    p.Bullet = nextBullet_;
    if (!line.empty()) p.Runs.push_back({line, std::nullopt});
    paragraphs_.push_back(std::move(p));
  }
  selStart_ = 0;
  selLength_ = 0;
  ContentChanged();
}

// A new paragraph takes alignment and bullet from the last one; the remembered formatting applies
// only to the first paragraph of an empty pane. The selection stays where it was.
void TRichEdit::AppendLines(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  for (auto& line : lines) {
    TRichParagraph p;
    if (paragraphs_.empty()) {
      p.Alignment = nextAlignment_;
      p.Bullet = nextBullet_;
    } else {
      p.Alignment = paragraphs_.back().Alignment;
      p.Bullet = paragraphs_.back().Bullet;
    }
    if (!line.empty()) p.Runs.push_back({std::move(line), insertAttributes_});
    paragraphs_.push_back(std::move(p));
  }
  ContentChanged();
}

void TRichEdit::Clear() {
  if (paragraphs_.empty()) return;
  paragraphs_.clear();
  selStart_ = 0;
  selLength_ = 0;
  ContentChanged();
}

void TRichEdit::ContentChanged() {
  const int total = TextLength();
  // The start is clamped first because the room left for the length depends on it.
  selStart_ = std::clamp(selStart_, 0, total);
  selLength_ = std::clamp(selLength_, 0, total - selStart_);
  Changed(TProp::Content);
  if (OnChange) OnChange(*this);
}

TFont TRichEdit::Effective(const TRichRun& run) const {
  return run.Attributes ? *run.Attributes : defAttributes_;
}

void TRichEdit::SetDefAttributes(const TFont& attributes) {
  if (attributes == defAttributes_) return;
  defAttributes_ = attributes;
  Changed(TProp::Content);
}

// Walks the paragraphs, taking off each length plus one for the break. With "ab" and "c", position
// 2 is the end of the first paragraph and position 3 gives 3 - 3 = 0, the start of the second.
// Positions past the end land at the end of the last paragraph. An empty pane yields paragraph 0,
// which does not exist, so callers that index paragraphs_ must check for that first.
TRichEdit::TPos TRichEdit::PosOf(int position) const {
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
    const int length = paragraphs_[i].Length();
    if (position <= length) return {static_cast<int>(i), std::max(0, position)};
    position -= length + 1;
  }
  if (paragraphs_.empty()) return {0, 0};
  return {static_cast<int>(paragraphs_.size()) - 1, paragraphs_.back().Length()};
}

// Cutting the run "abcd" at offset 2 leaves "ab", inserts "cd" with the same attributes and
// returns 1. An offset already on a boundary cuts nothing; one at or past the end returns the run
// count. The insertion may move the runs, so keep no references into Runs across a call.
std::size_t TRichEdit::SplitAt(TRichParagraph& paragraph, int offset) {
  int at = 0;
  for (std::size_t i = 0; i < paragraph.Runs.size(); ++i) {
    if (offset == at) return i;
    const int length = static_cast<int>(utf8::Length(paragraph.Runs[i].Text));
    if (offset < at + length) {
      TRichRun& run = paragraph.Runs[i];
      const std::size_t cut = utf8::Offset(run.Text, offset - at);
      TRichRun tail{run.Text.substr(cut), run.Attributes};
      run.Text.resize(cut);
      paragraph.Runs.insert(paragraph.Runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    at += length;
  }
  return paragraph.Runs.size();
}

TFont TRichEdit::SelAttributes() const {
  if (selLength_ > 0) {
    const TPos pos = PosOf(selStart_);
    for (std::size_t pi = pos.Paragraph; pi < paragraphs_.size(); ++pi) {
      int at = 0;
      const int from = pi == static_cast<std::size_t>(pos.Paragraph) ? pos.Offset : 0;
      for (const auto& run : paragraphs_[pi].Runs) {
        const int length = static_cast<int>(utf8::Length(run.Text));
        // Passes over empty runs, and moves on to the next paragraph when the selection starts at
        // the end of this one.
        if (from < at + length) return Effective(run);
        at += length;
      }
    }
  }
  return insertAttributes_ ? *insertAttributes_ : defAttributes_;
}

void TRichEdit::ModifySelAttributes(const std::function<void(TFont&)>& change) {
  if (selLength_ == 0 || paragraphs_.empty()) {
    TFont attributes = insertAttributes_ ? *insertAttributes_ : defAttributes_;
    change(attributes);
    insertAttributes_ = attributes;
    return;
  }
  const TPos from = PosOf(selStart_);
  const TPos to = PosOf(selStart_ + selLength_);
  for (int pi = from.Paragraph; pi <= to.Paragraph; ++pi) {
    TRichParagraph& p = paragraphs_[pi];
    const int start = pi == from.Paragraph ? from.Offset : 0;
    // Paragraphs between the first and the last are covered whole. An empty paragraph, or one the
    // selection touches only at its edge, gives start >= end and is skipped.
    const int end = pi == to.Paragraph ? to.Offset : p.Length();
    if (start >= end) continue;
    // Run boundaries at both ends, so whole runs lie inside.
    SplitAt(p, end);
    SplitAt(p, start);
    int at = 0;
    for (std::size_t i = 0; i < p.Runs.size(); ++i) {
      const int length = static_cast<int>(utf8::Length(p.Runs[i].Text));
      if (at >= start && at + length <= end && length > 0) {
        // Starting from the effective attributes gives a run that followed the defaults a full set
        // of its own, so later changes of DefAttributes no longer reach it.
        TFont attributes = Effective(p.Runs[i]);
        change(attributes);
        p.Runs[i].Attributes = attributes;
      }
      at += length;
    }
  }
  Changed(TProp::Content);
}

void TRichEdit::SetSelAttributes(const TFont& attributes) {
  ModifySelAttributes([&](TFont& f) { f = attributes; });
}

// The paragraph holding the selection's end is included even when the selection stops at its very
// start.
void TRichEdit::SetParagraphAlignment(TAlignment alignment) {
  if (paragraphs_.empty()) {
    nextAlignment_ = alignment;
    return;
  }
  const int from = PosOf(selStart_).Paragraph;
  const int to = PosOf(selStart_ + selLength_).Paragraph;
  for (int i = from; i <= to; ++i) paragraphs_[i].Alignment = alignment;
  Changed(TProp::Content);
}

void TRichEdit::SetParagraphBullet(bool on) {
  if (paragraphs_.empty()) {
    nextBullet_ = on;
    return;
  }
  const int from = PosOf(selStart_).Paragraph;
  const int to = PosOf(selStart_ + selLength_).Paragraph;
  for (int i = from; i <= to; ++i) paragraphs_[i].Bullet = on;
  Changed(TProp::Content);
}

TAlignment TRichEdit::ParagraphAlignment() const {
  return paragraphs_.empty() ? nextAlignment_ : paragraphs_[PosOf(selStart_).Paragraph].Alignment;
}

bool TRichEdit::ParagraphBullet() const {
  return paragraphs_.empty() ? nextBullet_ : paragraphs_[PosOf(selStart_).Paragraph].Bullet;
}

void TRichEdit::SetSelection(int start, int length) {
  ClampSelection(TextLength(), start, length);
  if (start == selStart_ && length == selLength_) return;
  selStart_ = start;
  selLength_ = length;
  Changed(TProp::Selection);
}

void TRichEdit::NativeSelectionChanged(int start, int length) {
  ClampSelection(TextLength(), start, length);
  selStart_ = start;
  selLength_ = length;
}

// With "ab" and "cd", start 1 and length 3 run from offset 1 of the first paragraph to offset 1 of
// the second and give "b", CR LF, "c".
std::string TRichEdit::SelText() const {
  if (selLength_ == 0 || paragraphs_.empty()) return {};
  const TPos from = PosOf(selStart_);
  const TPos to = PosOf(selStart_ + selLength_);
  std::string out;
  for (int pi = from.Paragraph; pi <= to.Paragraph; ++pi) {
    const std::string text = paragraphs_[pi].Text();
    const int start = pi == from.Paragraph ? from.Offset : 0;
    const std::size_t a = utf8::Offset(text, start);
    const std::size_t b = pi == to.Paragraph ? utf8::Offset(text, to.Offset) : text.size();
    if (pi > from.Paragraph) out += "\r\n";
    out += text.substr(a, b - a);
  }
  return out;
}

// --- Rich text --------------------------------------------------------------------------------

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
  for (char32_t ch : utf8::Decode(text)) {
    if (ch == '\\' || ch == '{' || ch == '}') {
      out.push_back('\\');
      out.push_back(static_cast<char>(ch));
    } else if (ch == '\t') {
      out += "\\tab ";
    } else if (ch < 0x80) {
      out.push_back(static_cast<char>(ch));
    } else {
      // \uN takes a signed 16-bit number; characters beyond the BMP as a surrogate pair.
      // The one fallback character (\uc1) for readers without Unicode is "?", written as
      // \'3f: readers that skip the fallback as a whole word would otherwise swallow the
      // text that follows it.
      auto unit = [&](unsigned u) {
        out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(u))) + "\\'3f";
      };
      if (ch > 0xFFFF) {
        const char32_t v = ch - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
      } else {
        unit(ch);
      }
    }
  }
}

std::string FontNameRtf(const std::string& name) {
  std::string out;
  if (auto gbk = TryUtf8ToGbk(name)) {
    for (unsigned char c : *gbk) {
      if (c >= 0x80) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", c);
        out += hex;
      } else if (c == '\\' || c == '{' || c == '}' || c == ';') {
        out.push_back('\\');
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back(static_cast<char>(c));
      }
    }
    return out;
  }
  AppendEscaped(out, name);
  return out;
}

}  // namespace

// The body is built before the header because writing the runs is what fills the font and colour
// tables.
std::string TRichEdit::ToRtf() const {
  struct TFontKey {
    std::string Name;
    int Charset;
    bool operator==(const TFontKey&) const = default;
  };
  std::vector<TFontKey> fonts;
  std::vector<TColor> colors;
  auto fontIndex = [&](const TFont& f) {
    const TFontKey key{f.Name, f.Charset};
    auto it = std::find(fonts.begin(), fonts.end(), key);
    if (it == fonts.end()) {
      fonts.push_back(key);
      return static_cast<int>(fonts.size()) - 1;
    }
    return static_cast<int>(it - fonts.begin());
  };
  // Indexes start at 1, since the colour table opens with an empty entry that takes index 0.
  auto colorIndex = [&](TColor c) {
    const TColor rgb = DefaultColorToRgb(c) & 0xFFFFFF;
    auto it = std::find(colors.begin(), colors.end(), rgb);
    if (it == colors.end()) {
      colors.push_back(rgb);
      return static_cast<int>(colors.size());
    }
    return static_cast<int>(it - colors.begin()) + 1;
  };
  // Must be the first call: it gives the default font index 0, which \deff0 names.
  fontIndex(defAttributes_);
  // Bullets are drawn from the Symbol font, as rich text readers expect them.
  const bool anyBullet =
      std::any_of(paragraphs_.begin(), paragraphs_.end(), [](const TRichParagraph& p) { return p.Bullet; });
  const std::string bulletFont =
      anyBullet ? std::to_string(fontIndex(TFont{.Name = "Symbol", .Charset = 2})) : "";
  std::string body;
  for (std::size_t pi = 0; pi < paragraphs_.size(); ++pi) {
    const TRichParagraph& p = paragraphs_[pi];
    body += "\\pard";
    if (p.Alignment == TAlignment::Center) body += "\\qc";
    if (p.Alignment == TAlignment::RightJustify) body += "\\qr";
    if (p.Bullet)
      body += "{\\pntext\\f" + bulletFont + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + bulletFont +
              "\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li360";
    body += ' ';
    for (const TRichRun& run : p.Runs) {
      const TFont f = Effective(run);
      // \fs counts half points, so a size of 9 is written as \fs18. The braces confine the
      // formatting to this run.
      body += "{\\f" + std::to_string(fontIndex(f)) + "\\fs" + std::to_string(f.Size() * 2) + "\\cf" +
              std::to_string(colorIndex(f.Color));
      // Every style said, off ones first: a reader starts a run from its own default
      // format, which need not be plain.
      const std::pair<TFontStyles, std::string_view> styles[] = {
          {fsBold, "\\b"}, {fsItalic, "\\i"}, {fsUnderline, "\\ul"}, {fsStrikeOut, "\\strike"}};
      for (const auto& [style, word] : styles)
        if (!(f.Style & style)) body += std::string(word) + "0";
      for (const auto& [style, word] : styles)
        if (f.Style & style) body += word;
      // The space ends the last control word; without it the text's first letters would be read as
      // part of that word.
      body += ' ';
      AppendEscaped(body, run.Text);
      body += '}';
    }
    // No \par after the last paragraph, as a reader could show an extra empty one.
    if (pi + 1 < paragraphs_.size()) body += "\\par\r\n";
  }
  std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    rtf += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(fonts[i].Charset) + " " +
           FontNameRtf(fonts[i].Name) + ";}";
  }
  rtf += "}\r\n{\\colortbl ;";
  for (TColor c : colors) {
    rtf += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
           std::to_string((c >> 16) & 0xFF) + ";";
  }
  rtf += "}\r\n\\viewkind4\\uc1 " + body + "\r\n}\r\n";
  return rtf;
}

}  // namespace vantrel
