// The RK400 device configuration file, written from the parameter table,
// read back into it, and loaded into the device.
#pragma once

// Writes every keyed parameter row under its section and key into path,
// the file put in place whole. Answers 1, -558 for a NULL path, or -233
// when the file could not be written (it is left as it was).
int funcWriteRK400Config(const char* path);
// Reads an RK400-format configuration file (NULL: the current ini file)
// into the parameter table, writes the RK400 configuration file and
// applies it. 0, -233 when the file cannot be written, or the converted
// error of the device.
int funcMRVGetIniFile(const char* path, int* adapter, int* target);
// The ini reader's last step on the RK400 family: writes the RK400
// configuration file, clears ConfigReloadPending, loads the file into the
// device (RKInit, RKClearErrors, RKSetConfig) and asks the scanner at its
// address again. 0, -558 when the file cannot be written whole (it is not
// handed to the device), or the converted error of the device.
int funcRK400LoadIniConfig();
// Loads the RK400 configuration files into the device (RKInit with the
// target and adapter of parameters 102 and 103): 0 or the converted error.
// A given non-empty temporary name replaces the configuration file, and a
// given non-empty device name its companion only together with it.
int funcRK400LoadConfig(const char* tmpFile, const char* deviceFile);
int funcRK400LoadConfig();
