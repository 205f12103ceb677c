// Initialisation's own steps that other api modules use.
#pragma once

// QuorStatus without the initialised test, for initialisation itself:
// the back end actually connected answers.
int funcQuorStatus();

// Puts initialisation's own state back to its state at load: the paths it
// copied, and the device configuration file's folder let go of.
void funcResetInitState();
