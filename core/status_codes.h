// ApiStatus: the library's result codes. Zero and positive values are
// success; each failure has its own negative code. Names follow the
// status texts (core/status.cpp holds the texts and severities); codes
// without a text of their own are named after where they arise.
#pragma once

// The SCSI manager.
constexpr int kStatusGeneralError = -1;              // "General Quor Error"
constexpr int kStatusNoScsiManager = -5;             // "No SCSI Kivel Manager"

// The library's own checks.
constexpr int kStatusNotInitialised = -100;          // "Error Initializing Scanner"
constexpr int kStatusBadJob = -101;
constexpr int kStatusBadParameter = -102;
constexpr int kStatusBadFileName = -103;
constexpr int kStatusUnsupportedImage = -104;
constexpr int kStatusFileOpen = -105;                // "Error Opening File"
constexpr int kStatusNoMemory = -106;                // "Error Allocating Memory"
constexpr int kStatusFileReadWrite = -107;           // "Error Reading/Writing File"
constexpr int kStatusBadWindow = -108;               // "Invalid Window Specification"
constexpr int kStatusWindowOpen = -109;              // "Error Opening Window"
constexpr int kStatusWindowCreate = -110;            // "Error Creating Window"
constexpr int kStatusWindowClose = -111;             // "Error Closing Window"
constexpr int kStatusImageDisplay = -112;            // "Error Displaying Image"
constexpr int kStatusAlreadyInitialised = -114;
constexpr int kStatusBmpOpen = -120;                 // "Error Opening BMP File"
constexpr int kStatusQuorNotInitialised = -124;      // "Error QUOR Not Initialized"
constexpr int kStatusScannerMissing = -125;
constexpr int kStatusNoZrnScanner = -126;            // "Error No ZRN Scanner"

// Scanning and the document path.
constexpr int kStatusRawBmpMemory = -201;            // the raw-to-BMP writer has no memory
constexpr int kStatusRawBmpCreate = -202;            // the raw-to-BMP writer cannot create its file
constexpr int kStatusRawBmpWrite = -203;             // the raw-to-BMP writer's write fell short
constexpr int kStatusScsiCommunication = -211;       // also: an RK400 code the map lacks
constexpr int kStatusFeederEmpty = -212;             // "Please Load More Documents"
constexpr int kStatusGeneralCommunication = -213;    // also: an RK200 error the map lacks
constexpr int kStatusDocumentInTrack = -215;
constexpr int kStatusMisfeed = -216;                 // "Error Feeding Current Document"
constexpr int kStatusDoubleFeed = -217;
constexpr int kStatusResetScanner = -219;            // "Error Please Reset Scanner"
constexpr int kStatusJam = -220;                     // "Error Document Jam"
constexpr int kStatusMemoryAllocation = -223;
constexpr int kStatusMicrParse = -227;               // "Error MICR Parsing Error"
constexpr int kStatusCompression = -232;             // "Error Compression or File Creation"
constexpr int kStatusDiskWrite = -233;               // "Error Disk Read/Write"
constexpr int kStatusPreviousJob = -235;             // "Error Document Scanned With The Previous Job"

// The TIFF code-line tag.
constexpr int kStatusMicrTagNotFound = -315;         // "Error MICR Tag Not Found"
constexpr int kStatusNotTiff = -316;                 // "Error Operation on Non-Tiff Image Not Supported"
constexpr int kStatusMicrTagNotSet = -317;           // "Error Setting MICR Tag In Tiff File"
constexpr int kStatusCopyToItself = -318;            // "Error Copying File to Itself"
constexpr int kStatusMicrTagNotWritten = -319;       // "Error Setting MICR Tag In Tiff File"

// Device conditions.
constexpr int kStatusMicrRead = -521;
constexpr int kStatusRK400DeviceError = -524;        // the RK400's error bit 0x40 (device code 62024)
constexpr int kStatusBadMicr = -525;
constexpr int kStatusEjectFailed = -542;
constexpr int kStatusClearErrorsFailed = -549;
constexpr int kStatusInvalid = -552;                 // "Error Bad Parameter": a value or model the call refuses
constexpr int kStatusNoInkJetHead = -553;
constexpr int kStatusBadBitsPerPixel = -555;         // "Error Bits per pixel Invalid"
constexpr int kStatusNoIniFile = -557;
constexpr int kStatusNoConfigFile = -558;

// Printer, device library and transport.
constexpr int kStatusFontOpen = -600;                // "Error Opening Font File"
constexpr int kStatusFontRead = -601;                // "Error Reading Font File"
constexpr int kStatusPocketTimeout = -602;
constexpr int kStatusUnsupported = -605;             // "Error Unsupported Function"
constexpr int kStatusDocumentTooLong = -607;
constexpr int kStatusTooManyCallBacks = -608;
constexpr int kStatusPostMessage = -614;             // "Error Posting Message"
constexpr int kStatusNoOpenDevice = -618;            // "Error No Open Device"
constexpr int kStatusDocumentInTransport = -622;
constexpr int kStatusNoDeviceLibrary = -643;         // the RK400 device library is not bound
constexpr int kStatusDeviceCondition = -644;

// Endorsement bitmaps and the statistics file.
constexpr int kStatusEndorsementType = -701;         // a scanner type the endorsement does not know
constexpr int kStatusEndorsementMemory = -702;       // no bitmap, one there already, or memory short
constexpr int kStatusEndorsementTurnMemory = -703;
constexpr int kStatusEndorsementNotWritten = -704;   // no bitmap, or the file not written
constexpr int kStatusEndorsementNoBitmap = -706;
constexpr int kStatusStatisticsOpen = -707;
constexpr int kStatusStatisticsShortRead = -708;
constexpr int kStatusStatisticsShortWrite = -709;
