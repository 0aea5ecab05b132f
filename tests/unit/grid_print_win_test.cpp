// The print preview as a real window under the Win32 backend: it realises, pages with
// PageDown, closes with Esc; a page paints through GDI; and, where the system has a
// printer, the print dialog can be cancelled without printing.

#include <windows.h>
// (needs the types of windows.h)
#include <commdlg.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "common/record_set.h"
#include "controls/grid_print.h"
#include "controls/print_preview.h"
#include "desktop_lock_win.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "win32/gdi_canvas.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class GridPrintWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  GridPrintWin() {
    set.AddFieldDef("Name", TFieldType::String, 20);
    set.CreateDataSet();
    // Enough rows for a second page, which the PageDown test needs.
    for (int r = 0; r < 120; ++r) {
      set.Append();
      set.SetText(0, "交易商" + std::to_string(r));
      set.Post();
    }
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    TGridColumn& c = grid.AddColumn();
    c.FieldName = "Name";
    c.Title.Caption = "名称";
    c.Width = 200;
    grid.ColumnsChanged();
    printer.DBGrid = &grid;
    printer.PageFooter = {"", "第 &[Page] 页", "", TPageLineType::SingleLine};
  }

  TWin32Backend backend;
  // Refers to backend, so it must be declared after it. Members are destroyed in reverse order, so
  // the form goes first, then the installation, then the backend.
  TWin32Installation installed{backend};
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmPrintOwner");
  TDBGrid& grid = form->Make<TDBGrid>(*form, "DBMoreGrid");
  TRecordSet set;
  TDataSource source;
  TPrintDBGrid printer;
};

TEST_F(GridPrintWin, PreviewRealisesPagesWithPageDownAndClosesWithEscape) {
  auto preview = CreateForm<TfrmPrintPreview>(printer, printer.LayoutPages());
  ASSERT_GE(preview->PageCount(), 2);
  std::wstring caption;
  bool viewHasWindow = false;
  // Runs inside ShowModal, once the windows exist. The keys are posted rather than sent, so they
  // wait in the queue until the modal loop takes them in order, PageDown before Esc.
  preview->OnShow = [&](TComponent&) {
    HWND wnd = backend.WindowOf(*preview);
    wchar_t buf[64] = {};
    GetWindowTextW(wnd, buf, 64);
    caption = buf;
    viewHasWindow = backend.WindowOf(preview->pbPage) != nullptr;
    // The keys go to a button, not to the form, so the form has to pick them up from a child
    // control.
    HWND target = backend.WindowOf(preview->btnNext);
    PostMessageW(target, WM_KEYDOWN, VK_NEXT, 1);
    PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1);
  };
  EXPECT_EQ(preview->ShowModal(), mrCancel);
  EXPECT_EQ(caption, L"打印预览");
  EXPECT_TRUE(viewHasWindow);
  // The label can still be read after closing, and page 2 shows that PageDown took effect before
  // Esc.
  EXPECT_EQ(preview->lblPage.Caption(), "第 2 页 / 共 " + std::to_string(preview->PageCount()) + " 页");
}

TEST_F(GridPrintWin, PagePaintsThroughGdi) {
  const TPrintedPage page = printer.LayoutPages().front();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and
  // one compatible with it would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, page.Size.Width, page.Size.Height);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  {
    // At 96 dpi a page unit is one bitmap pixel, so the Rect of a text can be used below directly
    // as pixel coordinates.
    TGdiCanvas canvas(dc, TDpiScale{96}, backend.Fonts());
    printer.PaintPage(canvas, page);
  }
  // Text of the first row's cell is dark on the white page.
  const TPrintedText* cell = nullptr;
  for (const auto& t : page.Texts)
    if (t.Part == TPrintedPart::Cell) {
      cell = &t;
      break;
    }
  ASSERT_NE(cell, nullptr);
  int dark = 0;
  for (int y = cell->Rect.Top; y < cell->Rect.Bottom; ++y)
    for (int x = cell->Rect.Left; x < cell->Rect.Left + 60; ++x)
      if (GetRValue(GetPixel(dc, x, y)) < 128) ++dark;
  EXPECT_GT(dark, 10);
  // A point in the margin, where no text falls: the page background itself must have been painted
  // white.
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(GridPrintWin, CancellingThePrintDialogPrintsNothing) {
  PRINTDLGW probe{};
  probe.lStructSize = sizeof probe;
  // PD_RETURNDEFAULT asks for the default printer without showing a dialog and needs both handles
  // null on entry, as the zeroed struct leaves them. The DC and handles that come back belong to
  // the caller and are released below.
  probe.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  const bool hasPrinter = PrintDlgW(&probe) && probe.hDC;
  if (probe.hDC) DeleteDC(probe.hDC);
  if (probe.hDevMode) GlobalFree(probe.hDevMode);
  if (probe.hDevNames) GlobalFree(probe.hDevNames);
  if (!hasPrinter) GTEST_SKIP() << "no printer installed";
  std::atomic<bool> done{false};
  // PrintPages blocks this thread while its dialog is open, so a second thread has to press
  // Cancel. It gives up after 1000 rounds of 10 ms, about ten seconds.
  std::thread answer([&] {
    for (int round = 0; round < 1000 && !done; ++round) {
      HWND box = FindWindowW(L"#32770", nullptr);
      DWORD pid = 0;
      if (box) GetWindowThreadProcessId(box, &pid);
      // #32770 is the window class of dialogs in every process, so the process id keeps the thread
      // from cancelling another program's dialog.
      if (box && pid == GetCurrentProcessId() && IsWindowVisible(box)) {
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      Sleep(10);
    }
  });
  int painted = 0;
  const bool printed = backend.PrintPages(nullptr, "test", {794, 1123}, 2, [&](int, TCanvas&) { ++painted; });
  // Ends the search early if PrintPages returned without the thread finding a dialog. The join
  // must come before the captured locals and the thread object go out of scope.
  done = true;
  answer.join();
  EXPECT_FALSE(printed);
  EXPECT_EQ(painted, 0);
}

}  // namespace
}  // namespace vantrel
