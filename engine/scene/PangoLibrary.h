#pragma once
// PangoLibrary: pango and the GLib object system under it, opened by the engine rather than
// linked, so that loading its twenty libraries (the most of any part of a start) runs on a
// thread of its own beside the program's start instead of before main: the lock's pictures
// are already decoding by the time the first label needs it. The functions keep their names.
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace eng {

// clang-format off
#define VELMORA_PANGO_FUNCTIONS(X) \
  X(g_object_unref) \
  X(pango_cairo_context_set_font_options) \
  X(pango_cairo_font_map_new) \
  X(pango_cairo_font_map_new_for_font_type) \
  X(pango_cairo_show_layout) \
  X(pango_context_set_round_glyph_positions) \
  X(pango_fc_font_map_set_config) \
  X(pango_font_description_free) \
  X(pango_font_description_new) \
  X(pango_font_description_set_absolute_size) \
  X(pango_font_description_set_family) \
  X(pango_font_map_create_context) \
  X(pango_layout_get_extents) \
  X(pango_layout_get_iter) \
  X(pango_layout_get_line_count) \
  X(pango_layout_get_unknown_glyphs_count) \
  X(pango_layout_iter_free) \
  X(pango_layout_iter_get_line_extents) \
  X(pango_layout_new) \
  X(pango_layout_set_alignment) \
  X(pango_layout_set_font_description) \
  X(pango_layout_set_spacing) \
  X(pango_layout_set_text) \
  X(pango_layout_set_width) \
  X(pango_layout_set_wrap)
// clang-format on

struct PangoFunctions {
#define VELMORA_PANGO_MEMBER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses): names
  VELMORA_PANGO_FUNCTIONS(VELMORA_PANGO_MEMBER)
#undef VELMORA_PANGO_MEMBER
  bool loaded = false;  // every function found
};

// Pango's functions, the library opened on the first call (from any thread; a second caller
// waits for the first). When it cannot be opened `loaded` is false, the functions are null and
// the reason has been logged.
const PangoFunctions& pango();
// Starts opening pango on a thread of its own and returns at once.
void openPangoEarly();

}  // namespace eng
