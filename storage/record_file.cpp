// The record-file layer.
#include "storage/record_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "shell/error_table.h"

namespace kivo {

namespace {

constexpr std::size_t kInputBufferSize = 1 << 20;
constexpr std::size_t kOutputBufferSize = 1 << 16;
constexpr std::size_t kScanBlockSize = 1 << 16;
constexpr int kEndOfFileMark = 0x1A;

bool IsBlank(int byte) { return byte == ' ' || byte == '\t'; }

// The bytes that a text item cannot simply store: everything else is taken
// in runs straight from the read buffer.
constexpr std::array<bool, 256> kTextStops = [] {
  std::array<bool, 256> stops{};
  stops['\n'] = stops['\r'] = stops[','] = stops['"'] = stops[0x1A] = true;
  return stops;
}();

// The folder part of a path ("." when it has none) and the rest.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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

// A symbolic link is followed, so that a save replaces the file it points
// at instead of the link itself.
std::string ResolveTarget(const std::string& name) {
  struct stat info {};
  if (lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* real = realpath(name.c_str(), nullptr)) {
      std::string resolved = real;
      std::free(real);
      return resolved;
    }
  }
  return name;
}

// Creates the temporary beside the target; "" when that fails.
std::string CreateTemporary(const std::string& target, int& fd) {
  std::string pattern = target + ".tmpXXXXXX";
  fd = mkstemp(pattern.data());
  if (fd < 0 && errno == ENAMETOOLONG) {
    pattern = FolderOf(target) + "/.kvtmpXXXXXX";
    fd = mkstemp(pattern.data());
  }
  return fd < 0 ? std::string{} : pattern;
}

// A write beyond the process's file-size limit (ulimit -f) would otherwise
// end the program with SIGXFSZ, leaving the temporary behind; ignored, the
// write fails with EFBIG and is reported as error 57 like a full disk.
void FailWritesBeyondTheSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

void SyncFolder(const std::string& path) {
  int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

long long Saturate(unsigned long long magnitude, bool negative) {
  if (negative) return magnitude > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MIN : -static_cast<long long>(magnitude);
  return magnitude > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(magnitude);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// Digits of `base` from `from`, up to the first byte that is not one;
// ULLONG_MAX once the number no longer fits (Saturate then holds it).
unsigned long long ReadDigits(std::string_view text, std::size_t from, int base) {
  unsigned long long value = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    int digit = DigitValue(text[i]);
    if (digit >= base) break;
    if (value > (ULLONG_MAX - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) return ULLONG_MAX;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  return value;
}

std::size_t CountDigits(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end - from;
}

// A fraction item: the longest prefix that reads as a decimal number
// (sign, digits, fraction, exponent after E), rounded half to even.
long long RoundedDecimal(std::string_view text, std::size_t i) {
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t start = i;
  std::size_t whole = CountDigits(text, i);
  i += whole;
  std::size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    fraction = CountDigits(text, i + 1);
    i += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exponent = CountDigits(text, j);
    if (exponent > 0) i = j + exponent;
  }
  // from_chars reads no leading "+" and wants a digit before ".".
  std::string number = "0" + std::string(text.substr(start, i - start));
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: an exponent sign tells which.
    bool tiny = number.find("e-") != std::string::npos || number.find("E-") != std::string::npos;
    value = tiny ? 0.0 : HUGE_VAL;
  }
  (void)end;
  if (negative) value = -value;
  value = std::nearbyint(value);   // the default rounding mode: halves to even
  if (value >= 9.2233720368547758e18) return LLONG_MAX;
  if (value <= -9.2233720368547758e18) return LLONG_MIN;
  return static_cast<long long>(value);
}

}  // namespace

RecordFile::~RecordFile() { Discard(); }

bool RecordFile::IsOpen() const { return fd_ >= 0; }

void RecordFile::Open(const std::string& name, FileMode mode) {
  Discard();   // one file at a time
  mode_ = mode;
  int fd = -1;
  switch (mode) {
    case FileMode::Input: {
      fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info {};
      if (fd >= 0 && (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        close(fd);
        fd = -1;
      }
      if (fd < 0) RaiseError(kErrorFileNotFound);
      if (!in_) {
        in_ = std::make_unique<unsigned char[]>(kInputBufferSize);
        inCapacity_ = kInputBufferSize;
      }
      inPos_ = inLength_ = 0;
      unreadSize_ = S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : 0;
      dataEnded_ = false;
      putBack_ = kEndOfData;
      break;
    }
    case FileMode::Append:
      FailWritesBeyondTheSizeLimit();
      fd = open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      if (fd < 0) RaiseError(kErrorFileNotFound);
      break;
    case FileMode::Output: {
      FailWritesBeyondTheSizeLimit();
      std::string target = ResolveTarget(name);
      struct stat info {};
      // Only a regular file that may be written is replaced, as opening it
      // for writing would demand.
      bool exists = stat(target.c_str(), &info) == 0;
      if (name.empty() || (exists && (!S_ISREG(info.st_mode) || access(target.c_str(), W_OK) != 0))) {
        RaiseError(kErrorFileNotFound);
      }
      mode_t permissions = PermissionsFor(target);
      std::string temporary = CreateTemporary(target, fd);
      if (fd < 0) RaiseError(kErrorFileNotFound);
      fchmod(fd, permissions);
      targetName_ = target;
      tempName_ = temporary;
      break;
    }
  }
  fd_ = fd;
  out_.clear();
  lineLength_ = 0;
}

void RecordFile::Discard() {
  if (fd_ >= 0) close(fd_);
  if (!tempName_.empty()) unlink(tempName_.c_str());
  fd_ = -1;
  tempName_.clear();
  targetName_.clear();
  out_.clear();
  putBack_ = kEndOfData;
  inPos_ = inLength_ = 0;
  unreadSize_ = 0;
  dataEnded_ = true;
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  if (mode_ == FileMode::Input) {
    Discard();
    return;
  }
  FlushBuffer();
  if (mode_ == FileMode::Output && fsync(fd_) != 0) FailWrite();
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) FailWrite();
  if (mode_ == FileMode::Output) {
    if (rename(tempName_.c_str(), targetName_.c_str()) != 0) FailWrite();
    tempName_.clear();
    SyncFolder(targetName_);
  }
  Discard();
}

// ---- Input: the byte stream ----

bool RecordFile::Refill() {
  if (fd_ < 0 || unreadSize_ <= 0) return false;
  std::size_t want = unreadSize_ < static_cast<long long>(kInputBufferSize) ? static_cast<std::size_t>(unreadSize_)
                                                                            : kInputBufferSize;
  ssize_t got;
  do {
    got = read(fd_, in_.get(), want);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {   // the file shrank since it was opened: its data ends here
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

bool RecordFile::ScanInput(const std::function<bool(std::string_view)>& visit) const {
  if (fd_ < 0 || mode_ != FileMode::Input) return false;
  std::string block(kScanBlockSize, '\0');
  for (off_t offset = 0;;) {
    ssize_t got = pread(fd_, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0 || !visit(std::string_view(block.data(), static_cast<std::size_t>(got)))) return true;
    offset += got;
  }
}

void RecordFile::ReplaceInput(std::string_view bytes) {
  if (fd_ < 0 || mode_ != FileMode::Input) return;
  if (bytes.size() > inCapacity_) {
    in_ = std::make_unique<unsigned char[]>(bytes.size());
    inCapacity_ = bytes.size();
  }
  if (!bytes.empty()) std::memcpy(in_.get(), bytes.data(), bytes.size());
  inPos_ = 0;
  inLength_ = bytes.size();
  unreadSize_ = 0;   // nothing more comes from the file
  dataEnded_ = false;
  putBack_ = kEndOfData;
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
  const unsigned char* begin = in_.get() + inPos_;
  std::size_t available = std::min(inLength_ - inPos_, maxLength - item_.size());
  std::size_t length = 0;
  while (length < available && !kTextStops[begin[length]]) ++length;
  item_.append(reinterpret_cast<const char*>(begin), length);
  inPos_ += length;
}

std::string RecordFile::ReadTextItem() {
  if (fd_ < 0 || mode_ != FileMode::Input) return {};
  ReadItem(kTextItemLength, true);
  return item_;
}

long long RecordFile::ReadIntegerItem() {
  if (fd_ < 0 || mode_ != FileMode::Input) return 0;
  ItemMarks marks = ReadItem(kIntegerItemLength, false);
  std::string_view text = item_;
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (marks.fraction) return RoundedDecimal(text, i);
  if (text.size() - i >= 2 && text[i] == '&') {
    switch (text[i + 1]) {
      case 'H': case 'h': return Saturate(ReadDigits(text, i + 2, 16), false);
      case 'O': case 'o': return Saturate(ReadDigits(text, i + 2, 8), false);
      case 'B': case 'b': return Saturate(ReadDigits(text, i + 2, 2), false);
      default: return Saturate(ReadDigits(text, i + 1, 8), false);
    }
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  return Saturate(ReadDigits(text, i, 10), negative);
}

// ---- Output ----

void RecordFile::FailWrite() {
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

void RecordFile::PrintToFile(std::string_view text, Ending ending) {
  Put(text);
  switch (ending) {
    case Ending::Stay:
      break;
    case Ending::NewLine:
      Put("\r\n");
      break;
    case Ending::NextZone: {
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

bool DeleteFile(const std::string& name) { return !name.empty() && unlink(name.c_str()) == 0; }

}  // namespace kivo
