/*
 * Keeps the owner pointer and name as given, checking neither.
 */
#include "ui/component.h"

namespace vantrel {

TComponent::TComponent(TForm* owner, std::string name) : ownerForm_(owner), name_(std::move(name)) {}

TComponent::~TComponent() = default;

}  // namespace vantrel
