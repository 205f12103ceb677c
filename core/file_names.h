// The file-name rule of the entry points that take file names.
#pragma once

// With parameter 104 ("FileNamesTerminated") not 0 the name is taken whole,
// otherwise up to its first blank. Without a scanner the parameter reads
// -125, which is not 0. Answers out, or nullptr for a NULL name and for a
// name whose part taken is longer than the 255 characters out holds (a
// name is refused, never cut); out is left as it was then.
const char* funcCleanFileName(const char* name, char (&out)[256]);

// A bare name (no folder, no drive) as a name of the current folder,
// ".\" in front, as every file name of the interface reads it (the
// profile calls alone would take it from the Windows folder); any other
// name as it is. Answers out, or nullptr when the result would be longer
// than the 255 characters out holds. The name may be out itself.
const char* funcInCurrentFolder(const char* name, char (&out)[256]);
