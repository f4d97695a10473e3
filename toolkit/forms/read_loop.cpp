/*
 * Runs one form from setup to cleanup. StartRead draws the fields, registers their mouse zones and
 * picks the starting field. The loop then builds a FieldEditor for the current field, and the
 * shared ReadContext carries the next field number back. EndRead removes the zones and the fields,
 * and the outcome stays in Reads for the caller.
 */
#include "toolkit/forms/read_loop.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/video.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/mouse.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/field_editor.h"
#include "toolkit/forms/screen_memory.h"

using field_edit::ActiveReadScope;
using field_edit::FieldEditor;
using field_edit::kScreenZone;
using field_edit::ReadContext;

namespace {

// --- start and end of a READ

void StartRead(ReadContext& ctx) {
  const pc::con::Rect window = pc::con::WindowRect();
  for (int n = 1; n <= ctx.count; ++n) {
    ShowGet(n, true, false);
    const GetRecord* field = GetField(n);
    // Zones use screen positions, so the window's offset is added and the right end is clipped at
    // the screen edge. A field that starts beyond the edge gets no zone.
    const int left = window.left + field->FirstCol;
    const int right = std::min(window.left + field->LastCol, pc::kColumns);
    if (left <= right) {
      AddZone(left, window.top + field->Row, right, window.top + field->Row, static_cast<std::int16_t>(-n),
              kLeftDown | kLeftReleased);
    }
  }
  AddZone(1, 1, pc::kColumns, ScreenRows(), kScreenZone, kRightReleased);
  // A value outside the form falls back to field 1 without an error: with two fields, 2 starts at
  // the second and 5 at the first. Clearing it keeps the request from reaching a later READ.
  ctx.current = Gets.SGNextField >= 1 && Gets.SGNextField <= ctx.count ? Gets.SGNextField : 1;
  Gets.SGNextField = 0;
}

void EndRead(ReadContext& ctx) {
  ZonesOff();
  // The outer READ gets its own edit text back; at level 1 none is left.
  Gets.CurrentEditBuffer = Gets.GetLevel > 1 ? Gets.EditBufferPtr[Gets.GetLevel - 1] : nullptr;
  const pc::con::Rect window = pc::con::WindowRect();
  // The colours come from the field records, so this has to run before ClearGets.
  for (int n = 1; n <= ctx.count; ++n) {
    const GetRecord* field = GetField(n);
    if (field->AreaWidth() > 0) {
      WriteAttrs(field->AreaWidth(), window.top + field->Row, window.left + field->FirstCol, field->SayColor);
    }
  }
  RefreshShadowBuffer();
  ClearGets();
  pc::con::SetTextAttr(Colors.SayAttr);
}

}  // namespace

void ReadGets() {
  Reads.LastKey = 0;
  Reads.EndReadRequest = false;
  Reads.JumpRequest = false;
  Reads.ReadResult = 0;
  // Reads is already reset here, so both early returns report result 0 and no key.
  if (Gets.GetLevel < 1 || Gets.GetLevel > kMaxGetLevels) return;
  ReadContext ctx;
  ctx.count = Gets.GetCount[Gets.GetLevel];
  if (ctx.count == 0) return;
  ActiveReadScope scope(&ctx);

  StartRead(ctx);
  const std::uint16_t cursor_shape = ReadCursorShape();
  EditCursor();
  int pointer_col = 0, pointer_row = 0;
  GetPointerPos(pointer_col, pointer_row);
  ZonesOn();
  if (pointer_col != 0) SetPointerPos(pointer_col, pointer_row);

  // Nothing in this loop advances current: Edit has to leave the next field number in ctx, or -1
  // to end the form.
  while (ctx.current != -1) {
    ctx.field = GetField(ctx.current);
    pc::con::SetTextAttr(ctx.field->SayColor);
    ctx.entered = ctx.current;
    FieldEditor(ctx).Edit();
  }
  EndRead(ctx);
  SetCursorShape(cursor_shape);
}
