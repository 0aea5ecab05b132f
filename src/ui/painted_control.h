#pragma once

// The base of own components that draw themselves (grids, tab strip, money panel,
// on-screen keyboard): the backend gives them a window and calls Paint with a canvas
// whenever the control needs drawing; Invalidate asks for that.

#include <functional>
#include <string>
#include <string_view>

#include "ui/canvas.h"
#include "ui/control.h"

namespace vantrel {

class TPaintedControl : public TControl {
 public:
  TPaintedControl(TForm& owner, std::string name);

  // Draws the whole client area. The default raises OnPaint.
  virtual void Paint(TCanvas& canvas);
  std::function<void(TPaintedControl& sender, TCanvas& canvas)> OnPaint;

  // The extent of a text in the control's font, for layout outside Paint.
  TSize MeasureText(std::string_view text) const;

  // Keys the control handles itself rather than the form (a grid wants the arrows).
  TWantedKeys WantedKeys() const override { return wantedKeys_; }
  void SetWantedKeys(TWantedKeys keys) { wantedKeys_ = keys; }
  // Mouse messages go to this control until released, also outside it.
  void SetMouseCapture(bool on);

  // The backend's paint request.
  void NativePaint(TCanvas& canvas);

 private:
  TWantedKeys wantedKeys_ = 0;
};

}  // namespace vantrel
