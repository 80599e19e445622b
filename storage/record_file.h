// The record-file layer: one open file, records of quoted comma-separated
// fields and plain lines written with CR LF, and items read back one at a
// time. Failures raise error 53 (open) or 57 (write).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "console/text_screen.h"   // Ending

namespace kivo {

enum class FileMode { Input, Output, Append };

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  void Open(const std::string& name, FileMode mode);   // raises 53
  void Close();                                        // flushes; raises 57 if that fails
  bool IsOpen() const;

  bool AtEnd();
  std::string ReadTextItem();        // at most 4096 bytes
  long long ReadIntegerItem();

  void WriteIntegerField(long long value, bool last);
  void WriteTextField(std::string_view text, bool last);
  void EndRecord();
  void PrintToFile(std::string_view text, Ending ending);

  // (the storage layer adds what it needs below)
 private:
  std::FILE* file_ = nullptr;
};

bool FileExists(const std::string& name);
bool DeleteFile(const std::string& name);

}  // namespace kivo
