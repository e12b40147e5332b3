/*
 * Opens font files and keeps, per full path, a pango context ready for making layouts.
 * fontForFile() builds the entry on first use and returns the stored one afterwards, including
 * entries for files that could not be opened. Impl holds the contexts and the font maps side by
 * side so that clear() can release both.
 */
#include "engine/scene/FontCache.h"

#include <fontconfig/fontconfig.h>

#include <map>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/PangoLibrary.h"

namespace eng {
namespace {
// Same line breaks at every output scale: no hinting, fractional glyph positions.
void configureContext(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango().pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango().pango_context_set_round_glyph_positions(context, FALSE);
}
}  // namespace

struct FontCache::Impl {
  std::map<std::string, Font> fonts;
  std::map<std::string, PangoFontMap*> maps;
};

FontCache::Impl* FontCache::impl() {
  static Impl instance;
  return &instance;
}

FontCache* FontCache::getInstance() {
  static FontCache cache;
  return &cache;
}

const FontCache::Font& FontCache::fontForFile(const std::string& fontFile) {
  // Without the text library there is no font: labels draw nothing (its opening was logged).
  static const Font kNone;
  if (!pango().loaded) return kNone;
  std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
  auto& fonts = impl()->fonts;
  auto it = fonts.find(full);
  if (it != fonts.end()) return it->second;

  Font font;
  PangoFontMap* map = nullptr;
  // FcConfigCreate() starts empty, so the file added below is the only font this configuration can
  // offer.
  FcConfig* config = FcConfigCreate();
  if (config && FileUtils::getInstance()->isFileExist(full) &&
      FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(full.c_str()))) {
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    FcChar8* family = nullptr;
    if (set && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch) {
      font.family = reinterpret_cast<const char*>(family);
      // The FreeType type is asked for because the cast below needs a map that is a
      // PangoFcFontMap.
      map = pango().pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
      pango().pango_fc_font_map_set_config(reinterpret_cast<PangoFcFontMap*>(map), config);
      font.loaded = true;
    }
  }
  if (!font.loaded) {
    if (config) FcConfigDestroy(config);
    // The failed entry is cached too, so the warning comes once per path until clear().
    logWarning("can not open file %s", full.c_str());
    map = pango().pango_cairo_font_map_new();
    font.family = "Sans";
  }
  // A loaded configuration lives as long as its font map, which is for the whole process.
  font.context = pango().pango_font_map_create_context(map);
  configureContext(font.context);
  impl()->maps[full] = map;
  // Map entries stay in place as others are added, so the returned reference holds until clear().
  return fonts.emplace(full, font).first->second;
}

void FontCache::clear() {
  // This drops just the cache's own reference; a layout made from a context holds one itself.
  for (auto& [path, font] : impl()->fonts) pango().g_object_unref(font.context);
  for (auto& [path, map] : impl()->maps) pango().g_object_unref(map);
  impl()->fonts.clear();
  impl()->maps.clear();
}

}  // namespace eng
