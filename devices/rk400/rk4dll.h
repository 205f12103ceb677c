// The RK400 device library (RK4DLL.DLL) and the ASPI manager
// (WNASPI32.DLL), loaded at run time and bound by name into DLLSlotTable.
//
// Each call operation passes its arguments, narrowed where the device
// library takes 16 or 8 bits, and answers the export's 32-bit result. A
// call whose library is not loaded answers -643 (kStatusNoDeviceLibrary).
#pragma once
#include <cstdint>

// 1 both libraries bound; -5 the ASPI manager is missing or incomplete;
// -643 the device library is missing or incomplete. directory: the
// configured device-library directory (NULL or empty for none).
int funcLoadRK4DLL(const char* directory);
// Flag 2 frees the ASPI manager, flag 1 the device library. Answers 1.
int funcUnLoadRK4DLL(int flags);
// True while the device library is bound.
bool funcRK4DLLLoaded();

// The text of an ASPI request status (its low byte counts), copied into
// buffer (room for 32 characters); answers buffer.
char* funcASPIStatusText(int status, char* buffer);

// The ASPI manager: the low 16 bits of GetASPI32SupportInfo.
int GetASPI32SupportInfo();

// The device library's exports.
int scsi_tx_cmd(std::intptr_t a, std::intptr_t b, std::intptr_t c);
int scsi_rx_cmd(std::intptr_t a, std::intptr_t b, std::intptr_t c);
int wait_cmd_complete();
int RKScsiIdGetInfo(void* record);
int RKInit(const char* tmpFile, const char* cfgFile, std::int16_t target, std::int16_t adapter);
int RKScannerInfo();
int RKSetConfig(std::int16_t value);
int RKCalib(std::int16_t a, std::int16_t b);
int RKReadConfig(std::intptr_t a, std::intptr_t b);
int RKUpdateFirmw(const char* file);
int RKReadCounters(int* a, int* b);
int RKReadSN(char* buffer);
int RKOpenScan();
int RKCloseScan();
int RKScanDoc(const char* front, const char* rear, char* codeLine, int size, int flags);
int RKScanDocToMem(void* front, void* rear, int bufferSize, char* codeLine, int size, int flags);
int RKGetStatus(std::uint32_t* status, std::uint32_t* errors);
int RKClearErrors();
int RKEject(std::int16_t pocket, std::int16_t mode);
int RKUpdPrtString(std::int16_t position, const std::uint16_t* text);
int RKStringIJ(std::int16_t position, const char* text, std::int16_t length, std::uint8_t flag);
int RKUpdPrtBitmap(std::int16_t reserved, const void* bitmap);
int RKGetRIDO(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4,
              std::intptr_t a5, std::intptr_t a6, std::intptr_t a7, std::intptr_t a8,
              std::intptr_t a9, std::intptr_t a10);
int RKGetExtraRIDO(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4,
                   std::intptr_t a5, std::intptr_t a6, std::intptr_t a7, std::intptr_t a8,
                   std::intptr_t a9, std::intptr_t a10, std::intptr_t a11, std::intptr_t a12);
int RKSetDestinationPocket(int pocket);
int RKSetImageMemoryAcq(std::intptr_t a);
int RKReadFromMemory(std::intptr_t a);
int RKReadCodeline(std::intptr_t a, std::intptr_t b, std::intptr_t c);
int RKReadImageToFile(std::intptr_t a, std::intptr_t b, std::intptr_t c);
int RKReadImageToMem(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d);
int RKDwlPrinterFont(const void* font);
int RKClearPrintArea(std::intptr_t a, std::intptr_t b);
int RKGetParam(int which);
int RKINITHandshake(std::intptr_t a, std::intptr_t b);
int RKInquiryStatus(std::intptr_t a, std::intptr_t b, std::uint8_t c, std::uint8_t d);
int RKTracer(std::intptr_t a, std::uint8_t b);
