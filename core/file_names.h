// The file-name rule of the entry points that take file names.
#pragma once

// With parameter 104 ("FileNamesTerminated") not 0 the name is taken whole,
// otherwise up to its first blank. Without a scanner the parameter reads
// -125, which is not 0. Answers out, or nullptr for a NULL name and for a
// name whose part taken is longer than the 255 characters out holds (a
// name is refused, never cut); out is left as it was then.
const char* funcCleanFileName(const char* name, char (&out)[256]);
