/*
 * Gives self-drawn controls their window kind and passes paint requests on: NativePaint, run under
 * the application's Guard, first gives the canvas the control's font and then calls Paint, whose
 * default raises OnPaint if set.
 */
#include "ui/painted_control.h"

#include "ui/application.h"

namespace vantrel {

TPaintedControl::TPaintedControl(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::Painted) {
  SetBounds(0, 0, 100, 40);
}

void TPaintedControl::Paint(TCanvas& canvas) {
  if (OnPaint) OnPaint(*this, canvas);
}

TSize TPaintedControl::MeasureText(std::string_view text) const {
  return Application().Backend().TextExtent(Font(), text);
}

void TPaintedControl::SetMouseCapture(bool on) {
  Application().Backend().SetMouseCapture(on ? this : nullptr);
}

void TPaintedControl::NativePaint(TCanvas& canvas) {
  Application().Guard("NativePaint " + Name(), [&] {
    canvas.Font = Font();
    Paint(canvas);
  });
}

}  // namespace vantrel
