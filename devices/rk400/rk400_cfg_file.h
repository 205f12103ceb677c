// The RK400 configuration file: "rk4cfg.tmp" in the "Cfg Path" folder,
// which the RK400 device library loads together with its companion name
// "rk4cfg.cfg", one key per parameter row under the row's section. The
// RK200 family keeps its own sections ("RK200 CONFIG", "RK220 DRIVER") in
// the same file.
#pragma once

// The file and its companion: ".\RK4CFG.TMP" and ".\RK4CFG.CFG" until a
// configuration folder names them.
const char* funcRK400CfgFile();
const char* funcRK400CfgCompanion();
// Derives both names from a configuration folder (non-empty, and short
// enough for the names to fit); answers whether it did.
bool funcSetRK400CfgNames(const char* cfgDir);
// The names at load.
void funcResetRK400CfgNames();

// A changed setting: its text written under the row's section and key (a
// row without them leaves nothing there, its change is the device's all
// the same). Answers whether the device reads the setting, so that the
// configuration is loaded before the next scan: the best-image scan's
// settings (section "ZRNSCAN") are the library's own, not the device's,
// and are neither written nor loaded again for a change (the whole file
// holds them).
bool funcRK400WriteKey(const char* section, const char* key, const char* text);
