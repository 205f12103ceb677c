// The file-name rule of the entry points that take file names.
#pragma once

// With parameter 104 ("FileNamesTerminated") not 0 the name is taken whole,
// otherwise up to its first blank; at most 255 characters either way.
// Without a scanner the parameter reads -125, which is not 0. Answers out,
// or nullptr for a NULL name.
const char* funcCleanFileName(const char* name, char (&out)[256]);
