#pragma once

// A tool bar with tool buttons: push buttons, toggles (Check style) and groups of
// toggles of which one is down, separators. Buttons show pictures of the bar's image
// list and their hints.

#include <string>

#include "ui/control.h"

namespace vantrel {

class TImageList;

class TToolBar : public TControl {
 public:
  TToolBar(TForm& owner, std::string name);

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonSize(int width, int height);
  bool Flat() const { return flat_; }
  void SetFlat(bool on);

 private:
  TImageList* images_ = nullptr;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  bool flat_ = true;
};

enum class TToolButtonStyle { Button, Check, Separator, Divider };

class TToolButton : public TControl {
 public:
  TToolButton(TForm& owner, std::string name);

  bool IsWindowed() const override { return false; }

  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle style);
  // Grouped Check buttons next to each other form a group: at most one is down.
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool on) { grouped_ = on; }
  // A grouped button may be raised by clicking it again.
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool on) { allowAllUp_ = on; }
  bool Down() const { return down_; }
  // Pressing one of a group raises the others; no click event.
  void SetDown(bool down);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);

 protected:
  // A Check button changes Down before OnClick sees it.
  void UserClick() override;

 private:
  TToolButtonStyle style_ = TToolButtonStyle::Button;
  bool grouped_ = false;
  bool allowAllUp_ = false;
  bool down_ = false;
  int imageIndex_ = -1;
};

}  // namespace vantrel
