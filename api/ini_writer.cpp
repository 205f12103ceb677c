// rivuzada.ini writer: the current parameters under the ini file's own
// keys (the parameter list's), in a fixed order.
#include <cstdio>
#include <cstring>

#include "api/ini.h"
#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_list.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "platform/profile.h"

namespace {

enum class Kind { kValue, kLogLevel, kWindow };

// A key the writer writes: a parameter under one of the keys of its look-up
// chain (the parameter list's), or under a spelling of the writer's own.
struct Entry {
  int id;
  param::Key key;
  bool text;
  Kind kind;
};

// The parameter under the nth key of its chain.
consteval Entry W(int id, int nth = 0, Kind kind = Kind::kValue) {
  const param::Spec& s = param::Find(id);
  if (s.ini[nth].key == nullptr) throw "no such key";
  return {id, s.ini[nth], s.text, kind};
}
// The parameter under a key the reader does not read.
consteval Entry Own(int id, param::Key key) { return {id, key, param::Find(id).text, Kind::kValue}; }

constexpr Entry kEntries[] = {
    W(QUOR_PARAM_ADAPTERS),
    W(QUOR_PARAM_ADAPTER_ID),
    W(QUOR_PARAM_TARGET_ID),

    W(QUOR_PARAM_DSP),
    W(QUOR_PARAM_EXTERNAL_READER, 1),
    W(QUOR_PARAM_BADGE_READER),
    W(QUOR_PARAM_ENDORSER),
    W(QUOR_PARAM_INK_JET),
    W(QUOR_PARAM_SORTER),
    W(QUOR_PARAM_DOUBLE_FEED),
    W(QUOR_PARAM_MICR_ENABLE),
    W(QUOR_PARAM_MICR_FONT, 1),
    W(QUOR_PARAM_MICR_FORMAT),
    W(QUOR_PARAM_MICR_START, 1, Kind::kWindow),
    W(QUOR_PARAM_MICR_END, 1),

    W(QUOR_PARAM_AUX_READER_TYPE, 1),
    W(QUOR_PARAM_AUX_READER_FONT, 1),
    W(QUOR_PARAM_AUX_READER_START, 1),
    W(QUOR_PARAM_AUX_READER_END, 1),
    W(QUOR_PARAM_AUX_READER_BAUD, 1),
    W(QUOR_PARAM_AUX_READER_PARITY, 1),
    W(QUOR_PARAM_AUX_READER_CHAR_LENGTH, 1),
    W(QUOR_PARAM_AUX_READER_STOP_BIT, 1),
    W(QUOR_PARAM_SORTER_INPUT),
    W(QUOR_PARAM_SORTER_ALGORITHM),
    W(QUOR_PARAM_SORTER_STRING_START),
    W(QUOR_PARAM_SORTER_STRING_END),
    W(QUOR_PARAM_SORTER_STRING_1),
    W(QUOR_PARAM_SORTER_STRING_2),
    W(QUOR_PARAM_PRINTER_START),
    W(QUOR_PARAM_PRINTER_SELECTION),
    W(QUOR_PARAM_PRINTER_INTENSITY),
    W(QUOR_PARAM_PRINTER_INTENSITY_12),
    W(QUOR_PARAM_PRINTER_XPIXELD),
    W(QUOR_PARAM_PRINTER_XPIXELD_12),
    W(QUOR_PARAM_PRINTER_CLEAN_44),
    W(QUOR_PARAM_PRINTER_CLEAN_18),
    W(QUOR_PARAM_PRINTER_CLEAN_6),
    W(QUOR_PARAM_PRINTER_CLEAN_2),
    W(QUOR_PARAM_PRINT_BMP),
    Own(QUOR_PARAM_PRINT_STRING, param::A("Print String:")),
    Own(QUOR_PARAM_LOGO_FILE, param::A("BMP filename:")),
    W(QUOR_PARAM_FONT_FILE),
    W(QUOR_PARAM_IMG_FORMAT),
    W(QUOR_PARAM_FRONT_ONLY),
    W(QUOR_PARAM_FRONT_REAR),
    W(QUOR_PARAM_GRAY),
    W(QUOR_PARAM_GRAY_256),
    W(QUOR_PARAM_RESOLUTION),
    W(QUOR_PARAM_FRONT_THRESHOLD),
    W(QUOR_PARAM_REAR_THRESHOLD),
    W(QUOR_PARAM_CROP),
    W(QUOR_PARAM_ROTATE),
    W(QUOR_PARAM_CLIP_RIGHT),
    W(QUOR_PARAM_CLIP_LEFT),
    W(QUOR_PARAM_CLIP_BOTTOM),
    W(QUOR_PARAM_CLIP_TOP),
    W(QUOR_PARAM_RS232_BAUD),
    W(QUOR_PARAM_RS232_CHAR_LENGTH),
    W(QUOR_PARAM_RS232_PARITY),
    W(QUOR_PARAM_RS232_STOP_BIT),
    W(QUOR_PARAM_FILE_NAMES_TERMINATED),
    W(QUOR_PARAM_PRINTER_BMP_LOAD_ONCE),

    W(QUOR_PARAM_FRONT_RIDO),
    W(QUOR_PARAM_FRONT_OUT_FORMAT),
    W(QUOR_PARAM_FRONT_INTENSITY_SHARE),
    W(QUOR_PARAM_FRONT_CLIP_THRESHOLD),
    W(QUOR_PARAM_FRONT_LIGHT_THRESHOLD),
    W(QUOR_PARAM_REAR_RIDO),
    W(QUOR_PARAM_REAR_OUT_FORMAT),
    W(QUOR_PARAM_REAR_INTENSITY_SHARE),
    W(QUOR_PARAM_REAR_CLIP_THRESHOLD),
    W(QUOR_PARAM_REAR_LIGHT_THRESHOLD),

    W(QUOR_PARAM_MANUAL_FEED),
    W(QUOR_PARAM_DOUBLE_FEED_LENGTH),
    W(QUOR_PARAM_DOUBLE_FEED_DELAY),
    W(QUOR_PARAM_CROP_THRESHOLD),
    W(QUOR_PARAM_JPEG_QUALITY),
    W(QUOR_PARAM_ENABLE_SCAN),
    W(QUOR_PARAM_OCR_MICR_VERIFY),
    W(QUOR_PARAM_MICR_GRAY_THRESHOLD),

    W(QUOR_PARAM_FRONT_COLOUR),
    W(QUOR_PARAM_FRONT_RED),
    W(QUOR_PARAM_FRONT_GREEN),
    W(QUOR_PARAM_FRONT_BLUE),
    W(QUOR_PARAM_FRONT_BOTTOM),
    W(QUOR_PARAM_FRONT_TOP),
    W(QUOR_PARAM_FRONT_CONTRAST),
    W(QUOR_PARAM_REAR_COLOUR),
    W(QUOR_PARAM_REAR_RED),
    W(QUOR_PARAM_REAR_GREEN),
    W(QUOR_PARAM_REAR_BLUE),
    W(QUOR_PARAM_REAR_BOTTOM),
    W(QUOR_PARAM_REAR_TOP),
    W(QUOR_PARAM_REAR_CONTRAST),

    W(QUOR_PARAM_IQA_TESTS),
    W(QUOR_PARAM_START_CONTRAST),
    W(QUOR_PARAM_END_CONTRAST),
    W(QUOR_PARAM_INCREMENT_CONTRAST),
    W(QUOR_PARAM_JPEG_END_RESOLUTION),
    W(QUOR_PARAM_MAX_SPECKLES),
    W(QUOR_PARAM_MIN_MICR_QUALITY),
    W(QUOR_PARAM_MAX_BENT_CORNER),
    W(QUOR_PARAM_MAX_RAW_DENSITY),
    W(QUOR_PARAM_MAX_TIFF_IMAGE_SIZE),
    W(QUOR_PARAM_ZRNSCAN_OPTIONS),
    W(QUOR_PARAM_MIN_LENGTH),

    W(QUOR_PARAM_LOG_LEVEL, 0, Kind::kLogLevel),
    W(QUOR_PARAM_LOG_MESSAGES),
    W(QUOR_PARAM_USB1),
    W(QUOR_PARAM_AMERICAN_MICR_RULES),
    W(QUOR_PARAM_MICR_PARSE_ERROR_TEST),
    W(QUOR_PARAM_FORCE_EJECT),
    W(QUOR_PARAM_SCAN_BATCH),
    W(QUOR_PARAM_DOUBLE_FEED, 1),
    W(QUOR_PARAM_IMAGE_WAIT),
};

void WriteInt(const Entry& e, int value, const char* file) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  win::WritePrivateProfileStringA(e.key.section, e.key.key, text, file);
}

// The read window must keep its start below its end; a window that does not
// is reset to 0 and 1000 before it is written.
void ResetWindowIfBent() {
  if (static_cast<unsigned>(funcQUORGetParam(kParamMicrStart)) < static_cast<unsigned>(funcQUORGetParam(kParamMicrEnd))) return;
  funcQUORSetParam(kParamMicrStart, 0);
  funcQUORSetParam(kParamMicrEnd, 1000);
  // With an end of 0 the first call could not take the start to 0.
  if (funcQUORGetParam(kParamMicrStart) != 0) funcQUORSetParam(kParamMicrStart, 0);
}

}  // namespace

int funcWriteIniFile(const char* path) {
  char file[256];
  const char* src = path != nullptr ? path : funcGetIniPath();
  std::size_t n = std::strlen(src);
  if (n > 255) n = 255;
  std::memcpy(file, src, n);
  file[n] = '\0';

  // The keys go into one reading of the file, put in place whole at the
  // end: a write that fails leaves the file as it was and is reported.
  plat::ProfileSession session(file, plat::ProfileSession::kBatch);
  for (const Entry& e : kEntries) {
    if (e.text) {
      const char* text = funcQUORGetParamString(e.id);
      // Never a NULL value: that would delete the key.
      win::WritePrivateProfileStringA(e.key.section, e.key.key, text != nullptr ? text : "", file);
      continue;
    }
    switch (e.kind) {
      case Kind::kValue:
        WriteInt(e, funcQUORGetParam(e.id), file);
        break;
      case Kind::kWindow:
        ResetWindowIfBent();
        WriteInt(e, funcQUORGetParam(e.id), file);
        break;
      case Kind::kLogLevel:
        WriteInt(e, funcLogLevel(), file);
        break;
    }
  }
  if (!session.Commit()) {
    funcTrace("Disk Write Error in funcWriteIniFile %s", file);
    return kStatusDiskWrite;
  }
  return 1;
}
