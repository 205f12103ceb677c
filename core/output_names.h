// The checks an output name gets before a document is fed, shared by the
// file scan calls and the best-image scan: a caller's mistake is refused
// while the cheque is still in the feeder.
#pragma once
#include <memory>

#include "platform/files.h"

// What an output may be besides a file.
enum class OutputNameKind {
  FileOnly,        // an "MD:" name is refused
  FileOrMemory,    // an "MD:" name must lie inside the library's memory
};

// The name after the file-name rule (parameter 104), checked: 0, or the
// status that refuses it: -103 missing or empty, or longer than 255
// characters; -552 an "MD:" name a file-only output cannot take, or one
// outside the library's memory; -105 a folder, or a name whose folder is
// missing or cannot be written. A file name is tried by making its staging
// name; with staged given that staging name is handed over for the writer,
// otherwise it is removed again at once.
int funcCheckOutputName(const char* name, OutputNameKind kind,
                        std::unique_ptr<plat::StagedName>* staged = nullptr);

// True when two file names (after the file-name rule) are one file,
// however spelt: the same place once translated, or one existing file
// reached by both. "MD:" names are never one file with anything here.
bool funcSameOutputFile(const char* a, const char* b);
