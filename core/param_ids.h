// The names the library's own code uses for the numbered parameters,
// after the key in rivuzada.ini or the device configuration, or after the
// meaning where there is no key. The ids are those of the public interface
// (core/include/quor_params.h, plain C), which the library and its callers
// share; what each parameter is (its row of the store, its keys in
// rivuzada.ini, its default and range) is the parameter list's,
// core/param_list.h. Integer ids first, then the string ids.
#pragma once

#include "core/include/quor_params.h"

// Integer parameters.
constexpr int kParamMicrEnable = QUOR_PARAM_MICR_ENABLE; // "MICR" "Enable"
constexpr int kParamMicrFont = QUOR_PARAM_MICR_FONT; // 0 CMC7, 1 E13B, 2 automatic
constexpr int kParamBadgeReader = QUOR_PARAM_BADGE_READER;
constexpr int kParamEndorser = QUOR_PARAM_ENDORSER;
constexpr int kParamResolution = QUOR_PARAM_RESOLUTION; // stored code; the calls map it
constexpr int kResolutionCode300 = QUOR_RESOLUTION_300_DPI;  // its code for 300 dpi (stored and caller's alike)
constexpr int kParamDoubleFeed = QUOR_PARAM_DOUBLE_FEED; // "Double feed det."
constexpr int kParamFrontThreshold = QUOR_PARAM_FRONT_THRESHOLD; // "Front B/W threshold", stored complemented
constexpr int kParamRearThreshold = QUOR_PARAM_REAR_THRESHOLD; // "Rear B/W threshold", stored complemented
constexpr int kParamMicrStart = QUOR_PARAM_MICR_START; // MICR read window start
constexpr int kParamClipRight = QUOR_PARAM_CLIP_RIGHT;
constexpr int kParamClipBottom = QUOR_PARAM_CLIP_BOTTOM;
constexpr int kParamClipLeft = QUOR_PARAM_CLIP_LEFT;
constexpr int kParamClipTop = QUOR_PARAM_CLIP_TOP;
constexpr int kParamBlackWhite = QUOR_PARAM_GRAY; // "B/W"; the calls take the caller's gray flag
constexpr int kParamDoubleFeedLengthAlias = QUOR_PARAM_DOUBLE_FEED_LENGTH_ALIAS;
constexpr int kParamInkJet = QUOR_PARAM_INK_JET; // "Ink-Jet printer"
constexpr int kParamSorter = QUOR_PARAM_SORTER;
constexpr int kParamPrintBmp = QUOR_PARAM_PRINT_BMP; // "Print BMP file"
constexpr int kParamCropEnable = QUOR_PARAM_CROP; // "IMAGE CROPPING" "Enable"
constexpr int kParamRotate = QUOR_PARAM_ROTATE;
constexpr int kParamSorterAlgorithm = QUOR_PARAM_SORTER_ALGORITHM;
constexpr int kParamFrontOnly = QUOR_PARAM_FRONT_ONLY;
constexpr int kParamFrontRear = QUOR_PARAM_FRONT_REAR; // "Front + Rear"
constexpr int kParamGray256 = QUOR_PARAM_GRAY_256; // "Gray 256 lev."
constexpr int kParamExternalReader = QUOR_PARAM_EXTERNAL_READER;
constexpr int kParamMicrFontAlias = QUOR_PARAM_MICR_FONT_ALIAS;
constexpr int kParamSorterInput = QUOR_PARAM_SORTER_INPUT;
constexpr int kParamDoubleFeedAlias = QUOR_PARAM_DOUBLE_FEED_ALIAS;
constexpr int kParamManualFeed = QUOR_PARAM_MANUAL_FEED;
constexpr int kParamImgFormat = QUOR_PARAM_IMG_FORMAT; // "IMG_Format"
constexpr int kParamDsp = QUOR_PARAM_DSP;
constexpr int kParamMicrEnableAlias = QUOR_PARAM_MICR_ENABLE_ALIAS;
constexpr int kParamMicrFormatAlias = QUOR_PARAM_MICR_FORMAT_ALIAS;
constexpr int kParamMicrEnd = QUOR_PARAM_MICR_END; // MICR read window end
constexpr int kParamSorterStringStart = QUOR_PARAM_SORTER_STRING_START;
constexpr int kParamSorterStringEnd = QUOR_PARAM_SORTER_STRING_END;
constexpr int kParamEjectPocket = QUOR_PARAM_EJECT_POCKET;
constexpr int kParamPrinterStart = QUOR_PARAM_PRINTER_START; // "IJ PRINTER" "Initial pos."
constexpr int kParamPrinterSelection = QUOR_PARAM_PRINTER_SELECTION;
constexpr int kParamPrinterIntensity = QUOR_PARAM_PRINTER_INTENSITY;
constexpr int kParamPrinterXpixeld = QUOR_PARAM_PRINTER_XPIXELD;
constexpr int kParamPrinterClean18 = QUOR_PARAM_PRINTER_CLEAN_18;
constexpr int kParamImageFormat = QUOR_PARAM_IMAGE_FORMAT; // "IMAGE" "Format": the device's image form
constexpr int kParamDoubleFeedLength = QUOR_PARAM_DOUBLE_FEED_LENGTH;
constexpr int kParamAdapters = QUOR_PARAM_ADAPTERS; // "SCSI" "Adapters"
constexpr int kParamTargetId = QUOR_PARAM_TARGET_ID;
constexpr int kParamAdapterId = QUOR_PARAM_ADAPTER_ID;
constexpr int kParamFileNamesTerminated = QUOR_PARAM_FILE_NAMES_TERMINATED;
constexpr int kParamTiffMicrTag = QUOR_PARAM_TIFF_MICR_TAG;
constexpr int kParamBmpLoadOnce = QUOR_PARAM_PRINTER_BMP_LOAD_ONCE; // "Printer BMP Load Once"
constexpr int kParamMicrFormat = QUOR_PARAM_MICR_FORMAT; // "MICR: Format"
constexpr int kParamCropThreshold = QUOR_PARAM_CROP_THRESHOLD; // "RK200 Crop Threshold"
constexpr int kParamImageWait = QUOR_PARAM_IMAGE_WAIT;
constexpr int kParamJpegQuality = QUOR_PARAM_JPEG_QUALITY;
constexpr int kParamEnableScan = QUOR_PARAM_ENABLE_SCAN;
constexpr int kParamPrintPos = QUOR_PARAM_PRINT_POS;
constexpr int kParamEdgeMicrSetting = QUOR_PARAM_EDGE_MICR_SETTING;
constexpr int kParamOcrMicrVerify = QUOR_PARAM_OCR_MICR_VERIFY;
constexpr int kParamOcrMicrVerifyLog = QUOR_PARAM_OCR_MICR_VERIFY_LOG;
constexpr int kParamMicrGrayThreshold = QUOR_PARAM_MICR_GRAY_THRESHOLD;
constexpr int kParamFrontColor = QUOR_PARAM_FRONT_COLOUR; // "FRONT_IMG Color"
constexpr int kParamRearColor = QUOR_PARAM_REAR_COLOUR; // "REAR_IMG Color"
constexpr int kParamDoubleFeedDelay = QUOR_PARAM_DOUBLE_FEED_DELAY;
constexpr int kParamStatistics = QUOR_PARAM_STATISTICS;
constexpr int kParamReconnectDelay = QUOR_PARAM_RECONNECT_DELAY;
constexpr int kParamMicrHongKongRules = QUOR_PARAM_MICR_HONG_KONG_RULES;
constexpr int kParamIqaTests = QUOR_PARAM_IQA_TESTS;
constexpr int kParamStartContrast = QUOR_PARAM_START_CONTRAST;
constexpr int kParamEndContrast = QUOR_PARAM_END_CONTRAST;
constexpr int kParamIncrementContrast = QUOR_PARAM_INCREMENT_CONTRAST;
constexpr int kParamJpegEndResolution = QUOR_PARAM_JPEG_END_RESOLUTION;
constexpr int kParamMaxSpeckles = QUOR_PARAM_MAX_SPECKLES;
constexpr int kParamMinMicrQuality = QUOR_PARAM_MIN_MICR_QUALITY;
constexpr int kParamMaxBentCorner = QUOR_PARAM_MAX_BENT_CORNER;
constexpr int kParamMaxRawDensity = QUOR_PARAM_MAX_RAW_DENSITY;
constexpr int kParamMaxTiffImageSize = QUOR_PARAM_MAX_TIFF_IMAGE_SIZE;
constexpr int kParamZrnScanOptions = QUOR_PARAM_ZRNSCAN_OPTIONS; // "ZRNSCAN" "Options"
constexpr int kParamMicrLowConfidence = QUOR_PARAM_MICR_LOW_CONFIDENCE;
constexpr int kParamScanBatch = QUOR_PARAM_SCAN_BATCH; // "SCANBATCH Enable"
constexpr int kParamSpeed = QUOR_PARAM_SPEED; // "RK230_65"
constexpr int kParamCheckPrintCartridge = QUOR_PARAM_CHECK_PRINT_CARTRIDGE; // "Check Print Cartridge"
constexpr int kParamLogLevel = QUOR_PARAM_LOG_LEVEL; // "Delay RK200"
constexpr int kParamLogMessages = QUOR_PARAM_LOG_MESSAGES; // "Log Messages", held by the API log alone
constexpr int kParamScannerModel = QUOR_PARAM_SCANNER_MODEL; // mirrors ScannerModel
constexpr int kParamUsb1 = QUOR_PARAM_USB1;
constexpr int kParamDocumentStatus = QUOR_PARAM_DOCUMENT_STATUS; // read only: the RK200 document status
constexpr int kParamVirtualEndorsement = QUOR_PARAM_VIRTUAL_ENDORSEMENT;
constexpr int kParamThresholdRedFilter = QUOR_PARAM_THRESHOLD_RED_FILTER;
constexpr int kParamDisableScanning = QUOR_PARAM_DISABLE_SCANNING; // above 0: scanning off at once
constexpr int kParamAmericanMicrRules = QUOR_PARAM_AMERICAN_MICR_RULES;
constexpr int kParamMicrParseErrorTest = QUOR_PARAM_MICR_PARSE_ERROR_TEST;
constexpr int kParamBlinkTime = QUOR_PARAM_BLINK_TIME; // "Additional Blink Time"
constexpr int kParamKivelEnable = QUOR_PARAM_KIVEL_ENABLE;
constexpr int kParamInputFeederBeep = QUOR_PARAM_INPUT_FEEDER_BEEP;
constexpr int kParamForceEject = QUOR_PARAM_FORCE_EJECT;
constexpr int kParamLateJamTest = QUOR_PARAM_LATE_JAM_TEST;
constexpr int kParamRemoteMonitorLog = QUOR_PARAM_REMOTE_MONITOR_LOG;
constexpr int kParamSkipMicrDropOut = QUOR_PARAM_SKIP_MICR_DROP_OUT;
constexpr int kParamRemoteMonitorLogSize = QUOR_PARAM_REMOTE_MONITOR_LOG_SIZE;
constexpr int kParamPadBottom = QUOR_PARAM_PAD_BOTTOM;
constexpr int kParamPadTop = QUOR_PARAM_PAD_TOP;
constexpr int kParamScanMode = QUOR_PARAM_SCAN_MODE;
constexpr int kParamMinLength = QUOR_PARAM_MIN_LENGTH; // "ZRNSCAN" "Min Length"
constexpr int kParamMicrGain = QUOR_PARAM_MICR_GAIN; // "MICR Gain (x0.01)"
constexpr int kParamMicrAgc = QUOR_PARAM_MICR_AGC;
constexpr int kParamNoLateZE30JamTest = QUOR_PARAM_NO_LATE_ZE30_JAM_TEST; // "Disable Late ZE30 Jam Test"
constexpr int kParamFrankerMode = QUOR_PARAM_FRANKER_MODE;
constexpr int kParamFrankerBadQtyAllowed = QUOR_PARAM_FRANKER_BAD_QTY;
constexpr int kParamFrankRightMargin = QUOR_PARAM_FRANK_RIGHT_MARGIN;
constexpr int kParamFrankLength = QUOR_PARAM_FRANK_LENGTH;
constexpr int kParamZrnRearThreshold = QUOR_PARAM_ZRN_REAR_THRESHOLD; // "ZRNSCAN" "Rear Threshold"

// String parameters.
constexpr int kParamPrintString = QUOR_PARAM_PRINT_STRING; // "IJ PRINTER" "PrintString"
constexpr int kParamLogoFile = QUOR_PARAM_LOGO_FILE; // "BMP filename"
constexpr int kParamSorterString1 = QUOR_PARAM_SORTER_STRING_1;
constexpr int kParamSorterString2 = QUOR_PARAM_SORTER_STRING_2;
constexpr int kParamFontFile = QUOR_PARAM_FONT_FILE; // "Font filename"
constexpr int kParamLogo12File = QUOR_PARAM_LOGO_12_FILE; // "BMP12 filename"
constexpr int kParamFont12File = QUOR_PARAM_FONT_12_FILE; // "Font12 filename"
constexpr int kParamIniPath = QUOR_PARAM_INI_PATH;
constexpr int kParamCfgPath = QUOR_PARAM_CFG_PATH;
constexpr int kParamDllPath = QUOR_PARAM_DLL_PATH;
constexpr int kParamFirmwareFile = QUOR_PARAM_FIRMWARE_FILE;
constexpr int kParamScannerTypeText = QUOR_PARAM_SCANNER_TYPE_TEXT; // "SCANNER" "Type"
constexpr int kParamMicrMethod = QUOR_PARAM_MICR_METHOD; // "YD" own decoding, "MRV" the device's
constexpr int kParamKivelPath = QUOR_PARAM_KIVEL_PATH;

// The texts of "MICR Method": the library decodes the raw magnetic
// waveform itself, or the device decodes the code line.
constexpr const char* kMicrMethodYD = QUOR_MICR_METHOD_YD;
constexpr const char* kMicrMethodMRV = QUOR_MICR_METHOD_MRV;
