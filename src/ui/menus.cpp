#include "ui/menus.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/form.h"

namespace vantrel {

TMenuItem::TMenuItem(TForm& owner, std::string name) : TComponent(&owner, std::move(name)) {}

TMenuItem& TMenuItem::AddItem(std::string name, std::string caption) {
  TMenuItem& item = OwnerForm().MakeComponent<TMenuItem>(std::move(name));
  item.SetCaption(std::move(caption));
  Add(item);
  return item;
}

void TMenuItem::Add(TMenuItem& item) {
  if (&item == this || item.parent_ == this) return;
  if (item.parent_ != nullptr) item.parent_->Remove(item);
  item.parent_ = this;
  items_.push_back(&item);
}

void TMenuItem::Remove(TMenuItem& item) {
  const auto it = std::find(items_.begin(), items_.end(), &item);
  if (it == items_.end()) return;
  items_.erase(it);
  item.parent_ = nullptr;
}

void TMenuItem::ClearItems() {
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  items_.clear();
}

TPopupMenu* TMenuItem::Menu() const {
  const TMenuItem* item = this;
  while (item->parent_ != nullptr) item = item->parent_;
  return item->menu_;
}

void TMenuItem::Click() {
  if (enabled_ && OnClick) OnClick(*this);
}

void TMenuItem::NativeClick() {
  Application().Guard("NativeClick " + Name(), [&] {
    if (visible_) OwnerForm().RunOperation([&] { Click(); });
  });
}

TPopupMenu::TPopupMenu(TForm& owner, std::string name)
    : TComponent(&owner, name), root_(owner, name + ".Items") {
  root_.menu_ = this;
}

const std::vector<TMenuItem*>& TPopupMenu::Items() const { return root_.Items(); }

TMenuItem& TPopupMenu::AddItem(std::string name, std::string caption) {
  return root_.AddItem(std::move(name), std::move(caption));
}

void TPopupMenu::Add(TMenuItem& item) { root_.Add(item); }

void TPopupMenu::ClearItems() { root_.ClearItems(); }

void TPopupMenu::Popup(int x, int y) {
  if (OnPopup) OnPopup(*this);
  Application().Backend().ShowPopupMenu(*this, {x, y});
}

}  // namespace vantrel
