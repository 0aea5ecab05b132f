#include "forms/none_form.h"

#include <algorithm>
#include <exception>

#include "common/bank_settings.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/local_log.h"
#include "common/paths.h"
#include "ui/application.h"
#include "ui/backend.h"
#include "ui/tab_strip.h"

namespace vantrel {

namespace {

// PanMore gets this font, while the form itself takes MS Sans Serif. By the VCL convention a
// negative Height means the characters without internal leading, here 12 pixels.
TFont SongTi12() {
  TFont font;
  font.Name = "宋体";
  font.Height = -12;
  font.Charset = charset::Gb2312;
  return font;
}

// The shared 16 x 16 pictures, drawn as text: "." transparent, k black, w white, g grey,
// l light grey, b blue, r red, y yellow, G green. The numbers are the indexes the log
// page's tool bar uses; the other indexes stay transparent.
struct TPicture {
  int Index;
  // Top row first. All 16 rows must be given and each needs at least 16 characters: LoadPictures
  // reads row[0] to row[15], so a shorter one would be read past its end.
  const char* Rows[16];
};

// clang-format off
constexpr TPicture kPictures[] = {
    {0,  // save
     {"................",
      ".kkkkkkkkkkkkkk.",
      ".kbbwwwwwwwwbbk.",
      ".kbbwwwwwwwwbbk.",
      ".kbbwwwwwwwwbbk.",
      ".kbbwwwwwwwwbbk.",
      ".kbbbbbbbbbbbbk.",
      ".kbbbbbbbbbbbbk.",
      ".kbbllllllllbbk.",
      ".kbblkklllllbbk.",
      ".kbblkklllllbbk.",
      ".kbblkklllllbbk.",
      ".kbbllllllllbbk.",
      ".kkkkkkkkkkkkkk.",
      "................",
      "................"}},
    {1,  // copy
     {"................",
      ".kkkkkkkk.......",
      ".kwwwwwwk.......",
      ".kwggggwk.......",
      ".kwwwwwkkkkkkkk.",
      ".kwggggkwwwwwwk.",
      ".kwwwwwkwggggwk.",
      ".kwggggkwwwwwwk.",
      ".kwwwwwkwggggwk.",
      ".kkkkkkkwwwwwwk.",
      ".......kwggggwk.",
      ".......kwwwwwwk.",
      ".......kwggggwk.",
      ".......kwwwwwwk.",
      ".......kkkkkkkk.",
      "................"}},
    {8,  // bold
     {"................",
      "................",
      "...kkkkkkk......",
      "...kkk..kkk.....",
      "...kkk...kkk....",
      "...kkk...kkk....",
      "...kkk..kkk.....",
      "...kkkkkkk......",
      "...kkk...kkk....",
      "...kkk....kkk...",
      "...kkk....kkk...",
      "...kkk...kkk....",
      "...kkkkkkkk.....",
      "................",
      "................",
      "................"}},
    {9,  // italic
     {"................",
      "................",
      "......kkkkkk....",
      "........kk......",
      "........kk......",
      ".......kk.......",
      ".......kk.......",
      "......kk........",
      "......kk........",
      ".....kk.........",
      ".....kk.........",
      "....kk..........",
      "...kkkkkk.......",
      "................",
      "................",
      "................"}},
    {10,  // underline
     {"................",
      "................",
      "...kkk....kkk...",
      "....k......k....",
      "....k......k....",
      "....k......k....",
      "....k......k....",
      "....k......k....",
      "....k......k....",
      ".....k....k.....",
      "......kkkk......",
      "................",
      "...kkkkkkkkkk...",
      "................",
      "................",
      "................"}},
    {11,  // align left
     {"................",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "..kkkkkkkk......",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "..kkkkkkkk......",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "..kkkkkkkk......",
      "................",
      "................",
      "................"}},
    {12,  // centre
     {"................",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "....kkkkkkkk....",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "....kkkkkkkk....",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "....kkkkkkkk....",
      "................",
      "................",
      "................"}},
    {13,  // align right
     {"................",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "......kkkkkkkk..",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "......kkkkkkkk..",
      "................",
      "..kkkkkkkkkkkk..",
      "................",
      "......kkkkkkkk..",
      "................",
      "................",
      "................"}},
    {81,  // background colour
     {"................",
      ".kkkkkkkkkkkkkk.",
      ".krrrrkyyyykbbk.",
      ".krrrrkyyyykbbk.",
      ".krrrrkyyyykbbk.",
      ".kkkkkkkkkkkkkk.",
      ".kGGGGkwwwwkggk.",
      ".kGGGGkwwwwkggk.",
      ".kGGGGkwwwwkggk.",
      ".kkkkkkkkkkkkkk.",
      ".kbbbbkrrrrkyyk.",
      ".kbbbbkrrrrkyyk.",
      ".kbbbbkrrrrkyyk.",
      ".kkkkkkkkkkkkkk.",
      "................",
      "................"}},
    {101,  // font
     {"................",
      "................",
      ".....kk.........",
      ".....kk.........",
      "....kkkk........",
      "....k..k........",
      "...kk..kk.......",
      "...kkkkkk.......",
      "..kk....kk......",
      "..kk....kk......",
      ".kkk....kkk.....",
      "..........rrrr..",
      ".........rr..rr.",
      ".........rr..rr.",
      "..........rrrrr.",
      "................"}},
    {103,  // bullets
     {"................",
      "................",
      "..bb..kkkkkkkk..",
      "..bb............",
      "................",
      "..bb..kkkkkkkk..",
      "..bb............",
      "................",
      "..bb..kkkkkkkk..",
      "..bb............",
      "................",
      "..bb..kkkkkkkk..",
      "..bb............",
      "................",
      "................",
      "................"}},
    {147,  // clear
     {"................",
      "................",
      "..rr........rr..",
      "..rrr......rrr..",
      "...rrr....rrr...",
      "....rrr..rrr....",
      ".....rrrrrr.....",
      "......rrrr......",
      "......rrrr......",
      ".....rrrrrr.....",
      "....rrr..rrr....",
      "...rrr....rrr...",
      "..rrr......rrr..",
      "..rr........rr..",
      "................",
      "................"}},
};
// clang-format on

std::uint32_t PaletteColour(char c) {
  // The values are laid out as alpha, red, green, blue: 'r' gives 0xFFD02020, which is opaque with
  // red 0xD0 and green and blue 0x20. Case matters, since 'g' is grey and 'G' is green.
  switch (c) {
    case 'k':
      return 0xFF000000;
    case 'w':
      return 0xFFFFFFFF;
    case 'g':
      return 0xFF808080;
    case 'l':
      return 0xFFC0C0C0;
    case 'b':
      return 0xFF1E5AC8;
    case 'r':
      return 0xFFD02020;
    case 'y':
      return 0xFFF0C020;
    case 'G':
      return 0xFF20A040;
    default:
      // The dot ends up here, and so does a mistyped letter: both give a fully transparent pixel.
      return 0;
  }
}

// Turns the drawings into pixel arrays, row by row from the top, so the pixel at column x of row y
// lands at y * 16 + x; column 3 of row 2 is element 35.
void LoadPictures(TImageList& images) {
  images.SetSize(16, 16);
  // One more than the highest index in the table, 147. A picture with a higher index needs a
  // larger number here.
  images.Reserve(148);
  for (const TPicture& picture : kPictures) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(256);
    for (const char* row : picture.Rows) {
      for (int x = 0; x < 16; ++x) pixels.push_back(PaletteColour(row[x]));
    }
    images.Replace(picture.Index, std::move(pixels));
  }
}

// The wait strip's line and button, on pnlWait.
constexpr TControlRow kWaitRows[] = {
    {TRowKind::Label, "lblWait", "pnlWait", "", 8, 7, 420, 14, rfFixedSize},
    {TRowKind::Button, "btnWaitCancel", "pnlWait", "取消", 436, 2, 64, 22, 0, 0, 0},
};

TPanel& MakeWaitStrip(TForm& form) {
  TPanel& strip = form.Make<TPanel>(form, "pnlWait");
  MakeRowControls(form, kWaitRows);
  return strip;
}

}  // namespace

TfrmNoneForm::TfrmNoneForm(std::uintptr_t owner, bool asDialog, std::string name,
                           std::span<const TControlRow> controls)
    : TfrmNoneForm(owner, asDialog, std::move(name)) {
  MakeRowControls(*this, controls);
}

TfrmNoneForm::TfrmNoneForm(std::uintptr_t owner, bool asDialog, std::string name)
    : TForm(std::move(name)),
      lblBottom(Make<TLabel>(*this, "lblBottom")),
      lblRight(Make<TLabel>(*this, "lblRight")),
      PanBack(Make<TPanel>(*this, "PanBack")),
      PanMore(Make<TPanel>(PanBack, "PanMore")),
      PanStatu(Make<TPanel>(PanMore, "PanStatu")),
      ilImages(MakeComponent<TImageList>("ilImages")),
      pnlWait(MakeWaitStrip(*this)),
      lblWait(RowControl<TLabel>(*this, "lblWait")),
      btnWaitCancel(RowControl<TButton>(*this, "btnWaitCancel")),
      tmrWait(MakeComponent<TTimer>("tmrWait")),
      asDialog_(asDialog) {
  SetOwnerWindow(owner);
  SetCaption("资金划转");
  SetBounds(Left(), Top(), 911, 578);
  TFont formFont;
  formFont.Name = "MS Sans Serif";
  formFont.Height = -11;
  SetFont(formFont);
  SetKeyPreview(true);
  SetPosition(TFormPosition::ScreenCenter);
  OnCreate = [this](TComponent& sender) { FormCreate(sender); };

  lblBottom.SetAutoSize(false);
  lblBottom.SetCaption("");
  lblBottom.SetTransparent(true);
  lblBottom.SetHeight(1);
  lblBottom.SetAlign(TAlign::Bottom);

  lblRight.SetAutoSize(false);
  lblRight.SetCaption("");
  lblRight.SetTransparent(true);
  lblRight.SetWidth(1);
  lblRight.SetAlign(TAlign::Right);

  PanBack.SetBevelOuter(TBevelCut::None);
  PanBack.SetTransparent(true);
  PanBack.SetCaption("");
  PanBack.SetAlign(TAlign::Client);

  PanMore.SetBevelOuter(TBevelCut::None);
  PanMore.SetCaption("");
  PanMore.SetFont(SongTi12());
  PanMore.SetAlign(TAlign::Client);

  PanStatu.SetBevelOuter(TBevelCut::Raised);
  PanStatu.SetBorderSides(sdTop);
  PanStatu.SetTransparent(true);
  PanStatu.SetCaption("");
  PanStatu.SetHeight(24);
  PanStatu.SetAlign(TAlign::Bottom);

  LoadPictures(ilImages);

  ApplyControlRows(*this, kWaitRows);
  pnlWait.SetBevelOuter(TBevelCut::Raised);
  pnlWait.SetBorderSides(sdTop);
  pnlWait.SetCaption("");
  pnlWait.SetFont(SongTi12());
  pnlWait.SetHeight(28);
  pnlWait.SetAlign(TAlign::Bottom);
  pnlWait.SetVisible(false);
  // Clicked with the mouse while everything else waits; no tab stop of the form's own.
  btnWaitCancel.SetTabStop(false);
  tmrWait.SetEnabled(false);
  tmrWait.SetInterval(1000);
  tmrWait.OnTimer = [this](TComponent&) { WaitTick(); };
  btnWaitCancel.OnClick = [this](TComponent&) {
    // Once: the request ends as soon as its network part notices.
    btnWaitCancel.SetEnabled(false);
    if (OnWaitCancel) OnWaitCancel();
  };
}

void TfrmNoneForm::ResetWait(std::string_view caption) {
  waitCaption_ = std::string(caption);
  waitSeconds_ = 0;
  lblWait.SetCaption("");
  btnWaitCancel.SetEnabled(true);
}

void TfrmNoneForm::BeginWaitDisplay() {
  if (waiting_) return;
  waiting_ = true;
  focusBeforeWait_ = ActiveControl();
  disabledForWait_.clear();
  DisableForWait(*this);
  cursorBeforeWait_ = Cursor();
  SetCursor(TCursor::Wait);
  SetOperationPass(&btnWaitCancel);
  // A request that already waited a second shows its strip again at once.
  pnlWait.SetVisible(waitSeconds_ > 0);
}

void TfrmNoneForm::DisableForWait(TControl& parent) {
  for (TControl* control : parent.Controls()) {
    if (control == &pnlWait) continue;
    // The inputs and buttons; what only holds or shows them keeps its look.
    const TControlKind kind = control->Kind();
    const bool holder = kind == TControlKind::Panel || kind == TControlKind::Label ||
                        kind == TControlKind::GroupBox || kind == TControlKind::TabSheet;
    if (!holder && control->Enabled()) {
      control->SetEnabled(false);
      disabledForWait_.push_back(control);
    }
    DisableForWait(*control);
  }
}

void TfrmNoneForm::SetWaitTicking(bool on) { tmrWait.SetEnabled(on && waiting_); }

void TfrmNoneForm::EndWaitDisplay() {
  if (!waiting_) return;
  waiting_ = false;
  tmrWait.SetEnabled(false);
  pnlWait.SetVisible(false);
  SetOperationPass(nullptr);
  SetCursor(cursorBeforeWait_);
  for (TControl* control : disabledForWait_) control->SetEnabled(true);
  disabledForWait_.clear();
  if (focusBeforeWait_ != nullptr && focusBeforeWait_->CanFocus()) SetActiveControl(focusBeforeWait_);
  focusBeforeWait_ = nullptr;
}

void TfrmNoneForm::WaitTick() {
  if (!waiting_) return;
  ++waitSeconds_;
  // 取消 at the right end of the strip, whatever the form's width; the line before it.
  const int buttonLeft = std::max(8, ClientWidth() - btnWaitCancel.Width() - 12);
  btnWaitCancel.SetBounds(buttonLeft, btnWaitCancel.Top(), btnWaitCancel.Width(), btnWaitCancel.Height());
  lblWait.SetBounds(lblWait.Left(), lblWait.Top(), std::max(40, buttonLeft - lblWait.Left() - 8),
                    lblWait.Height());
  lblWait.SetCaption("正在" + waitCaption_ + "，已等待 " + std::to_string(waitSeconds_) + " 秒…");
  pnlWait.SetVisible(true);
}

// The constructor only stores asDialog_; the border is left alone when the flag is false. An
// override in a derived form has to call this one to keep the dialog border.
void TfrmNoneForm::AfterCreate() {
  if (asDialog_) SetBorderStyle(TBorderStyle::Dialog);
}

int TfrmNoneForm::ShowMessageBox(std::string_view Text, int Flags, std::string_view Title) {
  // A question (Yes and No) shows the question icon, every other box the information icon.
  const unsigned buttons = static_cast<unsigned>(Flags) & mb::ButtonMask;
  const unsigned icon =
      buttons == mb::YesNo || buttons == mb::YesNoCancel ? mb::IconQuestion : mb::IconInformation;
  return Application().Services().ShowMessageDialog(this, std::string(Text), std::string(Title),
                                                    static_cast<unsigned>(Flags) | icon);
}

// The qualified name is needed: a plain WriteLog would find this method first and call itself
// without end.
void TfrmNoneForm::WriteLog(std::string_view Text) { ::vantrel::WriteLog(Text); }

void TfrmNoneForm::ShowHandlerError(std::string_view where, std::string_view note) {
  try {
    const std::string text = ErrorText(std::current_exception());
    WriteLog(std::string(where) + " -> " + text);
    std::string shown = text;
    if (!note.empty()) shown.append("\r\n\r").append(note);
    ShowMessageBox(shown, 0, PromptCaption);
  } catch (...) {
    // The box itself failed: the log line above is all that can be done.
  }
}

std::string TfrmNoneForm::ReadIniString(std::string_view Section, std::string_view Ident,
                                        std::string_view Default) {
  return TIniFile(BankIniPath()).ReadString(Section, Ident, Default);
}

int TfrmNoneForm::ReadIniInteger(std::string_view Section, std::string_view Ident, int Default) {
  return TIniFile(BankIniPath()).ReadInteger(Section, Ident, Default);
}

bool TfrmNoneForm::ReadIniBool(std::string_view Section, std::string_view Ident, bool Default) {
  return TIniFile(BankIniPath()).ReadBool(Section, Ident, Default);
}

std::string TfrmNoneForm::ReadIniString(std::string_view Section, std::string_view Ident) {
  return ReadSettingString(TIniFile(BankIniPath()), Section, Ident);
}

int TfrmNoneForm::ReadIniInteger(std::string_view Section, std::string_view Ident) {
  return ReadSettingInteger(TIniFile(BankIniPath()), Section, Ident);
}

bool TfrmNoneForm::ReadIniBool(std::string_view Section, std::string_view Ident) {
  return ReadSettingBool(TIniFile(BankIniPath()), Section, Ident);
}

std::vector<std::string> TfrmNoneForm::ReadSectionValueList(std::string_view Section,
                                                            std::string_view FileName) {
  // The two parts are joined as they are, so AppPath has to end with a path separator and FileName
  // must be relative to it.
  const TIniFile ini(AppPath() + std::string(FileName));
  if (!ini.Exists()) return {};
  return ini.ReadSectionValueList(Section);
}

// With Prefix "Pre" and a combo named "cboBank" the section read is [PrecboBank]. The list
// replaces the old items, so a missing section leaves the combo empty.
void TfrmNoneForm::LoadComboItems(std::string_view Prefix, TComboBox& Combo) {
  Combo.SetItems(ReadSectionValueList(std::string(Prefix) + Combo.Name(), "Bank.ini"));
}

std::string TfrmNoneForm::GetLabelCaption(std::string_view Ident, std::string_view Default) {
  return ReadIniString("LabelCaption", Ident, Default);
}

// Usable in a derived constructor, because the name is handed to TForm before the derived body
// runs.
std::string TfrmNoneForm::DesignCaption() const { return SettingDefaultString("LabelCaption", Name()); }

void TfrmNoneForm::SetDialogFrame(int width, int height, int barHeight) {
  SetCaption(DesignCaption());
  SetBounds(Left(), Top(), width, height);
  PanStatu.SetHeight(barHeight);
  PanStatu.SetTabOrder(10);
}

void TfrmNoneForm::LoadTabSetCaptions() {
  for (TComponent* component : Components()) {
    if (auto* strip = dynamic_cast<ITabStrip*>(component)) {
      // A strip whose section is missing is given an empty list; its old captions are not kept.
      strip->ReplaceTabs(ReadSectionValueList(component->Name(), "Bank.ini"));
    }
  }
}

void TfrmNoneForm::FormCreate(TComponent& /*Sender*/) {
  // The present caption is the fallback, so it has to be read before it is replaced. For the proxy
  // dialog the key is frmProxySet; without that key the title stays as its constructor set it.
  SetCaption(GetLabelCaption(Name(), Caption()));
  // A virtual call, so an override in a derived form runs here.
  LoadTabSetCaptions();
}

}  // namespace vantrel
