// A rich edit: the newest rich edit control the system has, fed the model's rich text.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <richedit.h>

#include <algorithm>
#include <memory>

#include "common/wide_text.h"
#include "ui/rich_edit.h"
#include "win32/system_library.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

// Rich text handed to EM_STREAMIN in pieces.
struct TStreamSource {
  const std::string* Text;
  size_t Offset = 0;
};

DWORD CALLBACK StreamFromString(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
  auto* source = reinterpret_cast<TStreamSource*>(cookie);
  const size_t n = std::min(static_cast<size_t>(size), source->Text->size() - source->Offset);
  std::copy_n(source->Text->data() + source->Offset, n, buffer);
  source->Offset += n;
  *done = static_cast<LONG>(n);
  return 0;
}

// Bullets set on the paragraphs themselves: not every rich edit reads them from rich text.
void ApplyBullets(HWND wnd, const TRichEdit& rich) {
  LONG at = 0;  // in UTF-16 units, one per paragraph break
  for (const TRichParagraph& p : rich.Paragraphs()) {
    if (p.Bullet) {
      CHARRANGE range{at, at};
      SendMessageW(wnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
      PARAFORMAT2 pf{};
      pf.cbSize = sizeof pf;
      pf.dwMask = PFM_NUMBERING;
      pf.wNumbering = PFN_BULLET;
      SendMessageW(wnd, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    }
    at += static_cast<LONG>(WidenUtf8(p.Text()).size()) + 1;
  }
}

// A rich edit's character format of the model's font: face, size, script, colour, styles.
CHARFORMAT2W CharFormatOf(const TFont& font) {
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask =
      CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  const std::wstring face = ResolveFaceName(font.Name);
  face.copy(cf.szFaceName, LF_FACESIZE - 1);
  cf.yHeight = font.Size() * 20;  // twips
  cf.bCharSet = static_cast<BYTE>(font.Charset);
  cf.crTextColor = ToColorRef(font.Color, GetSysColor(COLOR_WINDOWTEXT));
  if (font.Style & fsBold) cf.dwEffects |= CFE_BOLD;
  if (font.Style & fsItalic) cf.dwEffects |= CFE_ITALIC;
  if (font.Style & fsUnderline) cf.dwEffects |= CFE_UNDERLINE;
  if (font.Style & fsStrikeOut) cf.dwEffects |= CFE_STRIKEOUT;
  return cf;
}

const wchar_t* RichEditClass() {
  static const wchar_t* cls = [] {
    WNDCLASSEXW probe{};
    probe.cbSize = sizeof probe;
    if (GetClassInfoExW(nullptr, MSFTEDIT_CLASS, &probe)) return MSFTEDIT_CLASS;
    if (LoadSystemLibrary(L"riched20.dll") && GetClassInfoExW(nullptr, RICHEDIT_CLASSW, &probe))
      return RICHEDIT_CLASSW;
    return L"EDIT";
  }();
  return cls;
}

class TRichEditPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = RichEditClass();
    plan.Style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_SAVESEL;
    if (rich_.ReadOnly()) plan.Style |= ES_READONLY;
    if (!rich_.WordWrap()) plan.Style |= ES_AUTOHSCROLL;
    if (rich_.ScrollBars() == TScrollBars::Vertical || rich_.ScrollBars() == TScrollBars::Both)
      plan.Style |= WS_VSCROLL;
    if (rich_.ScrollBars() == TScrollBars::Horizontal || rich_.ScrollBars() == TScrollBars::Both)
      plan.Style |= WS_HSCROLL;
    if (rich_.HasBorder()) plan.ExStyle |= WS_EX_CLIENTEDGE;
    plan.WithText = false;
  }
  void Created(HWND /*parent*/, const RECT& /*bounds*/) override {
    SendMessageW(wnd_, EM_SETEVENTMASK, 0, ENM_SELCHANGE | ENM_CHANGE);
  }
  void Apply(TProp what) override {
    switch (what) {
      case TProp::Text:
        break;  // the content carries the text
      case TProp::Style: {
        SendMessageW(wnd_, EM_SETREADONLY, rich_.ReadOnly(), 0);
        const DWORD bars =
            (rich_.ScrollBars() == TScrollBars::Vertical || rich_.ScrollBars() == TScrollBars::Both
                 ? WS_VSCROLL
                 : 0) |
            (rich_.ScrollBars() == TScrollBars::Horizontal || rich_.ScrollBars() == TScrollBars::Both
                 ? WS_HSCROLL
                 : 0);
        SetStyleBits(WS_VSCROLL | WS_HSCROLL, bars);
        const DWORD ex = static_cast<DWORD>(GetWindowLongW(wnd_, GWL_EXSTYLE));
        SetWindowLongW(
            wnd_, GWL_EXSTYLE,
            static_cast<LONG>(rich_.HasBorder() ? (ex | WS_EX_CLIENTEDGE) : (ex & ~WS_EX_CLIENTEDGE)));
        SendMessageW(wnd_, EM_SETTARGETDEVICE, 0, rich_.WordWrap() ? 0 : 1);
        SetWindowPos(wnd_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        break;
      }
      case TProp::Selection:
        SetSelection();
        break;
      case TProp::Content: {
        // The default attributes first: what the pane shows when empty and what new text gets.
        CHARFORMAT2W defaults = CharFormatOf(rich_.DefAttributes());
        SendMessageW(wnd_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&defaults));
        const std::string rtf = rich_.ToRtf();
        TStreamSource source{&rtf};
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, StreamFromString};
        SendMessageW(wnd_, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
        ApplyBullets(wnd_, rich_);
        SetSelection();
        SendMessageW(wnd_, EM_SCROLLCARET, 0, 0);
        break;
      }
      default:
        TNativePeer::Apply(what);
        break;
    }
  }
  void Notify(const NMHDR& header, LPARAM lp) override {
    if (header.code != EN_SELCHANGE) return;
    const auto* change = reinterpret_cast<const SELCHANGE*>(lp);
    rich_.NativeSelectionChanged(change->chrg.cpMin, change->chrg.cpMax - change->chrg.cpMin);
  }
  void ReportSelection(HWND wnd) override {
    CHARRANGE range{};
    SendMessageW(wnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    rich_.NativeSelectionChanged(range.cpMin, range.cpMax - range.cpMin);
  }

 protected:
  void ApplyInitial() override { Apply(TProp::Content); }
  void Follow(TProp what) override {
    // The content carries its own fonts; it is streamed again in the new one.
    if (what == TProp::Font) Apply(TProp::Content);
  }

 private:
  void SetSelection() {
    CHARRANGE range{rich_.SelStart(), rich_.SelStart() + rich_.SelLength()};
    SendMessageW(wnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  }

  TRichEdit& rich_ = As<TRichEdit>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeRichEditPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TRichEditPeer>(backend, control);
}

}  // namespace vantrel
