// The file-name rule of the entry points that take file names.
#pragma once

// The name as the library uses it, in one static buffer that the next call
// overwrites: whole while parameter 104 ("FileNamesTerminated") is not 0
// (its -125 without a scanner included), else up to the first blank. NULL
// gives "", and so does a name whose part taken is longer than 255
// characters: it is refused (no file has the name ""), never cut to the
// name of another file.
const char* funcCleanFileName(const char* name);
