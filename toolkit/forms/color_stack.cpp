#include "toolkit/forms/color_stack.h"

#include "platform/console.h"
#include "platform/machine.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/colors.h"

ColorStackState ColorStack;

namespace {

[[maybe_unused]] const bool kDroppedWithThePc = pc::DropWithThePc(ResetColorStack);

}  // namespace

void ResetColorStack() {
  // Entries left over belong to an earlier run whose heap is gone: dropping
  // them must not give bytes back to this one. Unlinked one by one so a deep
  // stack cannot exhaust the call stack.
  const std::size_t used = pc::heap::Used();
  while (ColorStack.ColorStackTop) {
    ColorStack.ColorStackTop = std::move(ColorStack.ColorStackTop->Below);
  }
  pc::heap::Take(used - pc::heap::Used());
}

void PushColors() {
  if (pc::heap::MaxAvail() <= kColorSetBytes) {
    RaiseError(217, "[PushColors]");
    return;
  }
  auto entry = std::make_unique<ColorSet>();
  entry->Charge = pc::heap::Block(kColorSetBytes);
  entry->SayAttr = Colors.SayAttr;
  entry->GetAttr = Colors.GetAttr;
  entry->ActiveAttr = Colors.ActiveAttr;
  entry->TextAttr = pc::con::TextAttr();
  entry->Below = std::move(ColorStack.ColorStackTop);
  ColorStack.ColorStackTop = std::move(entry);
}

void PopColors() {
  if (!ColorStack.ColorStackTop) {
    RaiseError(228, "Empty Colors Stack [PopColors]");
    return;
  }
  std::unique_ptr<ColorSet> top = std::move(ColorStack.ColorStackTop);
  Colors.SayAttr = top->SayAttr;
  Colors.GetAttr = top->GetAttr;
  Colors.ActiveAttr = top->ActiveAttr;
  pc::con::SetTextAttr(top->TextAttr);
  ColorStack.ColorStackTop = std::move(top->Below);
}
