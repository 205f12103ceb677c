// The MicrTag, the private code-line tag (kMicrTag, ASCII) of the library's
// Group 4 files: read it, set it by writing a new file, or patch it in
// place in a file with the library's own 512-byte header. Every file name
// passes the file-name rule first.
#pragma once

#include "core/export.h"

// Clears `length` bytes of the buffer and reads the tag of the page into
// it, always NUL-terminated (a text as long as the buffer loses its last
// character); with a length below 16 only the clearing is done. 0, or -315
// when the tag is not there, the file has no such page or cannot be read,
// or the buffer is missing or of a length of 0 or less.
short funcQUORGetMicrTag(const char* file, short page, char* buffer, short length);
// Writes `output` as a copy of the page with the tag set to the first
// `length` characters of the text and a NUL (the count is `length` + 1,
// 0 for a length of 0). 1; -318 when
// both names reach one file; -316 when the page cannot be loaded (not a
// little-endian single-strip bilevel TIFF page); -317 when the tag cannot be set (the
// output is then written with the tags as they were); -319 when the output
// cannot be written (nothing is written then).
short funcQUORSetMicrTag(const char* file, short page, const char* text, short length, const char* output);
// In a file with the library's 512-byte header: the first `length`
// characters of the text and a NUL go to the tag's 70-byte area and the
// count becomes `length` + 1 (0 for a length of 0), the file rewritten
// whole; a text of 1 to 3 characters is counted as 5 bytes with NULs behind
// it, since readers take values of up to 4 bytes from the entry itself.
// Bytes of the area past the count keep what they held.
// 0, also when the header is not the library's or the length lies outside
// 0 to 69 (the file then stays as it was); -103 the file does not open, or
// the name is a symbolic link (never written through); -106 no memory;
// -107 a read or the rewrite failed (the file stays as it was).
short funcQUORPatchMicrTag(const char* file, const char* text, short length);
