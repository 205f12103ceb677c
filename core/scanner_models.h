// The values of ScannerType and IdentifiedScannerType (the families an
// identification can find) and of ScannerModel (the exact models). What a
// family or a model can do is its back end's to answer (core/backend.h).
#pragma once

// ScannerType, and the families an identification can find.
constexpr int kTypeQ1000 = 2;
constexpr int kTypeQ1500 = 3;
constexpr int kTypeRK10 = 10;        // an old RK400-family type, named by the ini reader's rules only
constexpr int kTypeZE30 = 30;
constexpr int kTypeRK200 = 200;
constexpr int kTypeRK220 = 220;      // named by the printer-font rule only; no identification gives it
constexpr int kTypeRK230 = 230;      // identified only: an RK230 answering on SCSI
constexpr int kTypeRK300 = 300;      // RK300/RK410, counted as RK400 family
constexpr int kTypeRK314 = 314;      // RK300 with the 12-dot printer head
constexpr int kTypeRK400 = 400;
constexpr int kTypeRK440 = 440;      // identified only: an RK440 answering on SCSI
constexpr int kTypeUnknownModel = -5;  // RK200 identification texts of no known model

// ScannerModel.
constexpr int kModelZE30 = 30;
constexpr int kModelRK200 = 200;
constexpr int kModelRK205 = 205;
constexpr int kModelRK215 = 215;
constexpr int kModelRK220 = 220;
constexpr int kModelRK230 = 230;
constexpr int kModelRK240 = 240;
constexpr int kModelRK440 = 440;

// The RK300 with the 12-dot printer head, which has a logo and a font of
// its own (IdentifiedScannerType 314).
inline bool funcHas12DotPrinterHead(int identifiedType) { return identifiedType == kTypeRK314; }
