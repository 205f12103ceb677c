// The RK200 device configuration: the table of its settings, filled from
// the parameters with the device's units, and the "RK200 CONFIG" and
// "RK220 DRIVER" sections written from it.
#pragma once
#include <cstddef>

struct RK200ConfigIntRow {
  int id;               // parameter id (203 to 207 are none)
  const char* section;
  const char* key;
  int def;
  int value;
};

struct RK200ConfigStringRow {
  int id;               // string parameter id
  const char* section;
  const char* key;
  const char* def;      // default text, never written
  char value[256];
};

// The rows in file order, each table ended by a row with id -1.
RK200ConfigIntRow* funcRK200ConfigIntRows();
RK200ConfigStringRow* funcRK200ConfigStringRows();

// Fills the value columns from the parameters; answers 0.
int SetConfigData();
// The RK200 configuration file (".\\rk2cfg.tmp" until a caller names one).
const char* funcGetRK200ConfigFile();
// Names the file (NULL, or a name of 256 characters or more, keeps the one
// named before), and whether a caller has named it since load.
void funcSetRK200ConfigFile(const char* path);
bool funcRK200ConfigFileNamed();

// Fills the table from the parameters (SetConfigData) and writes the
// "RK200 CONFIG" and "RK220 DRIVER" rows into path (as funcSetRK200-
// ConfigFile names it), the file put in place whole. Rows of an empty text
// are not written. False when the file could not be written: it stays as
// it was.
bool funcWriteRK200ConfigFile(const char* path);

// What the device took at its last load, a copy of the configuration last
// written (funcRK200ConfigLoaded, after each load the device accepted;
// funcRK200ForgetLoaded for a new connection, which knows none):
// - the document-status bits it delivers (1 code line, 2 front, 4 rear),
//   -1 while none is known;
// - the resolution of each side's images in dpi, 0 while none is known;
// - whether its image settings (resolution, colour, gray levels,
//   intensities, frame, contrast) are still those the parameters give
//   (true while none is known): false once a change made since has not
//   reached the device.
void funcRK200ConfigLoaded();
void funcRK200ForgetLoaded();
int funcRK200LoadedFormat();
int funcRK200LoadedDpi(bool rear);
bool funcRK200LoadedImageSettingsCurrent();
// The family's own settings, read from the "RK200 CONFIG" section of
// iniPath without fallback into their parameters.
void funcReadRK200IniSettings(const char* iniPath);

// Writes the "RK200 CONFIG" section into path and has the device reload
// it; answers the reload's result.
int funcMRVWriteIniFileRK200(const char* path);
// The ini reader's last step on the RK200 family: the family's own
// settings read from the "RK200 CONFIG" section of iniPath, the
// configuration regenerated into the RK400 configuration file and loaded
// into the device, and the RK200-configuration-loaded mark set. 0, or the
// regeneration's negative result.
int funcRK200LoadIniConfig(const char* iniPath);
// The RK200-configuration-loaded mark: while it is set, a change of an
// RK200-flagged row or of a text regenerates the configuration. Holding
// clears it (the ini read, the scan set-up), releasing sets it again (the
// scan set-up); it is clear at load.
bool funcRK200RegeneratesOnChange();
void funcRK200HoldRegeneration(bool held);

// Puts the table's values and the file name back to their values at load.
void funcResetRK200Config();

// Derives a firmware row's own file from a capitalised firmware file name:
// when the name ends in one of the row's other models' files, that file is
// replaced by the row's own. out takes at most size-1 characters.
void funcFirmwareName(const char* rowKey, const char* name, char* out, std::size_t size);
