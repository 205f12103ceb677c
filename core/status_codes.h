// ApiStatus: the library's result codes. Zero and positive values are
// success; each failure has its own negative code. The codes are those of
// the public interface (core/include/quor_status.h, plain C), the one list
// the library and its callers share; these are the names the library's
// own code uses for them (core/status.cpp holds the texts and severities).
#pragma once

#include "core/include/quor_status.h"

// The SCSI manager.
constexpr int kStatusGeneralError = QUOR_STATUS_GENERAL_ERROR;
// The names take their numbers from the public macros, but the device maps in core/status.cpp hold
// plain numbers. A code renumbered in the public list has to be renumbered in those maps by hand.
constexpr int kStatusNoScsiManager = QUOR_STATUS_NO_SCSI_MANAGER;

// The library's own checks.
constexpr int kStatusNotInitialised = QUOR_STATUS_NOT_INITIALISED;
constexpr int kStatusBadJob = QUOR_STATUS_BAD_JOB;
// The parameter store answers this (-102) for an id without a row. funcGetParam returns it through
// the same int as the stored value, so a row that holds -102 looks like an unknown id; funcIsParam
// tells the two apart. The RK400 map also gives -102, for device code 62027, so the status alone
// does not show whether the store or the device library refused.
constexpr int kStatusBadParameter = QUOR_STATUS_BAD_PARAMETER;
constexpr int kStatusBadFileName = QUOR_STATUS_BAD_FILE_NAME;
// Separate from kStatusUnsupported further down, which is not tied to images by its name; a test
// for one does not catch the other.
constexpr int kStatusUnsupportedImage = QUOR_STATUS_UNSUPPORTED_IMAGE;
constexpr int kStatusFileOpen = QUOR_STATUS_FILE_OPEN;
// Not the only memory failure: kStatusRawBmpMemory, kStatusMemoryAllocation,
// kStatusEndorsementMemory and kStatusEndorsementTurnMemory have macros of their own. Code that
// reacts to a lack of memory has to test for each one it can receive.
constexpr int kStatusNoMemory = QUOR_STATUS_NO_MEMORY;
constexpr int kStatusFileReadWrite = QUOR_STATUS_FILE_READ_WRITE;
constexpr int kStatusBadWindow = QUOR_STATUS_BAD_WINDOW;
constexpr int kStatusWindowOpen = QUOR_STATUS_WINDOW_OPEN;
constexpr int kStatusWindowCreate = QUOR_STATUS_WINDOW_CREATE;
constexpr int kStatusWindowClose = QUOR_STATUS_WINDOW_CLOSE;
constexpr int kStatusImageDisplay = QUOR_STATUS_IMAGE_DISPLAY;
constexpr int kStatusAlreadyInitialised = QUOR_STATUS_ALREADY_INITIALISED;
constexpr int kStatusBmpOpen = QUOR_STATUS_BMP_OPEN;
// A different name from kStatusNotInitialised above, with its own macro. Check which of the two a
// call returns before comparing against either.
constexpr int kStatusQuorNotInitialised = QUOR_STATUS_QUOR_NOT_INITIALISED;
constexpr int kStatusScannerMissing = QUOR_STATUS_SCANNER_MISSING;
constexpr int kStatusNoZrnScanner = QUOR_STATUS_NO_ZRN_SCANNER;

// Scanning and the document path.
constexpr int kStatusRawBmpMemory = QUOR_STATUS_RAW_BMP_MEMORY;
constexpr int kStatusRawBmpCreate = QUOR_STATUS_RAW_BMP_CREATE;
constexpr int kStatusRawBmpWrite = QUOR_STATUS_RAW_BMP_WRITE;
// Also the fallback of the RK400 map (-211), and funcConvertStatus's answer when the selected back
// end has no converter. It can therefore stand for a device code nobody mapped, not only for a
// failed transfer.
constexpr int kStatusScsiCommunication = QUOR_STATUS_SCSI_COMMUNICATION;
constexpr int kStatusFeederEmpty = QUOR_STATUS_FEEDER_EMPTY;
// Also the fallback of the RK200 map (-213). The original device number is lost from the status,
// but funcRK2ConvertYDStatus passes it to its trace line.
constexpr int kStatusGeneralCommunication = QUOR_STATUS_GENERAL_COMMUNICATION;
constexpr int kStatusDocumentInTrack = QUOR_STATUS_DOCUMENT_IN_TRACK;
constexpr int kStatusMisfeed = QUOR_STATUS_MISFEED;
constexpr int kStatusDoubleFeed = QUOR_STATUS_DOUBLE_FEED;
constexpr int kStatusResetScanner = QUOR_STATUS_RESET_SCANNER;
constexpr int kStatusJam = QUOR_STATUS_JAM;
constexpr int kStatusMemoryAllocation = QUOR_STATUS_MEMORY_ALLOCATION;
constexpr int kStatusMicrParse = QUOR_STATUS_MICR_PARSE;
constexpr int kStatusCompression = QUOR_STATUS_COMPRESSION;
constexpr int kStatusDiskWrite = QUOR_STATUS_DISK_WRITE;
constexpr int kStatusPreviousJob = QUOR_STATUS_PREVIOUS_JOB;

// The TIFF code-line tag.
constexpr int kStatusMicrTagNotFound = QUOR_STATUS_MICR_TAG_NOT_FOUND;
constexpr int kStatusNotTiff = QUOR_STATUS_NOT_TIFF;
constexpr int kStatusMicrTagNotSet = QUOR_STATUS_MICR_TAG_NOT_SET;
constexpr int kStatusCopyToItself = QUOR_STATUS_COPY_TO_ITSELF;
constexpr int kStatusMicrTagNotWritten = QUOR_STATUS_MICR_TAG_NOT_WRITTEN;

// Device conditions.
constexpr int kStatusMicrRead = QUOR_STATUS_MICR_READ;
constexpr int kStatusRK400DeviceError = QUOR_STATUS_RK400_DEVICE_ERROR;
constexpr int kStatusBadMicr = QUOR_STATUS_BAD_MICR;
constexpr int kStatusEjectFailed = QUOR_STATUS_EJECT_FAILED;
constexpr int kStatusClearErrorsFailed = QUOR_STATUS_CLEAR_ERRORS_FAILED;
constexpr int kStatusInvalid = QUOR_STATUS_INVALID;
constexpr int kStatusNoInkJetHead = QUOR_STATUS_NO_INK_JET_HEAD;
constexpr int kStatusBadBitsPerPixel = QUOR_STATUS_BAD_BITS_PER_PIXEL;
constexpr int kStatusNoIniFile = QUOR_STATUS_NO_INI_FILE;
constexpr int kStatusNoConfigFile = QUOR_STATUS_NO_CONFIG_FILE;
constexpr int kStatusConfigFileInUse = QUOR_STATUS_CONFIG_FILE_IN_USE;

// Printer, device library and transport.
constexpr int kStatusFontOpen = QUOR_STATUS_FONT_OPEN;
constexpr int kStatusFontRead = QUOR_STATUS_FONT_READ;
constexpr int kStatusPocketTimeout = QUOR_STATUS_POCKET_TIMEOUT;
constexpr int kStatusUnsupported = QUOR_STATUS_UNSUPPORTED;
constexpr int kStatusDocumentTooLong = QUOR_STATUS_DOCUMENT_TOO_LONG;
constexpr int kStatusTooManyCallBacks = QUOR_STATUS_TOO_MANY_CALLBACKS;
constexpr int kStatusPostMessage = QUOR_STATUS_POST_MESSAGE;
constexpr int kStatusNoOpenDevice = QUOR_STATUS_NO_OPEN_DEVICE;
// Distinct from kStatusDocumentInTrack above; the two names are close, so take care which one is
// compared.
constexpr int kStatusDocumentInTransport = QUOR_STATUS_DOCUMENT_IN_TRANSPORT;
constexpr int kStatusNoDeviceLibrary = QUOR_STATUS_NO_DEVICE_LIBRARY;
constexpr int kStatusDeviceCondition = QUOR_STATUS_DEVICE_CONDITION;

// Endorsement bitmaps and the statistics file.
constexpr int kStatusEndorsementType = QUOR_STATUS_ENDORSEMENT_TYPE;
constexpr int kStatusEndorsementMemory = QUOR_STATUS_ENDORSEMENT_MEMORY;
constexpr int kStatusEndorsementTurnMemory = QUOR_STATUS_ENDORSEMENT_TURN_MEMORY;
constexpr int kStatusEndorsementNotWritten = QUOR_STATUS_ENDORSEMENT_NOT_WRITTEN;
constexpr int kStatusEndorsementNoBitmap = QUOR_STATUS_ENDORSEMENT_NO_BITMAP;
// The statistics file has its own open, read and write codes, apart from kStatusFileOpen and
// kStatusFileReadWrite, so a test for the general file codes misses these three.
constexpr int kStatusStatisticsOpen = QUOR_STATUS_STATISTICS_OPEN;
constexpr int kStatusStatisticsShortRead = QUOR_STATUS_STATISTICS_SHORT_READ;
constexpr int kStatusStatisticsShortWrite = QUOR_STATUS_STATISTICS_SHORT_WRITE;
