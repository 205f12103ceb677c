// The numbered-parameter store: the tables and the store underneath the
// parameter calls (core/param_calls.h). Its rows are those of the
// parameter list (core/param_list.h); ids are named in core/param_ids.h.
#pragma once

// An integer row. section and key name the row's place in the RK400
// device configuration file (nullptr for the rows that have none).
struct ParamIntRow {
  int id;
  const char* section;
  const char* key;
  int saved;       // the table-driven configuration reader's default
  int value;       // the current value
  int rk200Flag;   // 1: a change regenerates the RK200 configuration
};

// A string row; section is empty for the rows 135 to 138.
struct ParamStringRow {
  int id;
  const char* section;
  const char* key;
  char saved[256];
  char value[256];
};

// Stores a value after the aliases and range rules, and carries the change
// to the device's configuration while the library holds its file
// (funcHoldsConfigFile): 0, -102 for an unknown id, the selected back
// end's result on the RK200 family, or the speed that stays in force for a
// refused speed change.
int funcSetParam(int id, int value);
int funcGetParam(int id);                  // stored value, or -102
// The stored value kept in the range the module that uses it keeps (the
// parameter list's): a value outside it answers the range's fallback.
// -102 for an unknown id.
int funcGetParamInRange(int id);
// The current value once the library is initialised; before that the
// row's saved default, so that an image call without a scanner follows
// the settings a fresh ini file gives (a gray threshold of 96, not the 0
// the store holds until the ini is read). -102 for an unknown id.
int funcGetParamOrSaved(int id);
// Stores a text (at most 255 characters; NULL is empty): 0, -102, or the
// RK200 regeneration's result. Its key reaches the device configuration
// file only while the library holds that file.
int funcSetParamString(int id, const char* text);
// The text in the table, or NULL; on an identified type 314 the logo and
// font names of the 12-dot head (112 for 35, 113 for 83).
const char* funcGetParamString(int id);

// Whether "MICR Method" names the library's own decoding of the raw
// waveform (its text begins with "YD"); read from the row itself, which
// logs nothing.
bool funcMICRMethodIsYD();

// The rows in table order, each table ended by a row with id -1. For the
// configuration writers and readers, which walk every row.
ParamIntRow* funcParamIntRows();
ParamStringRow* funcParamStringRows();
// Whether an integer row answers to id, its aliases included.
bool funcIsParam(int id);
// The row of an id (no aliases), or nullptr.
ParamIntRow* funcFindParamRow(int id);
ParamStringRow* funcFindParamStringRow(int id);

// Puts the table and the store's globals back to their values at load.
void funcResetParamStore();
