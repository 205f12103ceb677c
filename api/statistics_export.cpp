// The statistics file as text lines and as an XML document.
//
// Both read into buffers of their own, so an export taken while a
// session is counted leaves the session as it stands.
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/include/quorapi.h"
#include "api/statistics.h"
#include "api/statistics_record.h"
#include "core/file_io.h"
#include "core/status_codes.h"
#include "platform/files.h"

namespace {

constexpr int kShortRead = kStatusStatisticsShortRead;
constexpr int kEverybody = win::sIRead | win::sIWrite;
constexpr std::size_t kBlockPositions[] = {227, 1779, 3331, 4883, 6435};

int OpenText(const char* file, int flags) {
  int fd = win::_open(file, win::oWrOnly | win::oText | flags);
  if (fd < 0) fd = win::_open(file, win::oWrOnly | win::oText | win::oCreat | win::oTrunc, kEverybody);
  return fd;
}

void Write(int fd, const std::string& s) {
  if (fd >= 0 && !s.empty()) win::_write(fd, s.data(), static_cast<unsigned>(s.size()));
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buf[512];
  std::va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(buf);
}

// A fixed text field up to its first NUL or its end.
template <std::size_t N>
std::string Field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}


// The header at offset, checked: a record shorter than its own parts
// cannot lead to the next one.
bool ReadHeader(int fd, long offset, StatisticsHeader& h) {
  unsigned char raw[kStatHeaderSize];
  if (offset < 0 || win::_lseek(fd, offset, SEEK_SET) != offset || !funcReadAll(fd, raw, sizeof raw))
    return false;
  funcDecodeStatHeader(raw, h);
  return h.StatisticsLength >= static_cast<std::int32_t>(kStatRecordSize);
}

// Whether the whole record at offset lies in the file: a record that
// reaches past the end was cut short, however much of it could be read.
bool RecordInFile(int fd, long offset, const StatisticsHeader& h) {
  return static_cast<long long>(offset) + h.StatisticsLength <= static_cast<long long>(win::_filelength(fd));
}

bool ReadBlock(int fd, long offset, StatisticsBlock& b) {
  unsigned char raw[kStatBlockSize];
  if (win::_lseek(fd, offset, SEEK_SET) != offset || !funcReadAll(fd, raw, sizeof raw)) return false;
  funcDecodeStatBlock(raw, b);
  return true;
}

struct Closer {
  int fd;
  ~Closer() {
    if (fd >= 0) win::_close(fd);
  }
};

// Text dump --------------------------------------------------------------

void Line(const char* textFile, const std::string& s) { funcWriteStatLine(s.c_str(), textFile); }

void DumpQuads(const char* textFile, const char* format, const std::int32_t* v, int count) {
  for (int i = 0; i < count; i += 4)
    Line(textFile, Format(format, i, i + 3, v[i], v[i + 1], v[i + 2], v[i + 3]));
}

void DumpBlock(const char* textFile, std::size_t position, const StatisticsBlock& b) {
  Line(textFile, " ");
  Line(textFile, " ");
  Line(textFile, Format("   RUNNING STATISTICS %d", static_cast<int>(position)));
  Line(textFile, "      InitTime          = " + Field(b.InitTime));
  Line(textFile, "      ExitTime          = " + Field(b.ExitTime));
  Line(textFile, Format("      ColorImages       = %8d", b.ColorImages));
  Line(textFile, Format("      Gray8Images       = %8d", b.Gray8Images));
  Line(textFile, Format("      Gray4Images       = %8d", b.Gray4Images));
  Line(textFile, Format("      Gray1Images       = %8d", b.Gray1Images));
  Line(textFile, Format("      TotalImages       = %8d", b.TotalImages));
  Line(textFile, Format("      EndorsePrints     = %8d", b.EndorsePrints));
  Line(textFile, Format("      MICR3             = %8d", b.MICR3));
  Line(textFile, Format("      MICR2             = %8d", b.MICR2));
  Line(textFile, Format("      MICR1             = %8d", b.MICR1));
  Line(textFile, Format("      MICR0             = %8d", b.MICR0));
  Line(textFile, Format("      NoFeedErrors      = %8d", b.NoFeedErrors));
  Line(textFile, Format("      DoubleFeedErrors  = %8d", b.DoubleFeedErrors));
  Line(textFile, Format("      PaperJamErrors    = %8d", b.PaperJamErrors));
  Line(textFile, Format("      ImageTooLongErrors= %8d", b.ImageTooLongErrors));
  Line(textFile, Format("      OtherErrors       = %8d", b.OtherErrors));
  DumpQuads(textFile, "      Errors[%3d -%3d]  = %8d,%8d,%8d,%8d", b.Errors, kStatErrorRing);
  DumpQuads(textFile, "      Density[%3d -%3d] = %8d,%8d,%8d,%8d", b.Density, kStatDensityCount);
  DumpQuads(textFile, "      ImageQual[%3d-%3d]= %8d,%8d,%8d,%8d", b.ImageQual, kStatImageQualCount);
}

// XML export -------------------------------------------------------------

// A text field as character data. The control bytes that XML has no
// character for (a damaged file's) become '?'; line ends are written as
// references, so that they read back as they stand.
std::string Escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += c; break;
      default: out += static_cast<unsigned char>(c) < 0x20 ? '?' : c; break;
    }
  }
  return out;
}

// "\n<tabs><name>\n<tabs>\t<value>\n<tabs></name>".
std::string Element(const char* tabs, const char* name, const std::string& value) {
  return std::string("\n") + tabs + "<" + name + ">\n" + tabs + "\t" + Escaped(value) + "\n" + tabs + "</" +
         name + ">";
}
std::string Element(const char* tabs, const char* name, std::int32_t value) {
  return Element(tabs, name, std::to_string(value));
}

// Eight "  %06d" values to a line.
std::string List(const char* tabs, const std::int32_t* v, int count) {
  std::string out;
  for (int i = 0; i < count; i += 8) {
    out += "\n";
    out += tabs;
    for (int j = i; j < count && j < i + 8; ++j) out += Format("  %06d", v[j]);
  }
  return out;
}

std::string XmlBlock(const StatisticsBlock& b) {
  std::string x = "\n\t<RunningStatistics>";
  x += Element("\t\t", "InitialTime", Field(b.InitTime));
  x += Element("\t\t", "ExitTime", Field(b.ExitTime));
  x += Element("\t\t", "ColorImages", b.ColorImages);
  x += Element("\t\t", "Gray8Images", b.Gray8Images);
  x += Element("\t\t", "Gray4Images", b.Gray4Images);
  x += Element("\t\t", "Gray1Images", b.Gray1Images);
  x += Element("\t\t", "TotalImages", b.TotalImages);
  x += Element("\t\t", "EndorsePrints", b.EndorsePrints);
  x += "\n\t\t<Errors>";
  x += Element("\t\t\t", "NoFeedErrors", b.NoFeedErrors);
  x += Element("\t\t\t", "NoFeedErrors", b.NoFeedErrors);
  x += Element("\t\t\t", "DoubleFeedErrors", b.DoubleFeedErrors);
  x += Element("\t\t\t", "PaperJamErrors", b.PaperJamErrors);
  x += Element("\t\t\t", "OtherErrors", b.OtherErrors);
  x += "\n\t\t\t<OtherListErrors>";
  const int listed = b.OtherErrors < 0 ? 0 : (b.OtherErrors > kStatErrorRing ? kStatErrorRing : b.OtherErrors);
  x += List("\t\t\t\t", b.Errors, listed);
  x += "\n\t\t\t</OtherListErrors>";
  x += "\n\t\t</Errors>";
  x += "\n\t\t<MICR>";
  x += Element("\t\t\t", "MICR3", b.MICR3);
  x += Element("\t\t\t", "MICR2", b.MICR2);
  x += Element("\t\t\t", "MICR1", b.MICR1);
  x += Element("\t\t\t", "MICR0", b.MICR0);
  x += "\n\t\t</MICR>";
  x += "\n\t\t<Density>";
  x += List("\t\t\t", b.Density, kStatDensityCount);
  x += "\n\t\t</Density>";
  x += "\n\t\t<ImageQuality>";
  x += List("\t\t\t", b.ImageQual, kStatImageQualCount);
  x += "\n\t\t</ImageQuality>";
  x += "\n\t</RunningStatistics>";
  return x;
}

}  // namespace

void funcWriteStatLine(const char* line, const char* file) {
  if (!file || !*file) return;
  const int fd = OpenText(file, win::oAppend);
  if (fd < 0) return;
  std::string s = line ? line : "";
  s += '\n';
  Write(fd, s);
  win::_close(fd);
}

void funcWriteStatLog(const char* line) { funcWriteStatLine(line, ".\\Stat.log"); }

extern "C" int QUORStatisticsText(const char* statisticsFile, int recordOffset, const char* textFile) {
  if (!statisticsFile || !*statisticsFile) return -1;
  Closer in{win::_open(statisticsFile, win::oRdOnly | win::oBinary)};
  if (in.fd < 0) return -1;
  StatisticsHeader h;
  if (!ReadHeader(in.fd, recordOffset, h)) return kShortRead;
  const long long next = static_cast<long long>(recordOffset) + h.StatisticsLength;
  if (next > 0x7FFFFFFF) return kShortRead;

  Line(textFile, std::string("FileName:  ") + statisticsFile);
  Line(textFile, "  Scanner Statistics");
  Line(textFile, Format("      StatisticsLength  = %8d", h.StatisticsLength));
  Line(textFile, Format("      CurrentStatistics = %8d", h.CurrentStatistics));
  Line(textFile, Format("      ScannerType       = %8d", h.ScannerType));
  Line(textFile, Format("      ZRNAPIVersion     = %8d", h.ZRNAPIVersion));
  Line(textFile, "      APIDate           = " + Field(h.APIDate));
  Line(textFile, "      Vendor            = " + Field(h.Vendor));
  Line(textFile, "      Product           = " + Field(h.Product));
  Line(textFile, "      Release           = " + Field(h.Release));
  Line(textFile, "      InitDate          = " + Field(h.InitDate));
  Line(textFile, "      SerialNumber      = " + Field(h.SerialNumber));
  Line(textFile, Format("      DocumentNumber    = %8d", h.DocumentNumber));
  Line(textFile, Format("      RunTime           = %8d", h.RunTime));

  for (const std::size_t p : kBlockPositions) {
    StatisticsBlock b;
    if (!ReadBlock(in.fd, recordOffset + static_cast<long>(p), b)) return kShortRead;
    if (funcStatBlockUsed(b)) DumpBlock(textFile, p, b);
  }
  return RecordInFile(in.fd, recordOffset, h) ? static_cast<int>(next) : kShortRead;
}

extern "C" int QUORStatisticsXML(const char* statisticsFile, const char* xmlFile) {
  if (!statisticsFile || !*statisticsFile) return -1;
  Closer in{win::_open(statisticsFile, win::oRdOnly | win::oBinary)};
  if (in.fd < 0) return -1;
  StatisticsHeader h;
  if (!ReadHeader(in.fd, 0, h)) return kShortRead;

  auto exportTo = [&](int out) {
    Write(out, "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>");
    Write(out, "\n<Statistics>");
    std::string x = "\n\t<ScannerStatistics>";
    x += Element("\t\t", "SerialNumber", Field(h.SerialNumber));
    x += Element("\t\t", "RunningStatistics", h.CurrentStatistics);
    x += Element("\t\t", "ZRNAPIVersion", h.ZRNAPIVersion);
    x += Element("\t\t", "ZRNAPIDate", Field(h.APIDate));
    x += Element("\t\t", "Vendor", Field(h.Vendor));
    x += Element("\t\t", "Product", Field(h.Product));
    x += Element("\t\t", "FirmwareVersion", Field(h.Release));
    x += Element("\t\t", "InitialDate", Field(h.InitDate));
    x += Element("\t\t", "DocumentNumber", h.DocumentNumber);
    x += Element("\t\t", "RunTime", h.RunTime);
    x += "\n\t</ScannerStatistics>";
    Write(out, x);
    for (const std::size_t p : kBlockPositions) {
      StatisticsBlock b;
      if (!ReadBlock(in.fd, static_cast<long>(p), b)) return kShortRead;
      if (funcStatBlockUsed(b)) Write(out, XmlBlock(b));
    }
    if (!RecordInFile(in.fd, 0, h)) return kShortRead;
    Write(out, "\n</Statistics>");
    return static_cast<int>(h.StatisticsLength);
  };
  // The document is put in place whole: an export cut short by a short
  // read leaves no file. An output that cannot be made is no error; the
  // export runs without it.
  constexpr int kNoOutput = INT_MIN;
  const int r = xmlFile && *xmlFile ? plat::WriteOutputFile(xmlFile, kEverybody, true, kNoOutput, kNoOutput, exportTo)
                                    : kNoOutput;
  return r == kNoOutput ? exportTo(-1) : r;
}
