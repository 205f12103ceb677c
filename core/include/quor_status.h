/* The library's status codes: what every call of <quorapi.h> answers
   unless its comment says otherwise. Zero and positive values are success
   (several calls answer 1, some a count, a size or a value); every failure
   has a negative code of its own. QUORGetStatusText gives the text of any
   code ("Success" for zero and above), QUORGetStatusSeverity the weight a
   failure report gives it.

   These names are the library's own: it is built from this list, so a
   code here is the code the library answers. The text beside each code is
   what QUORGetStatusText answers for it. */
#ifndef QUOR_STATUS_H
#define QUOR_STATUS_H

/* --- Success --- */
#define QUOR_STATUS_OK 0                         /* "Success": done (the calls that answer 0) */
#define QUOR_STATUS_DONE 1                       /* "Success": done (the calls that answer 1) */

/* --- The SCSI manager --- */
#define QUOR_STATUS_GENERAL_ERROR (-1)           /* "General Quor Error" */
#define QUOR_STATUS_NO_SCSI_SCANNER (-2)         /* "No SCSI Scanner Device" */
#define QUOR_STATUS_OLD_SCSI_MANAGER (-3)        /* "Old SCSI Kivel Manager" */
#define QUOR_STATUS_SCSI_ILLEGAL_MODE (-4)       /* "SCSI Kivel Illegal Mode" */
#define QUOR_STATUS_NO_SCSI_MANAGER (-5)         /* "No SCSI Kivel Manager" */

/* --- The library's own checks --- */
#define QUOR_STATUS_NOT_INITIALISED (-100)       /* "Error Initializing Scanner": QUORInit has not succeeded */
#define QUOR_STATUS_BAD_JOB (-101)               /* "Error Bad Job": a job outside 1 to 7 */
#define QUOR_STATUS_BAD_PARAMETER (-102)         /* "Error Bad Parameter": an unknown id, a job of 2, 4 or 6, a bad argument */
#define QUOR_STATUS_BAD_FILE_NAME (-103)         /* "Error Bad File Name": missing, too long, or two names of one file */
#define QUOR_STATUS_UNSUPPORTED_IMAGE (-104)     /* "Error Unsupported Image Type -- Incompatiable DPI and Image Format" */
#define QUOR_STATUS_FILE_OPEN (-105)             /* "Error Opening File": a file or folder that cannot be opened or made */
#define QUOR_STATUS_NO_MEMORY (-106)             /* "Error Allocating Memory": memory short, or an image larger than its buffer */
#define QUOR_STATUS_FILE_READ_WRITE (-107)       /* "Error Reading/Writing File" */
#define QUOR_STATUS_BAD_WINDOW (-108)            /* "Invalid Window Specification": an image window other than 1 or 2 */
#define QUOR_STATUS_WINDOW_OPEN (-109)           /* "Error Opening Window": the image window is open already */
#define QUOR_STATUS_WINDOW_CREATE (-110)         /* "Error Creating Window" */
#define QUOR_STATUS_WINDOW_CLOSE (-111)          /* "Error Closing Window" */
#define QUOR_STATUS_IMAGE_DISPLAY (-112)         /* "Error Displaying Image" */
#define QUOR_STATUS_MEMORY_FREE (-113)           /* "Error Deallocating Memory" */
#define QUOR_STATUS_ALREADY_INITIALISED (-114)   /* "Error Library Already Initialized": QUORInit twice */
#define QUOR_STATUS_BMP_OPEN (-120)              /* "Error Opening BMP File": the ink-jet logo cannot be read */
#define QUOR_STATUS_STRING_TOO_LONG (-122)       /* "Error String Too Long" */
#define QUOR_STATUS_RK400_NOT_INITIALISED (-123) /* "Error RK400 Not Initialized" */
#define QUOR_STATUS_QUOR_NOT_INITIALISED (-124)  /* "Error QUOR Not Initialized": printer calls before QUORInit, no family */
#define QUOR_STATUS_SCANNER_MISSING (-125)       /* "Error Scanner Missing": no scanner was found */
#define QUOR_STATUS_NO_ZRN_SCANNER (-126)        /* "Error No ZRN Scanner" */

/* --- Scanning and the document path --- */
#define QUOR_STATUS_RAW_BMP_MEMORY (-201)        /* "Error Allocating Memory for BMP File" (RawToBMP) */
#define QUOR_STATUS_RAW_BMP_CREATE (-202)        /* "Error during SCSI communication"; RawToBMP: the file cannot be made */
#define QUOR_STATUS_RAW_BMP_WRITE (-203)         /* "Error during SCSI communication"; RawToBMP: a short write;
                                                    RK400 device code 62101 */
#define QUOR_STATUS_SCSI_COMMUNICATION_204 (-204) /* "Error during SCSI communication" */
#define QUOR_STATUS_SCSI_COMMUNICATION_205 (-205) /* "Error during SCSI communication"; RK400 device code 62108 */
#define QUOR_STATUS_SCSI_COMMUNICATION_206 (-206) /* "Error during SCSI communication"; RK400 device code 62118 */
#define QUOR_STATUS_SCSI_COMMUNICATION_207 (-207) /* "Error during SCSI communication"; RK400 device code 62116 */
#define QUOR_STATUS_SCSI_COMMUNICATION_208 (-208) /* "Error during SCSI communication" */
#define QUOR_STATUS_SCSI_COMMUNICATION_209 (-209) /* "Error during SCSI communication" */
#define QUOR_STATUS_END_OF_JOB (-210)            /* "Error End of Job" */
#define QUOR_STATUS_SCSI_COMMUNICATION (-211)    /* "Error during SCSI communication"; an RK400 device code without
                                                    a status of its own */
#define QUOR_STATUS_FEEDER_EMPTY (-212)          /* "Please Load More Documents -- Input Feeder is Empty"; never
                                                    reported as a failure (QUORIsReportedStatus) */
#define QUOR_STATUS_GENERAL_COMMUNICATION (-213) /* "Error General Communication"; an RK200 device error without a
                                                    status of its own */
#define QUOR_STATUS_CONFIG_FILE_MISSING (-214)   /* "Error Configuration File is missing" */
#define QUOR_STATUS_DOCUMENT_IN_TRACK (-215)     /* "Error Document Still In Paper Track" */
#define QUOR_STATUS_MISFEED (-216)               /* "Error Feeding Current Document" */
#define QUOR_STATUS_DOUBLE_FEED (-217)           /* "Error Double Feed Detected" */
#define QUOR_STATUS_TEMP_FILE (-218)             /* "Error Temporary File Creation" */
#define QUOR_STATUS_RESET_SCANNER (-219)         /* "Error Please Reset Scanner" */
#define QUOR_STATUS_JAM (-220)                   /* "Error Document Jam" */
#define QUOR_STATUS_DISK_ACCESS (-222)           /* "Error Disk Read/Write" */
#define QUOR_STATUS_MEMORY_ALLOCATION (-223)     /* "Error Memory Allocation" */
#define QUOR_STATUS_MEMORY_NOT_AVAILABLE (-224)  /* "Error Memory Not Available" */
#define QUOR_STATUS_MICR_PARSE (-227)            /* "Error MICR Parsing Error" */
#define QUOR_STATUS_GRAY_FORMAT (-230)           /* "Error GrayScale Image Format Not Support to Current File" */
#define QUOR_STATUS_ROTATE (-231)                /* "Error Rotating Image" */
#define QUOR_STATUS_COMPRESSION (-232)           /* "Error Compression or File Creation" */
#define QUOR_STATUS_DISK_WRITE (-233)            /* "Error Disk Read/Write": a short write, a file not put in place */
#define QUOR_STATUS_ROTATE_234 (-234)            /* "Error Rotating Image" */
#define QUOR_STATUS_PREVIOUS_JOB (-235)          /* "Error Document Scanned With The Previous Job": a cheque the
                                                    scanner took before the job or a setting of its images
                                                    changed, or whose parts stopped coming, handed out as far
                                                    as it was captured; the next call scans with the new job */

/* --- The TIFF code-line tag --- */
#define QUOR_STATUS_MICR_TAG_NOT_FOUND (-315)    /* "Error MICR Tag Not Found" */
#define QUOR_STATUS_NOT_TIFF (-316)              /* "Error Operation on Non-Tiff Image Not Supported" */
#define QUOR_STATUS_MICR_TAG_NOT_SET (-317)      /* "Error Setting MICR Tag In Tiff File" */
#define QUOR_STATUS_COPY_TO_ITSELF (-318)        /* "Error Copying File to Itself" */
#define QUOR_STATUS_MICR_TAG_NOT_WRITTEN (-319)  /* "Error Setting MICR Tag In Tiff File" */

/* --- Device conditions --- */
#define QUOR_STATUS_SCSI_COMMAND (-517)          /* "Error SCSI Command Failure"; RK400 device code 62117 */
#define QUOR_STATUS_MICR_READ (-521)             /* "Error MICR Read" */
#define QUOR_STATUS_NO_PRINT_HEAD (-523)         /* "Error No Print Head" */
#define QUOR_STATUS_RK400_DEVICE_ERROR (-524)    /* "Error RK400 Device Error 62024": the RK400's error bit 0x40 */
#define QUOR_STATUS_BAD_MICR (-525)              /* "Error Bad MICR" */
#define QUOR_STATUS_PRINTER_CLEAR (-526)         /* "Error Clearing Printer" */
#define QUOR_STATUS_PRINTER_LOAD (-527)          /* "Error Loading Printer" */
#define QUOR_STATUS_EJECT_FAILED (-542)          /* "Error Ejecting Document"; also RK400 device code 62109 */
#define QUOR_STATUS_CLEAR_ERRORS_FAILED (-549)   /* "Error Clearing Scanner Errors" */
#define QUOR_STATUS_MICR_TIMEOUT (-551)          /* "Error MICR Time Out" */
#define QUOR_STATUS_INVALID (-552)               /* "Error Bad Parameter": a value, image or model the call refuses,
                                                    an "MD:" name outside library memory */
#define QUOR_STATUS_NO_INK_JET_HEAD (-553)       /* "Error No Ink Jet Printer Head" */
#define QUOR_STATUS_BW_AT_100_DPI (-554)         /* "Error 100x100 DPI Scanning is Not Supported in B/W Mode" */
#define QUOR_STATUS_BAD_BITS_PER_PIXEL (-555)    /* "Error Bits per pixel Invalid" */
#define QUOR_STATUS_TOO_MANY_LINES (-556)        /* "Error Lines exceeds 3600" */
#define QUOR_STATUS_NO_INI_FILE (-557)           /* "Error Rivuzada.ini Not Found" */
#define QUOR_STATUS_NO_CONFIG_FILE (-558)        /* "Error Device Configuration File Cannot Be Opened": missing,
                                                    or it cannot be written whole */
#define QUOR_STATUS_CONFIG_FILE_IN_USE (-559)    /* "Error Device Configuration File In Use By Another Program":
                                                    another initialised program holds rk4cfg.tmp's folder */

/* --- Printer, device library and transport --- */
#define QUOR_STATUS_FONT_OPEN (-600)             /* "Error Opening Font File" */
#define QUOR_STATUS_FONT_READ (-601)             /* "Error Reading Font File" */
#define QUOR_STATUS_POCKET_TIMEOUT (-602)        /* "Error Pocket Selection Timeout" */
#define QUOR_STATUS_FLASH_WRITE (-603)           /* "Error Writing Flash Memory" */
#define QUOR_STATUS_HOST_SORT_TIMEOUT (-604)     /* "Error Host Sort Timeout" */
#define QUOR_STATUS_UNSUPPORTED (-605)           /* "Error Unsupported Function" */
#define QUOR_STATUS_CONFIG_CREATION (-606)       /* "Error Config Creation Problem" */
#define QUOR_STATUS_DOCUMENT_TOO_LONG (-607)     /* "Error Document Too Long"; also an RK200 front image smaller
                                                    than 200 x 132 pixels */
#define QUOR_STATUS_TOO_MANY_CALLBACKS (-608)    /* "Error All Ten Application Callbacks In Use" */
#define QUOR_STATUS_FORMAT_ERROR (-609)          /* "Error Format Error" */
#define QUOR_STATUS_NO_DATA (-610)               /* "Error No Data Available" */
#define QUOR_STATUS_UNKNOWN_CALIBRATION (-611)   /* "Error Unknown Calibration" */
#define QUOR_STATUS_ABORTED_CALIBRATION (-612)   /* "Error Aborted Calibration" */
#define QUOR_STATUS_FEEDER_STAMP (-613)          /* "Error Feeder Stamp" */
#define QUOR_STATUS_POST_MESSAGE (-614)          /* "Error Posting Message" */
#define QUOR_STATUS_GENERIC_TYPE (-615)          /* "Error Generic Type Error"; RK200 device error -1 */
#define QUOR_STATUS_DEVICE_NOT_VALID (-616)      /* "Error Device Not Valid"; RK200 device error -2 */
#define QUOR_STATUS_NO_USB_PORT (-617)           /* "Error No USB Port Available"; RK200 device error -3 */
#define QUOR_STATUS_NO_OPEN_DEVICE (-618)        /* "Error No Open Device"; RK200 device error -4 */
#define QUOR_STATUS_NO_CONNECTION (-619)         /* "Error No Connection"; RK200 device error -5 */
#define QUOR_STATUS_DEVICE_CALLBACKS (-620)      /* "Error Too Many Callback Functions"; RK200 device error 1 */
#define QUOR_STATUS_DOCUMENT_IN_TRANSPORT (-622) /* "Error Document In Transport": a condition bit of the RK200
                                                    status; also RK200 device error 5 */
#define QUOR_STATUS_NO_DEVICE_LIBRARY (-643)     /* "Error RK400 Device Library Not Loaded" */
#define QUOR_STATUS_DEVICE_CONDITION (-644)      /* "Error Scanner Reports a Device Condition" (RK200 status) */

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

/* --- Endorsement bitmaps and the statistics file --- */
#define QUOR_STATUS_ENDORSEMENT_TYPE (-701)        /* "Error Endorsement for Unknown Scanner Type" */
#define QUOR_STATUS_ENDORSEMENT_MEMORY (-702)      /* "Error Endorsement Bitmap Not Available": none started, one
                                                      there already, or memory short */
#define QUOR_STATUS_ENDORSEMENT_TURN_MEMORY (-703) /* "Error Turning Endorsement Bitmap" */
#define QUOR_STATUS_ENDORSEMENT_NOT_WRITTEN (-704) /* "Error Writing Endorsement Bitmap" */
#define QUOR_STATUS_ENDORSEMENT_NO_BITMAP (-706)   /* "Error Drawing Endorsement Text" */
#define QUOR_STATUS_STATISTICS_OPEN (-707)         /* "Error Opening Statistics File" */
#define QUOR_STATUS_STATISTICS_SHORT_READ (-708)   /* "Error Reading Statistics File" */
#define QUOR_STATUS_STATISTICS_SHORT_WRITE (-709)  /* "Error Writing Statistics File" */

/* QUORGetStatusSeverity: the weight a failure report gives a code. */
#define QUOR_SEVERITY_NOTICE 1     /* -212, the empty feeder */
#define QUOR_SEVERITY_MINOR 3      /* -216, a misfeed */
#define QUOR_SEVERITY_DOCUMENT 5   /* -217, -220, -227, -235: the document, not the scanner */
#define QUOR_SEVERITY_ERROR 10     /* every other code */

#endif /* QUOR_STATUS_H */
