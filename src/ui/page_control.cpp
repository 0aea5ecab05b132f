#include "ui/page_control.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/form.h"

namespace vantrel {

TPageControl::TPageControl(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::PageControl) {
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
}

TTabSheet* TPageControl::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[index];
}

int TPageControl::ActivePageIndex() const {
  const auto it = std::find(pages_.begin(), pages_.end(), active_);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page != nullptr && (page->PageControl() != this || !page->TabVisible())) return;
  Activate(page);
}

void TPageControl::SetActivePageIndex(int index) {
  if (index == -1) {
    Activate(nullptr);
    return;
  }
  SetActivePage(Page(index));
}

void TPageControl::SetTabPosition(TTabPosition position) {
  if (position == tabPosition_) return;
  tabPosition_ = position;
  Changed(TProp::Style);
  PlaceSheets();
}

void TPageControl::SetTabHeight(int height) {
  if (height == tabHeight_) return;
  tabHeight_ = std::max(0, height);
  Changed(TProp::Style);
  PlaceSheets();
}

TRect TPageControl::DisplayRect() const {
  const int tabs = (tabHeight_ > 0 ? tabHeight_ : 20) + 2;
  TRect r = ClientRect().Inflate(-4, -4);
  if (tabPosition_ == TTabPosition::Top) {
    r.Top += tabs;
  } else {
    r.Bottom -= tabs;
  }
  r.Right = std::max(r.Left, r.Right);
  r.Bottom = std::max(r.Top, r.Bottom);
  return r;
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> out;
  for (TTabSheet* page : pages_) {
    if (page->TabVisible()) out.push_back(page);
  }
  return out;
}

TTabSheet* TPageControl::FindNextPage(bool forward) const {
  const auto tabs = VisibleTabs();
  const auto it = std::find(tabs.begin(), tabs.end(), active_);
  if (it == tabs.end()) return tabs.empty() ? nullptr : (forward ? tabs.front() : tabs.back());
  const auto index = it - tabs.begin() + (forward ? 1 : -1);
  if (index < 0 || index >= static_cast<int>(tabs.size())) return nullptr;
  return tabs[index];
}

void TPageControl::NativePageSelected(int pageIndex) {
  Application().Guard("NativePageSelected " + Name(), [&] {
    TTabSheet* page = Page(pageIndex);
    if (page == nullptr || !page->TabVisible() || page == active_) return;
    const bool ran = OwnerForm().RunOperation([&] {
      Activate(page);
      if (OnChange) OnChange(*this);
    });
    // Dropped while another operation runs: the tabs show the model's page again.
    if (!ran) Changed(TProp::ActivePage);
  });
}

void TPageControl::DefaultKeyDown(TKeyCode key, TShiftState /*shift*/) {
  if (key != vk::Left && key != vk::Right) return;
  TTabSheet* next = FindNextPage(key == vk::Right);
  if (next == nullptr || next == active_) return;
  Activate(next);
  if (OnChange) OnChange(*this);
}

void TPageControl::ChildAdded(TControl& child) {
  if (child.Kind() != TControlKind::TabSheet) return;
  auto& page = static_cast<TTabSheet&>(child);
  pages_.push_back(&page);
  const TRect r = DisplayRect();
  page.SetBounds(r.Left, r.Top, r.Width(), r.Height());
  Changed(TProp::Pages);
  if (active_ == nullptr && page.TabVisible()) {
    Activate(&page);
  } else {
    page.SetVisible(false);
  }
}

void TPageControl::ChildRemoved(TControl& child) {
  const auto it = std::find(pages_.begin(), pages_.end(), &child);
  if (it == pages_.end()) return;
  pages_.erase(it);
  Changed(TProp::Pages);
  if (active_ == &child) {
    active_ = nullptr;
    const auto tabs = VisibleTabs();
    if (!tabs.empty()) Activate(tabs.front());
    Changed(TProp::ActivePage);
  }
}

void TPageControl::BoundsChanged(bool resized) {
  TControl::BoundsChanged(resized);
  if (resized) PlaceSheets();
}

void TPageControl::PlaceSheets() {
  const TRect r = DisplayRect();
  for (TTabSheet* page : pages_) page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TPageControl::Activate(TTabSheet* page) {
  if (page == active_) return;
  TTabSheet* old = active_;
  active_ = page;
  if (page != nullptr) page->SetVisible(true);
  if (old != nullptr) old->SetVisible(false);
  Changed(TProp::ActivePage);
}

void TPageControl::TabVisibilityChanged(TTabSheet& page, int oldTabIndex) {
  Changed(TProp::Pages);
  if (!page.TabVisible() && active_ == &page) {
    // The sheet of the tab that takes the hidden one's place, or the new last one.
    const auto tabs = VisibleTabs();
    const int index = std::min(oldTabIndex, static_cast<int>(tabs.size()) - 1);
    Activate(index >= 0 ? tabs[index] : nullptr);
  } else if (page.TabVisible() && active_ == nullptr) {
    Activate(&page);
  }
}

void TPageControl::MovePage(TTabSheet& page, int index) {
  const auto it = std::find(pages_.begin(), pages_.end(), &page);
  if (it == pages_.end()) return;
  pages_.erase(it);
  index = std::clamp(index, 0, PageCount());
  pages_.insert(pages_.begin() + index, &page);
  Changed(TProp::Pages);
}

// --- TTabSheet ------------------------------------------------------------------------------

TTabSheet::TTabSheet(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::TabSheet) {}

TPageControl* TTabSheet::PageControl() const {
  TControl* parent = Parent();
  return parent != nullptr && parent->Kind() == TControlKind::PageControl ? static_cast<TPageControl*>(parent)
                                                                          : nullptr;
}

int TTabSheet::PageIndex() const {
  TPageControl* pages = PageControl();
  if (pages == nullptr) return -1;
  const auto& list = pages->Pages();
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TTabSheet::SetPageIndex(int index) {
  if (TPageControl* pages = PageControl()) pages->MovePage(*this, index);
}

void TTabSheet::SetTabVisible(bool on) {
  if (on == tabVisible_) return;
  TPageControl* pages = PageControl();
  int oldTabIndex = -1;
  if (pages != nullptr) {
    const auto tabs = pages->VisibleTabs();
    const auto it = std::find(tabs.begin(), tabs.end(), this);
    if (it != tabs.end()) oldTabIndex = static_cast<int>(it - tabs.begin());
  }
  tabVisible_ = on;
  if (pages != nullptr) pages->TabVisibilityChanged(*this, oldTabIndex);
}

void TTabSheet::TextChanged() {
  if (TPageControl* pages = PageControl()) pages->Changed(TProp::Pages);
}

}  // namespace vantrel
