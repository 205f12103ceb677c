// TIFF's numbers by their names: the byte orders, the field types, the
// tags that the codec's reader, the library's writers and its TIFF tools
// read or write, and the values of Compression, PhotometricInterpretation
// and T4Options they act on. Every reader and writer of TIFF takes them
// from here.
#pragma once

constexpr unsigned kTiffII = 0x4949;   // "II", little-endian
constexpr unsigned kTiffMM = 0x4D4D;   // "MM", big-endian
constexpr unsigned kTiffVersion = 42;  // the number after the byte order

enum TiffFieldType : unsigned {
  kTiffByte = 1,
  kTiffAscii = 2,
  kTiffShort = 3,
  kTiffLong = 4,
  kTiffRational = 5,
  kTiffSByte = 6,
  kTiffUndefined = 7,
  kTiffSShort = 8,
  kTiffSLong = 9,
  kTiffSRational = 10,
  kTiffFloat = 11,
  kTiffDouble = 12,
};

enum TiffTagNumber : unsigned {
  kTagNewSubfileType = 254,
  kTagSubfileType = 255,
  kTagImageWidth = 256,
  kTagImageLength = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagThresholding = 263,
  kTagCellWidth = 264,
  kTagCellLength = 265,
  kTagFillOrder = 266,
  kTagDocumentName = 269,
  kTagImageDescription = 270,
  kTagMake = 271,
  kTagModel = 272,
  kTagStripOffsets = 273,
  kTagOrientation = 274,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagXResolution = 282,
  kTagYResolution = 283,
  kTagPlanarConfiguration = 284,
  kTagPageName = 285,
  kTagT4Options = 292,
  kTagT6Options = 293,
  kTagResolutionUnit = 296,
  kTagSoftware = 305,
  kTagDateTime = 306,
  kTagArtist = 315,
  kTagHostComputer = 316,
  kTagPredictor = 317,
  kTagColorMap = 320,
  kTagHalftoneHints = 321,
  kTagTileWidth = 322,
  kTagTileLength = 323,
  kTagTileOffsets = 324,
  kTagTileByteCounts = 325,
  kTagSubIFDs = 330,
  kTagInkNames = 333,
  kTagTargetPrinter = 337,
  kTagJPEGTables = 347,
  kTagJPEGInterchangeFormat = 513,
  kMicrTag = 34604,   // the library's private code-line tag, ASCII
  kTagExifIFD = 34665,
  kTagGPSIFD = 34853,
  kTagInteroperabilityIFD = 40965,
};

enum TiffCompression : unsigned {
  kTiffCompressionNone = 1,
  kTiffCompressionG3 = 3,   // CCITT T.4
  kTiffCompressionG4 = 4,   // CCITT T.6
  kTiffCompressionLZW = 5,
  kTiffCompressionOldJPEG = 6,
  kTiffCompressionJPEG = 7,
  kTiffCompressionPackBits = 32773,
};

enum TiffPhotometric : unsigned {
  kPhotometricWhiteIsZero = 0,
  kPhotometricBlackIsZero = 1,
  kPhotometricRGB = 2,
  kPhotometricPalette = 3,
  kPhotometricSeparated = 5,
  kPhotometricYCbCr = 6,
  kPhotometricCIELab = 8,
  kPhotometricICCLab = 9,
  kPhotometricITULab = 10,
};

// T4Options: bit 0 two-dimensional coding, bit 2 fill bits that put every
// EOL on a byte boundary.
constexpr unsigned kT4TwoDimensional = 1;
constexpr unsigned kT4FillBits = 4;
