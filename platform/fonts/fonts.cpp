// fontconfig's match for a family, weight, slant and pitch.
#include "platform/fonts/fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>

namespace fonts {

bool Find(const FaceQuery& query, FaceFile* out) {
  static std::once_flag once;
  std::call_once(once, [] {
    FcInit();
    std::atexit([] { FcFini(); });
  });
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  auto addFamily = [pat](const std::string& name) {
    if (!name.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  };
  addFamily(query.family);
  addFamily(query.fallback);
  if (query.monospace) FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
  FcPatternAddInteger(pat, FC_WEIGHT, query.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* path = nullptr;
  const bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (ok) {
    out->path = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
  }
  FcPatternDestroy(match);
  return ok;
}

}  // namespace fonts
