// The rivuzada.ini settings in reading order, and their chain look-ups.
#include "api/ini_settings.h"

#include <cstring>

#include "platform/profile.h"

namespace ini {
namespace {

// A setting of the parameter list read as its kind says.
consteval Setting Read(Kind kind, int id, Note note = Note::kNone) {
  // Being consteval, this look-up happens during compilation, so the reading table is built
  // without searching the parameter list at run time.
  const param::Spec& s = param::Find(id);
  // The values fill Setting by position. The default and the sentinel are neighbouring ints, so
  // swapping them would still compile but would change what a missing key gives. All three key
  // slots are copied, and a null key marks where a shorter chain ends.
  return {kind, id, {s.ini[0], s.ini[1], s.ini[2]}, s.iniDefault, s.sentinel, note, s.textRead, s.iniRange};
}
// Integer rows are the only ones for which ReadSetting looks at the note and the range; on a row
// of another kind both are carried along without effect.
consteval Setting I(int id, Note note = Note::kNone) { return Read(Kind::kInt, id, note); }
// A setting that is no parameter: a key and what it fills.
consteval Setting Own(Kind kind, Key key) { return {kind, 0, {key, {}, {}}, 0, param::kSentinel, Note::kNone, 0, {}}; }

// The order of some rows matters. The window start must come before the window end, because
// ReadSetting only holds the start until the end arrives and then stores both. The image format
// row can end the read with a negative status; standing last, it does so after the other settings
// have been stored.
constexpr Setting kSettings[] = {
    I(QUOR_PARAM_MANUAL_FEED),
    I(QUOR_PARAM_FRONT_RIDO),
    I(QUOR_PARAM_FRONT_OUT_FORMAT),
    I(QUOR_PARAM_FRONT_INTENSITY_SHARE),
    I(QUOR_PARAM_FRONT_CLIP_THRESHOLD),
    I(QUOR_PARAM_FRONT_LIGHT_THRESHOLD),
    I(QUOR_PARAM_REAR_RIDO),
    I(QUOR_PARAM_REAR_OUT_FORMAT),
    I(QUOR_PARAM_REAR_INTENSITY_SHARE),
    I(QUOR_PARAM_REAR_CLIP_THRESHOLD),
    I(QUOR_PARAM_REAR_LIGHT_THRESHOLD),
    I(QUOR_PARAM_DSP),
    I(QUOR_PARAM_EXTERNAL_READER),
    I(QUOR_PARAM_BADGE_READER),
    I(QUOR_PARAM_ENDORSER),
    I(QUOR_PARAM_INK_JET),
    I(QUOR_PARAM_SORTER),
    I(QUOR_PARAM_DOUBLE_FEED),
    I(QUOR_PARAM_MICR_ENABLE),
    I(QUOR_PARAM_MICR_FONT),
    I(QUOR_PARAM_MICR_FORMAT),
    Read(Kind::kWindowStart, QUOR_PARAM_MICR_START),
    Read(Kind::kWindowEnd, QUOR_PARAM_MICR_END),
    I(QUOR_PARAM_AUX_READER_TYPE),
    I(QUOR_PARAM_AUX_READER_FONT),
    I(QUOR_PARAM_AUX_READER_START),
    I(QUOR_PARAM_AUX_READER_END),
    I(QUOR_PARAM_AUX_READER_BAUD),
    I(QUOR_PARAM_AUX_READER_PARITY),
    I(QUOR_PARAM_AUX_READER_CHAR_LENGTH),
    I(QUOR_PARAM_AUX_READER_STOP_BIT),
    I(QUOR_PARAM_SORTER_INPUT),
    I(QUOR_PARAM_SORTER_ALGORITHM),
    I(QUOR_PARAM_SORTER_STRING_START),
    I(QUOR_PARAM_SORTER_STRING_END),
    I(QUOR_PARAM_EJECT_POCKET),
    Read(Kind::kText, QUOR_PARAM_SORTER_STRING_1),
    Read(Kind::kText, QUOR_PARAM_SORTER_STRING_2),
    I(QUOR_PARAM_PRINTER_START),
    I(QUOR_PARAM_PRINTER_SELECTION),
    I(QUOR_PARAM_PRINTER_INTENSITY),
    I(QUOR_PARAM_PRINTER_INTENSITY_12),
    I(QUOR_PARAM_PRINTER_XPIXELD),
    I(QUOR_PARAM_PRINTER_XPIXELD_12),
    I(QUOR_PARAM_PRINTER_CLEAN_44),
    I(QUOR_PARAM_PRINTER_CLEAN_18),
    I(QUOR_PARAM_PRINTER_CLEAN_6),
    I(QUOR_PARAM_PRINTER_CLEAN_2),
    I(QUOR_PARAM_PRINT_BMP),
    Read(Kind::kLogoText, QUOR_PARAM_LOGO_FILE),
    Read(Kind::kFontText, QUOR_PARAM_FONT_FILE),
    I(QUOR_PARAM_IMG_FORMAT),
    I(QUOR_PARAM_FRONT_ONLY),
    I(QUOR_PARAM_FRONT_REAR, Note::kPresence),
    I(QUOR_PARAM_GRAY),
    I(QUOR_PARAM_GRAY_256),
    I(QUOR_PARAM_RESOLUTION, Note::kPresence),
    I(QUOR_PARAM_FRONT_THRESHOLD),
    I(QUOR_PARAM_REAR_THRESHOLD),
    I(QUOR_PARAM_CROP),
    I(QUOR_PARAM_ROTATE),
    I(QUOR_PARAM_CLIP_RIGHT),
    I(QUOR_PARAM_CLIP_LEFT),
    I(QUOR_PARAM_CLIP_BOTTOM),
    I(QUOR_PARAM_CLIP_TOP),
    I(QUOR_PARAM_RS232_MODE),
    I(QUOR_PARAM_RS232_BAUD),
    I(QUOR_PARAM_RS232_CHAR_LENGTH),
    I(QUOR_PARAM_RS232_PARITY),
    I(QUOR_PARAM_RS232_STOP_BIT),
    I(QUOR_PARAM_FILE_NAMES_TERMINATED),
    I(QUOR_PARAM_EDGE_MICR_SETTING),
    I(QUOR_PARAM_STATISTICS),
    I(QUOR_PARAM_RECONNECT_DELAY),
    I(QUOR_PARAM_TIFF_MICR_TAG, Note::kMarkLogo),
    I(QUOR_PARAM_PRINTER_BMP_LOAD_ONCE),
    I(QUOR_PARAM_DOUBLE_FEED_LENGTH),
    I(QUOR_PARAM_DOUBLE_FEED_DELAY),
    I(QUOR_PARAM_CROP_THRESHOLD),
    I(QUOR_PARAM_IMAGE_WAIT),
    I(QUOR_PARAM_JPEG_QUALITY),
    I(QUOR_PARAM_ENABLE_SCAN),
    I(QUOR_PARAM_OCR_MICR_VERIFY),
    I(QUOR_PARAM_OCR_MICR_VERIFY_LOG),
    I(QUOR_PARAM_MICR_HONG_KONG_RULES),
    I(QUOR_PARAM_MICR_GRAY_THRESHOLD),
    I(QUOR_PARAM_PHOTO_WHITE_THRESHOLD),
    I(QUOR_PARAM_PHOTO_WHITE_TOLERANCE),
    I(QUOR_PARAM_PHOTO_ENABLE),
    I(QUOR_PARAM_IQA_TESTS),
    I(QUOR_PARAM_START_CONTRAST),
    I(QUOR_PARAM_END_CONTRAST),
    I(QUOR_PARAM_INCREMENT_CONTRAST),
    I(QUOR_PARAM_JPEG_END_RESOLUTION),
    I(QUOR_PARAM_MAX_SPECKLES),
    I(QUOR_PARAM_MIN_MICR_QUALITY),
    I(QUOR_PARAM_MAX_BENT_CORNER),
    I(QUOR_PARAM_MAX_RAW_DENSITY),
    I(QUOR_PARAM_MAX_TIFF_IMAGE_SIZE),
    I(QUOR_PARAM_ZRNSCAN_OPTIONS),
    I(QUOR_PARAM_MIN_LENGTH),
    I(QUOR_PARAM_ZRN_REAR_THRESHOLD),
    Read(Kind::kKivelPath, QUOR_PARAM_KIVEL_PATH),
    Own(Kind::kExceptions, {}),   // the exception-document table reads its own keys
    I(QUOR_PARAM_MICR_LOW_CONFIDENCE),
    Read(Kind::kLogLevel, QUOR_PARAM_LOG_LEVEL),
    I(QUOR_PARAM_LOW_LEVEL_DEBUG),
    Read(Kind::kLogSwitch, QUOR_PARAM_LOG_MESSAGES),
    Read(Kind::kSpeed, QUOR_PARAM_SPEED),
    I(QUOR_PARAM_CHECK_PRINT_CARTRIDGE),
    I(QUOR_PARAM_USB1),
    I(QUOR_PARAM_THRESHOLD_RED_FILTER),
    I(QUOR_PARAM_AMERICAN_MICR_RULES),
    I(QUOR_PARAM_MICR_PARSE_ERROR_TEST),
    I(QUOR_PARAM_BLINK_TIME),
    I(QUOR_PARAM_INPUT_FEEDER_BEEP),
    I(QUOR_PARAM_SCAN_MODE),
    I(QUOR_PARAM_MICR_GAIN),
    I(QUOR_PARAM_MICR_AGC),
    I(QUOR_PARAM_FRANKER_MODE),
    I(QUOR_PARAM_FRANKER_BAD_QTY),
    I(QUOR_PARAM_FRANK_RIGHT_MARGIN),
    I(QUOR_PARAM_FRANK_LENGTH),
    I(QUOR_PARAM_REMOTE_MONITOR_LOG),
    I(QUOR_PARAM_REMOTE_MONITOR_LOG_SIZE),
    I(QUOR_PARAM_SKIP_MICR_DROP_OUT),
    I(QUOR_PARAM_FORCE_EJECT),
    I(QUOR_PARAM_LATE_JAM_TEST),
    I(QUOR_PARAM_NO_LATE_ZE30_JAM_TEST),
    I(QUOR_PARAM_PAD_BOTTOM),
    I(QUOR_PARAM_PAD_TOP),
    I(QUOR_PARAM_KIVEL_ENABLE),
    Own(Kind::kPelvo, param::A("Pelvo JPEG")),   // held in a global of its own, no parameter
    I(QUOR_PARAM_SCAN_BATCH),
    I(QUOR_PARAM_FEED_SOLENOID_MODE),
    Read(Kind::kFormat92, QUOR_PARAM_IMAGE_FORMAT),
};

int ReadInt(const Key& k, int def, const char* file) {
  // The profile call returns an unsigned value; the cast brings a negative setting back, so
  // 4294967291 becomes -5.
  return static_cast<int>(win::GetPrivateProfileIntA(k.section, k.key, def, file));
}

}  // namespace

// The table is static and constant: the caller must not free it, and count must not be null.
const Setting* Settings(std::size_t* count) {
  *count = sizeof kSettings / sizeof kSettings[0];
  return kSettings;
}

// Example with two keys, default 5 and sentinel -1: if the first key holds 7, the answer is 7 with
// *found true. If it is missing and the second holds 3, the answer is 3, but *found becomes true
// only with lastTakesSentinel. If both are missing, the answer is 5 with *found false.
int LookUpInt(const Key* keys, int def, int sentinel, bool lastTakesSentinel, const char* file,
              bool* found) {
  // A full chain has no null key to stop at, so the bound is tested before the key. The count is
  // needed up front to recognise the last key.
  int n = 0;
  while (n < 3 && keys[n].key != nullptr) ++n;
  *found = false;
  for (int i = 0; i < n; ++i) {
    // Reading the last key with the default itself keeps a value there that happens to equal the
    // sentinel. A chain of one key comes straight here.
    if (i == n - 1 && !lastTakesSentinel) return ReadInt(keys[i], def, file);
    const int v = ReadInt(keys[i], sentinel, file);
    // A key that really holds the sentinel value cannot be told from a missing one, so the search
    // moves on to the next key.
    if (v != sentinel) {
      *found = true;
      return v;
    }
  }
  // Reached when the chain is empty, or when every key, the last included, gave the sentinel.
  return def;
}

// Neither the older keys nor the range of the parameter are consulted, so a caller that needs
// limits applies them itself, as funcGetSCSISettings does for the adapter count.
int ReadDefault(int id, const char* file) {
  for (const param::Spec& s : param::kList)
    if (s.id == id) return ReadInt(s.ini[0], s.iniDefault, file);
  // An id that is not in the list gives 0, the same answer as a key holding 0.
  return 0;
}

void LookUpText(const Key* keys, char* out, std::size_t size, const char* file) {
  // Clearing the buffer first gives an empty chain an empty text too, so callers can test the
  // first character in every case.
  out[0] = '\0';
  for (int i = 0; i < 3 && keys[i].key != nullptr; ++i) {
    // The size counts the terminating null, so a longer value is cut to size - 1 characters. The
    // empty default makes a missing key and an empty value look alike.
    win::GetPrivateProfileStringA(keys[i].section, keys[i].key, "", out,
                                  static_cast<win::DWORD>(size), file);
    // The first non-empty text wins, and later keys are not read, so they cannot overwrite it.
    if (out[0] != '\0') return;
  }
}

}  // namespace ini
