// Initialisation's own steps that other api modules use.
#pragma once

// QuorStatus without the initialised test, for initialisation itself:
// the back end actually connected answers.
int funcQuorStatus();
