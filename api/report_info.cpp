// The document-information file "quorapi.txt".
//
// Its lines carry serial numbers and, on request, code lines: the file
// lives in the per-user temporary directory, for its owner only.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "api/report.h"
#include "core/apilog.h"
#include "core/file_io.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr char kInfoName[] = "quorapi.txt";
constexpr char kExitLine[] = "EXIT";
constexpr std::size_t kLineRoom = 510;
constexpr int kOwnerOnly = win::sIRead | win::sIWrite | win::sIOwnerOnly;

int g_fd = -1;


// Keeps the last `size` bytes from the first start record among them: an
// 'I' that begins a line. Nothing is kept when there is none.
void Trim(const char* path, long size) {
  const int in = win::_open(path, win::oRdOnly | win::oBinary);
  if (in < 0) return;
  const long length = win::_filelength(in);
  if (length <= size) {
    win::_close(in);
    return;
  }
  // The window and the byte before it, which tells whether the window's
  // first byte begins a line.
  const std::size_t have = static_cast<std::size_t>(size) + 1;
  std::unique_ptr<char[]> buf(new (std::nothrow) char[have]);
  const long from = length - static_cast<long>(have);
  const bool ok = buf && win::_lseek(in, from, SEEK_SET) == from && funcReadAll(in, buf.get(), have);
  win::_close(in);
  if (!ok) return;
  std::size_t start = have;
  for (std::size_t i = 1; i < have; ++i) {
    if (buf[i] == 'I' && buf[i - 1] == '\n') {
      start = i;
      break;
    }
  }
  // The cut file replaces the whole one only once it is complete.
  plat::WriteOutputFile(path, kOwnerOnly, false, -1, -1, [&](int out) {
    if (start >= have) return 0;
    const unsigned n = static_cast<unsigned>(have - start);
    return win::_write(out, buf.get() + start, n) == static_cast<int>(n) ? 0 : -1;
  });
}

int OpenInfoFile() {
  char path[300];
  funcInfoFilePath(path, sizeof path);
  if (!path[0]) return -1;
  const int size = funcGetParam(kParamRemoteMonitorLogSize);
  if (size > 0) Trim(path, size);
  int fd = win::_open(path, win::oWrOnly | win::oAppend | win::oText);
  if (fd < 0) fd = win::_open(path, win::oWrOnly | win::oCreat | win::oTrunc | win::oText, kOwnerOnly);
  return fd;
}

}  // namespace

void funcInfoFilePath(char* out, unsigned size) {
  char dir[256];
  win::DWORD n = win::GetTempPathA(sizeof dir, dir);
  if (n >= sizeof dir) n = 0;
  if (!funcLogFilePath(dir, n, kInfoName, out, size)) out[0] = '\0';
}

int funcWriteInfoFile(const char* line) {
  if (!line) line = "";
  if (std::strcmp(line, kExitLine) == 0) {
    if (g_fd >= 0) win::_close(g_fd);
    g_fd = -1;
    return 0;
  }
  if (g_fd < 0) g_fd = OpenInfoFile();
  if (g_fd < 0) return 0;
  char out[kLineRoom + 1];
  std::size_t len = strnlen(line, kLineRoom);
  std::memcpy(out, line, len);
  out[len++] = '\n';
  win::_write(g_fd, out, static_cast<unsigned>(len));
  // Committed at once: a duplicate of the descriptor is closed.
  const int dup = win::_dup(g_fd);
  if (dup >= 0) win::_close(dup);
  return 1;
}
