// Keyboard and line input: the key queue that the front-end fills, the
// single-key operations and the line editor that every prompt uses.
//
// A key is a text of one byte (1-255; Enter 13, Backspace 8, Tab 9,
// Escape 27) or of two bytes for an extended key: byte 255 and a letter.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kivo {

// Second bytes of the extended keys.
namespace keys {
constexpr char kUp = 'H', kDown = 'P', kLeft = 'K', kRight = 'M', kInsert = 'R', kDelete = 'S',
               kHome = 'G', kEnd = 'O', kPageUp = 'I', kPageDown = 'Q', kF1 = ';', kWindowClose = 'k';
inline std::string Extended(char second) { return std::string{'\xFF', second}; }
}  // namespace keys

// Thrown on the program's thread once the front-end interrupted the
// keyboard (KeyQueue::Interrupt): by every key wait, and by
// ThrowIfInterrupted, which loops that run long without a key wait call.
struct KeyboardInterrupt {};

class KeyQueue {
 public:
  static constexpr int kSlots = 16;   // a ring of 16 slots holds at most 15 keys

  KeyQueue();
  ~KeyQueue();
  KeyQueue(const KeyQueue&) = delete;
  KeyQueue& operator=(const KeyQueue&) = delete;

  // From the front-end's thread: queue a key (the oldest is dropped when 15
  // are waiting), set the key-arrived flag and wake a waiting reader.
  void Push(const std::string& key);

  // From the program's thread.
  std::string ReadKey();        // oldest key, or "" at once; clears the flag
  void WaitKey();               // until the key-arrived flag is set; clears it
  void WaitUntilQueued();       // until at least one key is queued
  std::string WaitAndReadKey(); // WaitUntilQueued and ReadKey under one lock
  bool Empty() const;
  int Size() const;
  void Reset();                 // empty queue, flag cleared, interruption over

  // From any thread (not a signal handler): every key wait, the one under
  // way and all later ones, throws KeyboardInterrupt instead of waiting.
  // This is how a front-end asks the program to end (a SIGTERM, a closed
  // terminal): the program leaves whatever it waits at or works on, and
  // ends through its own path.
  void Interrupt();
  bool Interrupted() const;
  void ThrowIfInterrupted() const;

  // Called on the program's thread, without the lock, whenever a wait is
  // about to block. The headless front-end feeds its next key here.
  void SetStarveHandler(std::function<void()> handler);

  // Where the program's thread is the page's only thread (the web edition),
  // a wait must not block on the condition variable, since nothing else could
  // ever push a key. A front-end there installs `wait`, which replaces that
  // block: called on the program's thread without the lock, it lets the page
  // run (by yielding to its event loop) and returns when a key may have
  // arrived; the wait then checks again. Null restores blocking.
  void SetWaitFunction(std::function<void()> wait);

 private:
  struct State;   // the ring, the flag and the lock; known only to keyboard.cpp
  std::unique_ptr<State> state_;
};

// The program's one queue of keys, which every front-end fills and the program reads.
KeyQueue& Keys();

// Prints the prompt and "? ", edits one line on the screen and returns it.
std::string ReadLine(const std::string& prompt);
// As ReadLine, then converts the line's first item to a whole number.
long long ReadNumber(const std::string& prompt);
// The conversion ReadNumber applies to a line.
long long LineToNumber(const std::string& line);

}  // namespace kivo
