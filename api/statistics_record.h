// StatisticsRecord, the statistics file's record: one 227-byte header and
// five 1552-byte blocks (the cumulative totals, then four session slots),
// little-endian, integers 32-bit signed, texts NUL-terminated in fixed
// fields. Older records follow, each of the same form, from offset 7987.
//
// The record is read and written through explicit byte encoders, so the
// in-memory structures carry no layout of their own.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr std::size_t kStatHeaderSize = 227;
constexpr std::size_t kStatBlockSize = 1552;
constexpr int kStatSlots = 4;
constexpr std::size_t kStatRecordSize = kStatHeaderSize + (1 + kStatSlots) * kStatBlockSize;   // 7987
constexpr std::size_t kStatSlotOffset = kStatHeaderSize + kStatBlockSize;                        // 1779

constexpr int kStatErrorRing = 32;
constexpr int kStatDensityCount = 256;
constexpr int kStatImageQualCount = 64;

struct StatisticsHeader {
  std::int32_t StatisticsLength;
  std::int32_t CurrentStatistics;
  std::int32_t ScannerType;
  std::int32_t ZRNAPIVersion;
  char APIDate[11];
  char Vendor[32];
  char Product[32];
  char Release[32];
  char InitDate[20];
  char SerialNumber[68];
  std::int32_t DocumentNumber;
  std::int32_t RunTime;
};

struct StatisticsBlock {
  char InitTime[24];   // empty: an unused slot
  char ExitTime[24];
  std::int32_t ColorImages;
  std::int32_t Gray8Images;
  std::int32_t Gray4Images;
  std::int32_t Gray1Images;
  std::int32_t TotalImages;
  std::int32_t EndorsePrints;
  std::int32_t NoFeedErrors;
  std::int32_t DoubleFeedErrors;
  std::int32_t PaperJamErrors;
  std::int32_t ImageTooLongErrors;
  std::int32_t OtherErrors;
  std::int32_t Errors[kStatErrorRing];
  std::int32_t MICR3;
  std::int32_t MICR2;
  std::int32_t MICR1;
  std::int32_t MICR0;
  std::int32_t Density[kStatDensityCount];
  std::int32_t ImageQual[kStatImageQualCount];
};

// Byte images of the two parts; reserved bytes are written as zero.
void funcEncodeStatHeader(const StatisticsHeader& h, unsigned char out[kStatHeaderSize]);
void funcDecodeStatHeader(const unsigned char in[kStatHeaderSize], StatisticsHeader& h);
void funcEncodeStatBlock(const StatisticsBlock& b, unsigned char out[kStatBlockSize]);
void funcDecodeStatBlock(const unsigned char in[kStatBlockSize], StatisticsBlock& b);

// The block's InitTime holds a text: the slot is in use.
inline bool funcStatBlockUsed(const StatisticsBlock& b) { return b.InitTime[0] != '\0'; }
