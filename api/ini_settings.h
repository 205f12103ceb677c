// The rivuzada.ini settings in reading order: for each, the parameter it
// fills and how it is read, with the keys of its look-up chain (newer
// first), its default, its sentinel and its range as the parameter list
// (core/param_list.h) gives them.
#pragma once
#include <cstddef>

#include "core/param_list.h"

namespace ini {

using Key = param::Key;

enum class Kind {
  kInt,          // integer chain into one parameter
  kText,         // text chain into one string parameter
  kLogoText,     // text into 35 and 112
  kFontText,     // text into 83 and 113, only when both are empty
  kKivelPath,    // text into 177, only when non-empty
  kWindowStart,  // MICR read window start (14), stored with its end
  kWindowEnd,    // MICR read window end (71)
  kExceptions,   // the exception-document table
  kLogLevel,     // 165, default the current log level
  kLogSwitch,    // 166, default the current switch
  kSpeed,        // 163, default the current speed setting
  kPelvo,        // the "Pelvo JPEG" switch, no parameter
  kFormat92,     // parameter 92, always 4
};

enum class Note {
  kNone,
  kPresence,      // its presence makes the read answer 1; the last key also takes the sentinel
  kMarkLogo,      // afterwards the ink-jet logo is marked for loading
};

struct Setting {
  Kind kind;
  int id;
  Key keys[3];   // look-up chain; unused entries have a null key
  int def;
  int sentinel;
  Note note;
  std::size_t textRead;  // characters a text read may take
  param::Range range;    // a value read outside it is stored as its fallback
};

// The settings in reading order.
const Setting* Settings(std::size_t* count);

// Looks an integer chain up: every key but the last with the sentinel for a
// missing key, the last with the default (or with the sentinel too when
// lastTakesSentinel, the default then applying when it comes back).
// *found tells whether a key read with the sentinel held a value.
int LookUpInt(const Key* keys, int def, int sentinel, bool lastTakesSentinel, const char* file,
              bool* found);
// Looks a text chain up: an empty read counts as missing.
void LookUpText(const Key* keys, char* out, std::size_t size, const char* file);
// A parameter's key of its own in rivuzada.ini read with its default: the
// chain's first key alone.
int ReadDefault(int id, const char* file);

}  // namespace ini
