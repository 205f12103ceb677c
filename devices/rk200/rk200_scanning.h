// RK200 scanning switched on and off, and the configuration reloaded into
// the device, with the checks that a document in the transport refuses
// both.
#pragma once

// Switches scanning off: 1. A document already on its way goes on to its
// pocket; the device takes no further one.
int funcRK200Disable();
// Flags 0x2 reload the configuration file into the device (written from
// the parameters first once a caller named it; -233 when it cannot be
// written whole), 0x1 enable scanning afterwards, 0x100 enable it when it
// had to be disabled. Answers 1 or a negative ApiStatus: -622 while a
// document is in the transport.
int funcRK200Update(int flags);
// A changed configuration to be loaded before the next document:
// ConfigReloadPending is set and, outside a scan, scanning is switched
// off, so that the device takes no further document with the settings it
// has.
void funcRK200HoldForReload();
// The same for a changed configuration the device cannot take now, while a
// scan runs, a document is on its way, or one it took by itself waits to
// be handed over. True then; false when the device can take it now.
bool funcRK200DeferReload();

// The device calls themselves, for the scan and the device controls:
// - scanning enabled: 0 with iEnableScan set, or the converted error with
//   it clear;
// - the device's disable alone (iEnableScan is the caller's to keep): 0
//   or the converted error;
// - scanning off for the library and the device: iEnableScan cleared,
//   then the device's disable.
int funcRK200EnableScanning();
int funcRK200DisableDevice();
int funcRK200StopScanning();
