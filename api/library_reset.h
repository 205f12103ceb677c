// One reset of the whole library's state, for tests: every module's state
// back to its state at load. Connections are not closed by it; a test
// closes what it opened (QUORExit, funcRK200Disconnect, funcUnLoadRK4DLL)
// before it resets.
#pragma once

void funcResetLibraryState();
