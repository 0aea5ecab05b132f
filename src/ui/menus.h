#pragma once

// Pop-up menus: items with sub-items, each a named component of the form. A caption "-"
// is a separator.

#include <string>
#include <utility>
#include <vector>

#include "ui/component.h"
#include "ui/ui_types.h"

namespace vantrel {

class TImageList;
class TPopupMenu;

class TMenuItem : public TComponent {
 public:
  TMenuItem(TForm& owner, std::string name);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  bool IsSeparator() const { return caption_ == "-"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool Visible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }
  bool Checked() const { return checked_; }
  void SetChecked(bool on) { checked_ = on; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index) { imageIndex_ = index; }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }

  // Sub-items in order (owned by the form).
  const std::vector<TMenuItem*>& Items() const { return items_; }
  // Makes a new item of the same form under this one.
  TMenuItem& AddItem(std::string name, std::string caption);
  void Add(TMenuItem& item);
  void Remove(TMenuItem& item);
  void ClearItems();
  TMenuItem* ParentItem() const { return parent_; }
  TPopupMenu* Menu() const;

  // Raises OnClick (as when the user chose the item); nothing when disabled.
  void Click();
  TNotifyEvent OnClick;
  // The backend's report that the user chose the item; guarded.
  void NativeClick();

 private:
  friend class TPopupMenu;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  int imageIndex_ = -1;
  std::string hint_;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TPopupMenu* menu_ = nullptr;
};

class TPopupMenu : public TComponent {
 public:
  TPopupMenu(TForm& owner, std::string name);

  // The top-level items; the menu's root item holds them.
  const std::vector<TMenuItem*>& Items() const;
  TMenuItem& AddItem(std::string name, std::string caption);
  void Add(TMenuItem& item);
  void ClearItems();
  TMenuItem& Root() { return root_; }

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images) { images_ = images; }

  // Shows the menu at a screen point; the backend returns after the user chose (the
  // chosen item's OnClick has run) or dismissed it.
  void Popup(int x, int y);
  TNotifyEvent OnPopup;

 private:
  TMenuItem root_;
  TImageList* images_ = nullptr;
};

}  // namespace vantrel
