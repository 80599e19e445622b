// The record-file layer: one open file, records of quoted comma-separated
// fields and plain lines written with CR LF, and items read back one at a
// time. Failures raise error 53 (open) or 57 (read or write).
//
// Only regular files are opened: a FIFO, a device or a folder is refused
// with error 53 at once, without waiting.
//
// Output never touches the named file until Close: the bytes go to a
// temporary file in the same folder, which Close flushes to the disk and
// renames over the target (the file a symbolic link names, the link
// staying). A write that fails, or a file dropped with Discard, leaves the
// target exactly as it was and removes the temporary.
//
// Append writes at the end of the named file itself; Close makes the bytes
// reach the disk before it closes, and a write or sync that fails cuts the
// file back to its length at Open, so that the append can be tried again.
//
// Input that cannot be read raises 57 at once, from whichever read met it
// (ReadTextItem, ReadIntegerItem or AtEnd); the file is then closed. A file
// that merely ends early reads as empty items.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "storage/atomic_save.h"   // Replacing

namespace kivo {

enum class FileMode { Input, Output, Append };

// What follows a text printed to a file: nothing, CR LF, or blanks up to the
// next 14-column print zone.
enum class LineEnding { Stay, NewLine, NextZone };

class RecordFile {
 public:
  // The input buffer: from malloc, so that it can be aligned for huge pages.
  struct FreeBytes {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
  };
  using InputBytes = std::unique_ptr<unsigned char[], FreeBytes>;

  static constexpr std::size_t kTextItemLength = 4096;
  static constexpr std::size_t kIntegerItemLength = 67;

  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Raises 53. `replacing` is for Output: Never when nobody was asked
  // whether a file of that name may be replaced.
  void Open(const std::string& name, FileMode mode, Replacing replacing = Replacing::Allowed);
  // Flushes, syncs and closes; an Output file then replaces its target.
  // Raises 57 when any of that fails: the target is then untouched, except
  // when only the sync of its folder after the rename failed. Returns false,
  // having removed the temporary, when an Output file opened with
  // Replacing::Never finds that a file of its name appeared meanwhile.
  // Nothing happens when no file is open.
  bool Close();
  // Closes without raising and without committing: pending output is
  // dropped and an Output file's temporary is removed. For error handling.
  void Discard();
  bool IsOpen() const;

  bool AtEnd();
  // Input: reads the rest of the file into memory, so that a text can be
  // looked at and changed as a whole before its items are read, without
  // reading the file twice. The rest is the size taken at open; a file
  // that shrank since ends there, and a read that fails raises 57.
  void ReadRestOfInput();
  // Input: the bytes not read yet that are in memory, to be looked at or
  // changed in place.
  std::span<char> BufferedInput();
  // Input: the bytes read from now on are `bytes` instead of the rest of the
  // file (a decoded form of it).
  void ReplaceInput(std::string_view bytes);
  // At most 4096 bytes; the text stays valid until the next read, so that
  // reading an item allocates nothing.
  const std::string& ReadTextItem();
  long long ReadIntegerItem();

  void WriteIntegerField(long long value, bool last);
  void WriteTextField(std::string_view text, bool last);
  void EndRecord();
  void PrintToFile(std::string_view text, LineEnding ending);

 private:
  struct ItemMarks {
    bool ampersand = false;
    bool fraction = false;
  };
  static constexpr int kEndOfData = -1;

  // Input: the byte stream.
  int NextByte();
  void PutBack(int byte);
  bool Refill();
  // The shared item tokenizer; returns the marks, fills item_.
  ItemMarks ReadItem(std::size_t maxLength, bool text);
  void DelimiterStep(int byte);
  void TakeTextRun(std::size_t maxLength);

  // Output.
  void Put(std::string_view bytes);
  void FlushBuffer();
  [[noreturn]] void FailWrite();
  [[noreturn]] void FailRead();

  int fd_ = -1;
  FileMode mode_ = FileMode::Input;
  std::string targetName_;   // Output: the file that Close replaces
  std::string tempName_;     // Output: the temporary written instead
  Replacing replacing_ = Replacing::Allowed;
  long long appendStart_ = 0;   // Append: the file's length at Open

  InputBytes in_;
  std::size_t inCapacity_ = 0;
  std::size_t inPos_ = 0, inLength_ = 0;
  long long unreadSize_ = 0;   // bytes of the size taken at open not yet in the buffer
  bool dataEnded_ = false;     // a read met 0x1A or the physical end
  int putBack_ = kEndOfData;   // kEndOfData: none pending
  std::string item_;

  std::string out_;
  std::size_t lineLength_ = 0;
};

// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& name);

}  // namespace kivo
