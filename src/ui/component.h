#pragma once

// TComponent: anything a form owns by name (controls, image lists, menus, timers), and
// the event types of the model.

#include <cstdint>
#include <functional>
#include <string>

#include "ui/ui_types.h"

namespace vantrel {

class TForm;
class TComponent;
class TCanvas;

using TNotifyEvent = std::function<void(TComponent& sender)>;
// The key may be changed (the changed key goes on) or set to 0 (consumed).
using TKeyEvent = std::function<void(TComponent& sender, TKeyCode& key, TShiftState shift)>;
// The character may be changed or set to 0 (dropped).
using TKeyPressEvent = std::function<void(TComponent& sender, char32_t& key)>;
// x, y in the control's client coordinates.
using TMouseEvent =
    std::function<void(TComponent& sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TComponent& sender, TShiftState shift, int x, int y)>;

class TComponent {
 public:
  // A form passes itself as owner; a form's own owner is null.
  TComponent(TForm* owner, std::string name);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  // The form that owns this component; a form owns itself.
  TForm& OwnerForm() const { return *ownerForm_; }

  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

 protected:
  void SetOwnerForm(TForm* form) { ownerForm_ = form; }

 private:
  TForm* ownerForm_;
  std::string name_;
  int tag_ = 0;
};

}  // namespace vantrel
