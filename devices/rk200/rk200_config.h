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
// The RK200 configuration file (".\rk2cfg.tmp" until the first write).
const char* funcGetRK200ConfigFile();

// Fills the table from the parameters (SetConfigData) and writes the
// "RK200 CONFIG" and "RK220 DRIVER" rows into path (NULL, or a name of
// 256 characters or more: the file named before). Rows of an empty text
// are not written.
void funcWriteRK200ConfigFile(const char* path);
// The document-status bits (1 code line, 2 front, 4 rear) of the
// configuration last written: what the device delivers once it has loaded
// that file. -1 before any write.
int funcRK200ConfigDocumentFormat();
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

// Puts the table's values and the file name back to their values at load.
void funcResetRK200Config();

// Derives a firmware row's own file from a capitalised firmware file name:
// when the name ends in one of the row's other models' files, that file is
// replaced by the row's own. out takes at most size-1 characters.
void funcFirmwareName(const char* rowKey, const char* name, char* out, std::size_t size);
