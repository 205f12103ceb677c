// The parameter calls as the library makes them itself: the public calls
// QUORSetParam, QUORGetParam, QUORSetParamString and QUORGetParamString
// answer exactly these. Values are in the caller's terms (resolution
// codes, the gray flag, the thresholds), the setter applies its per-model
// rules before the store's, and every call is logged as the public one.
#pragma once

// 0 or the store's result; the value itself when it equals the current
// one; -102 for an unknown id; -125 when no scanner was found.
int funcQUORSetParam(int id, int value);
// The current value in the caller's terms; -102 for an unknown id, -125
// when no scanner was found.
int funcQUORGetParam(int id);
// 0, or -102 for an unknown id. NULL counts as an empty text; at most 255
// characters are kept. Works before initialisation.
int funcQUORSetParamString(int id, const char* text);
// The current text inside the table (valid until the parameter is set
// again), or NULL for an unknown id.
const char* funcQUORGetParamString(int id);

// -125 when no scanner was found, else funcQUORSetParam(id, value).
int funcSetParamChecked(int id, int value);
// Brings a parameter to wanted when it reads otherwise (caller's terms):
// true when it was set, its result then in *result.
bool funcBringParam(int id, int wanted, int* result);

// The sorter's algorithms (parameter 39).
constexpr int kSorterAlgorithmFirst = 0, kSorterAlgorithmLast = 9;
// The sorter's algorithm 0 to 9 (parameter 39) and its two strings (40
// and 41, when given), for the families that keep them in the store: the
// last store's result, or -102 for another algorithm.
int funcSetSorterParams(int algorithm, const char* string1, const char* string2);
