// Initialisation's own steps that other api modules use.
#pragma once

// Stores adapter (parameter 103) and target (102), low byte each: 0, or
// -552 when either store fails. The ini path is not used.
int funcQUORSetAdapterTarget(const char* iniPath, int adapter, int target);

// QuorStatus without the initialised test, for initialisation itself:
// the back end actually connected answers.
int funcQuorStatus();
