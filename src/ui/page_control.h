#pragma once

// A page control: tab sheets, one shown at a time, with tabs at the top or bottom. A
// sheet whose TabVisible is off has no tab and cannot be shown. Only the active sheet
// counts as visible, so controls on the other sheets cannot take the focus.

#include <string>
#include <vector>

#include "ui/control.h"

namespace vantrel {

class TTabSheet;

enum class TTabPosition { Top, Bottom };

class TPageControl : public TControl {
 public:
  TPageControl(TForm& owner, std::string name);

  TWantedKeys WantedKeys() const override { return wkArrows; }

  // Sheets in page order (sheets are made with the page control as parent).
  const std::vector<TTabSheet*>& Pages() const { return pages_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Page(int index) const;

  TTabSheet* ActivePage() const { return active_; }
  // -1 when none.
  int ActivePageIndex() const;
  // From code: no OnChange. A sheet without a tab, or one of another control: nothing.
  void SetActivePage(TTabSheet* page);
  void SetActivePageIndex(int index);

  TTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(TTabPosition position);
  int TabHeight() const { return tabHeight_; }  // 0: the platform's
  void SetTabHeight(int height);

  // Where the sheets lie: the client area without the tabs.
  TRect DisplayRect() const;

  // The sheets that show a tab, in page order; what the native tab indexes count.
  std::vector<TTabSheet*> VisibleTabs() const;
  // The next (or previous) sheet with a tab after the active one, none at either end.
  TTabSheet* FindNextPage(bool forward) const;

  // Raised when the user chose another sheet.
  TNotifyEvent OnChange;
  // The user chose the tab of sheet `page` (its page index).
  void NativePageSelected(int pageIndex);

  void DefaultKeyDown(TKeyCode key, TShiftState shift) override;

 protected:
  void ChildAdded(TControl& child) override;
  void ChildRemoved(TControl& child) override;
  void BoundsChanged(bool resized) override;

 private:
  friend class TTabSheet;
  void Activate(TTabSheet* page);
  void TabVisibilityChanged(TTabSheet& page, int oldTabIndex);
  void MovePage(TTabSheet& page, int index);
  void PlaceSheets();

  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
  TTabPosition tabPosition_ = TTabPosition::Top;
  int tabHeight_ = 0;
};

class TTabSheet : public TControl {
 public:
  TTabSheet(TForm& owner, std::string name);

  TPageControl* PageControl() const;
  int PageIndex() const;
  void SetPageIndex(int index);
  bool TabVisible() const { return tabVisible_; }
  // Hiding the tab of the active sheet activates the sheet of the neighbouring tab.
  void SetTabVisible(bool on);

 protected:
  void TextChanged() override;

 private:
  bool tabVisible_ = true;
};

}  // namespace vantrel
