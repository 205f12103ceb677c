// rivuzada.ini: reading it into the parameter store, writing the store
// back into it, and the SCSI settings that initialisation needs first.
#pragma once

// Reads rivuzada.ini (NULL: string parameter 135) into the parameter store,
// records the configuration directory for later reads, and has the
// selected back end write and load its device configuration; then hands a
// print string of the file to the printer. 1 when a key whose presence
// counts was found, else 2; -558 when the configuration directory lacks
// rk4cfg.tmp, or the first failure of a store or of the back end.
int funcRK400GetIniFile(const char* iniPath, const char* cfgDir, int* adapter, int* target);

// The SCSI adapter count, adapter and target ids and the configured
// scanner type (stored into *scannerType before anything else is read).
// Sets parameters 101, 103 and 102; answers the adapter count.
int funcGetSCSISettings(const char* iniPath, const char* cfgDir, int* scannerType,
                        int* adapter, int* target);
// funcGetSCSISettings again on the current ini path, outputs discarded.
void funcRereadSCSISettings();
// Writes the current parameters under rivuzada.ini's keys, in its fixed
// order, into path (NULL: the current ini file), the file put in place
// whole. Answers 1, or -233 when the file could not be written (it is
// left as it was).
int funcWriteIniFile(const char* path);
// Kept for callers of the original interface: does nothing, answers 0.
int funcIniReserved();

// Marks left for the RK400 back end by a read: the ink-jet logo is to be
// loaded at the next scan, and the ink-jet font is to be loaded.
extern bool g_bInkJetLogoPending;
extern bool g_bInkJetFontPending;

// Puts the reader's own state (the configuration directory kept for later
// reads, the ink-jet marks) back to its values at load; the ini path and
// the exception-document table are the core's (funcResetCoreState), the
// configuration file names the RK400 family's (funcResetRK400BackEnd).
void funcResetIniState();
