/* libquorapi: a capture library for bank-cheque scanners, called from C.

   One header for the whole interface: it includes the status codes
   (quor_status.h), the parameter ids (quor_params.h), the records and
   handles (quor_types.h) and the version (quor_version.h). Each call below
   says what its arguments are, how large the buffers it writes must be,
   who owns what it hands back, and the statuses it answers; the manual
   pages quorapi(3), quorinit(3), quorparam(3), quorscan(3),
   quorimage(3), quoriqa(3), quordevice(3) and zrnscan(3) tell the same at
   length, with examples.

   Conventions of every call:
   - A result of 0 or more is success (QUOR_STATUS_OK, QUOR_STATUS_DONE, a
     count, a size or a value), a negative one a failure, one of the
     QUOR_STATUS_* codes; QUORGetStatusText names every code. No call
     throws, and a failure leaves the caller's data as the call says.
   - Single-threaded: the library keeps its state in the process, takes no
     lock between threads and starts no thread. Make every call from one thread. The scan
     calls, the waits for the scanner and QUORInit run the thread's pending
     window messages of the platform layer while they wait (the simulated
     scanners deliver their events there), so a message handler must not
     start another scan while one runs (it gets -212).
   - Text results go into the caller's buffers, of the sizes each call
     names; the library never allocates a buffer for the caller except
     where a call says so. A char* the library hands back points into the
     library and stays valid until the call that says otherwise.
   - File names are Windows-style or Linux names: a backslash and "/" both
     separate folders, "." is the current folder, a drive prefix "c:" is
     the folder QUOR_DRIVE_C names (Z: is "/"), and existing names are matched
     without regard to case. Unless rivuzada.ini sets "FileNamesTerminated"
     to 0 (parameter QUOR_PARAM_FILE_NAMES_TERMINATED), a name is used
     whole; with 0 it ends at its first blank ("f 1.tif" writes "f"). A name
     of more than 255 characters is refused (-103), never cut.
   - "MD:" names: where a call takes a file name or "MD:" followed by a
     decimal address, the address must lie inside a block of the library's
     own memory (one the library allocated and still holds); the image is
     then written to or read from there, never past that block. Any other
     address, a malformed name, or caller memory answers -552 and touches
     nothing. A caller gets such a block from ZRNScanAllocBuffer and gives
     it back with ZRNScanFreeBuffer. The prefix is "MD:" in capitals: a
     name beginning with "md:" is a file name like any other.
   - Output files (TIFF, JPEG, BMP, the XML export) are written whole
     beside their name and put in place only when complete: a call that
     fails leaves what stood under the name before, and a process killed
     while it writes leaves nothing (see quorapi(3) for file systems without
     unnamed temporary files). A link at an output name is replaced, never
     written through. Image files are created for their owner only (0600).
*/
#ifndef QUORAPI_H
#define QUORAPI_H

#include "quor_params.h"
#include "quor_status.h"
#include "quor_types.h"
#include "quor_iqa.h"
#include "quor_version.h"

/* --- The numbers of the scan calls --- */

/* ScanJob: what a scan call asks for. The front image is always needed,
   so the jobs are QUOR_JOB_FRONT, QUOR_JOB_FRONT | QUOR_JOB_REAR,
   QUOR_JOB_FRONT | QUOR_JOB_CODE_LINE and QUOR_JOB_ALL; 2, 4 and 6 answer
   -102, values outside 1 to 7 -101. */
#define QUOR_JOB_FRONT 1
#define QUOR_JOB_REAR 2
#define QUOR_JOB_CODE_LINE 4
#define QUOR_JOB_ALL 7

/* The output formats of RIVUZadaGray, RIVUZadaMemoryGray and
   QUORCompressImageGray (see each call for the ones it takes). */
#define QUOR_FORMAT_DEVICE 0            /* RK400 family: the files as the device writes them; RK200: as 1 */
#define QUOR_FORMAT_G4_TIFF 1           /* black and white, CCITT Group 4 TIFF */
#define QUOR_FORMAT_BMP 3               /* BMP (a 24-bit image as colour JPEG) */
#define QUOR_FORMAT_JPEG 4              /* JPEG: gray for 4- and 8-bit images, colour for 24-bit ones */
#define QUOR_FORMAT_GIF 5               /* RK200 family, gray images: GIF */
#define QUOR_FORMAT_PCX 6               /* RK200 family, gray images: PCX */
#define QUOR_FORMAT_JPEG_RGB 7          /* RK200 family, gray images: a three-component JPEG */
#define QUOR_FORMAT_PROGRESSIVE_JPEG_RGB 8 /* RK200 family, gray images: progressive, three components */
#define QUOR_FORMAT_PROGRESSIVE_JPEG 9  /* RK200 family, gray images: progressive gray JPEG */

/* The room each side's RawImage buffer of a memory scan (RIVUZadaMemory,
   RIVUZadaMemoryGray) must have, in bytes: the largest image the family
   delivers into it. The library writes no more than this into a buffer
   and answers -106 for an image that would need more (a document too long
   for the family); it cannot see a smaller buffer, so a smaller one is
   overrun. An RK400-family scanner writes its whole image file into the
   buffer before it becomes a RawImage, at every resolution and depth. On
   the RK200 family a RawImage is 8 + height x row bytes: at 300 dpi a
   document of 4.25 x 11.7 inches fits at 8 bits, of 4.25 x 10 inches in
   24-bit colour; less room suffices for the others, see quorscan(3). */
#define QUOR_MEMORY_IMAGE_BYTES_RK400 4320000
#define QUOR_MEMORY_IMAGE_BYTES_RK200 4500000          /* black and white, 4- and 8-bit gray */
#define QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR 11500000  /* a side whose colour parameter is on */

/* The code line the scan calls hand out: at most this many characters,
   and a NUL (the buffer needs one more byte). */
#define QUOR_CODE_LINE_CHARS 97
/* The decimal size and length texts of RIVUZada and RIVUZadaGray. */
#define QUOR_SIZE_TEXT_BYTES 12

/* --- Scanner families and models --- */

/* QUORGetScannerType, and the families QUORInit connects. */
#define QUOR_TYPE_Q1000 2
#define QUOR_TYPE_Q1500 3
#define QUOR_TYPE_ZE30 30
#define QUOR_TYPE_RK200 200          /* the RK200 family on USB */
#define QUOR_TYPE_RK230 230          /* identified only: an RK230 answering on SCSI */
#define QUOR_TYPE_RK300 300          /* RK400 family */
#define QUOR_TYPE_RK314 314          /* RK400 family, the 12-dot printer head */
#define QUOR_TYPE_RK400 400          /* RK400 family on SCSI */
#define QUOR_TYPE_RK440 440          /* identified only: an RK440 answering on SCSI */
#define QUOR_TYPE_UNKNOWN_MODEL (-5) /* RK200 identification texts of no known model */

/* The exact model (QUOR_PARAM_SCANNER_MODEL). */
#define QUOR_MODEL_ZE30 30
#define QUOR_MODEL_RK200 200
#define QUOR_MODEL_RK205 205
#define QUOR_MODEL_RK215 215
#define QUOR_MODEL_RK220 220
#define QUOR_MODEL_RK230 230
#define QUOR_MODEL_RK240 240
#define QUOR_MODEL_RK440 440

/* --- The image-quality calls' numbers --- */

/* The tests a graded call runs (its mask argument). */
#define QUOR_IQA_TEST_AUTO_CROP 0x1
#define QUOR_IQA_TEST_SPECKLES_1 0x2       /* speckle removal at level 1 to 4; the highest bit wins */
#define QUOR_IQA_TEST_SPECKLES_2 0x4
#define QUOR_IQA_TEST_SPECKLES_3 0x8
#define QUOR_IQA_TEST_SPECKLES_4 0x10
#define QUOR_IQA_TEST_STANDARD_SIZE 0x20
#define QUOR_IQA_TEST_SKEW 0x40
#define QUOR_IQA_TEST_CORNERS 0x80
#define QUOR_IQA_TEST_SOLID_LINE 0x100
#define QUOR_IQA_TEST_CODE_LINE 0x200
#define QUOR_IQA_TEST_ENDORSEMENT 0x400
#define QUOR_IQA_TEST_COMPRESSED_SIZE 0x1000
#define QUOR_IQA_TEST_AMOUNT_BOX 0x2000
#define QUOR_IQA_TEST_LEGAL_AMOUNT 0x4000
#define QUOR_IQA_TEST_PAYEE 0x8000
#define QUOR_IQA_TEST_DATE 0x10000
#define QUOR_IQA_TEST_SIGNATURE 0x20000
#define QUOR_IQA_TEST_MEMO 0x40000
#define QUOR_IQA_TEST_DARK_AREAS 0x80000
#define QUOR_IQA_TEST_DARK_BANDS 0x100000
#define QUOR_IQA_TEST_STREAKS 0x200000
#define QUOR_IQA_TEST_CONTRAST_FOCUS 0x400000  /* IQAStatusGray only */
#define QUOR_IQA_TEST_SPARE_MARGINS 0x800000   /* the speckle removal leaves the margins */
#define QUOR_IQA_TEST_ERASE_BORDER 0x1000000   /* before a write-back */
#define QUOR_IQA_TEST_TOP_EDGE 0x2000000
#define QUOR_IQA_TEST_ERASE_SIDES 0x4000000    /* before a write-back */

/* What a graded call answers: the tests found wanting (0 all passed). */
#define QUOR_IQA_FAILED_CROPPED 0x1
#define QUOR_IQA_FAILED_SPECKLES 0x2
#define QUOR_IQA_FAILED_STANDARD_SIZE 0x20
#define QUOR_IQA_FAILED_SKEW 0x40
#define QUOR_IQA_FAILED_CORNER 0x80
#define QUOR_IQA_FAILED_SOLID_LINE 0x100
#define QUOR_IQA_FAILED_CODE_LINE 0x200

#ifdef __cplusplus
extern "C" {
#endif

/* --- Initialisation, exit and status (quorinit(3)) --- */

/* Starts the library: finds rivuzada.ini (the file string parameter
   QUOR_PARAM_INI_PATH names, a bare name in the current folder; a named
   file that is not there is -557, never replaced by another; while the
   parameter holds its value at load, "rivuzada.ini", that name is looked
   for in the current folder, then in the Windows folder QUOR_WINDIR),
   connects the scanner family it names ([SCANNER] Type=200 the RK200
   family, 400 the RK400 family; when that family does not answer, the
   other is tried), reads every setting of the file into the parameters and
   writes the device configuration file rk4cfg.tmp in the folder of
   QUOR_PARAM_CFG_PATH (the current folder by default), whole: it is
   created there when missing, read and write for everybody less the umask
   (0644 under the usual umask). From its start to QUORExit the program
   holds that file for itself (an advisory lock on its folder, gone with
   the process): a second program's QUORInit on the same folder answers
   -559 and touches nothing, and no parameter call writes the file while
   the library is not initialised. With "Statistics" on it
   opens the statistics file <serial>.ZRN in the system folder QUOR_SYSDIR,
   with "Log Messages" on the API log quorapi.log in the temporary folder
   QUOR_TEMP, with "Remote Monitor Log" on the report quorapi.txt there.
   It creates nothing else. A failed QUORInit creates nothing (no folder,
   no rk4cfg.tmp it did not find; the API log keeps its lines when it was
   asked to), leaves the library not initialised and may be called again.
   It can take long: up to 15 s per start of an RK200-family scanner that
   does not become ready, and one inquiry per SCSI address probed.
   1; -114 initialised already; -557 no rivuzada.ini (or none where
   QUOR_PARAM_INI_PATH names one); -559 another program holds the device
   configuration file's folder; -125 no scanner found; -558 the device
   configuration file cannot be opened or written whole (nothing of it
   reaches the device); -552 the SCSI address cannot be stored; a device
   or statistics error. */
QUORAPI int QUORInit(void);

/* QUORInit after storing the three folders: iniPath as
   QUOR_PARAM_INI_PATH (a rivuzada.ini file), cfgPath as QUOR_PARAM_CFG_PATH
   (the folder of rk4cfg.tmp) and dllPath as QUOR_PARAM_DLL_PATH (the folder
   of the RK400 device library). A NULL or empty path, or one of more than
   256 characters, leaves that parameter as it is. QUORInit's result: -557
   for an iniPath that names no file. */
QUORAPI int QUORInitPath(const char* dllPath, const char* iniPath, const char* cfgPath);

/* Stops the library: writes the statistics, closes the reports, the scan
   session and the device connection, frees the best-image scan's buffers,
   lets go of the device configuration file's folder and writes "EXIT" as
   the API log's last line. The parameters keep their values (QUORGetParam
   reads them; a change now is stored and written nowhere), and so do the
   scanner type and model; a later QUORInit reads rivuzada.ini again, which
   gives every setting the file can hold the file's value, or its default
   where the file has none, and leaves the others as they are. 1; -100 not
   initialised; a statistics or RK400 close error, after which the library
   stays initialised and QUORExit may be called again. */
QUORAPI int QUORExit(void);

/* Whether a document waits in the feeder: 1 ready, 0 none, or a negative
   status of the scanner (a jam -220, a document in the track -215, ...);
   -100 before QUORInit, -124 with no known family. */
QUORAPI int QuorStatus(void);

/* Ejects the document in the track: 0, or -542 when the RK400-family
   device refuses. QUOREjectDocumentEx passes its own values: `mode` is not
   used, `kind` is the eject mode (the RK400 family: 1 to the front, else to
   the pocket; the RK200 family: the device's eject mode, 3 on the ZE30
   runs the document back in "SCAN Mode" 2). */
QUORAPI int QUOREjectDocument(void);
QUORAPI int QUOREjectDocumentEx(int mode, int kind);

/* Runs a document out of the track without images (models 230, 440, 240,
   215 and the ZE30; others answer 0): -217 for a document run out, -212
   none was there, or a device error. */
QUORAPI int QUORClearDocument(void);

/* The scanner information as a message box ("SCSI Information"): 1;
   -100 before QUORInit. */
QUORAPI int QUORShowScannerInfo(void);

/* Kept for callers of the original interface: each does nothing else and
   answers 1. */
QUORAPI int QUORDisplayAbout(void);
QUORAPI int QUORModuleEntry(void);

/* --- Version (quorapi(3)) --- */

/* QUOR_API_VERSION, 915: the revision of the call interface, not the
   package version (QUOR_VERSION_MAJOR, _MINOR, _PATCH). */
QUORAPI int QUORGetAPIVersion(void);
/* Copies QUOR_API_DATE ("2009:07:11") and its NUL into out, which needs 11
   bytes: 10; -102 for a NULL out. */
QUORAPI int QUORGetAPIDate(char* out);
/* The scanner models this library drives, QUOR_SUPPORTS_* bits (0x7FC). */
QUORAPI int QUORGetScannerSupportedMask(void);

/* --- Parameters and rivuzada.ini (quorparam(3)) --- */

/* Sets integer parameter `id` (QUOR_PARAM_*). Some ids follow the model's
   rules before they are stored (a value the model does not have becomes
   the one it has), some act at once (QUOR_PARAM_LOG_LEVEL, QUOR_PARAM_
   DISABLE_SCANNING: scanning off even while a document is on its way,
   which goes on to its pocket), and the change reaches the device before
   its next document. The RK200 family loads its configuration at once,
   or, while a document is on its way or one it took by itself waits for
   the next call, switches scanning off and loads it before the next
   document (the document it had taken comes with the settings it was
   scanned with, and -235); the ZE30 and the RK400 family reload before
   their next document. Every image's resolution tag (TIFF, JPEG density,
   RawImage dpi) states the resolution its pixels were scanned at. 0 or
   the store's result (1 on the RK200 family but the ZE30, whose keyed
   file answers 0); the value itself when it
   equals the current one (nothing is done); -102 an unknown id; -125
   before a scanner was found (before QUORInit); a device error on the
   RK200 family (the value stays stored, and the next scan loads it
   again). */
QUORAPI int QUORSetParam(int id, int value);
/* The value of integer parameter `id` in the caller's terms (as
   QUORSetParam takes it): -102 an unknown id, -125 before a scanner was
   found. Negative values that a parameter can hold (QUOR_PARAM_EDGE_MICR_
   SETTING -1) cannot be told from these. */
QUORAPI int QUORGetParam(int id);
/* Sets string parameter `id`: its first 255 characters are kept, NULL is
   the empty text. Works before QUORInit, where it only stores the text
   (QUORInit writes the device configuration file). 0; -102 an unknown
   id. */
QUORAPI int QUORSetParamString(int id, const char* text);
/* The text of string parameter `id`, inside the library (do not free or
   change it): valid until the parameter is set again. NULL for an unknown
   id. On a type 314 scanner the logo and font ids read the 12-dot head's
   (QUOR_PARAM_LOGO_12_FILE, QUOR_PARAM_FONT_12_FILE). */
QUORAPI const char* QUORGetParamString(int id);

/* The file of QUORReadConfig and QUORWriteConfig is named as every file of
   the interface: a bare name ("settings.ini") is a file of the current
   folder, never of the Windows folder. An empty name and the name of a
   folder (".", "sub", "sub\") name no file: -103. */
/* Reads a rivuzada.ini file into the parameters and loads the device
   configuration again; NULL is the file QUORInit read. 1 when the file set
   "Acq: Front + Rear" or "Acq: Resolution", else 2; -103 NULL before
   QUORInit, an empty name, a folder or a bad name; -105 no such file
   (every setting stays as it was); -125 no scanner; -558 the device
   configuration file cannot be opened or written whole, or a device
   error. */
QUORAPI int QUORReadConfig(const char* file);
/* Writes the parameters under rivuzada.ini's keys into `file`: the keys it
   writes take the current values, the file's other keys and sections stay
   (a rivuzada.ini written back keeps its [SCANNER] type and expected
   documents), and the file is put in place whole, never half-written. 1;
   -103 NULL, an empty name, a folder or a bad name; -125 no scanner; -233
   the file could not be written (it stays as it was). */
QUORAPI int QUORWriteConfig(const char* file);

/* --- Status texts (quorapi(3)) --- */

/* A text for every status, inside the library, never NULL: "Success" for
   0 and above, the code's own text (quor_status.h), "Unknown Error" for a
   code the library never answers. */
QUORAPI const char* QUORGetStatusText(int status);
/* The weight a failure report gives the code: QUOR_SEVERITY_* (1 for
   -212, 3 for -216, 5 for -217, -220, -227 and -235, 10 for every other
   code of the report's table and for every code without a text there, 0
   and 1 included). */
QUORAPI int QUORGetStatusSeverity(int status);
/* 1 when the failure report's table has the code, else 0: 91 codes, the
   90 of quor_status.h with a quoted text of the original table and
   QUOR_STATUS_PREVIOUS_JOB (-235). */
QUORAPI int QUORIsKnownStatus(int status);
/* 0 for QUOR_STATUS_FEEDER_EMPTY, which the failure reports leave out;
   1 for every other code. */
QUORAPI int QUORIsReportedStatus(int status);

/* --- Scanner identification (quordevice(3)) --- */

/* The family the last identification found: QUOR_TYPE_* (-1 before any,
   -5 identification texts of no known model). */
QUORAPI int QUORGetScannerType(void);
/* The scanner's identity: the SCSI adapter and target (the RK200 family
   gives parameters 103 and 102), and its vendor, product and firmware
   release as texts of at most 31 characters: vendor, product and release
   each need 32 bytes. With showBox not 0 a message box shows them too. The
   family (QUOR_TYPE_*), or a negative status (-125 no scanner). */
QUORAPI int QUORGetScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product, char* release,
                               int showBox);
/* The serial number into `serial` (256 bytes) and the scanner's
   counters: counterA the documents scanned, counterB its run time. 200 on
   the RK200 family, 0 on the RK400 family; a negative status (-125 no
   scanner, -605 identification texts of no known model). */
QUORAPI int QUORGetScannerSerialNumber(char* serial, int* counterA, int* counterB);

/* --- Scanning (quorscan(3)) ---

   Four calls scan one document each, front image, rear image and code line
   as the job asks (QUOR_JOB_*): RIVUZada and RIVUZadaGray into files,
   RIVUZadaMemory and RIVUZadaMemoryGray into the caller's RawImage
   buffers. On the RK200 family each waits for a document up to "Image
   Wait" (QUOR_PARAM_IMAGE_WAIT, 10 s; 2 s more on the ZE30 and when the
   scanner reported a document at its input, 0.5 s more in batch scanning
   on models 230, 240 and 440, 5 s more once a document is in the
   transport): -212 when none came. The RK400 family asks its feeder once
   and answers -212 at once when it is empty (after the 2 s its scan
   session takes to open on the first scan after QUORInit). The job's settings (parameters 1, 42, 43 and, on the RK400
   family, 23, 45, 92) are brought to the job first, so a repeated job
   changes nothing.

   The outputs: the size texts (frontSizeText, rearSizeText) and the length
   text each need QUOR_SIZE_TEXT_BYTES (12) bytes and get a decimal number;
   the code line needs QUOR_CODE_LINE_CHARS + 1 (98) bytes and is copied
   only when the length text (or length output) is given, cut to 97
   characters when longer than 96, formatted by "MICR: Format" (a leading
   'E' and no blanks by default: "E:021000089:12345678<"). Any output may be
   NULL. On a failure the sizes, the length and the code line are 0 and
   empty (also when the call is refused before anything is scanned: -100,
   -101, -102, -103), except a double feed (-217) while
   QUOR_PARAM_DOUBLE_FEED is 2, which hands everything back with -217,
   -235 (below), and a document fed whose images could not be written or
   delivered: -233 (the file calls: a write that failed, a full disk, the
   images' folder removed meanwhile; no file is put in place) or -552 (the
   "Pad Top" and "Pad Bottom" rows of RIVUZadaMemoryGray), with the sizes 0
   but the code line and its length handed out, so that the caller knows
   which cheque went to the pocket without its images.

   A scanner of the RK200 family with "Enable Scan" on may take the next
   document by itself, with the settings of the job before; a call with
   another job then hands that document out as far as it was captured
   (the parts the previous job asked for) with -235
   (QUOR_STATUS_PREVIOUS_JOB), and the call after it scans with the new
   job. The same holds for a document taken before a setting of its
   images changed (QUORSetParam: resolution, colour, gray levels): it
   comes as it was scanned, its resolution tag its own, with -235. A
   document that was fed is never answered with -212: one whose parts
   stop coming (the scanner given another configuration behind the
   library's back) is handed out as far as it came, with -235, and the
   configuration is loaded again before the next document.

   Every scan call answers -100 before QUORInit, -101 for a job outside 1
   to 7, -102 for a job of 2, 4 or 6, -125 without a scanner, and then what
   the scanner gives: -212 no document, -217 double feed, -220 jam, -216
   misfeed, -215 a document left in the track, -227 a code line with more
   than two ':' or ';' ("MICR Parse Error Test" on), -607 a front image
   below 200 x 132 pixels, a converted device error. */

/* One document into black-and-white Group 4 TIFF files (each with the
   private code-line tag 34604, empty, while "TIFF Micr Tag" is on).
   frontFile and rearFile name the files; NULL reuses the name the previous
   RIVUZada call had for that side (each of the two file calls keeps its
   own two names). The rear name counts only when the job asks for the rear
   image. The names are checked before a document is fed: -103 a name
   missing or empty, longer than 255 characters, or both naming one file;
   -552 an "MD:" name; -105 a folder, or a folder missing or not writable.
   The files are put in place only when the call succeeds, both together
   or neither: a failure leaves whatever stood under the names. Each folder
   is held from that check on, so a folder renamed while the call runs gets
   the files all the same (one removed meanwhile: -233). The size texts get
   the files' lengths. 0 done, or a status above. */
QUORAPI int RIVUZada(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                     char* codeLine, char* codeLineLengthText);

/* The same with gray or colour images in the format asked; the file is
   written under the name given, whatever its extension. The RK200 family
   writes QUOR_FORMAT_BMP (a colour image as colour JPEG), QUOR_FORMAT_JPEG,
   QUOR_FORMAT_GIF, _PCX, _JPEG_RGB, _PROGRESSIVE_JPEG_RGB and _PROGRESSIVE_
   JPEG, and for QUOR_FORMAT_DEVICE and QUOR_FORMAT_G4_TIFF a black-and-
   white Group 4 TIFF made from the gray image by the front and rear
   thresholds. The RK400 family writes QUOR_FORMAT_BMP and QUOR_FORMAT_JPEG,
   and for QUOR_FORMAT_DEVICE the files as its device writes them (BMP or
   TIFF by the device's image format). -104 before a document is fed for a
   format the connected family does not write (QUOR_FORMAT_G4_TIFF on the
   RK400 family among them). Otherwise as RIVUZada. */
QUORAPI int RIVUZadaGray(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                         char* codeLine, char* codeLineLengthText, int format);

/* One document into black-and-white RawImages (1 bit a pixel, 1 = black,
   rows top first of (width + 7) / 8 bytes). front and rear are the
   caller's buffers, each with room for the family's largest image:
   QUOR_MEMORY_IMAGE_BYTES_RK200 or QUOR_MEMORY_IMAGE_BYTES_RK400 (so,
   for either family, QUOR_MEMORY_IMAGE_BYTES_RK200 at least; see
   quorscan(3) for what each resolution needs). An image that would need
   more is not delivered: -106, the buffer as it was. A NULL buffer skips
   its side on the RK200 family (the side is scanned, its size is 0); the
   RK400 family, whose scanner writes each side into its buffer, needs one
   for each side the job asks for (the front always, the rear with
   QUOR_JOB_REAR) and answers -102 for a NULL one before the document is
   fed. frontSize and rearSize get each image's byte size (8 + rows),
   codeLineLength the code line's length. The bits-per-pixel field of each
   given buffer is 1 afterwards, whatever the result. 0 done, or a status
   above. */
QUORAPI int RIVUZadaMemory(int job, RawImage* front, int* frontSize, RawImage* rear, int* rearSize, char* codeLine,
                           int* codeLineLength);

/* The same with gray (4- or 8-bit by "Acq: Gray 256 lev.") or colour
   (24-bit while QUOR_PARAM_FRONT_COLOUR / QUOR_PARAM_REAR_COLOUR is on)
   images: a side in colour on the RK200 family needs
   QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR bytes. `format` (QUOR_FORMAT_BMP or
   QUOR_FORMAT_JPEG) only tells the device how to deliver the image; the
   buffers get RawImages. With "Pad Top" or "Pad Bottom" above 0 each image
   gets that many white rows, within the same room (-552 when they do not
   fit or the image is below 500 pixels wide: the images are not
   delivered, the code line is). */
QUORAPI int RIVUZadaMemoryGray(int job, RawImage* front, int* frontSize, RawImage* rear, int* rearSize, char* codeLine,
                               int* codeLineLength, int format);

/* Writes a 1-bit RawImage the caller holds as a Group 4 TIFF file (with
   the empty code-line tag while "TIFF Micr Tag" is on), put in place
   whole. 1; -103 NULL or a bad name; -105 the file cannot be created;
   -232 an image that is not 1 bit or has no pixels, or a failed write;
   an "MD:" name: the memory writer's result (-552 outside the library's
   memory). */
QUORAPI int QUORCompressImage(const char* file, const RawImage* image);
/* Writes a 4-, 8- or 24-bit RawImage as a BMP (QUOR_FORMAT_BMP) or JPEG
   (QUOR_FORMAT_JPEG, quality QUOR_PARAM_JPEG_QUALITY) file. 0 or more;
   -103 NULL or a bad name; -104 another format, an image without a size
   or of another depth (checked before the file is made); -105 the file
   cannot be created; -232 the file cannot be put in place. */
QUORAPI int QUORCompressImageGray(const char* file, const RawImage* image, int format);

/* --- Statistics (quordevice(3)) --- */

/* Writes one record of a statistics file (<serial>.ZRN in the system
   folder, kept while "Statistics" is on) as text, appended to textFile;
   recordOffset 0 is the newest record. The offset of the next (older)
   record; -1 the statistics file does not open; -708 a short read, or a
   record whose length reaches past the end of the file. */
QUORAPI int QUORStatisticsText(const char* statisticsFile, int recordOffset, const char* textFile);
/* Writes the newest record as an XML file, put in place whole: the record
   length (7987); -1 the statistics file does not open; -708 a short read,
   or a record whose length reaches past the end of the file (no file is
   written then). Bytes of a damaged text field that XML has no character
   for are written as '?'. */
QUORAPI int QUORStatisticsXML(const char* statisticsFile, const char* xmlFile);

/* --- RK200-family calls (quordevice(3)) --- */

/* Registers `function` for the status mask (one of ten slots; the same
   mask again replaces its function, a NULL function frees the slot). A
   STAT_MICRRDY callback runs on every code-line event, a VBMICR callback
   once per scan when the code line arrives, both with STAT_MICRRDY as
   the flags; another mask runs once when the device status comes to hold
   all its bits. Callbacks run inside the library's waits, on the caller's
   thread. 1; -608 all ten slots in use; a device error. */
QUORAPI int funcSetUpCallBack(uint32_t mask, QUORCallBack function);
/* The device's current code line into buffer (size bytes, at least 1),
   cut to size - 1 characters: for a callback. 0. */
QUORAPI int funcRK200GetMICR(char* buffer, int size);
/* Cleaning mode on (1) or off (0): 1; -102 another value; -552 a model
   other than 230, 440, 240 and 215; a device error. */
QUORAPI int ZRNCleanMode(int on);
/* The pocket of the current document (with the sorter on): 1; -220 a jam;
   a device error. */
QUORAPI int ZRNSetPocket(int pocket);
/* Franks the document with the device's three values (while
   "FrankerMode" is 3; otherwise nothing is done): 1, or a device error. */
QUORAPI int ZRNFrankDocument(int a, int b, int c);
/* Batch printing: from now on every document gets the text of the printf
   format `format` (one integer conversion) with a counter that starts at
   counterStart and steps by `step`, at `position` with the device's
   flags. NULL or empty switches batch printing off (0). The first text's
   print result; a device error. */
QUORAPI int ZRNBatchPrint(const char* format, int position, int flags, int counterStart, int step);
/* The same, the text drawn with a font into a bitmap (height, offsets,
   bold, italic, fontName; an empty fontName prints plain text). */
QUORAPI int ZRNBatchPrintBMP(const char* format, int position, int flags, int counterStart, int step, int textHeight,
                             int xOffset, int yOffset, int bold, int italic, const char* fontName);
/* The counter's wrap: when it reaches `limit` it starts again at `reset`;
   equal values switch wrapping off. 0. */
QUORAPI int ZRNBatchPrintWrap(int limit, int reset);
/* The counter value of the last text printed. */
QUORAPI int ZRNBatchPrintCounter(void);

/* --- Printer, sorter and device calls of both families (quordevice(3)) ---
   The print, font and sorter calls answer -124 before QUORInit. */

/* Print data for the ink-jet printer: kind QUOR_PARAM_PRINT_STRING (34) a
   text printed at `position` on every document, QUOR_PARAM_LOGO_FILE (35)
   the name of a BMP logo, 60 a text in the downloaded printer font. 1 or 0;
   -102 no text (NULL) or another kind, on either family, before anything
   reaches the device; -106, -120 the logo cannot be read; a device
   error. */
QUORAPI int funcRK400SetPrint(int kind, int position, const char* text);
/* Clears the print area (the device's own two values; the RK200 family
   clears the text at position a): the device's result, 0 done. */
QUORAPI int funcRK400ClearPrint(int a, int b);
/* The printer font from `file` (a and b are not used); on the RK200
   family and model 440 the ASCII font RK200_IJAsciiFont.bin is copied into
   the Windows folder. 0 or 1; -600 the font cannot be opened; a device
   error. */
QUORAPI int funcRK400SetLoadFont(int a, int b, const char* file);
/* The sorter's rule: algorithm 0 to 9 and its two strings (NULL keeps a
   string). The last store's result (0 on the RK200 family); -102 an
   algorithm outside 0 to 9. */
QUORAPI int funcRK400SetSorter(int algorithm, const char* string1, const char* string2);
/* The destination pocket of the current document: 1, or a device
   error. */
QUORAPI int RK400SetPocket(int pocket);
/* Downloads the firmware file into the scanner: 1 done; 0 no scanner of
   either family; a device error. */
QUORAPI int funcDownLoadFirmWare(const char* file);
/* The scanner's run time and document counters: 0, or a device error. */
QUORAPI int funcRK400GetScannerRunInfo(int* runTime, int* documents);

/* --- Image windows and image files (quorimage(3)) --- */

/* Opens image window 1 or 2 as a child filling `parent` (a window of the
   platform layer). 0; -108 another number; -109 open already; -110 it
   cannot be created. */
QUORAPI short QUORStartImageWindow(QUORWindow parent, short number);
/* Closes image window 1 or 2: 0; -108 another number; -111 not open. */
QUORAPI short QUORlose(short number);
/* Fits image window 1 or 2 to its parent: 0; -108 another number or not
   open. */
QUORAPI short QUORSizeImageWindow(short number);
/* Shows page `page` (from 1) of an image file (TIFF, JPEG, BMP, GIF, PCX)
   in image window 1 or 2; an empty name clears it. 0; -108 no such open
   window; -112 the image cannot be shown. */
QUORAPI short QUORSetImageMultPage(const char* name, short page, short number);
/* The pages of an image file: 1 for a file that is not a TIFF; -105 it
   does not open; -106 no memory. */
QUORAPI int QUORGetPageCount(const char* name);

/* --- TIFF files and gray levels (quorimage(3)) ---
   The TIFF calls work on bilevel single-strip pages, the form the library
   writes. The two that change a file in place (QUORCombineTIFFS's target,
   QUORPatchMicrTag) refuse a name that is a symbolic link (-103): a link
   is never written through. */

/* Appends page 1 of `source` to `target` as its new last page. 0; -103 a
   file does not open, the target's name is a symbolic link, or both names
   reach one file; -104 a page that is not bilevel and single-strip, a
   source page with a value readers refuse (a width or length of 0, rows
   beyond its strip, an Orientation outside 1 to 8, ...), or a broken
   target; -106; -107 a file shorter than 64 bytes; -233 a write failed
   (the target is cut back to what it was). */
QUORAPI short QUORCombineTIFFS(const char* target, const char* source);
/* Reads the private code-line tag (34604) of page `page` into buffer, of
   `length` bytes (at least 16), always NUL-terminated. 0; -315 no tag, no
   such page, a file that cannot be read, no buffer. */
QUORAPI short QUORGetMicrTag(const char* file, short page, char* buffer, short length);
/* Writes `output` as a copy of the page with the code-line tag set to the
   first `length` characters of `text`. 1; -318 both names reach one file;
   -316 the page cannot be loaded; -317 the tag cannot be set (the copy is
   written with the tags as they were); -319 the output cannot be
   written. */
QUORAPI short QUORSetMicrTag(const char* file, short page, const char* text, short length,
                             const char* output);
/* Patches the code-line tag in place in a file the library wrote (its
   512-byte header): `length` 0 to 69 characters of `text`. 0, also when the
   file is not one of the library's or the length is out of range (it then
   stays as it was); -103 the file does not open or its name is a symbolic
   link; -106; -107 the rewrite failed. */
QUORAPI short QUORPatchMicrTag(const char* file, const char* text, short length);
/* Writes `output` as page 1 of `source` cut to its black pixels and framed
   with a white border borderPercent of the box wide (0 to 25; -1 the whole
   page without a border); the new page's width is rounded up to a
   multiple of 8 pixels with white. 1; -102 a percentage outside -1 to 25;
   -103 for every other failure (the output stays as it was). */
QUORAPI short QUORAddTIFFBorder(const char* source, const char* output, short borderPercent);
/* Stretches or clips the gray levels of a 4- or 8-bit RawImage in place
   between iMin and iMax (0 to 255; with iHist set, offsets to the levels
   the image's histogram gives); with iSpread set the levels between are
   stretched. 1; -552 no image or another depth (untouched). */
QUORAPI int QUORGraySaturate(RawImage* image, int iMin, int iMax, int iSpread, int iHist);

/* --- Image quality (quoriqa(3)) --- */

/* The standard cheque sizes the quality tests measure against (empty at
   start: the size test fails until they are set): `count` (1 to 32) widths
   and heights in tenths of an inch, and the tolerance. 0; -552 a count out
   of range or a missing array (the table is then empty). */
QUORAPI int SetStandardCheckSizeTable(int count, const int* widths, const int* heights, int tolerance);
/* One entry (index 0 to 31) and the table's count (0 to 32): 0; -552. */
QUORAPI int SetStandardCheckSizes(int count, int index, int width, int height, int tolerance);
/* Compares two images' sizes (two RawImages, else two files): 0 same, 1
   the widths differ, 2 the heights differ by more than the tolerance
   (tenths of an inch); -552 bad arguments or a file that cannot be read. */
QUORAPI int IQACompareImageSizes(const RawImage* first, const char* firstFile, const RawImage* second,
                                 const char* secondFile, int toleranceTenths);
/* The graded calls: `mask` the tests to run (QUOR_IQA_TEST_* bits), the
   limits of the speckle, code-line grade and corner failures, the code
   line with its optical read and confidence digits (each may be NULL), the
   endorsement band (first row, last row, character height, least marks)
   and the results record (the caller's IQAResults, NULL not to keep them).
   They answer the failed tests as QUOR_IQA_FAILED_* bits (0 all passed),
   or -103 when the image did not load. */
/* A Group 4 TIFF file (page from 1) or "MD:" memory TIFF; with writeBack
   set the cleaned page is written to outputFile (which may be `file`). */
QUORAPI int IQAStatusFile(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask, int maxSpeckles,
                          int minQuality, int maxCorner, const char* codeLine, const char* opticalLine,
                          const char* confidences, int endorseFirstRow, int endorseLastRow, int endorseCharHeight,
                          int endorseMinMarks, IQAResults* results);
/* A 1-, 4- or 8-bit RawImage; with writeBack set it becomes the cleaned
   1-bit image in place (its width rounded up to a multiple of 8), and an
   image of another depth is refused. */
QUORAPI int IQAStatusMem(RawImage* image, int writeBack, uint32_t mask, int maxSpeckles, int minQuality, int maxCorner,
                         const char* codeLine, const char* opticalLine, const char* confidences, int endorseFirstRow,
                         int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                         IQAResults* results);
/* IQAStatusFile into the library's own record, read with
   IQAGetStoredResult. */
QUORAPI int IQAStatusFileStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                                int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                                const char* opticalLine, const char* confidences, int endorseFirstRow, int endorseLastRow,
                                int endorseCharHeight, int endorseMinMarks);
/* Slot 0 to 31 of the library's own record; -1 outside. */
QUORAPI int IQAGetStoredResult(int slot);
/* The gray contrast and focus of a 4- or 8-bit RawImage (else of the image
   file, decoded to gray) with mask bit QUOR_IQA_TEST_CONTRAST_FOCUS, then
   the black-and-white tests of the other bits: the failed bits; -1 the
   file does not open; 3 the decoder does not start; -2 no memory or the
   image cannot be decoded; -103 the black-and-white load failed. */
QUORAPI int IQAStatusGray(const char* file, RawImage* image, uint32_t mask, int maxSpeckles, int minQuality, int maxCorner,
                          const char* codeLine, const char* opticalLine, const char* confidences, int endorseFirstRow,
                          int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                          IQAResults* results);
/* IQAStatusGray on the file into the library's own record; page,
   writeBack and outputFile are not used. */
QUORAPI int IQAStatusGrayStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                                int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                                const char* opticalLine, const char* confidences, int endorseFirstRow, int endorseLastRow,
                                int endorseCharHeight, int endorseMinMarks);
/* A packed bitmap (a 40-byte header, its colour table, rows bottom-up)
   loaded for the tests at 200 dpi: 0; -105 no pixel rows; 4 no memory. */
QUORAPI int LoadIQAMemoryFromDIB(const void* dib);
/* A suspected double feed tested on the front image's packed bitmap: 1
   confirmed, 0 accepted, 2 no memory or the temporary image not written,
   3 its optical read failed, 5 the optical read differs from the code
   line in more than three characters, -103 the bitmap not loaded. codeLine
   (writable, NUL-terminated) may be corrected in place. */
QUORAPI int IQAStatusCombTopEdge(const void* frontDib, char* codeLine);

/* --- Endorsement bitmaps (quordevice(3)) ---
   One endorsement bitmap is built at a time for the ink-jet printer of a
   scanner type or model (QUOR_TYPE_*, QUOR_MODEL_*): started, drawn into,
   optionally doubled or inverted, then finished as a file or a bitmap. */

/* Starts an empty bitmap `width` pixels wide (rounded up to a multiple of
   32, at least 224): 1; -701 an unknown type; -702 one exists already, or
   memory short. */
QUORAPI int CheckEndorsementStart(int scannerType, int width);
/* Draws `text` (lines split at CR or LF) with the font face, height,
   bold and italic at x, y: 1; -706 no bitmap started. */
QUORAPI int CheckEndorsementText(int scannerType, int fontHeight, int x, int y, int bold, int italic, const char* fontFace,
                                 const char* text);
/* Every row becomes its left half at double width (the argument is not
   used): 0; -702 no bitmap. */
QUORAPI int CheckEndorsementDoubleWidth(int reserved);
/* Inverts the bitmap (textOnly: only the text drawn last): 0; -702. */
QUORAPI int CheckEndorsementInvert(int textOnly);
/* Finishes the bitmap as the printer of the type wants it and writes it
   as a 1-bit BMP file; the bitmap is released. 1; -701 an unknown type;
   -703 memory short; -704 no bitmap or the file not written. */
QUORAPI int CheckEndorsementEnd(int scannerType, const char* file);
/* Finishes it as a 1-bit packed bitmap in a block of the library's memory,
   or NULL. The C interface has no call to read or free that block: a
   caller of this header finishes with CheckEndorsementEnd. */
QUORAPI QUORMemory CheckEndorsementEndhDIB(int scannerType);
/* Writes top-first rows (1 bit (width + 7) / 8 bytes a row, 4 bits
   (width + 1) / 2, 8 bits width; `rows` of them) as a BMP file with a gray
   table and the two resolutions in dpi. 0; -202 the file cannot be
   created; -201 no memory; -203 a short write; -552 another depth, no
   pixels or a size of 0 or less. */
QUORAPI int RawToBMP(const char* file, const unsigned char* pixels, int width, int rows, int bitsPerPixel, int xDpi,
                     int yDpi);
/* Stamps `text` (lines split at CR or LF, at most 255 characters) into a
   1-, 4-, 8- or 24-bit RawImage at x, y (negative: from the right or bottom
   edge), turned by `rotation` (0 none, 1 a quarter turn clockwise, 2 a half
   turn, 3 anticlockwise), with a fill mode (0 solid, 1 to 4 patterns,
   value / 8 an outline's thickness) and a colour (red, green, blue; green
   is the gray level). 0 (also when nothing could be stamped); -102 the
   text measures nothing; -702 memory short; -552 no image. */
QUORAPI int ZRNVirtualEndorsement(RawImage* image, const char* text, int fontHeight, int x, int y, int bold, int italic,
                                  int rotation, int fillMode, int red, int green, int blue,
                                  const char* fontFace);

/* --- The best-image scan (zrnscan(3)) --- */
/* ZRNScan: one document scanned gray, its best black-and-white front found
   by the contrast search (or by its row of the expected documents), its
   images and results handed out. Every output is the caller's; each may be
   NULL (or an empty name) to skip it.
   - frontBlackWhiteFile, rearBlackWhiteFile: Group 4 TIFF files, or "MD:"
     names of blocks of the library's memory (below) that receive the whole
     TIFF file image (a 512-byte header, then the coded strip).
   - frontGrayFile, rearGrayFile: the gray (or colour) images at the
     resolution of QUOR_PARAM_JPEG_END_RESOLUTION as JPEG files (BMP with
     QUOR_ZRNSCAN_GRAY_AS_BMP, black-and-white TIFF with
     QUOR_ZRNSCAN_GRAY_AS_AREA), or "MD:" names of library blocks (a JPEG
     of at most 1 MB). With QUOR_ZRNSCAN_GRAY_TO_CALLER they are not names
     but blocks of the library's memory, into which each image is copied
     whole as a RawImage
     record: 8 + width x height bytes in 8-bit gray, 8 + 3 x width x height
     in colour (a 6 x 2.75 inch cheque: 660,008 bytes gray at 200 dpi,
     4,455,008 colour at 300 dpi). A buffer of the caller's own is refused
     with -552, since the library cannot know its size: get a block with
     ZRNScanAllocBuffer and free it with ZRNScanFreeBuffer. The call takes
     the block's address, or an "MD:" name of it ("MD:" and the address in
     decimal); such a block also serves the "MD:" names above.
     Every block given as an output must have, from the address given to
     its end, the room of the largest image the family delivers for the
     side, as the memory scan calls' buffers do:
     QUOR_MEMORY_IMAGE_BYTES_RK200 (QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR for
     a gray side whose colour parameter is on) or
     QUOR_MEMORY_IMAGE_BYTES_RK400; a smaller one is refused with -552
     before the feed, so that no document fails the call for want of room.
   - codeLine: at least 256 bytes; the code line handed out, NUL-terminated,
     at most 255 characters ("" when the call fails before the document is
     read; a call that fails once it was read, in a write for one, hands
     out the line the scan read, so that the caller knows which cheque went
     to the pocket).
   - qualityStatus: the document's quality status, 0 or more (0 a perfect
     front; the score of the kept front plus the additions for a short
     document, a dark rear, a reversed document, a weak CMC7 read, a double
     feed let through); -1 when the call failed before the front was made.
   - contrast: the contrast of the kept front: the edge threshold (200 to
     1000), the level of a fixed threshold (0 to 15), or 128 for the
     adaptive conversion.
   - documentStatus: an IQAResults record (128 bytes, quor_iqa.h), the
     quality results of the kept front with the rear's endorsement marks,
     the reversed flag and the rear's black percentage. Without a
     black-and-white front output no front is made or graded: its slots
     are all 0 (slot 9, 1 to 10 otherwise, too) and only slots 27, 30 and
     31 may be set.
   Every output is checked before the document is fed, so that a mistake
   leaves the cheque in the feeder: -103 a name longer than 255 characters,
   or two outputs naming one file; -105 a folder as the name, or a folder
   that is missing or cannot be written; -552 an "MD:" name, or a
   QUOR_ZRNSCAN_GRAY_TO_CALLER block, outside the library's memory or
   without the room above.
   Otherwise 0; -217 a double feed that parameter 7 at 2 lets through,
   answered after the outputs are set; -106 no memory for the work buffers; or the negative status of the
   scan (-212 the feeder is empty, -220 a jam, ...) or of a write (-233 a
   full disk, or a folder removed since the check). */
QUORAPI int ZRNScan(char* frontBlackWhiteFile, char* rearBlackWhiteFile, char* frontGrayFile, char* rearGrayFile,
                    char* codeLine, int* qualityStatus, int* contrast, IQAResults* documentStatus);
QUORAPI void* ZRNScanAllocBuffer(int bytes);                           /* a zero-filled library block, NULL for none */
QUORAPI void ZRNScanFreeBuffer(void* buffer);                          /* frees a ZRNScanAllocBuffer block */
/* Frees the best-image scan's work buffers (QUORExit does it too). */
QUORAPI void ZRNScanReleaseMemory(void);
/* Sets row `row` (1 to count) of the expected-document table of `count`
   rows (0 to 100; another count makes a new table, 0 empties it): the
   routing and account texts a code line is matched with (up to 15
   characters each), the method (1 to 3), min, contrast and the row's
   option bits. 0; -102 a count or row out of range, or a field replaced by
   its default; -106 no memory (the table is then empty). */
QUORAPI int ZRNScanExpectSet(int count, int row, const char* routing, const char* account, int method, int min,
                             int contrast, int options);
/* A side's virtual endorsement for the best-image scan (side 1 the front,
   2 the rear, 0 both off): a printf text format with one integer
   conversion for the counter, the counter and its increment, then as
   ZRNVirtualEndorsement. The second argument is not used. 1. */
QUORAPI int ZRNScanSetEndorsement(const char* text, int unused, int side, int counter, int increment, int fontHeight,
                                  int x, int y, int bold, int italic, int rotation, int fillMode, int red, int green,
                                  int blue, const char* fontFace);
/* The last best-image scan's optical code line and its confidence digits,
   each into 256 bytes (a NULL buffer is skipped): the line's length. */
QUORAPI int ZRNScanGetOCRMICR(char* text, char* confidences);

#ifdef __cplusplus
}
#endif

#endif /* QUORAPI_H */
