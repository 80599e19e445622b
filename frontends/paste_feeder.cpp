#include "frontends/paste_feeder.h"

#include "console/keyboard.h"
#include "console/utf8.h"

namespace kivo {

namespace {

constexpr char32_t kCarriageReturn = U'\r', kLineFeed = U'\n', kTab = U'\t', kDelete = U'\x7F';
const std::string kEnterKey = "\r", kEscapeKey = "\x1B";

std::deque<std::string> PastedKeys(std::u32string_view text) {
  std::deque<std::string> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t character = text[i];
    if (character == kCarriageReturn || character == kLineFeed) {
      // CR LF, as a text copied from a DOS file holds it, is one line end.
      if (character == kCarriageReturn && i + 1 < text.size() && text[i + 1] == kLineFeed) ++i;
      keys.push_back(kEnterKey);
    } else if (character == kTab) {
      keys.emplace_back(1, '\t');
    } else if (character < 0x20 || character == kDelete) {
      continue;   // a pasted Escape or Backspace would edit, not type
    } else if (auto byte = TypedCharacterToCp437(character)) {
      keys.emplace_back(1, static_cast<char>(*byte));
    }
  }
  return keys;
}

}  // namespace

void PasteFeeder::Attach(Refill refill) {
  {
    std::lock_guard lock(mutex_);
    refill_ = std::move(refill);
    attached_ = true;
  }
  Keys().SetStarveHandler([this] { FeedOne(); });
}

void PasteFeeder::Detach() {
  {
    std::lock_guard lock(mutex_);
    if (!attached_) return;
    attached_ = false;
  }
  Keys().SetStarveHandler(nullptr);
}

void PasteFeeder::AddKey(std::string key) {
  std::lock_guard lock(mutex_);
  const bool wasEmpty = keys_.empty();
  keys_.push_back(std::move(key));
  if (wasEmpty) HandOverFirstWhenIdle();
}

void PasteFeeder::Paste(std::u32string_view text) { Add(PastedKeys(text)); }

void PasteFeeder::PasteUtf8(std::string_view text) { Paste(DecodeUtf8(text).Text); }

// Every hand-over to the key queue happens under the feeder's lock, so that
// keys reach the queue in the order the feeder decided on: a typed key that
// finds the paste just emptied still comes after its last key. (The queue
// never calls back into the feeder while holding its own lock.)

void PasteFeeder::Type(std::string key) {
  std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  const bool burst = now - lastTyped_ <= kBurstGap;
  lastTyped_ = now;
  if (key == kEscapeKey) {
    keys_.clear();
  } else if (!keys_.empty()) {
    keys_.push_back(std::move(key));
    return;
  } else if (burst) {
    keys_.push_back(std::move(key));
    HandOverFirstWhenIdle();
    return;
  }
  Keys().Push(key);
}

void PasteFeeder::Cancel() {
  std::lock_guard lock(mutex_);
  keys_.clear();
}

bool PasteFeeder::Pending() const {
  std::lock_guard lock(mutex_);
  return !keys_.empty();
}

void PasteFeeder::Add(std::deque<std::string> keys) {
  if (keys.empty()) return;
  std::lock_guard lock(mutex_);
  const bool wasEmpty = keys_.empty();
  keys_.insert(keys_.end(), std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end()));
  if (wasEmpty) HandOverFirstWhenIdle();
}

// A program already asleep waiting for a key would not ask again, so the
// first key of new input goes to the queue at once when the queue is empty.
// Otherwise the program takes that key as it asks for the next one; filling
// the queue instead would let a key typed later push one of these out.
void PasteFeeder::HandOverFirstWhenIdle() {
  if (!Keys().Empty()) return;
  Keys().Push(keys_.front());
  keys_.pop_front();
}

void PasteFeeder::FeedOne() {
  std::unique_lock lock(mutex_);
  if (keys_.empty() && refill_) {
    Refill refill = refill_;
    lock.unlock();
    refill(*this);   // may throw; nothing is held
    lock.lock();
  }
  if (keys_.empty()) return;
  Keys().Push(keys_.front());
  keys_.pop_front();
}

}  // namespace kivo
