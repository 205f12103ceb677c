// rivuzada.ini writer: the current parameters under the ini file's own
// keys, in a fixed order.
#include <cstdio>
#include <cstring>

#include "api/ini.h"
#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "platform/profile.h"

namespace {

enum class Kind { kInt, kText, kLogLevel, kWindow };

struct Entry {
  const char* section;
  const char* key;
  int id;
  Kind kind;
};

constexpr const char* kScsi = "SCSI";
constexpr const char* kAcq = "ACQ. SETUP";
constexpr const char* kLight = "DOUBLE LIGHT SOURCE";
constexpr const char* kRK200 = "RK200 CONFIG";
constexpr const char* kZrn = "ZRNSCAN";

constexpr Entry kEntries[] = {
    {kScsi, "Adapters", 101, Kind::kInt},
    {kScsi, "Adapter ID", 103, Kind::kInt},
    {kScsi, "Target ID", 102, Kind::kInt},

    {kAcq, "Devices: DSP", 55, Kind::kInt},
    {kAcq, "Devices: External reader", 47, Kind::kInt},
    {kAcq, "Devices: Badge reader", 3, Kind::kInt},
    {kAcq, "Devices: Endorser", 4, Kind::kInt},
    {kAcq, "Devices: Ink-Jet printer", 31, Kind::kInt},
    {kAcq, "Devices: Sorter", 32, Kind::kInt},
    {kAcq, "Acq: Doc.thickness", 7, Kind::kInt},
    {kAcq, "MICR: Enable", 1, Kind::kInt},
    {kAcq, "MICR: Font", 2, Kind::kInt},
    {kAcq, "MICR: Format", 107, Kind::kInt},
    {kAcq, "MICR: Initial pos.", 14, Kind::kWindow},
    {kAcq, "MICR: End pos.", 71, Kind::kInt},

    {kAcq, "Ext.reader: Type", 72, Kind::kInt},
    {kAcq, "Ext.reader: Font", 73, Kind::kInt},
    {kAcq, "Ext.reader: Initial pos.", 74, Kind::kInt},
    {kAcq, "Ext.reader: End pos.", 75, Kind::kInt},
    {kAcq, "Ext.reader: Baud-rate", 76, Kind::kInt},
    {kAcq, "Ext.reader: Parity", 77, Kind::kInt},
    {kAcq, "Ext.reader: Char length", 78, Kind::kInt},
    {kAcq, "Ext.reader: Stop-bit", 79, Kind::kInt},
    {kAcq, "Sorter: Input", 49, Kind::kInt},
    {kAcq, "Sorter: Algorithm", 39, Kind::kInt},
    {kAcq, "Sorter: Init.string pos.", 80, Kind::kInt},
    {kAcq, "Sorter: End string pos.", 81, Kind::kInt},
    {kAcq, "Sorter: STR1", 40, Kind::kText},
    {kAcq, "Sorter: STR2", 41, Kind::kText},
    {kAcq, "Printer: Initial pos.", 84, Kind::kInt},
    {kAcq, "Printer: Selection", 85, Kind::kInt},
    {kAcq, "Printer: Intensity", 86, Kind::kInt},
    {kAcq, "Printer: Intensity12", 140, Kind::kInt},
    {kAcq, "Printer: Xpixeld", 87, Kind::kInt},
    {kAcq, "Printer: Xpixeld12", 141, Kind::kInt},
    {kAcq, "Printer: Clean 44", 88, Kind::kInt},
    {kAcq, "Printer: Clean 18", 89, Kind::kInt},
    {kAcq, "Printer: Clean 6", 90, Kind::kInt},
    {kAcq, "Printer: Clean 2", 91, Kind::kInt},
    {kAcq, "Print file:", 33, Kind::kInt},
    {kAcq, "Print String:", 34, Kind::kText},
    {kAcq, "BMP filename:", 35, Kind::kText},
    {kAcq, "Font filename:", 83, Kind::kText},
    {kAcq, "IMG_Format", 54, Kind::kInt},
    {kAcq, "Acq: Front only", 42, Kind::kInt},
    {kAcq, "Acq: Front + Rear", 43, Kind::kInt},
    {kAcq, "Acq: Gray", 23, Kind::kInt},
    {kAcq, "Acq: Gray 256 lev.", 45, Kind::kInt},
    {kAcq, "Acq: Resolution", 6, Kind::kInt},
    {kAcq, "Acq: Front B/W threshold", 11, Kind::kInt},
    {kAcq, "Acq: Rear B/W threshold", 12, Kind::kInt},
    {kAcq, "Image: Crop", 36, Kind::kInt},
    {kAcq, "Image: Rotate", 37, Kind::kInt},
    {kAcq, "Acq: Img Right", 19, Kind::kInt},
    {kAcq, "Acq: Img Left", 21, Kind::kInt},
    {kAcq, "Acq: Img Bottom", 20, Kind::kInt},
    {kAcq, "Acq: Img Top", 22, Kind::kInt},
    {kAcq, "RS232: Baud-rate", 94, Kind::kInt},
    {kAcq, "RS232: Char length", 96, Kind::kInt},
    {kAcq, "RS232: Parity", 95, Kind::kInt},
    {kAcq, "RS232: Stop bit", 97, Kind::kInt},
    {kAcq, "FileNamesTerminated", 104, Kind::kInt},
    {kAcq, "Printer BMP Load Once", 106, Kind::kInt},

    {kLight, "Front: RIDO en.", 61, Kind::kInt},
    {kLight, "Front: out format", 62, Kind::kInt},
    {kLight, "Front: intensity share", 63, Kind::kInt},
    {kLight, "Front: clip threshold", 64, Kind::kInt},
    {kLight, "Front: B/W threshold", 65, Kind::kInt},
    {kLight, "Rear: RIDO en.", 66, Kind::kInt},
    {kLight, "Rear: out format", 67, Kind::kInt},
    {kLight, "Rear: intensity share", 68, Kind::kInt},
    {kLight, "Rear: clip threshold", 69, Kind::kInt},
    {kLight, "Rear: B/W threshold", 70, Kind::kInt},

    {kAcq, "Manual Feed", 51, Kind::kInt},
    {kAcq, "Double feed: length", 98, Kind::kInt},
    {kAcq, "Double feed: delay", 133, Kind::kInt},
    {kAcq, "Crop Threshold", 108, Kind::kInt},
    {kAcq, "JPEG Quality", 110, Kind::kInt},
    {kAcq, "Enable Scan", 111, Kind::kInt},
    {kAcq, "OCR MICR Verify", 116, Kind::kInt},
    {kAcq, "MICR Gray Threshold", 118, Kind::kInt},

    {kRK200, "FRONT_IMG Color", 119, Kind::kInt},
    {kRK200, "FRONT_IMG RED Intensity", 120, Kind::kInt},
    {kRK200, "FRONT_IMG GREEN Intensity", 121, Kind::kInt},
    {kRK200, "FRONT_IMG BLU Intensity", 122, Kind::kInt},
    {kRK200, "FRONT_IMG Bottom", 123, Kind::kInt},
    {kRK200, "FRONT_IMG Top", 124, Kind::kInt},
    {kRK200, "FRONT_IMG Contrast", 125, Kind::kInt},
    {kRK200, "REAR_IMG Color", 126, Kind::kInt},
    {kRK200, "REAR_IMG RED Intensity", 127, Kind::kInt},
    {kRK200, "REAR_IMG GREEN Intensity", 128, Kind::kInt},
    {kRK200, "REAR_IMG BLU Intensity", 129, Kind::kInt},
    {kRK200, "REAR_IMG Bottom", 130, Kind::kInt},
    {kRK200, "REAR_IMG Top", 131, Kind::kInt},
    {kRK200, "REAR_IMG Contrast", 132, Kind::kInt},

    {kZrn, "IQATests", 146, Kind::kInt},
    {kZrn, "StartContrast", 147, Kind::kInt},
    {kZrn, "EndContrast", 148, Kind::kInt},
    {kZrn, "IncrementContrast", 149, Kind::kInt},
    {kZrn, "JPEGEndResolution", 150, Kind::kInt},
    {kZrn, "MaxSpeckles", 151, Kind::kInt},
    {kZrn, "MinMICRQuality", 152, Kind::kInt},
    {kZrn, "MaxBentCorner", 153, Kind::kInt},
    {kZrn, "MaxRawDensity", 154, Kind::kInt},
    {kZrn, "MaxTiffImageSize", 155, Kind::kInt},
    {kZrn, "Options", 156, Kind::kInt},
    {kZrn, "Min Length", 192, Kind::kInt},

    {kAcq, "Delay RK200", 165, Kind::kLogLevel},
    {kAcq, "Log Messages", 166, Kind::kInt},
    {kAcq, "USB1", 168, Kind::kInt},
    {kAcq, "American MICR Rules", 179, Kind::kInt},
    {kAcq, "MICR Parse Error Test", 180, Kind::kInt},
    {kAcq, "Force Eject", 184, Kind::kInt},
    {kAcq, "SCANBATCH Enable", 160, Kind::kInt},
    {kAcq, "Devices: Double feed detect", 7, Kind::kInt},
    {kAcq, "Image Wait", 109, Kind::kInt},
};

void WriteInt(const Entry& e, int value, const char* file) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  win::WritePrivateProfileStringA(e.section, e.key, text, file);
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
    switch (e.kind) {
      case Kind::kInt:
        WriteInt(e, funcQUORGetParam(e.id), file);
        break;
      case Kind::kWindow:
        ResetWindowIfBent();
        WriteInt(e, funcQUORGetParam(e.id), file);
        break;
      case Kind::kLogLevel:
        WriteInt(e, funcLogLevel(), file);
        break;
      case Kind::kText: {
        const char* text = funcQUORGetParamString(e.id);
        // Never a NULL value: that would delete the key.
        win::WritePrivateProfileStringA(e.section, e.key, text != nullptr ? text : "", file);
        break;
      }
    }
  }
  if (!session.Commit()) {
    funcTrace("Disk Write Error in funcWriteIniFile %s", file);
    return kStatusDiskWrite;
  }
  return 1;
}
