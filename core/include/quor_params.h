/* The numbered parameters: every id QUORSetParam, QUORGetParam,
   QUORSetParamString and QUORGetParamString know, and the values that some
   of them take. The library is built from this list, so an id here is one
   the store has.

   Most parameters are read from rivuzada.ini by QUORInit and QUORReadConfig
   and written back by QUORWriteConfig; the comment gives the key of
   section "ACQ. SETUP" (or of the section named) that sets it. Setting an
   integer parameter carries the change to the device's configuration at
   once (see quorparam(3)); the integer calls need a scanner (-125 before a
   successful QUORInit), the string calls do not. */
#ifndef QUOR_PARAMS_H
#define QUOR_PARAMS_H

/* --- Integer parameters --- */

/* The code line. */
#define QUOR_PARAM_MICR_ENABLE 1             /* "MICR: Enable"; set by each scan from its job */
#define QUOR_PARAM_MICR_FONT 2               /* "MICR: Font": QUOR_MICR_FONT_* */
#define QUOR_PARAM_MICR_START 14             /* "MICR: Initial pos.", below QUOR_PARAM_MICR_END */
#define QUOR_PARAM_MICR_END 71               /* "MICR: End pos." */
#define QUOR_PARAM_MICR_FORMAT 107           /* "MICR: Format": QUOR_MICR_FORMAT_* */
#define QUOR_PARAM_EDGE_MICR_SETTING 115     /* "EdgeMicrSetting" */
#define QUOR_PARAM_OCR_MICR_VERIFY 116       /* "OCR MICR Verify": 0 off, else the optical check of the code line */
#define QUOR_PARAM_OCR_MICR_VERIFY_LOG 117   /* "OCR MICR Verify Log": debug output bits 2, 4, 8 */
#define QUOR_PARAM_MICR_GRAY_THRESHOLD 118   /* "MICR Gray Threshold" of the optical check on gray images */
#define QUOR_PARAM_MICR_HONG_KONG_RULES 142  /* "MICR HongKong Rules" */
#define QUOR_PARAM_MICR_LOW_CONFIDENCE 157   /* "MICR Low Confidence" */
#define QUOR_PARAM_AMERICAN_MICR_RULES 179   /* "American MICR Rules" */
#define QUOR_PARAM_MICR_PARSE_ERROR_TEST 180 /* "MICR Parse Error Test": 1 makes a line with more than two ':' or
                                                ';' fail with -227 */
#define QUOR_PARAM_SKIP_MICR_DROP_OUT 187    /* "Skip MICR Drop Out Test" */
#define QUOR_PARAM_MICR_GAIN 193             /* "MICR Gain (x0.01)", sent to the device at once */
#define QUOR_PARAM_MICR_AGC 194              /* "MICR AGC", sent to the device at once */

/* The image. */
#define QUOR_PARAM_RESOLUTION 6              /* "Acq: Resolution": QUOR_RESOLUTION_* */
#define QUOR_PARAM_FRONT_THRESHOLD 11        /* "Acq: Front B/W threshold", 0 to 15 (8 the default) */
#define QUOR_PARAM_REAR_THRESHOLD 12         /* "Acq: Rear B/W threshold", 0 to 15 */
#define QUOR_PARAM_CLIP_RIGHT 19             /* "Acq: Img Right" */
#define QUOR_PARAM_CLIP_BOTTOM 20            /* "Acq: Img Bottom" */
#define QUOR_PARAM_CLIP_LEFT 21              /* "Acq: Img Left" */
#define QUOR_PARAM_CLIP_TOP 22               /* "Acq: Img Top" */
#define QUOR_PARAM_GRAY 23                   /* "Acq: Gray": 1 gray, 0 black and white; set by each scan */
#define QUOR_PARAM_CROP 36                   /* "Image: Crop": 1 the dark margin is cut off */
#define QUOR_PARAM_ROTATE 37                 /* "Image: Rotate": 1 RK400-family images a quarter turn */
#define QUOR_PARAM_FRONT_ONLY 42             /* "Acq: Front only"; set by each scan from its job */
#define QUOR_PARAM_FRONT_REAR 43             /* "Acq: Front + Rear"; set by each scan from its job */
#define QUOR_PARAM_GRAY_256 45               /* "Acq: Gray 256 lev.": 1 8-bit gray, 0 4-bit gray */
#define QUOR_PARAM_IMG_FORMAT 54             /* "IMG_Format" */
#define QUOR_PARAM_IMAGE_FORMAT 92           /* the RK400 device's image form, set by each scan */
#define QUOR_PARAM_TIFF_MICR_TAG 105         /* "TIFF Micr Tag": 1 each TIFF carries the empty code-line tag */
#define QUOR_PARAM_CROP_THRESHOLD 108        /* "Crop Threshold" of the RK200 auto-crop */
#define QUOR_PARAM_JPEG_QUALITY 110          /* "JPEG Quality", 5 to 95 */
#define QUOR_PARAM_FRONT_COLOUR 119          /* RK200 CONFIG "FRONT_IMG Color": QUOR_COLOUR_* */
#define QUOR_PARAM_FRONT_RED 120             /* RK200 CONFIG "FRONT_IMG RED Intensity" */
#define QUOR_PARAM_FRONT_GREEN 121           /* RK200 CONFIG "FRONT_IMG GREEN Intensity" */
#define QUOR_PARAM_FRONT_BLUE 122            /* RK200 CONFIG "FRONT_IMG BLU Intensity" */
#define QUOR_PARAM_FRONT_BOTTOM 123          /* RK200 CONFIG "FRONT_IMG Bottom" */
#define QUOR_PARAM_FRONT_TOP 124             /* RK200 CONFIG "FRONT_IMG Top" */
#define QUOR_PARAM_FRONT_CONTRAST 125        /* RK200 CONFIG "FRONT_IMG Contrast" */
#define QUOR_PARAM_REAR_COLOUR 126           /* RK200 CONFIG "REAR_IMG Color": QUOR_COLOUR_* */
#define QUOR_PARAM_REAR_RED 127              /* RK200 CONFIG "REAR_IMG RED Intensity" */
#define QUOR_PARAM_REAR_GREEN 128            /* RK200 CONFIG "REAR_IMG GREEN Intensity" */
#define QUOR_PARAM_REAR_BLUE 129             /* RK200 CONFIG "REAR_IMG BLU Intensity" */
#define QUOR_PARAM_REAR_BOTTOM 130           /* RK200 CONFIG "REAR_IMG Bottom" */
#define QUOR_PARAM_REAR_TOP 131              /* RK200 CONFIG "REAR_IMG Top" */
#define QUOR_PARAM_REAR_CONTRAST 132         /* RK200 CONFIG "REAR_IMG Contrast" */
#define QUOR_PARAM_THRESHOLD_RED_FILTER 171  /* "Threshold Red Filter" */
#define QUOR_PARAM_PAD_BOTTOM 189            /* "Pad Bottom": white rows added below a gray memory image */
#define QUOR_PARAM_PAD_TOP 190               /* "Pad Top": white rows added above a gray memory image */

/* Two-colour light ("DOUBLE LIGHT SOURCE"). */
#define QUOR_PARAM_FRONT_RIDO 61             /* "Front: RIDO en." */
#define QUOR_PARAM_FRONT_OUT_FORMAT 62       /* "Front: out format" */
#define QUOR_PARAM_FRONT_INTENSITY_SHARE 63  /* "Front: intensity share" */
#define QUOR_PARAM_FRONT_CLIP_THRESHOLD 64   /* "Front: clip threshold" */
#define QUOR_PARAM_FRONT_LIGHT_THRESHOLD 65  /* "Front: B/W threshold" */
#define QUOR_PARAM_REAR_RIDO 66              /* "Rear: RIDO en." */
#define QUOR_PARAM_REAR_OUT_FORMAT 67        /* "Rear: out format" */
#define QUOR_PARAM_REAR_INTENSITY_SHARE 68   /* "Rear: intensity share" */
#define QUOR_PARAM_REAR_CLIP_THRESHOLD 69    /* "Rear: clip threshold" */
#define QUOR_PARAM_REAR_LIGHT_THRESHOLD 70   /* "Rear: B/W threshold" */

/* The transport and the devices on it. */
#define QUOR_PARAM_BADGE_READER 3            /* "Devices: Badge reader" */
#define QUOR_PARAM_ENDORSER 4                /* "Devices: Endorser" */
#define QUOR_PARAM_DOUBLE_FEED 7             /* "Acq: Doc.thickness": double-feed detection; 2 hands a double
                                                feed's outputs back with -217 */
#define QUOR_PARAM_INK_JET 31                /* "Devices: Ink-Jet printer" */
#define QUOR_PARAM_SORTER 32                 /* "Devices: Sorter" */
#define QUOR_PARAM_PRINT_BMP 33              /* "Print file:": 1 the printer prints the logo bitmap */
#define QUOR_PARAM_SORTER_ALGORITHM 39       /* "Sorter: Algorithm", 0 to 9 */
#define QUOR_PARAM_EXTERNAL_READER 47        /* "Devices: External reader" */
#define QUOR_PARAM_SORTER_INPUT 49           /* "Sorter: Input" */
#define QUOR_PARAM_MANUAL_FEED 51            /* "Manual Feed" */
#define QUOR_PARAM_DSP 55                    /* "Devices: DSP" */
#define QUOR_PARAM_AUX_READER_TYPE 72        /* "Ext.reader: type" */
#define QUOR_PARAM_AUX_READER_FONT 73        /* "Ext.reader: font" */
#define QUOR_PARAM_AUX_READER_START 74       /* "Ext.reader: initial pos." */
#define QUOR_PARAM_AUX_READER_END 75         /* "Ext.reader: end pos." */
#define QUOR_PARAM_AUX_READER_BAUD 76        /* "Ext.reader: baud-rate" */
#define QUOR_PARAM_AUX_READER_PARITY 77      /* "Ext.reader: parity" */
#define QUOR_PARAM_AUX_READER_CHAR_LENGTH 78 /* "Ext.reader: char length" */
#define QUOR_PARAM_AUX_READER_STOP_BIT 79    /* "Ext.reader: stop-bit" */
#define QUOR_PARAM_SORTER_STRING_START 80    /* "Sorter: Init.string pos." */
#define QUOR_PARAM_SORTER_STRING_END 81      /* "Sorter: End string pos." */
#define QUOR_PARAM_EJECT_POCKET 82           /* "Sorter: Eject Pocket" */
#define QUOR_PARAM_PRINTER_START 84          /* "Printer: Initial pos." */
#define QUOR_PARAM_PRINTER_SELECTION 85      /* "Printer: Selection" */
#define QUOR_PARAM_PRINTER_INTENSITY 86      /* "Printer: Intensity" */
#define QUOR_PARAM_PRINTER_XPIXELD 87        /* "Printer: Xpixeld" */
#define QUOR_PARAM_PRINTER_CLEAN_44 88       /* "Printer: Clean 44" */
#define QUOR_PARAM_PRINTER_CLEAN_18 89       /* "Printer: Clean 18" */
#define QUOR_PARAM_PRINTER_CLEAN_6 90        /* "Printer: Clean 6" */
#define QUOR_PARAM_PRINTER_CLEAN_2 91        /* "Printer: Clean 2" */
#define QUOR_PARAM_RS232_MODE 93             /* "RS232: Mode" */
#define QUOR_PARAM_RS232_BAUD 94             /* "RS232: Baud-rate" */
#define QUOR_PARAM_RS232_PARITY 95           /* "RS232: Parity" */
#define QUOR_PARAM_RS232_CHAR_LENGTH 96      /* "RS232: Char length" */
#define QUOR_PARAM_RS232_STOP_BIT 97         /* "RS232: Stop bit" */
#define QUOR_PARAM_DOUBLE_FEED_LENGTH 98     /* "Double feed: length" */
#define QUOR_PARAM_DLL_VERBOSE 99            /* the RK400 device library's "DLL Verbose" */
#define QUOR_PARAM_IMAGE_MEMORY 100          /* the RK400 device library's "Image memory dimension" */
#define QUOR_PARAM_PRINTER_BMP_LOAD_ONCE 106 /* "Printer BMP Load Once" */
#define QUOR_PARAM_IMAGE_WAIT 109            /* "Image Wait": how long a scan waits for a document, ms */
#define QUOR_PARAM_ENABLE_SCAN 111           /* "Enable Scan": 1 scanning stays on between documents */
#define QUOR_PARAM_PRINT_POS 114             /* the ink-jet logo's position */
#define QUOR_PARAM_DOUBLE_FEED_DELAY 133     /* "Double feed: delay" */
#define QUOR_PARAM_RECONNECT_DELAY 139       /* "Reconnect Delay": how long a silent RK200 is reread, ms */
#define QUOR_PARAM_PRINTER_INTENSITY_12 140  /* "Printer: Intensity12" */
#define QUOR_PARAM_PRINTER_XPIXELD_12 141    /* "Printer: Xpixeld12" */
#define QUOR_PARAM_PHOTO_WHITE_THRESHOLD 143 /* "PHOTO OUT White Threshold" */
#define QUOR_PARAM_PHOTO_WHITE_TOLERANCE 144 /* "PHOTO OUT White Tolerance" */
#define QUOR_PARAM_PHOTO_ENABLE 145          /* "PHOTO OUT Enable" */
#define QUOR_PARAM_SCAN_BATCH 160            /* "SCANBATCH Enable": batch scanning (models 230, 440, 240) */
#define QUOR_PARAM_FEED_SOLENOID_MODE 161    /* "Feed Solenoid Mode" */
#define QUOR_PARAM_LOW_LEVEL_DEBUG 162       /* "Low Level Debug" */
#define QUOR_PARAM_SPEED 163                 /* "RK230_65": 100 full speed, 65 or 35; lowered once, then it stays */
#define QUOR_PARAM_CHECK_PRINT_CARTRIDGE 164 /* "Check Print Cartridge" */
#define QUOR_PARAM_USB1 168                  /* "USB1" */
#define QUOR_PARAM_VIRTUAL_ENDORSEMENT 170   /* "Virtual Endorsement": bit 1 the front, bit 2 the rear */
#define QUOR_PARAM_BLINK_TIME 181            /* "Additional Blink Time", ms */
#define QUOR_PARAM_INPUT_FEEDER_BEEP 183     /* "Input Feeder Beep" */
#define QUOR_PARAM_FORCE_EJECT 184           /* "Force Eject" */
#define QUOR_PARAM_LATE_JAM_TEST 185         /* "Late Jam Test" */
#define QUOR_PARAM_SCAN_MODE 191             /* "SCAN Mode", sent to the device at once */
#define QUOR_PARAM_NO_LATE_ZE30_JAM_TEST 195 /* "Disable Late ZE30 Jam Test" */
#define QUOR_PARAM_FRANKER_MODE 196          /* "FrankerMode" */
#define QUOR_PARAM_FRANKER_BAD_QTY 197       /* "FrankerSmartModeBadQtyAllowed" */
#define QUOR_PARAM_FRANK_RIGHT_MARGIN 198    /* "Frank Right Margin" */
#define QUOR_PARAM_FRANK_LENGTH 199          /* "Frank Length" */

/* The SCSI connection (section "SCSI"). */
#define QUOR_PARAM_ADAPTERS 101              /* "Adapters": how many adapters are probed */
#define QUOR_PARAM_TARGET_ID 102             /* "Target ID" of the RK400-family scanner */
#define QUOR_PARAM_ADAPTER_ID 103            /* "Adapter ID" of the RK400-family scanner */

/* The library itself. */
#define QUOR_PARAM_FILE_NAMES_TERMINATED 104 /* "FileNamesTerminated": 0 a file name ends at its first blank,
                                                else it is used whole */
#define QUOR_PARAM_STATISTICS 134            /* "Statistics": 1 the statistics file is kept */
#define QUOR_PARAM_LOG_LEVEL 165             /* "Delay RK200": the API log's level, 0 none, 1, 2, 3 more */
#define QUOR_PARAM_LOG_MESSAGES 166          /* "Log Messages": 1 the API log also goes to quorapi.log */
#define QUOR_PARAM_SCANNER_MODEL 167         /* the model found: QUOR_MODEL_* */
#define QUOR_PARAM_DOCUMENT_STATUS 169       /* read only: the RK200 family's document status */
#define QUOR_PARAM_DISABLE_SCANNING 178      /* above 0: scanning is switched off at once (nothing stored) */
#define QUOR_PARAM_KIVEL_ENABLE 182          /* ZRNSCAN "Kivel Enable": the monitoring library */
#define QUOR_PARAM_REMOTE_MONITOR_LOG 186    /* "Remote Monitor Log": the document report quorapi.txt */
#define QUOR_PARAM_REMOTE_MONITOR_LOG_SIZE 188 /* "Remote Monitor Log Size": quorapi.txt kept below it, bytes */
#define QUOR_PARAM_RESERVED_172 172          /* rows with no key of their own */
#define QUOR_PARAM_RESERVED_173 173
#define QUOR_PARAM_RESERVED_174 174
#define QUOR_PARAM_RESERVED_175 175
#define QUOR_PARAM_RESERVED_176 176

/* The best-image scan, ZRNScan (section "ZRNSCAN"). */
#define QUOR_PARAM_IQA_TESTS 146             /* "IQATests": the quality tests of each candidate */
#define QUOR_PARAM_START_CONTRAST 147        /* "StartContrast" */
#define QUOR_PARAM_END_CONTRAST 148          /* "EndContrast" */
#define QUOR_PARAM_INCREMENT_CONTRAST 149    /* "IncrementContrast" */
#define QUOR_PARAM_JPEG_END_RESOLUTION 150   /* "JPEGEndResolution": the gray copies' dpi, 100, 120, 200 or 300 */
#define QUOR_PARAM_MAX_SPECKLES 151          /* "MaxSpeckles" */
#define QUOR_PARAM_MIN_MICR_QUALITY 152      /* "MinMICRQuality" */
#define QUOR_PARAM_MAX_BENT_CORNER 153       /* "MaxBentCorner" */
#define QUOR_PARAM_MAX_RAW_DENSITY 154       /* "MaxRawDensity" */
#define QUOR_PARAM_MAX_TIFF_IMAGE_SIZE 155   /* "MaxTiffImageSize" */
#define QUOR_PARAM_ZRNSCAN_OPTIONS 156       /* "Options": QUOR_ZRNSCAN_* bits */
#define QUOR_PARAM_MIN_LENGTH 192            /* "Min Length", tenths of an inch */
#define QUOR_PARAM_ZRN_REAR_THRESHOLD 200    /* "Rear Threshold", 200 to 900, 0 the contrasts' middle */

/* Other numbers for the ids above, resolved by the store. */
#define QUOR_PARAM_DOUBLE_FEED_LENGTH_ALIAS 24 /* QUOR_PARAM_DOUBLE_FEED_LENGTH */
#define QUOR_PARAM_MICR_FONT_ALIAS 48          /* QUOR_PARAM_MICR_FONT */
#define QUOR_PARAM_DOUBLE_FEED_ALIAS 50        /* QUOR_PARAM_DOUBLE_FEED */
#define QUOR_PARAM_MICR_ENABLE_ALIAS 56        /* QUOR_PARAM_MICR_ENABLE */
#define QUOR_PARAM_MICR_FORMAT_ALIAS 57        /* QUOR_PARAM_MICR_FORMAT */

/* --- String parameters (QUORSetParamString, QUORGetParamString) --- */
#define QUOR_PARAM_PRINT_STRING 34           /* "Print string:" the ink-jet text */
#define QUOR_PARAM_LOGO_FILE 35              /* "Print filename:" the ink-jet logo bitmap */
#define QUOR_PARAM_SORTER_STRING_1 40        /* "Sorter: STR1" */
#define QUOR_PARAM_SORTER_STRING_2 41        /* "Sorter: STR2" */
#define QUOR_PARAM_FONT_FILE 83              /* "Font filename:" the ink-jet font */
#define QUOR_PARAM_LOGO_12_FILE 112          /* the 12-dot head's logo (read for 35 on a type 314 scanner) */
#define QUOR_PARAM_FONT_12_FILE 113          /* the 12-dot head's font (read for 83 on a type 314 scanner) */
#define QUOR_PARAM_INI_PATH 135              /* rivuzada.ini as QUORInit found it; "NOINI" for none */
#define QUOR_PARAM_CFG_PATH 136              /* the folder of the device configuration file rk4cfg.tmp (".\") */
#define QUOR_PARAM_DLL_PATH 137              /* the folder of the RK400 device library */
#define QUOR_PARAM_FIRMWARE_FILE 138         /* the RK200 firmware file */
#define QUOR_PARAM_SCANNER_TYPE_TEXT 158     /* SCANNER "Type" as the ini file spells it */
#define QUOR_PARAM_MICR_METHOD 159           /* MICR "MICR Method": QUOR_MICR_METHOD_* */
#define QUOR_PARAM_KIVEL_PATH 177            /* ZRNSCAN "Kivel Path": the monitoring library's folder */

/* --- Values --- */

/* QUOR_PARAM_MICR_FONT */
#define QUOR_MICR_FONT_CMC7 0
#define QUOR_MICR_FONT_E13B 1
#define QUOR_MICR_FONT_AUTO 2

/* QUOR_PARAM_MICR_METHOD */
#define QUOR_MICR_METHOD_YD "YD"             /* the library decodes the raw magnetic signal itself */
#define QUOR_MICR_METHOD_MRV "MRV"           /* the device decodes it */

/* QUOR_PARAM_MICR_FORMAT: how a code line is handed out. */
#define QUOR_MICR_FORMAT_E_NO_BLANKS 0       /* a leading 'E', no blanks (the default) */
#define QUOR_MICR_FORMAT_NO_BLANKS 1         /* no blanks */
#define QUOR_MICR_FORMAT_AS_READ 2           /* as read (any other value as well) */
#define QUOR_MICR_FORMAT_SPACED 3            /* re-spaced by the measured character positions */

/* QUOR_PARAM_RESOLUTION (in QUORSetParam's and QUORGetParam's terms) */
#define QUOR_RESOLUTION_100_DPI 0
#define QUOR_RESOLUTION_200_DPI 1
#define QUOR_RESOLUTION_300_DPI 4

/* QUOR_PARAM_FRONT_COLOUR and QUOR_PARAM_REAR_COLOUR */
#define QUOR_COLOUR_OFF 0                    /* gray */
#define QUOR_COLOUR_ON 1                     /* 24-bit colour (models 230, 440, 240 and the ZE30) */
#define QUOR_COLOUR_FULL 2                   /* models 230, 440 and 240; 1 on the others */

/* QUOR_PARAM_DOUBLE_FEED */
#define QUOR_DOUBLE_FEED_OFF 0
#define QUOR_DOUBLE_FEED_ON 1
#define QUOR_DOUBLE_FEED_KEEP 2              /* models 230, 220, 440, 240: a double feed's images and code
                                                line are handed back with -217 */

/* QUOR_PARAM_ZRNSCAN_OPTIONS: the best-image scan's option bits. */
#define QUOR_ZRNSCAN_FULL_SEARCH 0x1         /* every contrast from StartContrast to EndContrast */
#define QUOR_ZRNSCAN_SIMPLE_THRESHOLD 0x2    /* a fixed-threshold candidate after the search (gray fronts) */
#define QUOR_ZRNSCAN_WRITE_BACK 0x4          /* the kept front image is the quality test's cleaned one */
#define QUOR_ZRNSCAN_GRAY_AS_BMP 0x8         /* gray copies as BMP instead of JPEG */
#define QUOR_ZRNSCAN_SMOOTH 0x10             /* smoothing edge detection for the conversions */
#define QUOR_ZRNSCAN_GRAY_AS_AREA 0x20       /* gray copies made black and white by the adaptive conversion */
#define QUOR_ZRNSCAN_RAISE_BLACK 0x40        /* darker edge detection for the front conversions */
#define QUOR_ZRNSCAN_GRAY_TO_CALLER 0x80     /* gray copies copied into the caller's RawImage buffers */
#define QUOR_ZRNSCAN_REAR_QUALITY 0x100      /* the quality test of the rear black-and-white image */
#define QUOR_ZRNSCAN_REDUCE_TO_240 0x200     /* 300-dpi images reduced to 240 dpi after the code-line step */
#define QUOR_ZRNSCAN_REVERSED_TEST 0x400     /* test for a document fed the wrong way round */
#define QUOR_ZRNSCAN_SECOND_PASS 0x800       /* a second code-line pass on the ZE30 */
#define QUOR_ZRNSCAN_REDUCE_TO_200 0x1000    /* 300-dpi images reduced to 200 dpi after the code-line step */
#define QUOR_ZRNSCAN_REAR_THRESHOLD 0x2000   /* the rear black-and-white image by a fixed threshold */

#endif /* QUOR_PARAMS_H */
