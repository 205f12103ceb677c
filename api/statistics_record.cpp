// Byte encoders of the statistics record.
#include "api/statistics_record.h"

#include <cstring>

#include "codecs/byte_order.h"

namespace {

// Header field offsets.
constexpr std::size_t hLength = 0, hCurrent = 4, hType = 8, hVersion = 12, hDate = 16, hVendor = 27,
                      hProduct = 59, hRelease = 91, hInitDate = 123, hSerial = 143, hDocs = 211,
                      hRunTime = 215;
// Block field offsets.
constexpr std::size_t bInit = 0, bExit = 24, bColor = 48, bGray8 = 52, bGray4 = 56, bGray1 = 60,
                      bTotal = 64, bEndorse = 68, bNoFeed = 80, bDouble = 84, bJam = 88,
                      bTooLong = 92, bOther = 96, bErrors = 100, bMICR3 = 240, bMICR2 = 244,
                      bMICR1 = 248, bMICR0 = 252, bDensity = 272, bImageQual = 1296;

void Put(unsigned char* p, std::int32_t v) { funcPutLE32(p, static_cast<std::uint32_t>(v)); }

std::int32_t Get(const unsigned char* p) { return static_cast<std::int32_t>(funcGetLE32(p)); }

// A text field as stored: the bytes of the field, whatever they hold.
template <std::size_t N>
void PutText(unsigned char* p, const char (&field)[N]) {
  std::memcpy(p, field, N);
}
template <std::size_t N>
void GetText(const unsigned char* p, char (&field)[N]) {
  std::memcpy(field, p, N);
}

}  // namespace

void funcEncodeStatHeader(const StatisticsHeader& h, unsigned char out[kStatHeaderSize]) {
  std::memset(out, 0, kStatHeaderSize);
  Put(out + hLength, h.StatisticsLength);
  Put(out + hCurrent, h.CurrentStatistics);
  Put(out + hType, h.ScannerType);
  Put(out + hVersion, h.ZRNAPIVersion);
  PutText(out + hDate, h.APIDate);
  PutText(out + hVendor, h.Vendor);
  PutText(out + hProduct, h.Product);
  PutText(out + hRelease, h.Release);
  PutText(out + hInitDate, h.InitDate);
  PutText(out + hSerial, h.SerialNumber);
  Put(out + hDocs, h.DocumentNumber);
  Put(out + hRunTime, h.RunTime);
}

void funcDecodeStatHeader(const unsigned char in[kStatHeaderSize], StatisticsHeader& h) {
  h.StatisticsLength = Get(in + hLength);
  h.CurrentStatistics = Get(in + hCurrent);
  h.ScannerType = Get(in + hType);
  h.ZRNAPIVersion = Get(in + hVersion);
  GetText(in + hDate, h.APIDate);
  GetText(in + hVendor, h.Vendor);
  GetText(in + hProduct, h.Product);
  GetText(in + hRelease, h.Release);
  GetText(in + hInitDate, h.InitDate);
  GetText(in + hSerial, h.SerialNumber);
  h.DocumentNumber = Get(in + hDocs);
  h.RunTime = Get(in + hRunTime);
}

void funcEncodeStatBlock(const StatisticsBlock& b, unsigned char out[kStatBlockSize]) {
  std::memset(out, 0, kStatBlockSize);
  PutText(out + bInit, b.InitTime);
  PutText(out + bExit, b.ExitTime);
  Put(out + bColor, b.ColorImages);
  Put(out + bGray8, b.Gray8Images);
  Put(out + bGray4, b.Gray4Images);
  Put(out + bGray1, b.Gray1Images);
  Put(out + bTotal, b.TotalImages);
  Put(out + bEndorse, b.EndorsePrints);
  Put(out + bNoFeed, b.NoFeedErrors);
  Put(out + bDouble, b.DoubleFeedErrors);
  Put(out + bJam, b.PaperJamErrors);
  Put(out + bTooLong, b.ImageTooLongErrors);
  Put(out + bOther, b.OtherErrors);
  for (int i = 0; i < kStatErrorRing; ++i) Put(out + bErrors + 4 * i, b.Errors[i]);
  Put(out + bMICR3, b.MICR3);
  Put(out + bMICR2, b.MICR2);
  Put(out + bMICR1, b.MICR1);
  Put(out + bMICR0, b.MICR0);
  for (int i = 0; i < kStatDensityCount; ++i) Put(out + bDensity + 4 * i, b.Density[i]);
  for (int i = 0; i < kStatImageQualCount; ++i) Put(out + bImageQual + 4 * i, b.ImageQual[i]);
}

void funcDecodeStatBlock(const unsigned char in[kStatBlockSize], StatisticsBlock& b) {
  GetText(in + bInit, b.InitTime);
  GetText(in + bExit, b.ExitTime);
  b.ColorImages = Get(in + bColor);
  b.Gray8Images = Get(in + bGray8);
  b.Gray4Images = Get(in + bGray4);
  b.Gray1Images = Get(in + bGray1);
  b.TotalImages = Get(in + bTotal);
  b.EndorsePrints = Get(in + bEndorse);
  b.NoFeedErrors = Get(in + bNoFeed);
  b.DoubleFeedErrors = Get(in + bDouble);
  b.PaperJamErrors = Get(in + bJam);
  b.ImageTooLongErrors = Get(in + bTooLong);
  b.OtherErrors = Get(in + bOther);
  for (int i = 0; i < kStatErrorRing; ++i) b.Errors[i] = Get(in + bErrors + 4 * i);
  b.MICR3 = Get(in + bMICR3);
  b.MICR2 = Get(in + bMICR2);
  b.MICR1 = Get(in + bMICR1);
  b.MICR0 = Get(in + bMICR0);
  for (int i = 0; i < kStatDensityCount; ++i) b.Density[i] = Get(in + bDensity + 4 * i);
  for (int i = 0; i < kStatImageQualCount; ++i) b.ImageQual[i] = Get(in + bImageQual + 4 * i);
}
