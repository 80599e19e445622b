// The chat bridge (kivo --lines): a program that speaks in lines talks to
// Kivotalk through standard input and output. Each input line is typed as
// a paste is (UTF-8 mapped to the screen's characters) and ended with
// Enter; each reply is one line of UTF-8 on standard output, the text after
// " KIVO: ", never wrapped, flushed at once, so that a bridge can wait for
// it while its input stays open. What a command shows in the conversation
// window is written as lines too; an error's message goes to standard
// error. Every key wait (the version page, an error, a page of #LIST) is
// answered at once with Enter, and the screen itself is never shown.
//
// Everything here happens on the program's thread: the refill reads the
// next line when the program wants one, and the conversation's events
// write the output.
#include <cstdio>
#include <string>

#include "console/text_screen.h"
#include "engine/program_end.h"
#include "frontends/frontend.h"
#include "frontends/input_bytes.h"
#include "frontends/page_text.h"
#include "frontends/paste_feeder.h"
#include "frontends/program_host.h"

namespace kivo {
namespace {

const std::string kEnter = "\r";

// Standard output is flushed whenever the bridge would wait for input (and
// at the end), so a reply is out before the next line is asked for, without
// a write of its own for each line of a long input.
void WriteLine(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
}

class LinesFrontend final : public Frontend, public ConversationEvents {
 public:
  LinesFrontend() {
    input_.SetBeforeWait([] { std::fflush(stdout); });
  }

  void PageChanged() override {}
  void RingBell() override {}
  void Wake() override { input_.WakeUp(); }
  void RunLoop(ProgramHost& host) override { host.WaitUntilStopping(); }
  void Finish(int, const std::string&) override { std::fflush(stdout); }
  PasteFeeder::Refill Refill() override {
    return [this](PasteFeeder& feeder) { FeedNext(feeder); };
  }
  ConversationEvents* Listener() override { return this; }

  void PromptShown() override {
    if (inCommand_) WriteCommandRows(Screen().CursorRow() + 1);
    inCommand_ = false;
  }
  void LineTaken(const std::string& line) override {
    inCommand_ = !line.empty() && line[0] == '#';
    firstRow_ = Screen().CursorRow();
    windowTop_ = Screen().WindowTop();
    windowBottom_ = Screen().WindowBottom();
  }
  void ReplyMade(const std::string& text) override { WriteLine(stdout, ShownAsUtf8(text)); }
  void ProgramEnded(int) override { std::fflush(stdout); }
  void NoticeShown(const std::string& text, Notice kind) override {
    if (kind == Notice::Error) WriteLine(stderr, ShownAsUtf8(text));
  }
  void WaitingForKey(KeyWait what) override {
    keyWanted_ = true;
    // Only the conversation window: an error waits in the notice box.
    if (!inCommand_ || Screen().WindowTop() != windowTop_) return;
    const int cursorRow = Screen().CursorRow();
    if (what == KeyWait::PageBreak) {
      // The break's prompt, on the row above the cursor, is no output of its
      // own; the window is cleared after the key.
      WriteCommandRows(cursorRow - 1);
      firstRow_ = windowTop_;
    } else {
      // Any other wait leaves its unfinished row (a question) to be written
      // with its answer.
      WriteCommandRows(cursorRow);
      firstRow_ = cursorRow;
    }
  }

 private:
  // On the program's thread, when it waits and nothing is queued.
  void FeedNext(PasteFeeder& feeder) {
    if (keyWanted_) {
      keyWanted_ = false;
      feeder.AddKey(kEnter);
      return;
    }
    const int got = input_.NextLine(line_);
    if (got == InputBytes::kWokenUp) return;   // the end was asked for: the wait finds it
    if (got == InputBytes::kEndOfInput) throw ProgramEnd{0};
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    feeder.PasteUtf8(line_);
    feeder.AddKey(kEnter);
  }

  // Writes the conversation window's rows from firstRow_ up to (not
  // including) `endRow` that are not blank.
  void WriteCommandRows(int endRow) {
    TextScreen& screen = Screen();
    // Cleared meanwhile: the window's top is where its text begins.
    if (screen.CursorRow() < firstRow_) firstRow_ = windowTop_;
    const Page page = screen.CopyPage(screen.WorkPage());
    for (int row = firstRow_; row < endRow && row <= windowBottom_; ++row) {
      std::string text = RowAsText(page, row);
      const std::size_t start = text.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      text.erase(0, start);
      WriteLine(stdout, text);
    }
  }

  InputBytes input_;
  std::string line_;
  bool keyWanted_ = false;
  bool inCommand_ = false;
  int firstRow_ = 1;
  int windowTop_ = 1, windowBottom_ = kScreenRows;   // the conversation window
};

}  // namespace

std::unique_ptr<Frontend> MakeLinesFrontend() { return std::make_unique<LinesFrontend>(); }

}  // namespace kivo
