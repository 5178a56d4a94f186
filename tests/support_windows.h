// Test helpers that only Windows needs: a file held open by another process,
// which Windows (and Wine) refuse to replace or to open without sharing.
#pragma once

#include "support.h"

// Starts the test probe holding a file open, as a player showing a puzzle
// may, until the object goes.
class HeldFile {
 public:
  explicit HeldFile(const fs::path& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  struct Process;
  Process* process_;
};
