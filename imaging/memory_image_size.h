// How many bytes a TIFF, JPEG or BMP file image occupies in memory, for the
// images the writers put at a "MD:" memory name.
#pragma once

// The size of the image at a "MD:" name, or at an address given as the
// argument itself; either must lie inside a live memory block, and nothing
// beyond what remains of that block is read. -1 for an address outside
// live memory, an image that is none of the three, a TIFF whose first
// directory has fewer than 4 or more than 20 entries or lacks its strip, a
// JPEG without its end marker, and an image that claims more bytes than
// its block holds.
long funcMemoryImageSize(const char* image);
