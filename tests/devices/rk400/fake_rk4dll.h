// A small stand-in for RK4DLL.DLL and WNASPI32.DLL, built only for the
// tests: every export the library binds, a SCSI bus map and a call trace.
// Tests reach its state through the export FakeRK4Control of the module
// the library loaded.
#pragma once

struct FakeRK4Unit {
  int adapter, target;
  char vendor[32], product[32], release[32];
};

struct FakeRK4State {
  const char* variant;          // which build of the module this is
  FakeRK4Unit units[16];
  int unitCount;
  int getParam0;                // what RKGetParam(0) answers
  char serial[64];
  int readSNResult;
  int counters[2];
  int initResult;
  int statusResult;
  int clearErrorsResult;        // what RKClearErrors answers
  int setConfigResult;          // what RKSetConfig answers
  char trace[4096];             // "RKInit(file,cfg,2,0) RKClearErrors ..."
};

using FakeRK4ControlFn = FakeRK4State* (*)();
