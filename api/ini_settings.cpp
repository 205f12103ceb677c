// The rivuzada.ini settings in reading order, and their chain look-ups.
#include "api/ini_settings.h"

#include <cstring>

#include "platform/profile.h"

namespace ini {
namespace {

constexpr const char* kAcq = "ACQ. SETUP";
constexpr const char* kOld = "Setup";
constexpr const char* kLight = "DOUBLE LIGHT SOURCE";
constexpr const char* kZrn = "ZRNSCAN";

constexpr int kSentinel = 0xFFFF;
constexpr std::size_t kText = 256;       // 255 characters and the NUL
constexpr std::size_t kSorterText = 260; // 259 characters read, 255 stored

constexpr Key A(const char* k) { return {kAcq, k}; }
constexpr Key S(const char* k) { return {kOld, k}; }
constexpr Key D(const char* k) { return {kLight, k}; }
constexpr Key Z(const char* k) { return {kZrn, k}; }

constexpr Setting I(int id, Key k1, int def) {
  return {Kind::kInt, id, {k1, {}, {}}, def, kSentinel, Note::kNone, 0};
}
constexpr Setting I(int id, Key k1, Key k2, int def, int sentinel = kSentinel,
                    Note note = Note::kNone) {
  return {Kind::kInt, id, {k1, k2, {}}, def, sentinel, note, 0};
}
constexpr Setting I(int id, Key k1, Key k2, Key k3, int def) {
  return {Kind::kInt, id, {k1, k2, k3}, def, kSentinel, Note::kNone, 0};
}
constexpr Setting N(int id, Key k1, int def, Note note) {
  return {Kind::kInt, id, {k1, {}, {}}, def, kSentinel, note, 0};
}
constexpr Setting W(Kind kind, int id, Key k1, Key k2, Key k3, int def) {
  return {kind, id, {k1, k2, k3}, def, kSentinel, Note::kNone, 0};
}
constexpr Setting T(Kind kind, int id, Key k1, Key k2, std::size_t read) {
  return {kind, id, {k1, k2, {}}, 0, 0, Note::kNone, read};
}
constexpr Setting G(Kind kind, int id, Key k1) {
  return {kind, id, {k1, {}, {}}, 0, kSentinel, Note::kNone, kText};
}

constexpr Setting kSettings[] = {
    I(51, A("Manual Feed"), S("Manual Feed"), 0),
    I(61, D("Front: RIDO en."), 0),
    I(62, D("Front: out format"), 1),
    I(63, D("Front: intensity share"), 50),
    I(64, D("Front: clip threshold"), 60),
    I(65, D("Front: B/W threshold"), 8),
    I(66, D("Rear: RIDO en."), 0),
    I(67, D("Rear: out format"), 1),
    I(68, D("Rear: intensity share"), 50),
    I(69, D("Rear: clip threshold"), 60),
    I(70, D("Rear: B/W threshold"), 8),
    I(55, A("Devices: DSP"), S("DSP"), 0),
    I(47, A("Devices: external reader"), A("Devices: External reader"), 0),
    I(3, A("Devices: Badge reader"), S("Badge"), 0),
    I(4, A("Devices: Endorser"), S("Endorser"), 0),
    I(31, A("Devices: Ink-Jet printer"), S("Printer"), 0),
    I(32, A("Devices: Sorter"), S("Sorter"), 0),
    I(7, A("Acq: Doc.thickness"), A("Devices: Double feed detect"), S("Acq: Doc.thickness"), 0),
    I(1, A("MICR: Enable"), S("MICR: Enable"), 1),
    I(2, A("MICR: font"), A("MICR: Font"), S("MICR: Font"), 1),
    I(107, A("MICR: Format"), 0),
    W(Kind::kWindowStart, 14, A("MICR: initial pos."), A("MICR: Initial pos."),
      S("MICR: initial pos."), 0),
    W(Kind::kWindowEnd, 71, A("MICR: end pos."), A("MICR: End pos."), S("MICR: end pos."), 1000),
    I(72, A("Ext.reader: type"), A("Ext.reader: Type"), S("Ext.reader: type"), 1),
    I(73, A("Ext.reader: font"), A("Ext.reader: Font"), S("MagnType"), 1),
    I(74, A("Ext.reader: initial pos."), A("Ext.reader: Initial pos."),
      S("Ext.reader: initial pos."), 0),
    I(75, A("Ext.reader: end pos."), A("Ext.reader: End pos."), S("Ext.reader: end pos."), 1000),
    I(76, A("Ext.reader: baud-rate"), A("Ext.reader: Baud-rate"), S("Ext.reader: baud-rate"), 3),
    I(77, A("Ext.reader: parity"), A("Ext.reader: Parity"), S("Ext.reader: parity"), 0),
    I(78, A("Ext.reader: char length"), A("Ext.reader: Char length"),
      S("Ext.reader: char length"), 1),
    I(79, A("Ext.reader: stop-bit"), A("Ext.reader: Stop-bit"), S("Ext.reader: stop-bit"), 0),
    I(49, A("Sorter: Input"), S("Sorter: Input"), 0),
    I(39, A("Sorter: Algorithm"), S("Algorithm"), 0),
    I(80, A("Sorter: Init.string pos."), S("Sorter: Init.string pos."), 0),
    I(81, A("Sorter: End string pos."), S("Sorter: End string pos."), 300),
    I(82, A("Sorter: Eject Pocket"), 1),
    T(Kind::kText, 40, A("Sorter: STR1"), S("Sorter: STR1"), kSorterText),
    T(Kind::kText, 41, A("Sorter: STR2"), S("Sorter: STR2"), kSorterText),
    I(84, A("Printer: Initial pos."), S("Printer: Initial pos."), 0),
    I(85, A("Printer: Selection"), S("Printer: Selection"), 0),
    I(86, A("Printer: Intensity"), S("Printer: Intensity"), 8),
    I(140, A("Printer: Intensity12"), S("Printer: Intensity12"), 185),
    I(87, A("Printer: Xpixeld"), S("Printer: Xpixeld"), 6),
    I(141, A("Printer: Xpixeld12"), S("Printer: Xpixeld12"), 3),
    I(88, A("Printer: Clean 44"), 1500),
    I(89, A("Printer: Clean 18"), 480),
    I(90, A("Printer: Clean 6"), 60),
    I(91, A("Printer: Clean 2"), 5),
    I(33, A("Print file:"), S("Print file:"), 0),
    T(Kind::kLogoText, 35, A("Print filename:"), S("Print filename:"), kText),
    T(Kind::kFontText, 83, A("Font filename:"), S("Font filename:"), kText),
    I(54, A("IMG_Format"), S("IMG_Format"), 2),
    I(42, A("Acq: Front only"), S("Front"), 0),
    I(43, A("Acq: Front + Rear"), S("Back"), 1, kSentinel, Note::kPresence),
    I(23, A("Acq: Gray"), 0),
    I(45, A("Acq: Gray 256 lev."), S("Acq: Gray 256 lev."), 1),
    I(6, A("Acq: Resolution"), S("Resolution"), 1, kSentinel, Note::kPresence),
    I(11, A("Acq: Front B/W threshold"), S("FrontThreshold"), 8),
    I(12, A("Acq: Rear B/W threshold"), S("RearThreshold"), 8),
    I(36, A("Image: Crop"), S("Image: Crop"), 1, 4095),
    I(37, A("Image: Rotate"), S("Image: Rotate"), 1, 4095),
    I(19, A("Acq: Img Right"), S("WindowX1"), 0),
    I(21, A("Acq: Img Left"), S("WindowX2"), 4000),
    I(20, A("Acq: Img Bottom"), S("WindowY1"), 0),
    I(22, A("Acq: Img Top"), S("WindowY2"), 863),
    I(93, A("RS232: Mode"), S("RS232: Mode"), 1),
    I(94, A("RS232: Baud-rate"), S("RS232: Baud-rate"), 3),
    I(96, A("RS232: Char length"), S("RS232: Char length"), 1),
    I(95, A("RS232: Parity"), S("RS232: Parity"), 0),
    I(97, A("RS232: Stop bit"), S("RS232: Stop bit"), 0),
    I(104, A("FileNamesTerminated"), S("FileNamesTerminated"), 1, 4096),
    I(115, A("EdgeMicrSetting"), -1),
    I(134, A("Statistics"), 0),
    I(139, A("Reconnect Delay"), 8000),
    I(105, A("TIFF Micr Tag"), S("TIFF Micr Tag"), 1, 4096, Note::kMarkLogo),
    I(106, A("Printer BMP Load Once"), S("Printer BMP Load Once"), 0),
    I(98, A("Double feed: length"), S("Double feed: length"), A("Photo_delay"), 3),
    I(133, A("Double feed: delay"), S("Double feed: delay"), 5),
    I(108, A("Crop Threshold"), 80),
    I(109, A("Image Wait"), 10000),
    N(110, A("JPEG Quality"), 75, Note::kJpegQuality),
    I(111, A("Enable Scan"), 1),
    I(116, A("OCR MICR Verify"), 3),
    I(117, A("OCR MICR Verify Log"), 0),
    I(142, A("MICR HongKong Rules"), 0),
    I(118, A("MICR Gray Threshold"), 96),
    I(143, A("PHOTO OUT White Threshold"), 40),
    I(144, A("PHOTO OUT White Tolerance"), 15),
    I(145, A("PHOTO OUT Enable"), 1),
    I(146, Z("IQATests"), 0x801AE5),
    I(147, Z("StartContrast"), 450),
    I(148, Z("EndContrast"), 750),
    I(149, Z("IncrementContrast"), 150),
    I(150, Z("JPEGEndResolution"), 200),
    I(151, Z("MaxSpeckles"), 1200),
    I(152, Z("MinMICRQuality"), 5),
    I(153, Z("MaxBentCorner"), 60),
    I(154, Z("MaxRawDensity"), 26),
    I(155, Z("MaxTiffImageSize"), 85),
    I(156, Z("Options"), 1),
    I(192, Z("Min Length"), 40),
    N(200, Z("Rear Threshold"), 0, Note::kRearThreshold),
    G(Kind::kKivelPath, 177, Z("Kivel Path")),
    G(Kind::kExceptions, 0, {"ZRNSCAN EXCEPTION", "Count"}),
    I(157, A("MICR Low Confidence"), 0),
    G(Kind::kLogLevel, 165, A("Delay RK200")),
    I(162, A("Low Level Debug"), 0),
    G(Kind::kLogSwitch, 166, A("Log Messages")),
    G(Kind::kSpeed, 163, A("RK230_65")),
    I(164, A("Check Print Cartridge"), 1),
    I(168, A("USB1"), 0),
    I(171, A("Threshold Red Filter"), 0),
    I(179, A("American MICR Rules"), 0),
    I(180, A("MICR Parse Error Test"), 0),
    I(181, A("Additional Blink Time"), 0),
    I(183, A("Input Feeder Beep"), 0),
    I(191, A("SCAN Mode"), 0),
    I(193, A("MICR Gain"), 100),
    I(194, A("MICR AGC"), 0),
    I(196, A("FrankerMode"), 0),
    I(197, A("FrankerSmartModeBadQtyAllowed"), 0),
    I(198, A("Franker Right Margin"), 0),
    I(199, A("Franker Length"), 0),
    I(186, A("Remote Monitor Log"), 0),
    I(188, A("Remote Monitor Log Size"), 0),
    I(187, A("Skip MICR Drop Out Test"), 0),
    I(184, A("Force Eject"), 0),
    I(185, A("Late Jam Test"), 0),
    I(195, A("Disable Late ZE30 Jam Test"), 0),
    I(189, A("Pad Bottom"), 0),
    I(190, A("Pad Top"), 0),
    I(182, Z("Kivel Enable"), 0),
    G(Kind::kPelvo, 0, A("Pelvo JPEG")),
    I(160, A("SCANBATCH Enable"), 0),
    I(161, A("Feed Solenoid Mode"), 0),
    G(Kind::kFormat92, 92, {}),
};

int ReadInt(const Key& k, int def, const char* file) {
  return static_cast<int>(win::GetPrivateProfileIntA(k.section, k.key, def, file));
}

}  // namespace

const Setting* Settings(std::size_t* count) {
  *count = sizeof kSettings / sizeof kSettings[0];
  return kSettings;
}

int LookUpInt(const Key* keys, int def, int sentinel, bool lastTakesSentinel, const char* file,
              bool* found) {
  int n = 0;
  while (n < 3 && keys[n].key != nullptr) ++n;
  *found = false;
  for (int i = 0; i < n; ++i) {
    if (i == n - 1 && !lastTakesSentinel) return ReadInt(keys[i], def, file);
    const int v = ReadInt(keys[i], sentinel, file);
    if (v != sentinel) {
      *found = true;
      return v;
    }
  }
  return def;
}

void LookUpText(const Key* keys, char* out, std::size_t size, const char* file) {
  out[0] = '\0';
  for (int i = 0; i < 3 && keys[i].key != nullptr; ++i) {
    win::GetPrivateProfileStringA(keys[i].section, keys[i].key, "", out,
                                  static_cast<win::DWORD>(size), file);
    if (out[0] != '\0') return;
  }
}

}  // namespace ini
