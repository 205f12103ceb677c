/* The library's status codes: what every call of <quorapi.h> answers
   unless its comment says otherwise. Zero and positive values are success
   (several calls answer 1, some a count, a size or a value); every failure
   has a negative code of its own. QUORGetStatusText gives the text of any
   code ("Success" for zero and above), QUORGetStatusSeverity the weight a
   failure report gives it.

   These names are the library's own: it is built from this list, so a
   code here is the code the library answers. Each group of codes is
   followed by the texts of its failures, which QUOR_STATUS_TEXTS at the
   end gathers into the library's one list of texts (see there). */
#ifndef QUOR_STATUS_H
#define QUOR_STATUS_H

/* --- Success --- */
#define QUOR_STATUS_OK 0                         /* "Success": done (the calls that answer 0) */
#define QUOR_STATUS_DONE 1                       /* "Success": done (the calls that answer 1) */

/* --- The SCSI manager --- */
#define QUOR_STATUS_GENERAL_ERROR (-1)
#define QUOR_STATUS_NO_SCSI_SCANNER (-2)
#define QUOR_STATUS_OLD_SCSI_MANAGER (-3)
#define QUOR_STATUS_SCSI_ILLEGAL_MODE (-4)
#define QUOR_STATUS_NO_SCSI_MANAGER (-5)

#define QUOR_STATUS_TEXTS_SCSI(TABLE, OTHER) \
  TABLE(QUOR_STATUS_GENERAL_ERROR, QUOR_SEVERITY_ERROR, "General Quor Error") \
  TABLE(QUOR_STATUS_NO_SCSI_SCANNER, QUOR_SEVERITY_ERROR, "No SCSI Scanner Device") \
  TABLE(QUOR_STATUS_OLD_SCSI_MANAGER, QUOR_SEVERITY_ERROR, "Old SCSI Kivel Manager") \
  TABLE(QUOR_STATUS_SCSI_ILLEGAL_MODE, QUOR_SEVERITY_ERROR, "SCSI Kivel Illegal Mode") \
  TABLE(QUOR_STATUS_NO_SCSI_MANAGER, QUOR_SEVERITY_ERROR, "No SCSI Kivel Manager")

/* --- The library's own checks --- */
#define QUOR_STATUS_NOT_INITIALISED (-100)       /* QUORInit has not succeeded */
#define QUOR_STATUS_BAD_JOB (-101)               /* a job outside 1 to 7 */
#define QUOR_STATUS_BAD_PARAMETER (-102)         /* an unknown id, a job of 2, 4 or 6, a bad argument */
#define QUOR_STATUS_BAD_FILE_NAME (-103)         /* missing, too long, or two names of one file */
#define QUOR_STATUS_UNSUPPORTED_IMAGE (-104)
#define QUOR_STATUS_FILE_OPEN (-105)             /* a file or folder that cannot be opened or made */
#define QUOR_STATUS_NO_MEMORY (-106)             /* memory short, or an image larger than its buffer */
#define QUOR_STATUS_FILE_READ_WRITE (-107)
#define QUOR_STATUS_BAD_WINDOW (-108)            /* an image window other than 1 or 2 */
#define QUOR_STATUS_WINDOW_OPEN (-109)           /* the image window is open already */
#define QUOR_STATUS_WINDOW_CREATE (-110)
#define QUOR_STATUS_WINDOW_CLOSE (-111)
#define QUOR_STATUS_IMAGE_DISPLAY (-112)
#define QUOR_STATUS_MEMORY_FREE (-113)
#define QUOR_STATUS_ALREADY_INITIALISED (-114)   /* QUORInit twice */
#define QUOR_STATUS_BMP_OPEN (-120)              /* the ink-jet logo cannot be read */
#define QUOR_STATUS_STRING_TOO_LONG (-122)
#define QUOR_STATUS_RK400_NOT_INITIALISED (-123)
#define QUOR_STATUS_QUOR_NOT_INITIALISED (-124)  /* printer calls before QUORInit, no family */
#define QUOR_STATUS_SCANNER_MISSING (-125)       /* no scanner was found */
#define QUOR_STATUS_NO_ZRN_SCANNER (-126)

#define QUOR_STATUS_TEXTS_CHECKS(TABLE, OTHER) \
  TABLE(QUOR_STATUS_NOT_INITIALISED, QUOR_SEVERITY_ERROR, "Error Initializing Scanner") \
  TABLE(QUOR_STATUS_BAD_JOB, QUOR_SEVERITY_ERROR, "Error Bad Job") \
  TABLE(QUOR_STATUS_BAD_PARAMETER, QUOR_SEVERITY_ERROR, "Error Bad Parameter") \
  TABLE(QUOR_STATUS_BAD_FILE_NAME, QUOR_SEVERITY_ERROR, "Error Bad File Name") \
  TABLE(QUOR_STATUS_UNSUPPORTED_IMAGE, QUOR_SEVERITY_ERROR, \
        "Error Unsupported Image Type -- Incompatiable DPI and Image Format") \
  TABLE(QUOR_STATUS_FILE_OPEN, QUOR_SEVERITY_ERROR, "Error Opening File") \
  TABLE(QUOR_STATUS_NO_MEMORY, QUOR_SEVERITY_ERROR, "Error Allocating Memory") \
  TABLE(QUOR_STATUS_FILE_READ_WRITE, QUOR_SEVERITY_ERROR, "Error Reading/Writing File") \
  TABLE(QUOR_STATUS_BAD_WINDOW, QUOR_SEVERITY_ERROR, "Invalid Window Specification") \
  TABLE(QUOR_STATUS_WINDOW_OPEN, QUOR_SEVERITY_ERROR, "Error Opening Window") \
  TABLE(QUOR_STATUS_WINDOW_CREATE, QUOR_SEVERITY_ERROR, "Error Creating Window") \
  TABLE(QUOR_STATUS_WINDOW_CLOSE, QUOR_SEVERITY_ERROR, "Error Closing Window") \
  TABLE(QUOR_STATUS_IMAGE_DISPLAY, QUOR_SEVERITY_ERROR, "Error Displaying Image") \
  TABLE(QUOR_STATUS_MEMORY_FREE, QUOR_SEVERITY_ERROR, "Error Deallocating Memory") \
  OTHER(QUOR_STATUS_ALREADY_INITIALISED, "Error Library Already Initialized") \
  TABLE(QUOR_STATUS_BMP_OPEN, QUOR_SEVERITY_ERROR, "Error Opening BMP File") \
  TABLE(QUOR_STATUS_STRING_TOO_LONG, QUOR_SEVERITY_ERROR, "Error String Too Long") \
  TABLE(QUOR_STATUS_RK400_NOT_INITIALISED, QUOR_SEVERITY_ERROR, "Error RK400 Not Initialized") \
  TABLE(QUOR_STATUS_QUOR_NOT_INITIALISED, QUOR_SEVERITY_ERROR, "Error QUOR Not Initialized") \
  TABLE(QUOR_STATUS_SCANNER_MISSING, QUOR_SEVERITY_ERROR, "Error Scanner Missing") \
  TABLE(QUOR_STATUS_NO_ZRN_SCANNER, QUOR_SEVERITY_ERROR, "Error No ZRN Scanner")

/* --- Scanning and the document path --- */
#define QUOR_STATUS_RAW_BMP_MEMORY (-201)        /* RawToBMP: memory short */
#define QUOR_STATUS_RAW_BMP_CREATE (-202)        /* RawToBMP: the file cannot be made */
#define QUOR_STATUS_RAW_BMP_WRITE (-203)         /* RawToBMP: a short write; RK400 device code 62101 */
#define QUOR_STATUS_SCSI_COMMUNICATION_204 (-204)
#define QUOR_STATUS_SCSI_COMMUNICATION_205 (-205) /* RK400 device code 62108 */
#define QUOR_STATUS_SCSI_COMMUNICATION_206 (-206) /* RK400 device code 62118 */
#define QUOR_STATUS_SCSI_COMMUNICATION_207 (-207) /* RK400 device code 62116 */
#define QUOR_STATUS_SCSI_COMMUNICATION_208 (-208)
#define QUOR_STATUS_SCSI_COMMUNICATION_209 (-209)
#define QUOR_STATUS_END_OF_JOB (-210)
#define QUOR_STATUS_SCSI_COMMUNICATION (-211)    /* an RK400 device code without a status of its own */
#define QUOR_STATUS_FEEDER_EMPTY (-212)          /* never reported as a failure (QUORIsReportedStatus) */
#define QUOR_STATUS_GENERAL_COMMUNICATION (-213) /* an RK200 device error without a status of its own */
#define QUOR_STATUS_CONFIG_FILE_MISSING (-214)
#define QUOR_STATUS_DOCUMENT_IN_TRACK (-215)
#define QUOR_STATUS_MISFEED (-216)
#define QUOR_STATUS_DOUBLE_FEED (-217)
#define QUOR_STATUS_TEMP_FILE (-218)
#define QUOR_STATUS_RESET_SCANNER (-219)
#define QUOR_STATUS_JAM (-220)
#define QUOR_STATUS_DISK_ACCESS (-222)
#define QUOR_STATUS_MEMORY_ALLOCATION (-223)
#define QUOR_STATUS_MEMORY_NOT_AVAILABLE (-224)
#define QUOR_STATUS_MICR_PARSE (-227)
#define QUOR_STATUS_GRAY_FORMAT (-230)
#define QUOR_STATUS_ROTATE (-231)
#define QUOR_STATUS_COMPRESSION (-232)
#define QUOR_STATUS_DISK_WRITE (-233)            /* a short write, a file not put in place */
#define QUOR_STATUS_ROTATE_234 (-234)
#define QUOR_STATUS_PREVIOUS_JOB (-235)          /* a cheque the scanner took before the job or a setting of its
                                                    images changed, or whose parts stopped coming, handed out as
                                                    far as it was captured; the next call scans with the new job */

#define QUOR_STATUS_TEXTS_DOCUMENT(TABLE, OTHER) \
  OTHER(QUOR_STATUS_RAW_BMP_MEMORY, "Error Allocating Memory for BMP File") \
  TABLE(QUOR_STATUS_RAW_BMP_CREATE, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_RAW_BMP_WRITE, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_SCSI_COMMUNICATION_204, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_SCSI_COMMUNICATION_205, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_SCSI_COMMUNICATION_206, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_SCSI_COMMUNICATION_207, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_SCSI_COMMUNICATION_208, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_SCSI_COMMUNICATION_209, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_END_OF_JOB, QUOR_SEVERITY_ERROR, "Error End of Job") \
  TABLE(QUOR_STATUS_SCSI_COMMUNICATION, QUOR_SEVERITY_ERROR, "Error during SCSI communication") \
  TABLE(QUOR_STATUS_FEEDER_EMPTY, QUOR_SEVERITY_NOTICE, "Please Load More Documents -- Input Feeder is Empty") \
  TABLE(QUOR_STATUS_GENERAL_COMMUNICATION, QUOR_SEVERITY_ERROR, "Error General Communication") \
  TABLE(QUOR_STATUS_CONFIG_FILE_MISSING, QUOR_SEVERITY_ERROR, "Error Configuration File is missing") \
  TABLE(QUOR_STATUS_DOCUMENT_IN_TRACK, QUOR_SEVERITY_ERROR, "Error Document Still In Paper Track") \
  TABLE(QUOR_STATUS_MISFEED, QUOR_SEVERITY_MINOR, "Error Feeding Current Document") \
  TABLE(QUOR_STATUS_DOUBLE_FEED, QUOR_SEVERITY_DOCUMENT, "Error Double Feed Detected") \
  TABLE(QUOR_STATUS_TEMP_FILE, QUOR_SEVERITY_ERROR, "Error Temporary File Creation") \
  TABLE(QUOR_STATUS_RESET_SCANNER, QUOR_SEVERITY_ERROR, "Error Please Reset Scanner") \
  TABLE(QUOR_STATUS_JAM, QUOR_SEVERITY_DOCUMENT, "Error Document Jam") \
  TABLE(QUOR_STATUS_DISK_ACCESS, QUOR_SEVERITY_ERROR, "Error Disk Read/Write") \
  TABLE(QUOR_STATUS_MEMORY_ALLOCATION, QUOR_SEVERITY_ERROR, "Error Memory Allocation") \
  TABLE(QUOR_STATUS_MEMORY_NOT_AVAILABLE, QUOR_SEVERITY_ERROR, "Error Memory Not Available") \
  TABLE(QUOR_STATUS_MICR_PARSE, QUOR_SEVERITY_DOCUMENT, "Error MICR Parsing Error") \
  TABLE(QUOR_STATUS_GRAY_FORMAT, QUOR_SEVERITY_ERROR, "Error GrayScale Image Format Not Support to Current File") \
  TABLE(QUOR_STATUS_ROTATE, QUOR_SEVERITY_ERROR, "Error Rotating Image") \
  TABLE(QUOR_STATUS_COMPRESSION, QUOR_SEVERITY_ERROR, "Error Compression or File Creation") \
  TABLE(QUOR_STATUS_DISK_WRITE, QUOR_SEVERITY_ERROR, "Error Disk Read/Write") \
  TABLE(QUOR_STATUS_ROTATE_234, QUOR_SEVERITY_ERROR, "Error Rotating Image") \
  TABLE(QUOR_STATUS_PREVIOUS_JOB, QUOR_SEVERITY_DOCUMENT, "Error Document Scanned With The Previous Job")

/* --- The TIFF code-line tag --- */
#define QUOR_STATUS_MICR_TAG_NOT_FOUND (-315)
#define QUOR_STATUS_NOT_TIFF (-316)
#define QUOR_STATUS_MICR_TAG_NOT_SET (-317)
#define QUOR_STATUS_COPY_TO_ITSELF (-318)
#define QUOR_STATUS_MICR_TAG_NOT_WRITTEN (-319)

#define QUOR_STATUS_TEXTS_MICR_TAG(TABLE, OTHER) \
  TABLE(QUOR_STATUS_MICR_TAG_NOT_FOUND, QUOR_SEVERITY_ERROR, "Error MICR Tag Not Found") \
  TABLE(QUOR_STATUS_NOT_TIFF, QUOR_SEVERITY_ERROR, "Error Operation on Non-Tiff Image Not Supported") \
  TABLE(QUOR_STATUS_MICR_TAG_NOT_SET, QUOR_SEVERITY_ERROR, "Error Setting MICR Tag In Tiff File") \
  TABLE(QUOR_STATUS_COPY_TO_ITSELF, QUOR_SEVERITY_ERROR, "Error Copying File to Itself") \
  TABLE(QUOR_STATUS_MICR_TAG_NOT_WRITTEN, QUOR_SEVERITY_ERROR, "Error Setting MICR Tag In Tiff File")

/* --- Device conditions --- */
#define QUOR_STATUS_SCSI_COMMAND (-517)          /* RK400 device code 62117 */
#define QUOR_STATUS_MICR_READ (-521)
#define QUOR_STATUS_NO_PRINT_HEAD (-523)
#define QUOR_STATUS_RK400_DEVICE_ERROR (-524)    /* the RK400's error bit 0x40 */
#define QUOR_STATUS_BAD_MICR (-525)
#define QUOR_STATUS_PRINTER_CLEAR (-526)
#define QUOR_STATUS_PRINTER_LOAD (-527)
#define QUOR_STATUS_EJECT_FAILED (-542)          /* also RK400 device code 62109 */
#define QUOR_STATUS_CLEAR_ERRORS_FAILED (-549)
#define QUOR_STATUS_MICR_TIMEOUT (-551)
#define QUOR_STATUS_INVALID (-552)               /* a value, image or model the call refuses, an "MD:" name
                                                    outside library memory */
#define QUOR_STATUS_NO_INK_JET_HEAD (-553)
#define QUOR_STATUS_BW_AT_100_DPI (-554)
#define QUOR_STATUS_BAD_BITS_PER_PIXEL (-555)
#define QUOR_STATUS_TOO_MANY_LINES (-556)
#define QUOR_STATUS_NO_INI_FILE (-557)
#define QUOR_STATUS_NO_CONFIG_FILE (-558)        /* missing, or it cannot be written whole */
#define QUOR_STATUS_CONFIG_FILE_IN_USE (-559)    /* another initialised program holds rk4cfg.tmp's folder */

#define QUOR_STATUS_TEXTS_DEVICE(TABLE, OTHER) \
  TABLE(QUOR_STATUS_SCSI_COMMAND, QUOR_SEVERITY_ERROR, "Error SCSI Command Failure") \
  TABLE(QUOR_STATUS_MICR_READ, QUOR_SEVERITY_ERROR, "Error MICR Read") \
  TABLE(QUOR_STATUS_NO_PRINT_HEAD, QUOR_SEVERITY_ERROR, "Error No Print Head") \
  OTHER(QUOR_STATUS_RK400_DEVICE_ERROR, "Error RK400 Device Error 62024") \
  TABLE(QUOR_STATUS_BAD_MICR, QUOR_SEVERITY_ERROR, "Error Bad MICR") \
  TABLE(QUOR_STATUS_PRINTER_CLEAR, QUOR_SEVERITY_ERROR, "Error Clearing Printer") \
  TABLE(QUOR_STATUS_PRINTER_LOAD, QUOR_SEVERITY_ERROR, "Error Loading Printer") \
  OTHER(QUOR_STATUS_EJECT_FAILED, "Error Ejecting Document") \
  OTHER(QUOR_STATUS_CLEAR_ERRORS_FAILED, "Error Clearing Scanner Errors") \
  TABLE(QUOR_STATUS_MICR_TIMEOUT, QUOR_SEVERITY_ERROR, "Error MICR Time Out") \
  TABLE(QUOR_STATUS_INVALID, QUOR_SEVERITY_ERROR, "Error Bad Parameter") \
  TABLE(QUOR_STATUS_NO_INK_JET_HEAD, QUOR_SEVERITY_ERROR, "Error No Ink Jet Printer Head") \
  TABLE(QUOR_STATUS_BW_AT_100_DPI, QUOR_SEVERITY_ERROR, "Error 100x100 DPI Scanning is Not Supported in B/W Mode") \
  TABLE(QUOR_STATUS_BAD_BITS_PER_PIXEL, QUOR_SEVERITY_ERROR, "Error Bits per pixel Invalid") \
  TABLE(QUOR_STATUS_TOO_MANY_LINES, QUOR_SEVERITY_ERROR, "Error Lines exceeds 3600") \
  OTHER(QUOR_STATUS_NO_INI_FILE, "Error Rivuzada.ini Not Found") \
  OTHER(QUOR_STATUS_NO_CONFIG_FILE, "Error Device Configuration File Cannot Be Opened") \
  OTHER(QUOR_STATUS_CONFIG_FILE_IN_USE, "Error Device Configuration File In Use By Another Program")

/* --- Printer, device library and transport --- */
#define QUOR_STATUS_FONT_OPEN (-600)
#define QUOR_STATUS_FONT_READ (-601)
#define QUOR_STATUS_POCKET_TIMEOUT (-602)
#define QUOR_STATUS_FLASH_WRITE (-603)
#define QUOR_STATUS_HOST_SORT_TIMEOUT (-604)
#define QUOR_STATUS_UNSUPPORTED (-605)
#define QUOR_STATUS_CONFIG_CREATION (-606)
#define QUOR_STATUS_DOCUMENT_TOO_LONG (-607)     /* also an RK200 front image smaller than 200 x 132 pixels */
#define QUOR_STATUS_TOO_MANY_CALLBACKS (-608)
#define QUOR_STATUS_FORMAT_ERROR (-609)
#define QUOR_STATUS_NO_DATA (-610)
#define QUOR_STATUS_UNKNOWN_CALIBRATION (-611)
#define QUOR_STATUS_ABORTED_CALIBRATION (-612)
#define QUOR_STATUS_FEEDER_STAMP (-613)
#define QUOR_STATUS_POST_MESSAGE (-614)
#define QUOR_STATUS_GENERIC_TYPE (-615)          /* RK200 device error -1 */
#define QUOR_STATUS_DEVICE_NOT_VALID (-616)      /* RK200 device error -2 */
#define QUOR_STATUS_NO_USB_PORT (-617)           /* RK200 device error -3 */
#define QUOR_STATUS_NO_OPEN_DEVICE (-618)        /* RK200 device error -4 */
#define QUOR_STATUS_NO_CONNECTION (-619)         /* RK200 device error -5 */
#define QUOR_STATUS_DEVICE_CALLBACKS (-620)      /* RK200 device error 1 */
#define QUOR_STATUS_DOCUMENT_IN_TRANSPORT (-622) /* a condition bit of the RK200 status while scanning is off;
                                                    also RK200 device error 5 */
#define QUOR_STATUS_NO_DEVICE_LIBRARY (-643)
#define QUOR_STATUS_DEVICE_CONDITION (-644)      /* a condition bit of the RK200 status */

#define QUOR_STATUS_TEXTS_TRANSPORT(TABLE, OTHER) \
  TABLE(QUOR_STATUS_FONT_OPEN, QUOR_SEVERITY_ERROR, "Error Opening Font File") \
  TABLE(QUOR_STATUS_FONT_READ, QUOR_SEVERITY_ERROR, "Error Reading Font File") \
  TABLE(QUOR_STATUS_POCKET_TIMEOUT, QUOR_SEVERITY_ERROR, "Error Pocket Selection Timeout") \
  TABLE(QUOR_STATUS_FLASH_WRITE, QUOR_SEVERITY_ERROR, "Error Writing Flash Memory") \
  TABLE(QUOR_STATUS_HOST_SORT_TIMEOUT, QUOR_SEVERITY_ERROR, "Error Host Sort Timeout") \
  TABLE(QUOR_STATUS_UNSUPPORTED, QUOR_SEVERITY_ERROR, "Error Unsupported Function") \
  TABLE(QUOR_STATUS_CONFIG_CREATION, QUOR_SEVERITY_ERROR, "Error Config Creation Problem") \
  TABLE(QUOR_STATUS_DOCUMENT_TOO_LONG, QUOR_SEVERITY_ERROR, "Error Document Too Long") \
  OTHER(QUOR_STATUS_TOO_MANY_CALLBACKS, "Error All Ten Application Callbacks In Use") \
  TABLE(QUOR_STATUS_FORMAT_ERROR, QUOR_SEVERITY_ERROR, "Error Format Error") \
  TABLE(QUOR_STATUS_NO_DATA, QUOR_SEVERITY_ERROR, "Error No Data Available") \
  TABLE(QUOR_STATUS_UNKNOWN_CALIBRATION, QUOR_SEVERITY_ERROR, "Error Unknown Calibration") \
  TABLE(QUOR_STATUS_ABORTED_CALIBRATION, QUOR_SEVERITY_ERROR, "Error Aborted Calibration") \
  TABLE(QUOR_STATUS_FEEDER_STAMP, QUOR_SEVERITY_ERROR, "Error Feeder Stamp") \
  TABLE(QUOR_STATUS_POST_MESSAGE, QUOR_SEVERITY_ERROR, "Error Posting Message") \
  TABLE(QUOR_STATUS_GENERIC_TYPE, QUOR_SEVERITY_ERROR, "Error Generic Type Error") \
  TABLE(QUOR_STATUS_DEVICE_NOT_VALID, QUOR_SEVERITY_ERROR, "Error Device Not Valid") \
  TABLE(QUOR_STATUS_NO_USB_PORT, QUOR_SEVERITY_ERROR, "Error No USB Port Available") \
  TABLE(QUOR_STATUS_NO_OPEN_DEVICE, QUOR_SEVERITY_ERROR, "Error No Open Device") \
  TABLE(QUOR_STATUS_NO_CONNECTION, QUOR_SEVERITY_ERROR, "Error No Connection") \
  TABLE(QUOR_STATUS_DEVICE_CALLBACKS, QUOR_SEVERITY_ERROR, "Error Too Many Callback Functions") \
  OTHER(QUOR_STATUS_DOCUMENT_IN_TRANSPORT, "Error Document In Transport") \
  OTHER(QUOR_STATUS_NO_DEVICE_LIBRARY, "Error RK400 Device Library Not Loaded") \
  OTHER(QUOR_STATUS_DEVICE_CONDITION, "Error Scanner Reports a Device Condition")

/* The RK200 device library's own error numbers without a status of their
   own above; each reads "Error RK200 Device Error <number>". */
#define QUOR_STATUS_RK200_ERROR_2 (-621)
#define QUOR_STATUS_RK200_ERROR_6 (-623)
#define QUOR_STATUS_RK200_ERROR_8 (-624)
#define QUOR_STATUS_RK200_ERROR_12 (-625)
#define QUOR_STATUS_RK200_ERROR_13 (-626)
#define QUOR_STATUS_RK200_ERROR_20 (-627)
#define QUOR_STATUS_RK200_ERROR_21 (-628)
#define QUOR_STATUS_RK200_ERROR_22 (-629)
#define QUOR_STATUS_RK200_ERROR_24 (-630)
#define QUOR_STATUS_RK200_ERROR_29 (-631)
#define QUOR_STATUS_RK200_ERROR_30 (-632)
#define QUOR_STATUS_RK200_ERROR_31 (-633)
#define QUOR_STATUS_RK200_ERROR_87 (-634)
#define QUOR_STATUS_RK200_ERROR_1114 (-635)
#define QUOR_STATUS_RK200_ERROR_1117 (-636)
#define QUOR_STATUS_RK200_ERROR_1154 (-637)
#define QUOR_STATUS_RK200_ERROR_1157 (-638)
#define QUOR_STATUS_RK200_ERROR_1164 (-639)
#define QUOR_STATUS_RK200_ERROR_1167 (-640)
#define QUOR_STATUS_RK200_ERROR_1247 (-641)
#define QUOR_STATUS_RK200_ERROR_1248 (-642)

#define QUOR_STATUS_TEXTS_RK200_ERRORS(TABLE, OTHER) \
  OTHER(QUOR_STATUS_RK200_ERROR_2, "Error RK200 Device Error 2") \
  OTHER(QUOR_STATUS_RK200_ERROR_6, "Error RK200 Device Error 6") \
  OTHER(QUOR_STATUS_RK200_ERROR_8, "Error RK200 Device Error 8") \
  OTHER(QUOR_STATUS_RK200_ERROR_12, "Error RK200 Device Error 12") \
  OTHER(QUOR_STATUS_RK200_ERROR_13, "Error RK200 Device Error 13") \
  OTHER(QUOR_STATUS_RK200_ERROR_20, "Error RK200 Device Error 20") \
  OTHER(QUOR_STATUS_RK200_ERROR_21, "Error RK200 Device Error 21") \
  OTHER(QUOR_STATUS_RK200_ERROR_22, "Error RK200 Device Error 22") \
  OTHER(QUOR_STATUS_RK200_ERROR_24, "Error RK200 Device Error 24") \
  OTHER(QUOR_STATUS_RK200_ERROR_29, "Error RK200 Device Error 29") \
  OTHER(QUOR_STATUS_RK200_ERROR_30, "Error RK200 Device Error 30") \
  OTHER(QUOR_STATUS_RK200_ERROR_31, "Error RK200 Device Error 31") \
  OTHER(QUOR_STATUS_RK200_ERROR_87, "Error RK200 Device Error 87") \
  OTHER(QUOR_STATUS_RK200_ERROR_1114, "Error RK200 Device Error 1114") \
  OTHER(QUOR_STATUS_RK200_ERROR_1117, "Error RK200 Device Error 1117") \
  OTHER(QUOR_STATUS_RK200_ERROR_1154, "Error RK200 Device Error 1154") \
  OTHER(QUOR_STATUS_RK200_ERROR_1157, "Error RK200 Device Error 1157") \
  OTHER(QUOR_STATUS_RK200_ERROR_1164, "Error RK200 Device Error 1164") \
  OTHER(QUOR_STATUS_RK200_ERROR_1167, "Error RK200 Device Error 1167") \
  OTHER(QUOR_STATUS_RK200_ERROR_1247, "Error RK200 Device Error 1247") \
  OTHER(QUOR_STATUS_RK200_ERROR_1248, "Error RK200 Device Error 1248")

/* The RK400 device library's result codes without a status of their own
   above; each reads "Error RK400 Device Error <code>". */
#define QUOR_STATUS_RK400_CODE_62104 (-516)
#define QUOR_STATUS_RK400_CODE_62042 (-518)
#define QUOR_STATUS_RK400_CODE_62043 (-519)
#define QUOR_STATUS_RK400_CODE_62044 (-520)
#define QUOR_STATUS_RK400_CODE_62006 (-522)
#define QUOR_STATUS_RK400_CODE_62113 (-528)
#define QUOR_STATUS_RK400_CODE_62112 (-529)
#define QUOR_STATUS_RK400_CODE_62111 (-540)
#define QUOR_STATUS_RK400_CODE_62110 (-541)
#define QUOR_STATUS_RK400_CODE_62102 (-543)
#define QUOR_STATUS_RK400_CODE_62107 (-544)
#define QUOR_STATUS_RK400_CODE_62103 (-545)
#define QUOR_STATUS_RK400_CODE_62105 (-546)
#define QUOR_STATUS_RK400_CODE_62106 (-547)
#define QUOR_STATUS_RK400_CODE_62100 (-548)
#define QUOR_STATUS_RK400_CODE_62007 (-550)

#define QUOR_STATUS_TEXTS_RK400_CODES(TABLE, OTHER) \
  OTHER(QUOR_STATUS_RK400_CODE_62104, "Error RK400 Device Error 62104") \
  OTHER(QUOR_STATUS_RK400_CODE_62042, "Error RK400 Device Error 62042") \
  OTHER(QUOR_STATUS_RK400_CODE_62043, "Error RK400 Device Error 62043") \
  OTHER(QUOR_STATUS_RK400_CODE_62044, "Error RK400 Device Error 62044") \
  OTHER(QUOR_STATUS_RK400_CODE_62006, "Error RK400 Device Error 62006") \
  OTHER(QUOR_STATUS_RK400_CODE_62113, "Error RK400 Device Error 62113") \
  OTHER(QUOR_STATUS_RK400_CODE_62112, "Error RK400 Device Error 62112") \
  OTHER(QUOR_STATUS_RK400_CODE_62111, "Error RK400 Device Error 62111") \
  OTHER(QUOR_STATUS_RK400_CODE_62110, "Error RK400 Device Error 62110") \
  OTHER(QUOR_STATUS_RK400_CODE_62102, "Error RK400 Device Error 62102") \
  OTHER(QUOR_STATUS_RK400_CODE_62107, "Error RK400 Device Error 62107") \
  OTHER(QUOR_STATUS_RK400_CODE_62103, "Error RK400 Device Error 62103") \
  OTHER(QUOR_STATUS_RK400_CODE_62105, "Error RK400 Device Error 62105") \
  OTHER(QUOR_STATUS_RK400_CODE_62106, "Error RK400 Device Error 62106") \
  OTHER(QUOR_STATUS_RK400_CODE_62100, "Error RK400 Device Error 62100") \
  OTHER(QUOR_STATUS_RK400_CODE_62007, "Error RK400 Device Error 62007")

/* --- Endorsement bitmaps and the statistics file --- */
#define QUOR_STATUS_ENDORSEMENT_TYPE (-701)
#define QUOR_STATUS_ENDORSEMENT_MEMORY (-702)    /* none started, one there already, or memory short */
#define QUOR_STATUS_ENDORSEMENT_TURN_MEMORY (-703)
#define QUOR_STATUS_ENDORSEMENT_NOT_WRITTEN (-704)
#define QUOR_STATUS_ENDORSEMENT_NO_BITMAP (-706)
#define QUOR_STATUS_STATISTICS_OPEN (-707)
#define QUOR_STATUS_STATISTICS_SHORT_READ (-708)
#define QUOR_STATUS_STATISTICS_SHORT_WRITE (-709)

#define QUOR_STATUS_TEXTS_FILES(TABLE, OTHER) \
  OTHER(QUOR_STATUS_ENDORSEMENT_TYPE, "Error Endorsement for Unknown Scanner Type") \
  OTHER(QUOR_STATUS_ENDORSEMENT_MEMORY, "Error Endorsement Bitmap Not Available") \
  OTHER(QUOR_STATUS_ENDORSEMENT_TURN_MEMORY, "Error Turning Endorsement Bitmap") \
  OTHER(QUOR_STATUS_ENDORSEMENT_NOT_WRITTEN, "Error Writing Endorsement Bitmap") \
  OTHER(QUOR_STATUS_ENDORSEMENT_NO_BITMAP, "Error Drawing Endorsement Text") \
  OTHER(QUOR_STATUS_STATISTICS_OPEN, "Error Opening Statistics File") \
  OTHER(QUOR_STATUS_STATISTICS_SHORT_READ, "Error Reading Statistics File") \
  OTHER(QUOR_STATUS_STATISTICS_SHORT_WRITE, "Error Writing Statistics File")

/* QUOR_STATUS_TEXTS(TABLE, OTHER): the text of every failure code above,
   one row a code, by the groups above. TABLE(code, severity, text) stands
   for a code of the failure report's table, whose text and severity the
   report gives (QUORIsKnownStatus answers 1); OTHER(code, text) for a code
   outside it, which the report gives as "Unknown Error" of severity
   QUOR_SEVERITY_ERROR. QUORGetStatusText, QUORGetStatusSeverity and
   QUORIsKnownStatus answer from this list; a program that keeps a table
   of its own can build it from the list, e.g.

     #define ROW(code, severity, text) {code, text},
     #define OTHER_ROW(code, text) {code, text},
     static const struct { int code; const char* text; } texts[] = {
         QUOR_STATUS_TEXTS(ROW, OTHER_ROW)};

   The report's table is the TABLE rows in this order. */
#define QUOR_STATUS_TEXTS(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_SCSI(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_CHECKS(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_DOCUMENT(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_MICR_TAG(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_DEVICE(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_TRANSPORT(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_RK200_ERRORS(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_RK400_CODES(TABLE, OTHER) \
  QUOR_STATUS_TEXTS_FILES(TABLE, OTHER)

/* QUORGetStatusSeverity: the weight a failure report gives a code. */
#define QUOR_SEVERITY_NOTICE 1     /* -212, the empty feeder */
#define QUOR_SEVERITY_MINOR 3      /* -216, a misfeed */
#define QUOR_SEVERITY_DOCUMENT 5   /* -217, -220, -227, -235: the document, not the scanner */
#define QUOR_SEVERITY_ERROR 10     /* every other code */

#endif /* QUOR_STATUS_H */
