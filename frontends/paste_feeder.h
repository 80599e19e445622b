// Pasted text, and any other keys that must not be lost, handed to the
// keyboard only as the program takes them: one key each time the program is
// about to wait for a key and none is ready. The key queue keeps its rule
// for keys a person types (15 at most, the oldest dropped), but a paste of
// any length arrives whole, at the pace of the program. So do keys that
// come faster than anyone types (kBurstGap apart or less: a terminal or a
// remote client that does not mark its pastes, a speech or barcode tool):
// they are a paste too.
//
// A front-end keeps one feeder, attaches it while the program runs and hands
// it the pasted text from its own thread. The headless front-end supplies
// every key of its input through the refill hook.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kivo {

class PasteFeeder {
 public:
  // Called on the program's thread when the program waits and the feeder
  // has nothing left: may add keys, or throw to end the program (the
  // headless front-end at the end of its input).
  using Refill = std::function<void(PasteFeeder&)>;
  using Clock = std::chrono::steady_clock;
  // Nobody types two keys this close; a key repeat is slower too.
  static constexpr std::chrono::milliseconds kBurstGap{15};

  PasteFeeder() = default;
  ~PasteFeeder() { Detach(); }
  PasteFeeder(const PasteFeeder&) = delete;
  PasteFeeder& operator=(const PasteFeeder&) = delete;

  // Becomes the keyboard's starve handler (Keys().SetStarveHandler).
  void Attach(Refill refill = nullptr);
  void Detach();

  // From any thread. A key as the key queue holds it.
  void AddKey(std::string key);
  // Pasted text: CR, LF or CR LF is Enter, Tab is Tab, other control
  // characters are left out, and every other character becomes its code
  // page 437 byte as a typed one does (left out when it has no glyph).
  void Paste(std::u32string_view text);
  void PasteUtf8(std::string_view text);
  // A key typed. While a paste is still being fed, the key waits behind
  // it, so that Enter pressed after Ctrl+V ends the pasted line; so does a
  // key that came within kBurstGap of the one before. Otherwise it goes to
  // the key queue at once, under the queue's rule. Escape instead drops
  // what is left of the paste (a person stops a long paste) and goes to the
  // queue at once.
  void Type(std::string key);
  // Drops the keys not yet handed over.
  void Cancel();
  bool Pending() const;

 private:
  void Add(std::deque<std::string> keys);
  void HandOverFirstWhenIdle();   // with the lock held
  void FeedOne();   // on the program's thread, as its starve handler

  mutable std::mutex mutex_;
  std::deque<std::string> keys_;
  Refill refill_;
  bool attached_ = false;
  Clock::time_point lastTyped_{};
};

}  // namespace kivo
