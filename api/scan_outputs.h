// The outputs of the file scan calls (RIVUZada, RIVUZadaGray), for both
// device families: the names are checked before a document is fed, and
// the images are written under staging names beside them that are put in
// place only when the call hands its outputs back, all of them or none. A
// call that fails (a jam after the images, a write that fails half way, a
// side that cannot be put in place) leaves the files of those names as
// they were, and no output is written through a link. The folders are held
// from the check on: a folder renamed meanwhile gets the files all the
// same.
#pragma once
#include <memory>

#include "platform/files.h"

class ScanOutputs {
 public:
  // The cleaned names of the call; the rear one counts only when the job
  // asks for the rear image. 0, or the status that refuses the call before
  // anything moves: -103 a name missing or empty, or both naming one
  // file; -552 an "MD:" memory name (the file calls write files only);
  // -105 a name that is a folder, or whose folder is missing or cannot be
  // written.
  int Prepare(int job, const char* front, const char* rear);
  // The names the capture writes (nullptr for a side not asked for).
  const char* front() const { return front_ ? front_->name() : nullptr; }
  const char* rear() const { return rear_ ? rear_->name() : nullptr; }
  // True once a writer has opened (or tried to open) an output: a failure
  // to write now comes after the document was fed.
  bool Touched() const { return (front_ && front_->touched()) || (rear_ && rear_->touched()); }
  // Puts what was written in place (keep), both sides or neither, or
  // removes it. False when the written outputs could not be put in place
  // (none of them is).
  bool Finish(bool keep);

 private:
  std::unique_ptr<plat::StagedName> front_, rear_;
};
