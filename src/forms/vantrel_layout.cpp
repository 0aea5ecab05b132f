/*
 * Builds the pages, result grids, log pane and status strip of a funds transfer form from two
 * constant tables instead of one statement per control. The builder walks the control table from
 * top to bottom: it looks up each row's parent by name, has a helper create the control with the
 * settings its kind needs, then applies what the kinds share, such as bounds, caption and
 * alignment. A second pass fills the drop-down lists by name, so it needs the first to be done.
 * The form must already hold the two outer panels PanMore and PanStatu and the image list. A row
 * that cannot be placed throws std::logic_error and ends the build.
 */
#include "forms/vantrel_layout.h"

#include <stdexcept>
#include <string>

#include "forms/vantrel_seams.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/page_control.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "ui/tool_bar.h"

namespace vantrel {

namespace {

using K = TRowKind;

// Three columns of label and input on every page: labels at 10, 240 and 490, inputs at
// 70, 300 and 550; rows 28 pixels apart, the button row at the bottom of the sheet.
constexpr int R0 = 10, R1 = 38, R2 = 66, R3 = 94, RB = 120;
// The columns do not touch: a label at 10 with width 58 ends at 68, before its input at 70. The
// wide input of the second column runs from 300 to 470, short of the label at 490, and that of the
// third ends at 720, short of HiddenX.
constexpr int L1 = 10, I1 = 70, L2 = 240, I2 = 300, L3 = 490, I3 = 550;
// LabelDy centres a label on its input: (20 - 12) / 2 = 4, so the label beside an input at R0 = 10
// sits at 14. Change it together with LabelH or InputH.
constexpr int LabelDy = 4, LabelW = 58, LabelH = 12, InputW = 150, InputW2 = 170, InputH = 20;
// A keyboard button takes its room from the password box, so the pair ends where a plain input
// does. The box is 150 - 30 - 2 = 118 wide and runs from 70 to 188; the button runs from 190 to
// 220.
constexpr int KeyW = 30, ButtonW = 80, ButtonH = 25;
// Tool buttons side by side, grooved spacers between their groups.
constexpr int ToolW = 23, ToolH = 22, SpacerW = 8;
// The amount panel: fourteen digit columns (up to hundreds of billions, then 角 and 分),
// narrow enough that all of them fit right of the amount box.
constexpr int AmountStart = 44, AmountSpace = 14, AmountColumns = 14;
// Works out to 44 + 14 * (14 + 2) + 1 = 269. Placed at L3 - 4 = 486, the panel ends at 755, inside
// the 782 of the page area. A wider column or one more of them has to be checked against that
// edge.
constexpr int AmountW = AmountStart + AmountColumns * (AmountSpace + 2) + 1;
// Hidden inputs sit out of the way at the right edge.
constexpr int HiddenX = 730;

// The base form's image list, whose pictures the tool bars show.
constexpr std::string_view FormImages = "ilImages";

// For inputs that hold a value without being shown; they are disabled as well as invisible.
constexpr TRowFlags rfHiddenOff = rfHidden | rfDisabled;
// The small keyboard buttons are flat, and MakeRow takes flat buttons out of the tab order, so Tab
// goes from a password box to the next input.
constexpr TRowFlags rfKey = rfFlat;

// Row order matters. A parent must stand above its children, and the sheets become pages in the
// order listed, not by the number in their names: TabSheet6 comes last. A control inside a panel
// has its position relative to that panel. PanBankPwdMask1 sits at 4, 64 and its label at 6, 6,
// which is 10, 70 on the sheet, exactly where the funds password label lies; shown, the panel
// takes the place of that row. Moving the row means moving the panel too.
const TControlRow kRows[] = {
    // --- the pages above the result area
    {K::Panel, "PanelUp", "PanMore", "", 0, 0, 782, 176, rfAlignTop | rfBare},
    {K::Pages, "PageControl", "PanelUp", "", 0, 0, 782, 176, rfAlignClient},
    {K::Sheet, "TabSheet1", "PageControl", "出入金"},
    {K::Sheet, "TabSheet2", "PageControl", "查询转账明细"},
    {K::Sheet, "TabSheet3", "PageControl", "修改资金密码"},
    {K::Sheet, "TabSheet4", "PageControl", "查询银行监管余额"},
    {K::Sheet, "TabSheet5", "PageControl", "查银行资金余额"},
    {K::Sheet, "TabSheet7", "PageControl", "购汇结汇"},
    {K::Sheet, "TabSheet8", "PageControl", "查询市场资金"},
    {K::Sheet, "TabSheet9", "PageControl", "入金登记申请"},
    {K::Sheet, "TabSheet6", "PageControl", "日志"},

    // --- page 0: transfer in and out
    {K::Label, "lblTradeNo1", "TabSheet1", "市场账号", L1, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtTradeNo1", "TabSheet1", "", I1, R0, InputW, InputH, rfReadOnly, 25},
    {K::Label, "lblBankNo1", "TabSheet1", "银行账号", L2, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankNo1", "TabSheet1", "", I2, R0, InputW2, InputH, rfReadOnly | rfPicker},
    {K::Label, "lblBankName1", "TabSheet1", "签约银行", L3, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankName1", "TabSheet1", "", I3, R0, InputW2, InputH, rfDisabled, 25},
    {K::Label, "lblBankID1", "TabSheet1", "银行编号", HiddenX, R0 + LabelDy, LabelW, LabelH, rfHidden},
    {K::Edit, "txtBankID1", "TabSheet1", "", HiddenX, R1, 40, InputH, rfHiddenOff, 25},
    {K::Combo, "txtMonMB1", "TabSheet1", "", HiddenX, R2, 40, InputH, rfHiddenOff},
    {K::Combo, "txtMoneyType1", "TabSheet1", "", HiddenX, R3, 40, InputH, rfHiddenOff},
    {K::Label, "lblIO1", "TabSheet1", "入金/出金", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Combo, "txtIO1", "TabSheet1", "", I1, R1, InputW, InputH},
    {K::Label, "lblMoney1", "TabSheet1", "划转金额", L2, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoney1", "TabSheet1", "", I2, R1, InputW2, InputH, rfAmount, 12},
    {K::MoneyPanel, "QxMoneyPanel", "TabSheet1", "", L3 - 4, R1, AmountW, 56},
    {K::Label, "RzLabel59", "TabSheet1", "资金密码", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoneyPass1", "TabSheet1", "", I1, R2, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey1", "TabSheet1", "键盘", I1 + InputW - KeyW, R2, KeyW, InputH, rfKey},
    {K::Label, "lblBankPassFlag30", "TabSheet1", "*", I1 + InputW + 3, R2 + LabelDy, 8, LabelH},
    {K::Label, "lblMTPass1", "TabSheet1", "(密码最大只能输入%d位)", L2, R2 + LabelDy, 200, LabelH},
    {K::Panel, "PanBankPwdMask1", "TabSheet1", "", 4, R2 - 2, 466, 24, rfHidden | rfBare},
    {K::Label, "lblBankPass1", "PanBankPwdMask1", "银行密码", L1 - 4, 2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankPass1", "PanBankPwdMask1", "", I1 - 4, 2, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey5", "PanBankPwdMask1", "键盘", I1 - 4 + InputW - KeyW, 2, KeyW, InputH, rfKey},
    {K::Label, "lblBTPass1", "PanBankPwdMask1", "(密码最大只能输入%d位)", L2 - 4, 2 + LabelDy, 200, LabelH},
    {K::Label, "lblMemo1", "TabSheet1", "备注", L1, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMemo1", "TabSheet1", "", I1, R3, I2 + InputW2 - I1, InputH},
    {K::Button, "btnOk1", "TabSheet1", "划  转", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear1", "TabSheet1", "重  填", I1 + 90, RB, ButtonW, ButtonH},
    {K::Button, "btnHttp", "TabSheet1", "网上出入金", I1 + 180, RB, 90, ButtonH},
    {K::Button, "btn_UnionPayIn", "TabSheet1", "银联出入金", I1 + 280, RB, 90, ButtonH},

    // --- page 1: transfer details
    {K::Label, "lblTradeNo2", "TabSheet2", "市场账号", L1, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtTradeNo2", "TabSheet2", "", I1, R0, InputW, InputH, rfReadOnly, 25},
    {K::Label, "lblBankNo2", "TabSheet2", "银行账号", L2, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankNo2", "TabSheet2", "", I2, R0, InputW2, InputH, rfReadOnly | rfPicker},
    {K::Label, "lblBankName2", "TabSheet2", "签约银行", L3, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankName2", "TabSheet2", "", I3, R0, InputW2, InputH, rfDisabled, 25},
    {K::Label, "lblBankID2", "TabSheet2", "银行编号", HiddenX, R0 + LabelDy, LabelW, LabelH, rfHidden},
    {K::Edit, "txtBankID2", "TabSheet2", "", HiddenX, R1, 40, InputH, rfHiddenOff, 25},
    {K::Combo, "txtMonMB2", "TabSheet2", "", HiddenX, R2, 40, InputH, rfHiddenOff},
    {K::Label, "lblMemo2", "TabSheet2", "备注", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMemo2", "TabSheet2", "", I1, R1, I2 + InputW2 - I1, InputH},
    {K::Button, "btnOk2", "TabSheet2", "查  询", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear2", "TabSheet2", "重  填", I1 + 90, RB, ButtonW, ButtonH},

    // --- page 2: change of funds password
    {K::Label, "lblTradeNo4", "TabSheet3", "市场账号", L1, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtTradeNo4", "TabSheet3", "", I1, R0, InputW, InputH, rfReadOnly, 25},
    {K::Label, "lblOldPass", "TabSheet3", "旧密码", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtOldPass", "TabSheet3", "", I1, R1, InputW - KeyW - 2, InputH, rfPassword, 10},
    {K::Button, "btnKey2", "TabSheet3", "键盘", I1 + InputW - KeyW, R1, KeyW, InputH, rfKey},
    {K::Label, "lblNewPass1", "TabSheet3", "新密码", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtNewPass1", "TabSheet3", "", I1, R2, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey3", "TabSheet3", "键盘", I1 + InputW - KeyW, R2, KeyW, InputH, rfKey},
    {K::Label, "lblMTPass2", "TabSheet3", "(新密码只能输入%d位以内数字)", L2, R2 + LabelDy, 220, LabelH},
    {K::Label, "lblNewPass2", "TabSheet3", "确认新密码", L1, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtNewPass2", "TabSheet3", "", I1, R3, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey4", "TabSheet3", "键盘", I1 + InputW - KeyW, R3, KeyW, InputH, rfKey},
    {K::Button, "btnOk4", "TabSheet3", "确  认", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear4", "TabSheet3", "重  填", I1 + 90, RB, ButtonW, ButtonH},

    // --- page 3: bank custody balance
    {K::Label, "lblTradeNo3", "TabSheet4", "市场账号", L1, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtTradeNo3", "TabSheet4", "", I1, R0, InputW, InputH, rfReadOnly, 25},
    {K::Label, "lblBankNo3", "TabSheet4", "银行账号", L2, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankNo3", "TabSheet4", "", I2, R0, InputW2, InputH, rfReadOnly | rfPicker},
    {K::Label, "lblBankName3", "TabSheet4", "签约银行", L3, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankName3", "TabSheet4", "", I3, R0, InputW2, InputH, rfDisabled, 25},
    {K::Label, "lblBankID3", "TabSheet4", "银行编号", HiddenX, R0 + LabelDy, LabelW, LabelH, rfHidden},
    {K::Edit, "txtBankID3", "TabSheet4", "", HiddenX, R1, 40, InputH, rfHiddenOff, 25},
    {K::Combo, "txtMonMB3", "TabSheet4", "", HiddenX, R2, 40, InputH, rfHiddenOff},
    {K::Label, "lblDate", "TabSheet4", "日期", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Date, "txtDate", "TabSheet4", "", I1, R1, InputW, InputH},
    {K::Label, "RzLabel18", "TabSheet4", "资金密码", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoneyPass3", "TabSheet4", "", I1, R2, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey6", "TabSheet4", "键盘", I1 + InputW - KeyW, R2, KeyW, InputH, rfKey},
    {K::Label, "RzLabel60", "TabSheet4", "*", I1 + InputW + 3, R2 + LabelDy, 8, LabelH},
    {K::Label, "lblMTPass3", "TabSheet4", "(密码最大只能输入%d位)", L2, R2 + LabelDy, 200, LabelH},
    {K::Panel, "PanBankPwdMask4", "TabSheet4", "", 4, R2 - 2, 466, 24, rfHidden | rfBare},
    {K::Label, "lblBankPass3", "PanBankPwdMask4", "银行密码", L1 - 4, 2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankPass3", "PanBankPwdMask4", "", I1 - 4, 2, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey7", "PanBankPwdMask4", "键盘", I1 - 4 + InputW - KeyW, 2, KeyW, InputH, rfKey},
    {K::Label, "lblBTPass3", "PanBankPwdMask4", "(密码最大只能输入%d位)", L2 - 4, 2 + LabelDy, 200, LabelH},
    {K::Label, "lblMemo3", "TabSheet4", "备注", L1, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMemo3", "TabSheet4", "", I1, R3, I2 + InputW2 - I1, InputH},
    {K::Button, "btnOk3", "TabSheet4", "查  询", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear3", "TabSheet4", "重  填", I1 + 90, RB, ButtonW, ButtonH},

    // --- page 4: bank funds balance
    {K::Label, "lblTradeNo5", "TabSheet5", "市场账号", L1, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtTradeNo5", "TabSheet5", "", I1, R0, InputW, InputH, rfReadOnly, 25},
    {K::Label, "lblBankNo5", "TabSheet5", "银行账号", L2, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankNo5", "TabSheet5", "", I2, R0, InputW2, InputH, rfReadOnly | rfPicker},
    {K::Label, "lblBankName5", "TabSheet5", "签约银行", L3, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankName5", "TabSheet5", "", I3, R0, InputW2, InputH, rfDisabled, 25},
    {K::Label, "lblBankID5", "TabSheet5", "银行编号", HiddenX, R0 + LabelDy, LabelW, LabelH, rfHidden},
    {K::Edit, "txtBankID5", "TabSheet5", "", HiddenX, R1, 40, InputH, rfHiddenOff, 25},
    {K::Combo, "txtMonMB5", "TabSheet5", "", HiddenX, R2, 40, InputH, rfHiddenOff},
    {K::Label, "RzLabel1", "TabSheet5", "资金密码", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoneyPass5", "TabSheet5", "", I1, R1, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey8", "TabSheet5", "键盘", I1 + InputW - KeyW, R1, KeyW, InputH, rfKey},
    {K::Label, "lblBankPassFlag01", "TabSheet5", "*", I1 + InputW + 3, R1 + LabelDy, 8, LabelH},
    {K::Label, "lblMTPass4", "TabSheet5", "(密码最大只能输入%d位)", L2, R1 + LabelDy, 200, LabelH},
    {K::Panel, "PanBankPwdMask5", "TabSheet5", "", 4, R1 - 2, 466, 24, rfHidden | rfBare},
    {K::Label, "lblBankPass5", "PanBankPwdMask5", "银行密码", L1 - 4, 2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankPass5", "PanBankPwdMask5", "", I1 - 4, 2, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey9", "PanBankPwdMask5", "键盘", I1 - 4 + InputW - KeyW, 2, KeyW, InputH, rfKey},
    {K::Label, "lblBTPass4", "PanBankPwdMask5", "(密码最大只能输入%d位)", L2 - 4, 2 + LabelDy, 200, LabelH},
    {K::Label, "lblMemo5", "TabSheet5", "备注", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMemo5", "TabSheet5", "", I1, R2, I2 + InputW2 - I1, InputH},
    {K::Button, "btnOK5", "TabSheet5", "查  询", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear5", "TabSheet5", "重  填", I1 + 90, RB, ButtonW, ButtonH},

    // --- page 5: foreign exchange
    {K::Label, "lblTradeNo6", "TabSheet7", "市场账号", L1, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtTradeNo6", "TabSheet7", "", I1, R0, InputW, InputH, rfReadOnly, 25},
    {K::Label, "lblBankNo6", "TabSheet7", "银行账号", L2, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankNo6", "TabSheet7", "", I2, R0, InputW2, InputH, rfReadOnly | rfPicker},
    {K::Label, "lblBankName6", "TabSheet7", "签约银行", L3, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankName6", "TabSheet7", "", I3, R0, InputW2, InputH, rfDisabled, 25},
    {K::Label, "lblBankID6", "TabSheet7", "银行编号", HiddenX, R0 + LabelDy, LabelW, LabelH, rfHidden},
    {K::Edit, "txtBankID6", "TabSheet7", "", HiddenX, R1, 40, InputH, rfHiddenOff, 25},
    {K::Label, "lblRate6", "TabSheet7", "购汇/结汇", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Combo, "txtRate6", "TabSheet7", "", I1, R1, InputW, InputH},
    {K::Label, "lblMoney6", "TabSheet7", "金额", L2, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoney6", "TabSheet7", "", I2, R1, InputW2, InputH, rfAmount, 12},
    {K::Label, "RzLabel48", "TabSheet7", "资金密码", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoneyPass6", "TabSheet7", "", I1, R2, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey10", "TabSheet7", "键盘", I1 + InputW - KeyW, R2, KeyW, InputH, rfKey},
    {K::Label, "RzLabel49", "TabSheet7", "*", I1 + InputW + 3, R2 + LabelDy, 8, LabelH},
    {K::Label, "lblMTPass5", "TabSheet7", "(密码最大只能输入%d位)", L2, R2 + LabelDy, 200, LabelH},
    {K::Panel, "PanBankPwdMask6", "TabSheet7", "", 4, R2 - 2, 466, 24, rfHidden | rfBare},
    {K::Label, "lblBankPass6", "PanBankPwdMask6", "银行密码", L1 - 4, 2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankPass6", "PanBankPwdMask6", "", I1 - 4, 2, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey11", "PanBankPwdMask6", "键盘", I1 - 4 + InputW - KeyW, 2, KeyW, InputH, rfKey},
    {K::Label, "lblBTPass5", "PanBankPwdMask6", "(密码最大只能输入%d位)", L2 - 4, 2 + LabelDy, 200, LabelH},
    {K::Label, "lblMemo6", "TabSheet7", "备注", L1, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMemo6", "TabSheet7", "", I1, R3, I2 + InputW2 - I1, InputH},
    {K::Button, "btnOk6", "TabSheet7", "购汇结汇", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear6", "TabSheet7", "重  填", I1 + 90, RB, ButtonW, ButtonH},
    {K::Button, "btnFind6", "TabSheet7", "查询明细", I1 + 180, RB, ButtonW, ButtonH},

    // --- page 6: market funds
    {K::Label, "lblTradeNo7", "TabSheet8", "市场账号", L1, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtTradeNo7", "TabSheet8", "", I1, R0, InputW, InputH, rfReadOnly, 25},
    {K::Label, "lblMoneyPass7", "TabSheet8", "资金密码", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoneyPass7", "TabSheet8", "", I1, R1, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey12", "TabSheet8", "键盘", I1 + InputW - KeyW, R1, KeyW, InputH, rfKey},
    {K::Label, "lblPassFlag7", "TabSheet8", "*", I1 + InputW + 3, R1 + LabelDy, 8, LabelH},
    {K::Label, "lblMTPass6", "TabSheet8", "(密码最大只能输入%d位)", L2, R1 + LabelDy, 200, LabelH},
    {K::Label, "lblMemo7", "TabSheet8", "备注", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMemo7", "TabSheet8", "", I1, R2, I2 + InputW2 - I1, InputH},
    {K::Button, "BitBtn1", "TabSheet8", "查  询", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear7", "TabSheet8", "重  填", I1 + 90, RB, ButtonW, ButtonH},

    // --- page 7: deposit registration application
    {K::Label, "lblTradeNo8", "TabSheet9", "市场账号", L1, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtTradeNo8", "TabSheet9", "", I1, R0, InputW, InputH, rfReadOnly, 25},
    {K::Label, "lblBankNo8", "TabSheet9", "银行账号", L2, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankNo8", "TabSheet9", "", I2, R0, InputW2, InputH, rfReadOnly | rfPicker},
    {K::Label, "lblBankName8", "TabSheet9", "签约银行", L3, R0 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtBankName8", "TabSheet9", "", I3, R0, InputW2, InputH, rfDisabled, 25},
    {K::Label, "lblBankID8", "TabSheet9", "银行编号", HiddenX, R0 + LabelDy, LabelW, LabelH, rfHidden},
    {K::Edit, "txtBankID8", "TabSheet9", "", HiddenX, R1, 40, InputH, rfHiddenOff, 25},
    {K::Label, "lblMoneyPass8", "TabSheet9", "资金密码", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoneyPass8", "TabSheet9", "", I1, R1, InputW - KeyW - 2, InputH, rfPassword},
    {K::Button, "btnKey13", "TabSheet9", "键盘", I1 + InputW - KeyW, R1, KeyW, InputH, rfKey},
    {K::Label, "lblPassFlag8", "TabSheet9", "*", I1 + InputW + 3, R1 + LabelDy, 8, LabelH},
    {K::Label, "lblMTPass8", "TabSheet9", "(密码最大只能输入%d位)", L2, R1 + LabelDy, 200, LabelH},
    {K::Label, "lblIO8", "TabSheet9", "入金方式", L3, R1 + LabelDy, LabelW, LabelH},
    {K::Combo, "txtIO8", "TabSheet9", "", I3, R1, InputW2, InputH},
    {K::Label, "lblMoney8", "TabSheet9", "划转金额", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoney8", "TabSheet9", "", I1, R2, InputW, InputH, rfAmount, 10},
    {K::Label, "lblRelName", "TabSheet9", "汇款姓名", L2, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "edtRelName", "TabSheet9", "", I2, R2, InputW2, InputH, 0, 100},
    {K::Label, "lblRelDate", "TabSheet9", "汇款日期", L3, R2 + LabelDy, LabelW, LabelH},
    {K::Date, "edtRelDate", "TabSheet9", "", I3, R2, InputW2, InputH},
    {K::Label, "lblRelAccount", "TabSheet9", "汇款账号", L1, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "edtRelAccount", "TabSheet9", "", I1, R3, InputW, InputH, 0, 100},
    {K::Label, "lblRelBank", "TabSheet9", "汇款银行", L2, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "edtRelBank", "TabSheet9", "", I2, R3, InputW2, InputH, 0, 100},
    {K::Button, "btnOk8", "TabSheet9", "划  转", I1, RB, ButtonW, ButtonH},
    {K::Button, "BitBtn3", "TabSheet9", "查  询", I1 + 90, RB, ButtonW, ButtonH},
    {K::Button, "btnClear8", "TabSheet9", "重  填", I1 + 180, RB, ButtonW, ButtonH},

    // --- page 8: the operation log, its tool bar above the pane
    {K::ToolBar, "ToolbarLogs", "TabSheet6", "", 0, 0, 774, 26, rfAlignTop},
    {K::ToolButton, "btnLogSave", "ToolbarLogs", "", 0, 0, ToolW, ToolH, 0, 0, 0, "保存", 0},
    {K::ToolButton, "btnLogCopy", "ToolbarLogs", "", 23, 0, ToolW, ToolH, 0, 0, 1, "复制", 1},
    {K::ToolButton, "btnLogB", "ToolbarLogs", "", 46, 0, ToolW, ToolH, rfToggle, 0, 2, "粗体", 8},
    {K::ToolButton, "btnLogI", "ToolbarLogs", "", 69, 0, ToolW, ToolH, rfToggle, 0, 3, "斜体", 9},
    {K::ToolButton, "btnLogU", "ToolbarLogs", "", 92, 0, ToolW, ToolH, rfToggle, 0, 4, "下划线", 10},
    {K::ToolSpacer, "sepLogU", "ToolbarLogs", "", 115, 0, SpacerW, ToolH},
    {K::ToolButton, "btnLogLeft", "ToolbarLogs", "", 123, 0, ToolW, ToolH, rfGrouped | rfDown, 0, 5, "左对齐",
     11},
    {K::ToolButton, "btnLogMid", "ToolbarLogs", "", 146, 0, ToolW, ToolH, rfGrouped, 0, 6, "居中", 12},
    {K::ToolButton, "btnLogRight", "ToolbarLogs", "", 169, 0, ToolW, ToolH, rfGrouped, 0, 7, "右对齐", 13},
    {K::ToolButton, "btnLogICO", "ToolbarLogs", "", 192, 0, ToolW, ToolH, rfToggle, 0, 8, "定义标头", 103},
    {K::ToolSpacer, "sepLogICO", "ToolbarLogs", "", 215, 0, SpacerW, ToolH},
    {K::ToolButton, "btnLogFont", "ToolbarLogs", "", 223, 0, ToolW, ToolH, 0, 0, 9, "字体/字号", 101},
    {K::ToolButton, "btnLogColor", "ToolbarLogs", "", 246, 0, ToolW, ToolH, 0, 0, 10, "背景色", 81},
    {K::ToolSpacer, "sepLogColor", "ToolbarLogs", "", 269, 0, SpacerW, ToolH},
    {K::ToolButton, "btnLogClear", "ToolbarLogs", "", 277, 0, ToolW, ToolH, 0, 0, 11, "清空", 147},
    {K::ToolSpacer, "sepLogClear", "ToolbarLogs", "", 300, 0, SpacerW, ToolH},
    {K::Rich, "RichLogs", "TabSheet6", "", 0, 26, 774, 124, rfAlignClient},

    // --- the result area: one grid shown at a time
    {K::Grid, "DBMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient},
    {K::Grid, "DBInMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::Grid, "DBMoneyGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::Grid, "DBCardMoneyGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::Grid, "DBRateMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::Grid, "DBMarketGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},

    // --- the status strip
    {K::TabStrip, "RTBIOKind", "PanStatu", "", 0, 0, 193, 19, rfAlignLeft},
    {K::Panel, "PanTips", "PanStatu", "", 193, 0, 509, 19, rfAlignClient | rfBold | rfBare},
    {K::Button, "btnMove1", "PanStatu", "|<", 702, 0, 20, 19, rfAlignRight | rfFlat, 0, 0},
    {K::Button, "btnMove2", "PanStatu", "<", 722, 0, 20, 19, rfAlignRight | rfFlat, 0, 1},
    {K::Button, "btnMove3", "PanStatu", ">", 742, 0, 20, 19, rfAlignRight | rfFlat, 0, 2},
    {K::Button, "btnMove4", "PanStatu", ">|", 762, 0, 20, 19, rfAlignRight | rfFlat, 0, 3},
};

// Shared by four lists. It must stay above kComboRows, since objects at namespace scope in one
// file are initialised from top to bottom and the table reads it while being built.
const std::vector<std::string_view> kCurrencies = {"0.人民币", "1.美元", "2.港元"};

// Each row gives a control name, the item texts, optional values and the item selected at the
// start. The names must be those of combo rows in kRows. txtIO1 starts at -1, with no transfer
// direction chosen, while the others start on their first item. In txtIO8 the number in the text
// is not the index: item 0 reads "1." and has the value "1", item 1 has "2". In the other lists
// the leading number equals the index.
const TComboItemsRow kComboRows[] = {
    {"txtIO1", {"0.出金", "1.入金"}, {}, -1},
    {"txtMonMB1", kCurrencies, {}, 0},
    {"txtMoneyType1", {"0.保证金", "1.货款"}, {}, 0},
    {"txtMonMB2", kCurrencies, {}, 0},
    {"txtMonMB3", kCurrencies, {}, 0},
    {"txtMonMB5", kCurrencies, {}, 0},
    {"txtRate6", {"0.购汇", "1.结汇"}, {}, 0},
    {"txtIO8", {"1.他行现金", "2.他行转账"}, {"1", "2"}, 0},
};

// Turns the alignment bits of a row into one value. The tests run in a fixed order and the first
// match wins, so a row with both rfAlignTop and rfAlignClient would be aligned to the top. Other
// bits play no part: rfAlignTop | rfBare gives Top.
TAlign AlignOf(TRowFlags flags) {
  if (flags & rfAlignTop) return TAlign::Top;
  if (flags & rfAlignBottom) return TAlign::Bottom;
  if (flags & rfAlignLeft) return TAlign::Left;
  if (flags & rfAlignRight) return TAlign::Right;
  if (flags & rfAlignClient) return TAlign::Client;
  // None tells BuildVantrelLayout to leave the alignment alone, so the control stays at the bounds
  // from its row.
  return TAlign::None;
}

// Creates the control for one row under the given parent and applies only what depends on its
// kind. Bounds, caption, tag, visibility, tab order and alignment are left to BuildVantrelLayout,
// which calls this once per row after checking parent and name. Flags that a kind does not look at
// here have no effect at this stage; rfPassword on a button, for example, is ignored.
TControl& MakeRow(TForm& form, TControl& parent, const TControlRow& row) {
  std::string name(row.Name);
  switch (row.Kind) {
    case K::Panel: {
      auto& panel = form.Make<TPanel>(parent, name);
      if (row.Flags & rfBare) panel.SetBevelOuter(TBevelCut::None);
      if (row.Flags & rfBold) {
        // Bold is added to a copy of the panel's own font, so its face, size and other styles are
        // kept.
        TFont font = panel.Font();
        font.Style |= fsBold;
        panel.SetFont(font);
      }
      return panel;
    }
    case K::Label:
      return form.Make<TLabel>(parent, name);
    case K::Edit: {
      auto& edit = form.Make<TEdit>(parent, name);
      edit.SetReadOnly((row.Flags & rfReadOnly) != 0);
      // A MaxLength of 0 means the row sets no limit, and the edit keeps the one it was created
      // with.
      if (row.MaxLength > 0) edit.SetMaxLength(row.MaxLength);
      if (row.Flags & rfPassword) {
        edit.SetPasswordChar(U'*');
        // With an input method active, keystrokes could be composed into other characters before
        // they reach the box; a password needs the plain keys.
        edit.SetImeDisabled(true);
        // Pasted text would pass by the key filter and its mask.
        edit.SetPasteRefused(true);
      }
      // The rows with rfPicker, the bank account boxes, are read-only too, so the button sits in a
      // box that takes no typing.
      if (row.Flags & rfPicker) edit.SetButtonVisible(true);
      if (row.Flags & rfAmount) {
        // Amounts are shown with two decimals, 1234.5 as 1234.50, which matches the last two
        // columns of the amount panel. A minus sign is refused; on the transfer page the direction
        // comes from the txtIO1 list, not from the sign of the amount.
        edit.SetNumeric(TNumericKind::Float);
        edit.SetDisplayFormat("0.00");
        edit.SetAllowNegative(false);
      }
      return edit;
    }
    case K::Button: {
      auto& button = form.Make<TButton>(parent, name);
      if (row.Flags & rfFlat) {
        button.SetFlat(true);
        // Applies to the keyboard buttons and also to the four move buttons in the status strip,
        // which are flat as well.
        button.SetTabStop(false);
      }
      return button;
    }
    case K::Combo: {
      auto& combo = form.Make<TComboBox>(parent, name);
      // This style allows no free text, so the choice is limited to the items that the second pass
      // of BuildVantrelLayout puts in.
      combo.SetStyle(TComboStyle::DropDownList);
      // A stray wheel turn must not change a direction or a currency.
      combo.SetIgnoreWheel(true);
      return combo;
    }
    case K::Pages: {
      auto& pages = form.Make<TPageControl>(parent, name);
      pages.SetTabPosition(TTabPosition::Bottom);
      // The tabs take 20 of the 176 pixels of the page control and leave about 156 for a sheet.
      // The button row ends at RB + ButtonH = 145, so there is little room to spare below it.
      pages.SetTabHeight(20);
      return pages;
    }
    // A sheet needs nothing beyond its name here, and BuildVantrelLayout skips its bounds.
    case K::Sheet:
      return form.Make<TTabSheet>(parent, name);
    case K::Date:
      return form.Make<TDatePicker>(parent, name);
    case K::Rich: {
      auto& rich = form.Make<TRichEdit>(parent, name);
      // The log pane cannot be typed into; its text has to come from the program.
      rich.SetReadOnly(true);
      rich.SetScrollBars(TScrollBars::Vertical);
      rich.SetHasBorder(false);
      // Built from scratch rather than copied from the control, so the log does not take on the
      // font of the form. The charset goes with the Chinese face name.
      TFont font;
      font.Name = "宋体";
      font.SetSize(9);
      font.Charset = charset::Gb2312;
      font.Color = clWindowText;
      // The same font goes to the default text attributes and to the control itself, so that the
      // two cannot differ.
      rich.SetDefAttributes(font);
      rich.SetFont(font);
      return rich;
    }
    case K::Grid:
      return form.Make<TDBGrid>(parent, name);
    case K::TabStrip:
      return form.Make<TDirectionTabs>(parent, name);
    case K::MoneyPanel: {
      auto& panel = form.Make<TAmountPanel>(parent, name);
      // These must be the constants that AmountW is computed from; with other values the columns
      // would no longer fit the width given in the row.
      panel.SetStartPos(AmountStart);
      panel.SetLineSpace(AmountSpace);
      panel.SetLineNum(AmountColumns);
      // Fifteen titles: the heading for the start area, then one for each of the fourteen columns,
      // twelve for whole yuan and two for the fractions. The colour list below has fifteen entries
      // as well. A change of AmountColumns has to be carried into both lists.
      panel.SetTitleStr(
          {"金额", "千", "百", "十", "亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"});
      panel.SetTitleColor({"clYellow", "clLime", "clWhite", "clWhite", "clLime", "clLime", "clWhite",
                           "clWhite", "clLime", "clWhite", "clWhite", "clLime", "clWhite", "clWhite",
                           "clWhite"});
      return panel;
    }
    case K::ToolBar: {
      auto& bar = form.Make<TToolBar>(parent, name);
      // The cast gives null both when the name is not found and when it belongs to something other
      // than an image list, so one test covers the two cases. The list is not created by the
      // table; it must be on the form before the build starts.
      auto* images = dynamic_cast<TImageList*>(form.FindComponent(FormImages));
      if (images == nullptr)
        throw std::logic_error("no image list " + std::string(FormImages) + " for " + name);
      bar.SetImages(images);
      // The same size as in the tool button rows, whose left positions also count on it: 0, 23, 46
      // and so on.
      bar.SetButtonSize(ToolW, ToolH);
      return bar;
    }
    case K::ToolButton: {
      auto& button = form.Make<TToolButton>(parent, name);
      // An index into the list set on the tool bar, not the position of the button: the third
      // button, btnLogB, shows picture 8.
      button.SetImageIndex(row.ImageIndex);
      // Both kinds are check buttons but differ in release. A toggle such as btnLogB stands alone
      // and may be up. The grouped alignment buttons may not all be up, so one of them stays
      // pressed, and btnLogLeft carries rfDown to give the group its first choice. Buttons with
      // neither flag, such as btnLogSave, keep the default style.
      if (row.Flags & (rfToggle | rfGrouped)) {
        button.SetStyle(TToolButtonStyle::Check);
        button.SetGrouped((row.Flags & rfGrouped) != 0);
        button.SetAllowAllUp((row.Flags & rfGrouped) == 0);
        // Set last, when the button already has its check style and group rules.
        button.SetDown((row.Flags & rfDown) != 0);
      }
      return button;
    }
    case K::ToolSpacer: {
      auto& spacer = form.Make<TToolButton>(parent, name);
      // A spacer is a tool button drawn as a groove. Its row gives it a width of 8, and the next
      // button starts right after it: 115 + 8 = 123. Since these positions are written out by
      // hand, a new button or spacer shifts each row that follows it in the bar.
      spacer.SetStyle(TToolButtonStyle::Divider);
      return spacer;
    }
  }
  // Reached only by a kind without a case above, since each case returns. A value added to
  // TRowKind needs its own case, or the build stops here at the first row that uses it.
  throw std::logic_error("unknown row kind of " + name);
}

}  // namespace

// Returns a view of the table itself, not a copy, so callers see the very rows the builder uses.
// The array has static storage, so the view does not depend on any form.
std::span<const TControlRow> VantrelControlRows() { return kRows; }
// Likewise a view, with the names in it referring to rows of the control table.
std::span<const TComboItemsRow> VantrelComboRows() { return kComboRows; }

// Fills a form that has the outer panels and the image list but none of the controls in the table.
// It can run only once per form: a second call finds PanelUp already there and throws. Nothing is
// rolled back on an exception, so the controls made before the failing row stay on the form.
void BuildVantrelLayout(TForm& form) {
  for (const TControlRow& row : kRows) {
    // Parents are found by name among what the form holds at this moment, whether it was there
    // before or came from an earlier row. A component that is not a control counts as missing too.
    auto* parent = dynamic_cast<TControl*>(form.FindComponent(row.Parent));
    if (parent == nullptr)
      throw std::logic_error("no parent " + std::string(row.Parent) + " for " + std::string(row.Name));
    // Names must be unique because parents, the image list and the combos are all looked up by
    // them. The test comes before MakeRow, so no second control is created.
    if (form.FindComponent(row.Name) != nullptr) throw std::logic_error("a second " + std::string(row.Name));
    TControl& control = MakeRow(form, *parent, row);
    // Sheet rows give no bounds, and applying the zeros would shrink the sheet to nothing; the
    // page control sizes its sheets.
    if (row.Kind != K::Sheet) control.SetBounds(row.Left, row.Top, row.Width, row.Height);
    // The caption is passed on as plain text. The "%d" in the password length labels is not filled
    // in here.
    control.SetCaption(std::string(row.Caption));
    // The tag numbers related buttons: 0 to 3 for the move buttons, 0 to 11 for the log tool
    // buttons.
    control.SetTag(row.Tag);
    // Only the log tool buttons have a hint; they have no caption, so the hint is what names them.
    if (!row.Hint.empty()) {
      control.SetHint(std::string(row.Hint));
      control.SetShowHint(true);
    }
    // The flags only switch off. A row without them leaves the control as visible and enabled as
    // it was created.
    if (row.Flags & rfHidden) control.SetVisible(false);
    if (row.Flags & rfDisabled) control.SetEnabled(false);
    // The new control is already the last child of its parent, so its index is the count less one.
    // On TabSheet1 the first label gets 0, the first edit 1, the next label 2. Tab order therefore
    // follows row order, and moving a row within its sheet changes how Tab travels.
    control.SetTabOrder(static_cast<int>(parent->Controls().size()) - 1);
    // Alignment comes after the bounds, so that SetBounds does not undo the aligned position. The
    // size from the row still counts where alignment leaves it free: PanelUp keeps its height of
    // 176 at the top, and the visible grid fills the rest.
    if (const TAlign align = AlignOf(row.Flags); align != TAlign::None) control.SetAlign(align);
  }
  // Runs after all controls exist, so the order of this table does not depend on that of kRows.
  for (const TComboItemsRow& row : kComboRows) {
    // A name without a matching combo box is an error in the tables and is reported rather than
    // skipped.
    auto* combo = form.Find<TComboBox>(row.Name);
    if (combo == nullptr) throw std::logic_error("no list " + std::string(row.Name));
    // The tables hold string views; building the list from the iterators makes the strings that
    // the combo takes.
    combo->SetItems({row.Items.begin(), row.Items.end()});
    // Called for an empty list too, so a combo without values is given none.
    combo->SetValues({row.Values.begin(), row.Values.end()});
    // Comes last because the index refers to the items just set; -1 leaves the list without a
    // selection.
    combo->SetItemIndex(row.ItemIndex);
  }
}

}  // namespace vantrel
