// The record-file layer.
#include "storage/record_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "console/byte_match.h"
#include "console/numbers.h"
#include "console/error_numbers.h"
#include "storage/atomic_save.h"
#include "storage/interrupted_calls.h"


namespace kivo {

namespace {

constexpr std::size_t kInputBufferSize = 1 << 20;
constexpr std::size_t kOutputBufferSize = 1 << 16;
constexpr int kEndOfFileMark = 0x1A;

// A buffer that reads fill: not zeroed first, which for a whole imported
// text would be one more pass over it. A large one asks for huge pages
// where the system gives them on request: filling a whole text's worth of
// ordinary pages cost more in page faults than the import's reading.
RecordFile::InputBytes UnsetBytes(std::size_t size) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  void* bytes = nullptr;
  if (size >= kHugePage) {
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    bytes = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (bytes) madvise(bytes, rounded, MADV_HUGEPAGE);
#endif
  } else {
    bytes = std::malloc(std::max<std::size_t>(size, 1));
  }
  if (!bytes) throw std::bad_alloc();
  return RecordFile::InputBytes(static_cast<unsigned char*>(bytes));
}

bool IsBlank(int byte) { return byte == ' ' || byte == '\t'; }

// The bytes that a text item cannot simply store: everything else is taken
// in runs straight from the read buffer.
constexpr std::array<bool, 256> kTextStops = [] {
  std::array<bool, 256> stops{};
  stops['\n'] = stops['\r'] = stops[','] = stops['"'] = stops[0x1A] = 1;
  return stops;
}();

// The first byte from `pos` on, before `limit`, that a text item cannot
// simply store, or `limit` when there is none. Sixteen bytes are looked at
// at once where the machine has SSE2: every byte of an imported text
// passes here.
std::size_t FindTextStop(const unsigned char* data, std::size_t pos, std::size_t limit) {
#ifdef __SSE2__
  for (; limit - pos >= 16; pos += 16) {
    const unsigned mask = MatchSixteen(data + pos, '\n', '\r', ',', '"', kEndOfFileMark);
    if (mask != 0) return pos + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  while (pos < limit && !kTextStops[data[pos]]) ++pos;
  return pos;
}

// The permission bits a newly created file gets: those of the file it
// replaces, or what the process's file-creation mask allows.
mode_t PermissionsFor(const std::string& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Opens without waiting: a FIFO would otherwise block the open until a
// writer or reader came. Anything but a regular file is refused (-1); the
// file then reads and writes as usual, with blocking back on.
int OpenRegularFile(const std::string& name, int flags, struct stat& info) {
  int fd = RetryInterrupted([&] { return open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666); });
  if (fd < 0) return -1;
  int status = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether a save may write `target`: a missing file in a folder that can be
// reached, or a regular file that may be written (as opening it for
// writing would demand). A name the file system refuses (too long, a
// component that is a file) is refused here too.
bool MayWrite(const std::string& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && access(target.c_str(), W_OK) == 0;
}

// A write beyond the process's file-size limit (ulimit -f) would otherwise
// end the program with SIGXFSZ, leaving the temporary behind; ignored, the
// write fails with EFBIG and is reported as error 57 like a full disk.
void FailWritesBeyondTheSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

int SyncFile(int fd) { return RetryInterrupted([&] { return fsync(fd); }); }

// Makes the rename that put `path` in place last. False when the disk said
// it could not; a folder that cannot be opened for it (no read permission)
// or a file system that cannot sync folders is no such answer: the file is
// in place, and nothing was asked of the disk.
bool SyncFolder(const std::string& path) {
  int folder = RetryInterrupted([&] { return open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (folder < 0) return true;
  bool synced = SyncFile(folder) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
  close(folder);
  return synced;
}

}  // namespace

RecordFile::~RecordFile() { Discard(); }

bool RecordFile::IsOpen() const { return fd_ >= 0; }

void RecordFile::Open(const std::string& name, FileMode mode, Replacing replacing) {
  Discard();   // one file at a time
  mode_ = mode;
  int fd = -1;
  switch (mode) {
    case FileMode::Input: {
      struct stat info {};
      fd = OpenRegularFile(name, O_RDONLY, info);
      if (fd < 0) RaiseError(kErrorFileNotFound);
      if (!in_) {
        in_ = UnsetBytes(kInputBufferSize);
        inCapacity_ = kInputBufferSize;
      }
      inPos_ = inLength_ = 0;
      unreadSize_ = static_cast<long long>(info.st_size);
      dataEnded_ = false;
      putBack_ = kEndOfData;
      break;
    }
    case FileMode::Append: {
      FailWritesBeyondTheSizeLimit();
      struct stat info {};
      fd = OpenRegularFile(name, O_WRONLY | O_CREAT | O_APPEND, info);
      if (fd < 0) RaiseError(kErrorFileNotFound);
      appendStart_ = info.st_size;
      break;
    }
    case FileMode::Output: {
      FailWritesBeyondTheSizeLimit();
      std::optional<std::string> target = SaveTargetOf(name);
      if (name.empty() || !target || !MayWrite(*target)) RaiseError(kErrorFileNotFound);
      mode_t permissions = PermissionsFor(*target);
      std::string temporary;
      fd = CreateUnfinishedTemporary(*target, temporary);
      if (fd < 0) RaiseError(kErrorFileNotFound);
      fchmod(fd, permissions);
      targetName_ = *target;
      tempName_ = temporary;
      replacing_ = replacing;
      break;
    }
  }
  fd_ = fd;
  out_.clear();
  lineLength_ = 0;
}

void RecordFile::Discard() {
  if (fd_ >= 0) close(fd_);
  if (!tempName_.empty()) DropTemporary(tempName_);
  fd_ = -1;
  tempName_.clear();
  targetName_.clear();
  out_.clear();
  putBack_ = kEndOfData;
  inPos_ = inLength_ = 0;
  unreadSize_ = 0;
  dataEnded_ = true;
}

bool RecordFile::Close() {
  if (fd_ < 0) return true;
  if (mode_ == FileMode::Input) {
    Discard();
    return true;
  }
  // Written, then on the disk, then closed: a failure before the sync
  // leaves the file as it was (an appended file is cut back to its old
  // length), so trying again can never write anything twice.
  FlushBuffer();
  if (SyncFile(fd_) != 0) FailWrite();
  int fd = fd_;
  fd_ = -1;
  int closed = close(fd);
  if (mode_ == FileMode::Append) {
    // The bytes are on the disk by now, whatever close says.
    Discard();
    return true;
  }
  if (closed != 0) FailWrite();
  int failure = CommitTemporary(tempName_, targetName_, replacing_);
  if (failure == EEXIST && replacing_ == Replacing::Never) {
    Discard();
    return false;
  }
  if (failure != 0) FailWrite();
  tempName_.clear();
  if (!SyncFolder(targetName_)) FailWrite();
  Discard();
  return true;
}

// ---- Input: the byte stream ----

bool RecordFile::Refill() {
  if (fd_ < 0 || unreadSize_ <= 0) return false;
  std::size_t want = unreadSize_ < static_cast<long long>(kInputBufferSize) ? static_cast<std::size_t>(unreadSize_)
                                                                            : kInputBufferSize;
  ssize_t got = RetryInterrupted([&] { return read(fd_, in_.get(), want); });
  if (got < 0) FailRead();
  if (got == 0) {   // the file shrank since it was opened: its data ends here
    unreadSize_ = 0;
    return false;
  }
  inPos_ = 0;
  inLength_ = static_cast<std::size_t>(got);
  unreadSize_ -= got;
  return true;
}

// The next byte, with CR LF delivered as LF and 0x1A ending the data.
inline int RecordFile::NextByte() {
  if (putBack_ != kEndOfData) {
    int byte = putBack_;
    putBack_ = kEndOfData;
    return byte;
  }
  if (dataEnded_) return kEndOfData;
  if (inPos_ == inLength_ && !Refill()) {
    dataEnded_ = true;
    return kEndOfData;
  }
  int byte = in_[inPos_++];
  if (byte == kEndOfFileMark) {
    dataEnded_ = true;
    return kEndOfData;
  }
  if (byte == '\r' && (inPos_ < inLength_ || Refill()) && in_[inPos_] == '\n') {
    ++inPos_;
    return '\n';
  }
  return byte;
}

inline void RecordFile::PutBack(int byte) { putBack_ = byte; }

bool RecordFile::AtEnd() {
  if (fd_ < 0 || mode_ != FileMode::Input) return true;
  if (putBack_ != kEndOfData) return false;
  if (dataEnded_) return true;
  return inPos_ == inLength_ && !Refill();
}

void RecordFile::ReadRestOfInput() {
  if (fd_ < 0 || mode_ != FileMode::Input || unreadSize_ <= 0) return;
  const std::size_t buffered = inLength_ - inPos_;
  const std::size_t whole = buffered + static_cast<std::size_t>(unreadSize_);
  if (whole > inCapacity_) {
    auto bigger = UnsetBytes(whole);
    if (buffered > 0) std::memcpy(bigger.get(), in_.get() + inPos_, buffered);
    in_ = std::move(bigger);
    inCapacity_ = whole;
  } else if (buffered > 0) {
    std::memmove(in_.get(), in_.get() + inPos_, buffered);
  }
  inPos_ = 0;
  inLength_ = buffered;
  while (unreadSize_ > 0) {
    ssize_t got = RetryInterrupted(
        [&] { return read(fd_, in_.get() + inLength_, static_cast<std::size_t>(unreadSize_)); });
    if (got < 0) FailRead();
    if (got == 0) {   // the file shrank since it was opened: its data ends here
      unreadSize_ = 0;
      break;
    }
    inLength_ += static_cast<std::size_t>(got);
    unreadSize_ -= got;
  }
}

std::span<char> RecordFile::BufferedInput() {
  if (fd_ < 0 || mode_ != FileMode::Input) return {};
  return {reinterpret_cast<char*>(in_.get()) + inPos_, inLength_ - inPos_};
}

void RecordFile::ShortenBufferedInput(std::size_t length) {
  if (fd_ < 0 || mode_ != FileMode::Input) return;
  inLength_ = inPos_ + std::min(length, inLength_ - inPos_);
  unreadSize_ = 0;   // nothing more comes from the file
}

// ---- Input: items ----

// The byte that closed an item: blanks are skipped, then one line end or
// comma is taken; anything else starts the next item.
void RecordFile::DelimiterStep(int byte) {
  while (IsBlank(byte)) byte = NextByte();
  if (byte == '\n' || byte == ',' || byte == kEndOfData) return;
  if (byte == '\r') {
    int next = NextByte();
    if (next != '\n' && next != kEndOfData) PutBack(next);
    return;
  }
  PutBack(byte);
}

RecordFile::ItemMarks RecordFile::ReadItem(std::size_t maxLength, bool text) {
  item_.clear();
  ItemMarks marks;
  int byte = NextByte();
  while (IsBlank(byte)) byte = NextByte();
  if (byte == kEndOfData) return marks;

  bool quoted = false;
  bool first = true;
  for (;;) {
    switch (byte) {
      case '\n':
        return marks;
      case '\r': {
        int next = NextByte();
        if (next != '\n' && next != kEndOfData) PutBack(next);
        return marks;
      }
      case ',':
        if (!quoted) return marks;
        item_.push_back(',');
        break;
      case '"':
        if (first) {
          quoted = true;
        } else if (quoted) {
          quoted = false;
          if (text) {
            DelimiterStep(NextByte());
            return marks;
          }
        } else {
          item_.push_back('"');
        }
        break;
      case ' ':
      case '\t':
        if (!quoted && !text) {
          DelimiterStep(byte);
          return marks;
        }
        item_.push_back(static_cast<char>(byte));
        break;
      case '&':
        item_.push_back('&');
        marks.ampersand = true;
        break;
      case '.':
      case 'E':
      case 'e':
        item_.push_back(static_cast<char>(byte));
        if (!marks.ampersand) marks.fraction = true;
        break;
      case 'D':
      case 'd':
        if (!marks.ampersand) {
          marks.fraction = true;
          if (!text) byte = byte == 'D' ? 'E' : 'e';
        }
        item_.push_back(static_cast<char>(byte));
        break;
      default:
        item_.push_back(static_cast<char>(byte));
        break;
    }
    first = false;
    if (text) TakeTextRun(maxLength);
    byte = NextByte();
    if (byte == kEndOfData) return marks;
    if (item_.size() >= maxLength) {
      DelimiterStep(byte);
      return marks;
    }
  }
}

// Stores the run of ordinary bytes that follows in the buffer, as the rules
// would one byte at a time (for text, marks do not matter).
inline void RecordFile::TakeTextRun(std::size_t maxLength) {
  if (putBack_ != kEndOfData || item_.size() >= maxLength) return;
  const std::size_t limit = inPos_ + std::min(inLength_ - inPos_, maxLength - item_.size());
  const std::size_t end = FindTextStop(in_.get(), inPos_, limit);
  item_.append(reinterpret_cast<const char*>(in_.get()) + inPos_, end - inPos_);
  inPos_ = end;
}

// The commonest text item, taken straight from the buffer as ReadItem would
// take it: one that neither begins with nor holds a quote, and ends, shorter
// than an item may be, at a line end or a comma in the buffer. False, with
// nothing read, for any other item, which ReadItem then takes.
bool RecordFile::TakePlainTextItem() {
  if (putBack_ != kEndOfData || dataEnded_) return false;
  const unsigned char* data = in_.get();
  std::size_t begin = inPos_;
  while (begin < inLength_ && IsBlank(data[begin])) ++begin;
  const std::size_t limit = std::min(inLength_, begin + kTextItemLength);
  const std::size_t stop = FindTextStop(data, begin, limit);
  if (stop == limit) return false;
  std::size_t next = 0;
  if (data[stop] == '\n' || data[stop] == ',') {
    next = stop + 1;
  } else if (data[stop] == '\r' && stop + 1 < inLength_ && data[stop + 1] == '\n') {
    next = stop + 2;
  } else {
    return false;   // a quote, the end-of-file mark or a CR without its LF
  }
  item_.assign(reinterpret_cast<const char*>(data) + begin, stop - begin);
  inPos_ = next;
  return true;
}

const std::string& RecordFile::ReadTextItem() {
  if (fd_ < 0 || mode_ != FileMode::Input) {
    item_.clear();
    return item_;
  }
  if (!TakePlainTextItem()) ReadItem(kTextItemLength, true);
  return item_;
}

long long RecordFile::ReadIntegerItem() {
  if (fd_ < 0 || mode_ != FileMode::Input) return 0;
  ItemMarks marks = ReadItem(kIntegerItemLength, false);
  return RecordItemNumber(item_, marks.fraction);
}

// ---- Output ----

void RecordFile::FailRead() {
  Discard();
  RaiseError(kErrorDeviceIo);
}

void RecordFile::FailWrite() {
  // An append takes back what it wrote; Output never touched its target.
  if (mode_ == FileMode::Append && fd_ >= 0) {
    RetryInterrupted([&] { return ftruncate(fd_, static_cast<off_t>(appendStart_)); });
  }
  Discard();
  RaiseError(kErrorDeviceIo);
}

void RecordFile::FlushBuffer() {
  std::size_t done = 0;
  while (done < out_.size()) {
    ssize_t wrote = write(fd_, out_.data() + done, out_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) FailWrite();
    done += static_cast<std::size_t>(wrote);
  }
  out_.clear();
}

void RecordFile::Put(std::string_view bytes) {
  if (fd_ < 0 || mode_ == FileMode::Input) RaiseError(52);   // "Bad file name or number"
  std::size_t lineEnd = bytes.find_last_of("\r\n");
  lineLength_ = lineEnd == std::string_view::npos ? lineLength_ + bytes.size() : bytes.size() - lineEnd - 1;
  out_.append(bytes);
  if (out_.size() >= kOutputBufferSize) FlushBuffer();
}

void RecordFile::WriteIntegerField(long long value, bool last) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  Put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  Put(last ? "\r\n" : ",");
}

void RecordFile::WriteTextField(std::string_view text, bool last) {
  Put("\"");
  Put(text);
  Put(last ? "\"\r\n" : "\",");
}

void RecordFile::EndRecord() { Put("\r\n"); }

void RecordFile::PrintToFile(std::string_view text, LineEnding ending) {
  Put(text);
  switch (ending) {
    case LineEnding::Stay:
      break;
    case LineEnding::NewLine:
      Put("\r\n");
      break;
    case LineEnding::NextZone: {
      // Zones are 14 columns wide; the next one begins at column Z.
      std::size_t zone = (lineLength_ + 14) / 14 * 14 + 1;
      Put(std::string(zone - (lineLength_ + 1), ' '));
      break;
    }
  }
}

// ---- Names ----

bool FileExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace kivo
