// The record-file layer (minimal first version).
#include "storage/record_file.h"

#include "shell/error_table.h"

namespace kivo {

RecordFile::~RecordFile() { Close(); }
void RecordFile::Open(const std::string&, FileMode) { RaiseError(kErrorFileNotFound); }
void RecordFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}
bool RecordFile::IsOpen() const { return file_ != nullptr; }
bool RecordFile::AtEnd() { return true; }
std::string RecordFile::ReadTextItem() { return {}; }
long long RecordFile::ReadIntegerItem() { return 0; }
void RecordFile::WriteIntegerField(long long, bool) {}
void RecordFile::WriteTextField(std::string_view, bool) {}
void RecordFile::EndRecord() {}
void RecordFile::PrintToFile(std::string_view, Ending) {}

bool FileExists(const std::string&) { return false; }
bool DeleteFile(const std::string&) { return false; }

}  // namespace kivo
