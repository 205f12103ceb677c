// The settings the recognition modules read at the moment of use.
#pragma once

// The integer parameter's current value once the library is initialised;
// before that its saved default, so that an image call without a scanner
// works with the settings a fresh ini file gives (a gray threshold of 96,
// not 0). -102 for an unknown id.
int funcRecognitionSetting(int id);
