// The numbered parameters: the library's one list of what each one is.
//
// A row a parameter, in the order of the store's table (ParamTable), each
// named by its public id (core/include/quor_params.h):
//   - its row of the store: the section and key of its place in the RK400
//     device configuration file, the saved default of the table-driven
//     configuration reader, the value at load, and whether a change
//     regenerates the RK200 configuration (integer rows); section, key,
//     saved text and text at load (string rows);
//   - the other id the store takes for it, if any;
//   - where rivuzada.ini holds it: the keys of its look-up chain, newer
//     first, the default of the last key, the sentinel that marks a key as
//     missing, and the range the ini reader keeps (a value outside it is
//     stored as the range's fallback);
//   - the range the module that uses it keeps (funcGetParamInRange).
// The store's rows, its aliases, the ini reader and writer (api/), the
// SCSI settings and the RK200 family's own settings read from here; the
// public header names the ids (a test holds the two together).
//
// The section and key of the store's row and those of rivuzada.ini are
// two places, in two files: they often read alike, but the one does not
// follow the other.
#pragma once

#include <climits>
#include <cstddef>

#include "core/include/quor_params.h"

namespace param {

// A key of a profile file.
struct Key {
  // Both pointers stay null in an unused slot of a chain, so a null key marks where the chain
  // ends. Rows fill their slots from the front, so no real key follows an empty one.
  const char* section = nullptr;
  // Keys are kept exactly as they are spelled in the file. Some rows list two spellings that
  // differ only in case, such as "MICR: font" and "MICR: Font".
  const char* key = nullptr;
};

// A value is kept inside low..high; outside it becomes fallback. A range
// not given keeps every value.
struct Range {
  // Without this flag the zeros below would read as the range 0..0 and Keep would turn every other
  // value into 0. While it is false, the bounds and the fallback are ignored.
  bool given = false;
  // Both bounds are inclusive, and low must not exceed high, or every value would count as
  // outside.
  int low = 0;
  int high = 0;
  // The fallback need not lie inside the bounds. The "Rear Threshold" row keeps 200..900 but falls
  // back to 0, so users of that value must be ready for 0 as well as for the range.
  int fallback = 0;
  // This replaces and does not clamp: with the JPEG quality range 5..95 and fallback 75, 5 and 95
  // pass unchanged, while 4 and 96 both become 75. The whole && expression is the condition of the
  // ?:, so a range that is not given goes straight to value. Keeping a value twice gives the same
  // result as once, even when the fallback is itself out of range.
  constexpr int Keep(int value) const { return given && (value < low || value > high) ? fallback : value; }
};

// A look-up chain's sentinel: a key read with it as the default that
// answers it counts as missing.
constexpr int kSentinel = 0xFFFF;
// What a text read takes: 255 characters and the NUL.
constexpr std::size_t kTextRead = 256;

// One row of the list. It starts from Int or Text, which fill the fields a row must have, and is
// then refined by chained calls that each return a changed copy. All of it is constexpr, so the
// table is finished at compile time. The calls touch separate fields, so their order in a row does
// not matter, but repeating one replaces what the earlier call set. The pointers are not owned:
// they must refer to storage that outlives the row, as the string literals in the list do.
struct Spec {
  // The main id, and the one Find compares. The alias is held apart and is not searched there.
  int id = 0;
  // Tells which fields carry meaning: saved, atLoad and rk200Flag for integer rows, savedText,
  // textAtLoad and textRead for string rows. The other group just keeps its defaults, so check
  // this before reading either.
  bool text = false;
  // Section and key can be null independently. The reserved rows and the disable-scanning row have
  // neither, while the scanner model row has a section but a null key, so a test of the section
  // alone is not enough before using the key.
  const char* section = nullptr;
  const char* key = nullptr;
  // One of three separate starting values, which often differ. The left clip row has 1000 here, 0
  // in atLoad and 4000 in iniDefault. Changing one does not change the others.
  int saved = 0;
  // Stays 0 unless the row calls Load, whatever saved says. The JPEG quality row, for example,
  // saves 75 but loads with 0.
  int atLoad = 0;
  // 0 or 1, set through Rk200. Only integer rows in the list set it.
  int rk200Flag = 0;
  // The string counterpart of saved, again independent of the value at load: the font row saves
  // "Rk4ij_k.fnt" without giving a text at load, and the ini path row does the reverse with
  // "rivuzada.ini".
  const char* savedText = "";
  const char* textAtLoad = "";
  // 0 stands for no alias, so 0 itself can never be used as one. There is room for a single alias
  // a row.
  int alias = 0;
  // The order is the order of look-up. For the double feed length that is "Double feed: length" in
  // "ACQ. SETUP", then the same key in "Setup", then "Photo_delay" in "ACQ. SETUP".
  Key ini[3] = {};
  // Belongs to the end of the chain, not to each key: earlier keys are read with the sentinel, so
  // that a missing one can be told from one that holds this default. With the double feed length
  // row, 3 results only when all three keys are missing. The rows marked as read with a setting in
  // force leave this at 0, and that 0 is not their real default.
  int iniDefault = 0;
  // A file that really holds this number under a key is taken as not having the key, so the
  // sentinel must lie outside the values a parameter can sensibly have. The default is 65535; the
  // crop and rotate rows use 4095 instead.
  int sentinel = kSentinel;
  // Counts the closing NUL, so the default 256 leaves 255 characters and the 260 of the sorter
  // strings leaves 259.
  std::size_t textRead = kTextRead;
  // Applied on the way into the store, so an out-of-range entry in the file is never stored as
  // written. It says nothing about values that reach the store by another path.
  Range iniRange = {};
  // Applied on the way out, when a module uses the value, and the stored number stays as it was.
  // The start contrast row has only this range: 1500 in the file is stored as 1500, and the module
  // that uses it works with 450.
  Range useRange = {};

  // Needed only where an integer row must not begin at 0. Int does not copy its saved value here,
  // which is why the MICR font row passes 1 to both.
  constexpr Spec Load(int value) const {
    // Copying the whole row first carries along what earlier calls in the chain set. The result is
    // returned by value because the object the call is made on is usually a temporary that ends
    // with the expression; a reference to it would dangle.
    Spec s = *this;
    s.atLoad = value;
    return s;
  }
  // Takes no argument because the flag is off by default and a row has no need to switch it off
  // again.
  constexpr Spec Rk200() const {
    Spec s = *this;
    s.rk200Flag = 1;
    return s;
  }
  // Give the second id here, not as a row of its own. A second row would be a separate value with
  // its own defaults, not another name for the same one.
  constexpr Spec Alias(int other) const {
    Spec s = *this;
    s.alias = other;
    return s;
  }
  // The unused slots are passed as {} and become null keys. A trailing number can only be the
  // default, since an int does not convert to a Key; this keeps the overloads apart when a row
  // writes Ini(A("USB1"), 0).
  constexpr Spec Ini(Key k1, int def = 0) const { return Chain(k1, {}, {}, def); }
  // The default belongs to the second key here. In the DSP row "DSP" in "Setup" is read with 0,
  // and "Devices: DSP" before it with the sentinel.
  constexpr Spec Ini(Key k1, Key k2, int def = 0) const { return Chain(k1, k2, {}, def); }
  // With three keys the default must be written out, unlike in the shorter forms.
  constexpr Spec Ini(Key k1, Key k2, Key k3, int def) const { return Chain(k1, k2, k3, def); }
  // One sentinel serves the whole chain. It matters where there is a further key to fall through
  // to.
  constexpr Spec Sentinel(int value) const {
    Spec s = *this;
    s.sentinel = value;
    return s;
  }
  // The size includes the NUL, so pass one more than the number of characters wanted. It has no
  // effect on integer rows.
  constexpr Spec TextRead(std::size_t size) const {
    Spec s = *this;
    s.textRead = size;
    return s;
  }
  // Setting the first member to true is what puts the range in force. The order is low, high,
  // fallback, all plain ints, so swapped arguments would compile without complaint.
  constexpr Spec IniRange(int low, int high, int fallback) const {
    Spec s = *this;
    s.iniRange = {true, low, high, fallback};
    return s;
  }
  // For a range with no upper limit pass INT_MAX as high, as the contrast increment does with 50:
  // 49 becomes 150, and anything from 50 up is kept. The fallback may differ from the ini default:
  // the end contrast has 750 for a missing key but 1000 for a value out of range.
  constexpr Spec UseRange(int low, int high, int fallback) const {
    Spec s = *this;
    s.useRange = {true, low, high, fallback};
    return s;
  }

 private:
  // The one place that writes the keys and their default. It sets all three slots every time, so a
  // second Ini call with fewer keys leaves none of the earlier ones behind.
  constexpr Spec Chain(Key k1, Key k2, Key k3, int def) const {
    Spec s = *this;
    s.ini[0] = k1;
    s.ini[1] = k2;
    s.ini[2] = k3;
    s.iniDefault = def;
    return s;
  }
};

// Begins an integer row. The value at load, the alias, the ini keys and both ranges keep the
// defaults of Spec until a chained call sets them, so a row without Ini has no place in
// rivuzada.ini.
constexpr Spec Int(int id, const char* section, const char* key, int saved) {
  Spec s;
  s.id = id;
  s.section = section;
  s.key = key;
  // Only the saved default is set; it is not copied to atLoad or iniDefault.
  s.saved = saved;
  return s;
}
// Begins a string row. The text at load is an argument here, since Load sets only the integer. A
// row that needs one must also give the saved text before it, even if only as "".
constexpr Spec Text(int id, const char* section, const char* key, const char* saved = "",
                    const char* atLoad = "") {
  Spec s;
  s.id = id;
  // This alone makes it a string row; Count and the readers of the table cannot tell the kind from
  // anything else.
  s.text = true;
  s.section = section;
  s.key = key;
  s.savedText = saved;
  s.textAtLoad = atLoad;
  return s;
}

// The sections of rivuzada.ini.
constexpr Key A(const char* key) { return {"ACQ. SETUP", key}; }
// Its keys often have other names than the newer ones, such as "Badge" for "Devices: Badge reader"
// or "WindowX1" for "Acq: Img Right", so they cannot be derived from each other. It is usually
// last in a chain, but "Photo_delay" follows it in the double feed length row.
constexpr Key S(const char* key) { return {"Setup", key}; }   // the older section of "ACQ. SETUP"
// The same rows use "TWO COLOR LIGHT" as their section in the device configuration, so the two
// names must not be merged.
constexpr Key D(const char* key) { return {"DOUBLE LIGHT SOURCE", key}; }
constexpr Key Z(const char* key) { return {"ZRNSCAN", key}; }
// The section name is written out again in kRK200Section just below; the two have to stay equal,
// or the family would look in a different section from the one these rows name.
constexpr Key R(const char* key) { return {"RK200 CONFIG", key}; }
constexpr Key C(const char* key) { return {"SCSI", key}; }

// The section of rivuzada.ini that holds the RK200 family's own settings,
// which that family reads after the others.
constexpr const char* kRK200Section = "RK200 CONFIG";

// Integer rows come first and string rows after them, each in the order of the store's table, so a
// new row must go to its place within its own kind. Inserting or moving one shifts the position of
// every row behind it. Ids must be unique, because Find stops at the first match. Being inline,
// the array is one object for the whole program, and the references Find returns are the same in
// every source file.
inline constexpr Spec kList[] = {
    // Integer rows.
    Int(QUOR_PARAM_FRONT_RIDO, "TWO COLOR LIGHT", "Front: RIDO en.", 0).Rk200().Ini(D("Front: RIDO en."), 0),
    Int(QUOR_PARAM_FRONT_OUT_FORMAT, "TWO COLOR LIGHT", "Front: out format", 0).Rk200().Ini(D("Front: out format"), 1),
    Int(QUOR_PARAM_FRONT_INTENSITY_SHARE, "TWO COLOR LIGHT", "Front: intensity share", 50)
        .Rk200()
        .Ini(D("Front: intensity share"), 50),
    Int(QUOR_PARAM_FRONT_CLIP_THRESHOLD, "TWO COLOR LIGHT", "Front: clip threshold", 60)
        .Rk200()
        .Ini(D("Front: clip threshold"), 60),
    Int(QUOR_PARAM_FRONT_LIGHT_THRESHOLD, "TWO COLOR LIGHT", "Front: B/W threshold", 8)
        .Rk200()
        .Ini(D("Front: B/W threshold"), 8),
    Int(QUOR_PARAM_REAR_RIDO, "TWO COLOR LIGHT", "Rear: RIDO en.", 0).Rk200().Ini(D("Rear: RIDO en."), 0),
    Int(QUOR_PARAM_REAR_OUT_FORMAT, "TWO COLOR LIGHT", "Rear: out format", 0).Rk200().Ini(D("Rear: out format"), 1),
    Int(QUOR_PARAM_REAR_INTENSITY_SHARE, "TWO COLOR LIGHT", "Rear: intensity share", 50)
        .Rk200()
        .Ini(D("Rear: intensity share"), 50),
    Int(QUOR_PARAM_REAR_CLIP_THRESHOLD, "TWO COLOR LIGHT", "Rear: clip threshold", 60)
        .Rk200()
        .Ini(D("Rear: clip threshold"), 60),
    Int(QUOR_PARAM_REAR_LIGHT_THRESHOLD, "TWO COLOR LIGHT", "Rear: B/W threshold", 8)
        .Rk200()
        .Ini(D("Rear: B/W threshold"), 8),
    Int(QUOR_PARAM_DSP, "DEVICES", "Dsp", 1).Rk200().Ini(A("Devices: DSP"), S("DSP"), 0),
    Int(QUOR_PARAM_EXTERNAL_READER, "DEVICES", "External reader", 0)
        .Rk200()
        .Ini(A("Devices: external reader"), A("Devices: External reader"), 0),
    Int(QUOR_PARAM_BADGE_READER, "DEVICES", "Badge reader", 0).Rk200().Ini(A("Devices: Badge reader"), S("Badge"), 0),
    Int(QUOR_PARAM_ENDORSER, "DEVICES", "Endorser", 0).Rk200().Ini(A("Devices: Endorser"), S("Endorser"), 0),
    Int(QUOR_PARAM_INK_JET, "DEVICES", "Ink-Jet printer", 0)
        .Rk200()
        .Ini(A("Devices: Ink-Jet printer"), S("Printer"), 0),
    Int(QUOR_PARAM_SORTER, "DEVICES", "Sorter", 0).Rk200().Ini(A("Devices: Sorter"), S("Sorter"), 0),
    Int(QUOR_PARAM_DOUBLE_FEED, "DEVICES", "Double feed det.", 0)
        .Rk200()
        .Alias(QUOR_PARAM_DOUBLE_FEED_ALIAS)
        .Ini(A("Acq: Doc.thickness"), A("Devices: Double feed detect"), S("Acq: Doc.thickness"), 0),
    Int(QUOR_PARAM_MICR_ENABLE, "MICR", "Enable", 0)
        .Rk200()
        .Alias(QUOR_PARAM_MICR_ENABLE_ALIAS)
        .Ini(A("MICR: Enable"), S("MICR: Enable"), 1),
    Int(QUOR_PARAM_MICR_FONT, "MICR", "Font", 1)
        .Load(1)
        .Rk200()
        .Alias(QUOR_PARAM_MICR_FONT_ALIAS)
        .Ini(A("MICR: font"), A("MICR: Font"), S("MICR: Font"), 1),
    Int(QUOR_PARAM_MICR_START, "MICR", "Initial pos.", 0)
        .Rk200()
        .Ini(A("MICR: initial pos."), A("MICR: Initial pos."), S("MICR: initial pos."), 0),
    Int(QUOR_PARAM_MICR_END, "MICR", "End pos.", 1000)
        .Rk200()
        .Ini(A("MICR: end pos."), A("MICR: End pos."), S("MICR: end pos."), 1000),
    Int(QUOR_PARAM_AUX_READER_TYPE, "AUX. READER", "Type", 1)
        .Rk200()
        .Ini(A("Ext.reader: type"), A("Ext.reader: Type"), S("Ext.reader: type"), 1),
    Int(QUOR_PARAM_AUX_READER_FONT, "AUX. READER", "Font", 1)
        .Rk200()
        .Ini(A("Ext.reader: font"), A("Ext.reader: Font"), S("MagnType"), 1),
    Int(QUOR_PARAM_AUX_READER_START, "AUX. READER", "Initial pos.", 0)
        .Rk200()
        .Ini(A("Ext.reader: initial pos."), A("Ext.reader: Initial pos."), S("Ext.reader: initial pos."), 0),
    Int(QUOR_PARAM_AUX_READER_END, "AUX. READER", "End pos.", 1000)
        .Rk200()
        .Ini(A("Ext.reader: end pos."), A("Ext.reader: End pos."), S("Ext.reader: end pos."), 1000),
    Int(QUOR_PARAM_AUX_READER_BAUD, "AUX. READER", "Baud-rate", 3)
        .Rk200()
        .Ini(A("Ext.reader: baud-rate"), A("Ext.reader: Baud-rate"), S("Ext.reader: baud-rate"), 3),
    Int(QUOR_PARAM_AUX_READER_PARITY, "AUX. READER", "Parity", 0)
        .Rk200()
        .Ini(A("Ext.reader: parity"), A("Ext.reader: Parity"), S("Ext.reader: parity"), 0),
    Int(QUOR_PARAM_AUX_READER_CHAR_LENGTH, "AUX. READER", "Char lenght", 1)
        .Rk200()
        .Ini(A("Ext.reader: char length"), A("Ext.reader: Char length"), S("Ext.reader: char length"), 1),
    Int(QUOR_PARAM_AUX_READER_STOP_BIT, "AUX. READER", "Stop-bit", 0)
        .Rk200()
        .Ini(A("Ext.reader: stop-bit"), A("Ext.reader: Stop-bit"), S("Ext.reader: stop-bit"), 0),
    Int(QUOR_PARAM_SORTER_INPUT, "SORTER", "Input", 0).Rk200().Ini(A("Sorter: Input"), S("Sorter: Input"), 0),
    Int(QUOR_PARAM_SORTER_ALGORITHM, "SORTER", "Algorithm", 1).Rk200().Ini(A("Sorter: Algorithm"), S("Algorithm"), 0),
    Int(QUOR_PARAM_SORTER_STRING_START, "SORTER", "Init.string pos.", 0)
        .Rk200()
        .Ini(A("Sorter: Init.string pos."), S("Sorter: Init.string pos."), 0),
    Int(QUOR_PARAM_SORTER_STRING_END, "SORTER", "End string pos.", 99)
        .Rk200()
        .Ini(A("Sorter: End string pos."), S("Sorter: End string pos."), 300),
    Int(QUOR_PARAM_EJECT_POCKET, "SORTER", "Eject Pocket", 1).Rk200().Ini(A("Sorter: Eject Pocket"), 1),
    Int(QUOR_PARAM_PRINT_BMP, "IJ PRINTER", "Print BMP file", 1).Rk200().Ini(A("Print file:"), S("Print file:"), 0),
    Int(QUOR_PARAM_PRINTER_START, "IJ PRINTER", "Initial pos.", 50)
        .Rk200()
        .Ini(A("Printer: Initial pos."), S("Printer: Initial pos."), 0),
    Int(QUOR_PARAM_PRINTER_SELECTION, "IJ PRINTER", "Selection", 1)
        .Rk200()
        .Ini(A("Printer: Selection"), S("Printer: Selection"), 0),
    Int(QUOR_PARAM_PRINTER_INTENSITY, "IJ PRINTER", "Intensity", 90)
        .Rk200()
        .Ini(A("Printer: Intensity"), S("Printer: Intensity"), 8),
    Int(QUOR_PARAM_PRINTER_XPIXELD, "IJ PRINTER", "Xpixeld", 6)
        .Rk200()
        .Ini(A("Printer: Xpixeld"), S("Printer: Xpixeld"), 6),
    Int(QUOR_PARAM_PRINTER_INTENSITY_12, "IJ PRINTER", "Intensity12", 90)
        .Rk200()
        .Ini(A("Printer: Intensity12"), S("Printer: Intensity12"), 185),
    Int(QUOR_PARAM_PRINTER_XPIXELD_12, "IJ PRINTER", "Xpixeld12", 6)
        .Rk200()
        .Ini(A("Printer: Xpixeld12"), S("Printer: Xpixeld12"), 3),
    Int(QUOR_PARAM_PRINTER_CLEAN_44, "IJ PRINTER", "Clean 44", 1500).Rk200().Ini(A("Printer: Clean 44"), 1500),
    Int(QUOR_PARAM_PRINTER_CLEAN_18, "IJ PRINTER", "Clean 18", 480).Rk200().Ini(A("Printer: Clean 18"), 480),
    Int(QUOR_PARAM_PRINTER_CLEAN_6, "IJ PRINTER", "Clean 6", 60).Rk200().Ini(A("Printer: Clean 6"), 60),
    Int(QUOR_PARAM_PRINTER_CLEAN_2, "IJ PRINTER", "Clean 2", 5).Rk200().Ini(A("Printer: Clean 2"), 5),
    Int(QUOR_PARAM_PRINT_POS, "IJ PRINTER", "PrintPos", 0).Rk200(),
    Int(QUOR_PARAM_IMAGE_FORMAT, "IMAGE", "Format", 2).Rk200(),
    Int(QUOR_PARAM_FRONT_ONLY, "IMAGE", "Front only", 0).Rk200().Ini(A("Acq: Front only"), S("Front"), 0),
    Int(QUOR_PARAM_FRONT_REAR, "IMAGE", "Front + Rear", 1).Rk200().Ini(A("Acq: Front + Rear"), S("Back"), 1),
    Int(QUOR_PARAM_GRAY, "IMAGE", "B/W", 0).Rk200().Ini(A("Acq: Gray"), 0),
    Int(QUOR_PARAM_GRAY_256, "IMAGE", "Gray 256 lev.", 1)
        .Rk200()
        .Ini(A("Acq: Gray 256 lev."), S("Acq: Gray 256 lev."), 1),
    Int(QUOR_PARAM_RESOLUTION, "IMAGE", "Resolution", 1).Rk200().Ini(A("Acq: Resolution"), S("Resolution"), 1),
    Int(QUOR_PARAM_FRONT_THRESHOLD, "IMAGE", "Front B/W threshold", 8)
        .Rk200()
        .Ini(A("Acq: Front B/W threshold"), S("FrontThreshold"), 8),
    Int(QUOR_PARAM_REAR_THRESHOLD, "IMAGE", "Rear B/W threshold", 8)
        .Rk200()
        .Ini(A("Acq: Rear B/W threshold"), S("RearThreshold"), 8),
    Int(QUOR_PARAM_CLIP_RIGHT, "CLIP AREA", "Img Right", 0).Rk200().Ini(A("Acq: Img Right"), S("WindowX1"), 0),
    Int(QUOR_PARAM_CLIP_LEFT, "CLIP AREA", "Img Left", 1000).Rk200().Ini(A("Acq: Img Left"), S("WindowX2"), 4000),
    Int(QUOR_PARAM_CLIP_BOTTOM, "CLIP AREA", "Img Bottom", 11).Rk200().Ini(A("Acq: Img Bottom"), S("WindowY1"), 0),
    Int(QUOR_PARAM_CLIP_TOP, "CLIP AREA", "Img Top", 863).Rk200().Ini(A("Acq: Img Top"), S("WindowY2"), 863),
    Int(QUOR_PARAM_RS232_MODE, "RS232", "Mode", 0).Rk200().Ini(A("RS232: Mode"), S("RS232: Mode"), 1),
    Int(QUOR_PARAM_RS232_BAUD, "RS232", "Baud-rate", 3).Rk200().Ini(A("RS232: Baud-rate"), S("RS232: Baud-rate"), 3),
    Int(QUOR_PARAM_RS232_CHAR_LENGTH, "RS232", "Char lenght", 1)
        .Rk200()
        .Ini(A("RS232: Char length"), S("RS232: Char length"), 1),
    Int(QUOR_PARAM_RS232_PARITY, "RS232", "Parity", 0).Rk200().Ini(A("RS232: Parity"), S("RS232: Parity"), 0),
    Int(QUOR_PARAM_RS232_STOP_BIT, "RS232", "Stop bit", 0).Rk200().Ini(A("RS232: Stop bit"), S("RS232: Stop bit"), 0),
    Int(QUOR_PARAM_DOUBLE_FEED_LENGTH, "MISCELLANEOUS", "Double feed length", 40)
        .Rk200()
        .Alias(QUOR_PARAM_DOUBLE_FEED_LENGTH_ALIAS)
        .Ini(A("Double feed: length"), S("Double feed: length"), A("Photo_delay"), 3),
    Int(QUOR_PARAM_DOUBLE_FEED_DELAY, "MISCELLANEOUS", "Double feed delay", 0)
        .Rk200()
        .Ini(A("Double feed: delay"), S("Double feed: delay"), 5),
    Int(QUOR_PARAM_MANUAL_FEED, "MISCELLANEOUS", "Manual Feed", 1).Rk200().Ini(A("Manual Feed"), S("Manual Feed"), 0),
    Int(QUOR_PARAM_IMAGE_WAIT, "MISCELLANEOUS", "Image Wait", 1).Ini(A("Image Wait"), 10000),
    Int(QUOR_PARAM_JPEG_QUALITY, "MISCELLANEOUS", "JPEG Quality", 75).Ini(A("JPEG Quality"), 75).IniRange(5, 95, 75),
    Int(QUOR_PARAM_ENABLE_SCAN, "MISCELLANEOUS", "Enable Scan", 1).Ini(A("Enable Scan"), 1),
    Int(QUOR_PARAM_OCR_MICR_VERIFY, "MISCELLANEOUS", "OCR MICR Verify", 3).Ini(A("OCR MICR Verify"), 3),
    Int(QUOR_PARAM_OCR_MICR_VERIFY_LOG, "MISCELLANEOUS", "OCR MICR Verify Log", 0).Ini(A("OCR MICR Verify Log"), 0),
    Int(QUOR_PARAM_MICR_HONG_KONG_RULES, "MISCELLANEOUS", "MICR HongKong Rules", 0).Ini(A("MICR HongKong Rules"), 0),
    Int(QUOR_PARAM_MICR_GRAY_THRESHOLD, "MISCELLANEOUS", "MICR Gray Threshold", 96).Ini(A("MICR Gray Threshold"), 96),
    Int(QUOR_PARAM_DLL_VERBOSE, "DLL CONFIG", "DLL Verbose", 0),
    Int(QUOR_PARAM_IMAGE_MEMORY, "DLL CONFIG", "Image memory dimension", 0),
    Int(QUOR_PARAM_CROP, "IMAGE CROPPING", "Enable", 0).Ini(A("Image: Crop"), S("Image: Crop"), 1).Sentinel(4095),
    Int(QUOR_PARAM_CROP_THRESHOLD, "IMAGE CROPPING", "RK200 Crop Threshold", 0).Ini(A("Crop Threshold"), 80),
    Int(QUOR_PARAM_ADAPTERS, "SCSI", "Adapters", 2).Ini(C("Adapters"), 4),
    Int(QUOR_PARAM_TARGET_ID, "SCSI", "Target ID", 2).Ini(C("Target ID"), 2),
    Int(QUOR_PARAM_ADAPTER_ID, "SCSI", "Adapter ID", 0).Ini(C("Adapter ID"), 0),
    Int(QUOR_PARAM_IMG_FORMAT, "ACQ. SETUP", "IMG_Format", 1).Ini(A("IMG_Format"), S("IMG_Format"), 2),
    Int(QUOR_PARAM_ROTATE, "ACQ. SETUP", "Rotate", 0).Ini(A("Image: Rotate"), S("Image: Rotate"), 1).Sentinel(4095),
    Int(QUOR_PARAM_FILE_NAMES_TERMINATED, "ACQ. SETUP", "FileNamesTerminated", 0)
        .Ini(A("FileNamesTerminated"), S("FileNamesTerminated"), 1)
        .Sentinel(4096),
    Int(QUOR_PARAM_TIFF_MICR_TAG, "ACQ. SETUP", "TIFF Micr Tag", 1)
        .Ini(A("TIFF Micr Tag"), S("TIFF Micr Tag"), 1)
        .Sentinel(4096),
    Int(QUOR_PARAM_PRINTER_BMP_LOAD_ONCE, "ACQ. SETUP", "Printer BMP Load Once", 0)
        .Ini(A("Printer BMP Load Once"), S("Printer BMP Load Once"), 0),
    Int(QUOR_PARAM_MICR_FORMAT, "ACQ. SETUP", "MICR: Format", 0)
        .Alias(QUOR_PARAM_MICR_FORMAT_ALIAS)
        .Ini(A("MICR: Format"), 0),
    Int(QUOR_PARAM_EDGE_MICR_SETTING, "ACQ. SETUP", "EdgeMicrSetting", -1).Load(-1).Ini(A("EdgeMicrSetting"), -1),
    Int(QUOR_PARAM_FRONT_COLOUR, "RK200 CONFIG", "FRONT_IMG Color", 0).Rk200().Ini(R("FRONT_IMG Color"), 0),
    Int(QUOR_PARAM_FRONT_RED, "RK200 CONFIG", "FRONT_IMG RED Intensity", 100).Ini(R("FRONT_IMG RED Intensity"), 100),
    Int(QUOR_PARAM_FRONT_GREEN, "RK200 CONFIG", "FRONT_IMG GREEN Intensity", 100)
        .Ini(R("FRONT_IMG GREEN Intensity"), 100),
    Int(QUOR_PARAM_FRONT_BLUE, "RK200 CONFIG", "FRONT_IMG BLU Intensity", 100).Ini(R("FRONT_IMG BLU Intensity"), 100),
    Int(QUOR_PARAM_FRONT_BOTTOM, "RK200 CONFIG", "FRONT_IMG Bottom", 0).Ini(R("FRONT_IMG Bottom"), 0),
    Int(QUOR_PARAM_FRONT_TOP, "RK200 CONFIG", "FRONT_IMG Top", 1100).Ini(R("FRONT_IMG Top"), 1100),
    Int(QUOR_PARAM_FRONT_CONTRAST, "RK200 CONFIG", "FRONT_IMG Contrast", 100).Ini(R("FRONT_IMG Contrast"), 100),
    Int(QUOR_PARAM_REAR_COLOUR, "RK200 CONFIG", "REAR_IMG Color", 0).Rk200().Ini(R("REAR_IMG Color"), 0),
    Int(QUOR_PARAM_REAR_RED, "RK200 CONFIG", "REAR_IMG RED Intensity", 100).Ini(R("REAR_IMG RED Intensity"), 100),
    Int(QUOR_PARAM_REAR_GREEN, "RK200 CONFIG", "REAR_IMG GREEN Intensity", 100)
        .Ini(R("REAR_IMG GREEN Intensity"), 100),
    Int(QUOR_PARAM_REAR_BLUE, "RK200 CONFIG", "REAR_IMG BLU Intensity", 100).Ini(R("REAR_IMG BLU Intensity"), 100),
    Int(QUOR_PARAM_REAR_BOTTOM, "RK200 CONFIG", "REAR_IMG Bottom", 0).Ini(R("REAR_IMG Bottom"), 0),
    Int(QUOR_PARAM_REAR_TOP, "RK200 CONFIG", "REAR_IMG Top", 1100).Ini(R("REAR_IMG Top"), 1100),
    Int(QUOR_PARAM_REAR_CONTRAST, "RK200 CONFIG", "REAR_IMG Contrast", 100).Ini(R("REAR_IMG Contrast"), 100),
    Int(QUOR_PARAM_STATISTICS, "RK200 CONFIG", "Statistics", 0).Ini(A("Statistics"), 0),
    Int(QUOR_PARAM_RECONNECT_DELAY, "RK200 CONFIG", "Reconnect Delay", 8000).Ini(A("Reconnect Delay"), 8000),
    Int(QUOR_PARAM_PHOTO_WHITE_THRESHOLD, "RK200 CONFIG", "PHOTO OUT White Threshold", 40)
        .Ini(A("PHOTO OUT White Threshold"), 40),
    Int(QUOR_PARAM_PHOTO_WHITE_TOLERANCE, "RK200 CONFIG", "PHOTO OUT White Tolerance", 15)
        .Ini(A("PHOTO OUT White Tolerance"), 15),
    Int(QUOR_PARAM_PHOTO_ENABLE, "RK200 CONFIG", "PHOTO OUT Enable", 1).Ini(A("PHOTO OUT Enable"), 1),
    Int(QUOR_PARAM_IQA_TESTS, "ZRNSCAN", "IQATests", 0).Ini(Z("IQATests"), 0x801AE5),
    Int(QUOR_PARAM_START_CONTRAST, "ZRNSCAN", "StartContrast", 0)
        .Ini(Z("StartContrast"), 450)
        .UseRange(200, 1000, 450),
    Int(QUOR_PARAM_END_CONTRAST, "ZRNSCAN", "EndContrast", 0).Ini(Z("EndContrast"), 750).UseRange(200, 1000, 1000),
    Int(QUOR_PARAM_INCREMENT_CONTRAST, "ZRNSCAN", "IncrementContrast", 0)
        .Ini(Z("IncrementContrast"), 150)
        .UseRange(50, INT_MAX, 150),
    Int(QUOR_PARAM_JPEG_END_RESOLUTION, "ZRNSCAN", "JPEGEndResolution", 0).Ini(Z("JPEGEndResolution"), 200),
    Int(QUOR_PARAM_MAX_SPECKLES, "ZRNSCAN", "MaxSpeckles", 0).Ini(Z("MaxSpeckles"), 1200),
    Int(QUOR_PARAM_MIN_MICR_QUALITY, "ZRNSCAN", "MinMICRQuality", 0).Ini(Z("MinMICRQuality"), 5),
    Int(QUOR_PARAM_MAX_BENT_CORNER, "ZRNSCAN", "MaxBentCorner", 0).Ini(Z("MaxBentCorner"), 60),
    Int(QUOR_PARAM_MAX_RAW_DENSITY, "ZRNSCAN", "MaxRawDensity", 0).Ini(Z("MaxRawDensity"), 26),
    Int(QUOR_PARAM_MAX_TIFF_IMAGE_SIZE, "ZRNSCAN", "MaxTiffImageSize", 0).Ini(Z("MaxTiffImageSize"), 85),
    Int(QUOR_PARAM_ZRNSCAN_OPTIONS, "ZRNSCAN", "Options", 0).Ini(Z("Options"), 1),
    Int(QUOR_PARAM_MICR_LOW_CONFIDENCE, "ACQ. SETUP", "MICR Low Confidence", 0).Ini(A("MICR Low Confidence"), 0),
    Int(QUOR_PARAM_SCAN_BATCH, "ACQ. SETUP", "SCANBATCH Enable", 0).Ini(A("SCANBATCH Enable"), 0),
    Int(QUOR_PARAM_FEED_SOLENOID_MODE, "ACQ. SETUP", "Feed Solenoid Mode", 0).Ini(A("Feed Solenoid Mode"), 0),
    Int(QUOR_PARAM_LOW_LEVEL_DEBUG, "ACQ. SETUP", "LOG Messages", 0).Ini(A("Low Level Debug"), 0),
    // Read with the speed setting in force as the default.
    Int(QUOR_PARAM_SPEED, "ACQ. SETUP", "RK230_65", 0).Ini(A("RK230_65")),
    Int(QUOR_PARAM_CHECK_PRINT_CARTRIDGE, "ACQ. SETUP", "Check Print Cartridge", 1)
        .Load(1)
        .Ini(A("Check Print Cartridge"), 1),
    // Read with the log level in force as the default.
    Int(QUOR_PARAM_LOG_LEVEL, "ACQ. SETUP", "Delay RK200", 0).Ini(A("Delay RK200")),
    // Read with the log-to-file switch in force as the default.
    Int(QUOR_PARAM_LOG_MESSAGES, "ACQ. SETUP", "Log Messages", 0).Ini(A("Log Messages")),
    Int(QUOR_PARAM_SCANNER_MODEL, "ACQ. SETUP", nullptr, 0),
    Int(QUOR_PARAM_USB1, "ACQ. SETUP", "USB1", 0).Ini(A("USB1"), 0),
    Int(QUOR_PARAM_VIRTUAL_ENDORSEMENT, "ACQ. SETUP", "Virtual Endorsement", 0),
    Int(QUOR_PARAM_THRESHOLD_RED_FILTER, "ACQ. SETUP", "Threshold Red Filter", 0).Ini(A("Threshold Red Filter"), 0),
    Int(QUOR_PARAM_RESERVED_172, nullptr, nullptr, 0),
    Int(QUOR_PARAM_RESERVED_173, nullptr, nullptr, 0),
    Int(QUOR_PARAM_RESERVED_174, nullptr, nullptr, 0),
    Int(QUOR_PARAM_RESERVED_175, nullptr, nullptr, 0),
    Int(QUOR_PARAM_RESERVED_176, nullptr, nullptr, 0),
    Int(QUOR_PARAM_DISABLE_SCANNING, nullptr, nullptr, 0),
    Int(QUOR_PARAM_AMERICAN_MICR_RULES, "ACQ. SETUP", "American MICR Rules", 0).Ini(A("American MICR Rules"), 0),
    Int(QUOR_PARAM_MICR_PARSE_ERROR_TEST, "ACQ. SETUP", "MICR Parse Error Test", 0)
        .Ini(A("MICR Parse Error Test"), 0),
    Int(QUOR_PARAM_BLINK_TIME, "ACQ. SETUP", "Additional Blink Time", 0).Ini(A("Additional Blink Time"), 0),
    Int(QUOR_PARAM_KIVEL_ENABLE, "ZRNSCAN", "Kivel Enable", 0).Ini(Z("Kivel Enable"), 0),
    Int(QUOR_PARAM_INPUT_FEEDER_BEEP, "ACQ. SETUP", "Input Feeder Beep", 0).Ini(A("Input Feeder Beep"), 0),
    Int(QUOR_PARAM_FORCE_EJECT, "ACQ. SETUP", "Force Eject", 0).Ini(A("Force Eject"), 0),
    Int(QUOR_PARAM_LATE_JAM_TEST, "ACQ. SETUP", "Late Jam Test", 0).Ini(A("Late Jam Test"), 0),
    Int(QUOR_PARAM_NO_LATE_ZE30_JAM_TEST, "ACQ. SETUP", "Disable Late ZE30 Jam Test", 0)
        .Ini(A("Disable Late ZE30 Jam Test"), 0),
    Int(QUOR_PARAM_REMOTE_MONITOR_LOG, "ACQ. SETUP", "Remote Monitor Log", 0).Ini(A("Remote Monitor Log"), 0),
    Int(QUOR_PARAM_SKIP_MICR_DROP_OUT, "ACQ. SETUP", "Skip MICR Drop Out Test", 0)
        .Ini(A("Skip MICR Drop Out Test"), 0),
    Int(QUOR_PARAM_REMOTE_MONITOR_LOG_SIZE, "ACQ. SETUP", "Remote Monitor Log Size", 0)
        .Ini(A("Remote Monitor Log Size"), 0),
    Int(QUOR_PARAM_PAD_BOTTOM, "ACQ. SETUP", "Pad Bottom", 0).Ini(A("Pad Bottom"), 0),
    Int(QUOR_PARAM_PAD_TOP, "ACQ. SETUP", "Pad Top", 0).Ini(A("Pad Top"), 0),
    Int(QUOR_PARAM_SCAN_MODE, "ACQ. SETUP", "SCAN Mode", 0).Ini(A("SCAN Mode"), 0),
    Int(QUOR_PARAM_MIN_LENGTH, "ZRNSCAN", "Min Length", 0).Ini(Z("Min Length"), 40),
    Int(QUOR_PARAM_MICR_GAIN, "ACQ. SETUP", "MICR Gain (x0.01)", 100).Ini(A("MICR Gain"), 100),
    Int(QUOR_PARAM_MICR_AGC, "ACQ. SETUP", "MICR AGC", 0).Ini(A("MICR AGC"), 0),
    Int(QUOR_PARAM_FRANKER_MODE, "ACQ. SETUP", "FrankerMode", 0).Rk200().Ini(A("FrankerMode"), 0),
    Int(QUOR_PARAM_FRANKER_BAD_QTY, "ACQ. SETUP", "FrankerSmartModeBadQtyAllowed", 0)
        .Rk200()
        .Ini(A("FrankerSmartModeBadQtyAllowed"), 0),
    Int(QUOR_PARAM_FRANK_RIGHT_MARGIN, "ACQ. SETUP", "Frank Right Margin", 50)
        .Rk200()
        .Ini(A("Franker Right Margin"), 0),
    Int(QUOR_PARAM_FRANK_LENGTH, "ACQ. SETUP", "Frank Length", 280).Rk200().Ini(A("Franker Length"), 0),
    Int(QUOR_PARAM_ZRN_REAR_THRESHOLD, "ZRNSCAN", "Rear Threshold", 0)
        .Ini(Z("Rear Threshold"), 0)
        .IniRange(200, 900, 0),

    // String rows.
    Text(QUOR_PARAM_INI_PATH, "", "Ini Path", "", "rivuzada.ini"),
    Text(QUOR_PARAM_CFG_PATH, "", "Cfg Path", "", ".\\"),
    Text(QUOR_PARAM_DLL_PATH, "", "DLL Path"),
    Text(QUOR_PARAM_FIRMWARE_FILE, "", "Firmware File"),
    Text(QUOR_PARAM_SCANNER_TYPE_TEXT, "SCANNER", "Type"),
    Text(QUOR_PARAM_SORTER_STRING_1, "SORTER", "String1").Ini(A("Sorter: STR1"), S("Sorter: STR1")).TextRead(260),
    Text(QUOR_PARAM_SORTER_STRING_2, "SORTER", "String2").Ini(A("Sorter: STR2"), S("Sorter: STR2")).TextRead(260),
    // Read into the 12-dot head's logo as well.
    Text(QUOR_PARAM_LOGO_FILE, "IJ PRINTER", "BMP filename", "Logo.bmp")
        .Ini(A("Print filename:"), S("Print filename:")),
    // Read into the 12-dot head's font as well.
    Text(QUOR_PARAM_FONT_FILE, "IJ PRINTER", "Font filename", "Rk4ij_k.fnt")
        .Ini(A("Font filename:"), S("Font filename:")),
    Text(QUOR_PARAM_LOGO_12_FILE, "IJ PRINTER", "BMP12 filename", "Logo.bmp"),
    Text(QUOR_PARAM_FONT_12_FILE, "IJ PRINTER", "Font12 filename", "rk4_ij12_k.fnt"),
    // Read last, and handed to the printer rather than stored.
    Text(QUOR_PARAM_PRINT_STRING, "IJ PRINTER", "PrintString").Ini(A("Print string:"), S("Print string:")),
    Text(QUOR_PARAM_MICR_METHOD, "MICR", "MICR Method", QUOR_MICR_METHOD_YD, QUOR_MICR_METHOD_YD),
    Text(QUOR_PARAM_KIVEL_PATH, "ZRNSCAN", "Kivel Path").Ini(Z("Kivel Path")),
};

// The row of an id (no aliases), looked up while compiling: an id without
// one does not compile.
consteval const Spec& Find(int id) {
  // Looping by reference matters: the result must point into kList, which lasts as long as the
  // program, and not at a copy that ends with the loop.
  for (const Spec& s : kList)
    if (s.id == id) return s;
  // Nothing is thrown at run time. Reaching a throw means the call is no constant expression, and
  // a consteval function must be one, so the compiler rejects the call. An alias id ends here too
  // unless it has a row of its own.
  throw "no such parameter";
}

// How many rows of each kind.
constexpr std::size_t Count(bool text) {
  // Computed from the list itself, so it follows when rows are added. It can be used as an array
  // size, because the whole count can be done while compiling.
  std::size_t n = 0;
  // The comparison is made before the ?:, so each row of the asked kind adds 1 and each of the
  // other adds 0.
  for (const Spec& s : kList) n += s.text == text ? 1 : 0;
  // Count(false) and Count(true) together give the length of kList. As the integer rows come
  // first, Count(false) is also the index of the first string row.
  return n;
}

}  // namespace param
