#include "shell/screens.h"

#include <cmath>
#include <string>

#include "console/text_screen.h"
#include "kivo_version.h"

namespace kivo {

const char* const kTitle = "Kivotalk - KIVO";
// Long enough that, centred, it covers the columns of every status and error
// message that ShowNoticeMessage puts in the same row: the notice box is
// redrawn without clearing that row first.
const char* const kNoticeLine = "Kivotalk learns from what you type.  Type #? for the command list.";
const char* const kPressAnyKey = "Press any key...";

namespace {

constexpr int kVersionPageKeyRow = 20;   // where the version page asks for a key

constexpr unsigned char kTopLeft = 0xC9, kHorizontal = 0xCD, kTopRight = 0xBB, kSide = 0xBA,
                        kBottomLeft = 0xC8, kBottomRight = 0xBC;

constexpr const char* kVersionBox = "Version " KIVO_VERSION;
constexpr const char* kHelpHeading = "K I V O   H e l p";

// The version page's notices: one in green, two in grey, one in magenta.
constexpr const char* kVersionNoticeGreen = "A conversation program that learns from what you tell it.";
constexpr const char* kVersionNoticeGrey1 = "It starts with no words at all and answers with the words";
constexpr const char* kVersionNoticeGrey2 = "and sentence patterns it has learned from you so far.";
constexpr const char* kVersionNoticeMagenta = "Type #? at the prompt to see the commands.";

// Every help entry is 37 characters, so all of them start in column 21.
constexpr const char* kHelpEntries[] = {
    "#?..........This Screen!             ", "##..........List Number of Words     ",
    "#LIST.......List Words               ", "#VER........Version Number           ",
    "#CLS........Clear the Screen         ", "#LOAD.......Load a File              ",
    "#SAVE.......Save a File              ", "#CORRECT....Correct a word           ",
    "#TEXT.......Import an ASCII Text File", "#COPY.......Save the last response   ",
    "#COLOUR.....Change colours           "};
constexpr const char* kHelpNewPrepared = "#NEW........Start Again              ";
constexpr const char* kHelpNewOnDemand = "#NEW........Start again              ";
constexpr const char* kHelpQuit = "#QUIT.......QUIT!                    ";

std::string BorderRow(unsigned char left, unsigned char right) {
  std::string row(1, static_cast<char>(left));
  row.append(78, static_cast<char>(kHorizontal));
  row += static_cast<char>(right);
  return row;
}

void PrintCentredLine(const std::string& text) { Screen().PrintText(CentreText(text), Ending::NewLine); }

void NewLines(int count) {
  for (int i = 0; i < count; ++i) Screen().PrintEnding(Ending::NewLine);
}

}  // namespace

void SetTitleWindow() { Screen().SetTextWindow(kTitleTop, kTitleBottom); }
void SetConversationWindow() { Screen().SetTextWindow(kConversationTop, kConversationBottom); }
void SetNoticeWindow() { Screen().SetTextWindow(kNoticeTop, kNoticeBottom); }

int MainPage(const ScreenStyle& style) { return style.PagesOnDemand ? kVersionPage : kConversationPage; }

std::string CentreText(const std::string& text) {
  // 39 - n/2 rounded half to even (the default rounding mode of nearbyint).
  double blanks = std::nearbyint(39.0 - static_cast<double>(text.size()) / 2.0);
  if (blanks <= 0) return text;
  return std::string(static_cast<std::size_t>(blanks), ' ') + text;
}

void DrawFramedLine(const std::string& text) {
  TextScreen& screen = Screen();
  int row = screen.CursorRow();
  screen.MoveCursor(row, 1);
  screen.PrintText(BorderRow(kTopLeft, kTopRight));
  screen.MoveCursor(row + 1, 1);
  screen.PrintText(std::string(1, static_cast<char>(kSide)));
  screen.MoveCursor(row + 1, 2);
  screen.PrintText(CentreText(text));
  // Cells between the text and column 79 keep what they showed.
  screen.MoveCursor(row + 1, 80);
  screen.PrintText(std::string(1, static_cast<char>(kSide)));
  screen.MoveCursor(row + 2, 1);
  screen.PrintText(BorderRow(kBottomLeft, kBottomRight));
}

void DrawScreenFrame() {
  TextScreen& screen = Screen();
  SetTitleWindow();
  screen.SetForeground(kWhite);
  DrawFramedLine(kTitle);
  SetNoticeWindow();
  DrawFramedLine(kNoticeLine);
  SetConversationWindow();
}

void ClearConversation(int background) {
  TextScreen& screen = Screen();
  SetConversationWindow();
  screen.SetBackground(background);
  screen.ClearTextWindow();
  // The notice frame overwrites its borders and the start of row 24; the
  // notice line is long enough to cover any message that stood there.
  SetNoticeWindow();
  screen.SetColour(kStatusColour, background);
  DrawFramedLine(kNoticeLine);
  SetConversationWindow();
}

void ShowNoticeMessage(const ScreenStyle& style, const std::string& text, int foreground) {
  TextScreen& screen = Screen();
  SetNoticeWindow();
  screen.SetColour(foreground, style.BackColour);
  screen.ClearTextWindow();
  DrawFramedLine(text);
}

void UseUserColours(const ScreenStyle& style) { Screen().SetColour(style.UserColour, style.BackColour); }

void SetUpScreens(const ScreenStyle& style) {
  TextScreen& screen = Screen();
  screen.OpenScreen();
  // Every page gets the frame. Page 0 is cleared whole (the text window is
  // still the whole screen); the later pages only in rows 4-22, so the cells
  // of rows 2 and 24 beyond the centred texts stay black there.
  for (int page = 0; page < kPageCount; ++page) {
    screen.SetPages(page, kConversationPage);
    screen.SetBackground(style.BackColour);
    screen.ClearTextWindow();
    DrawScreenFrame();
  }

  const int mainPage = MainPage(style);
  screen.SetPages(mainPage, mainPage);
  screen.SetBackground(style.BackColour);
  screen.ClearTextWindow();
  DrawScreenFrame();
  screen.SetForeground(kGrey);

  if (!style.PagesOnDemand) {
    screen.SetPages(kVersionPage, -1);
    DrawVersionPage(style);
    screen.SetPages(kHelpPage, -1);
    DrawHelpPage(style, false);
  }
  screen.SetPages(mainPage, mainPage);
  UseUserColours(style);
  SetConversationWindow();
}

void DrawVersionPage(const ScreenStyle& style) {
  TextScreen& screen = Screen();
  screen.SetColour(kWhite, style.BackColour);
  screen.ClearTextWindow();
  DrawFramedLine(kTitle);   // rows 4-6: the title shows twice on this page
  NewLines(1);

  screen.SetForeground(kYellow);
  DrawFramedLine(kVersionBox);   // rows 8-10

  screen.SetForeground(kLightGreen);
  NewLines(2);
  PrintCentredLine(kVersionNoticeGreen);   // row 13
  NewLines(1);

  screen.SetForeground(kGrey);
  PrintCentredLine(kVersionNoticeGrey1);   // row 15
  PrintCentredLine(kVersionNoticeGrey2);   // row 16
  NewLines(1);

  screen.SetForeground(kLightMagenta);
  PrintCentredLine(kVersionNoticeMagenta);   // row 18

  screen.MoveCursor(kVersionPageKeyRow, 1);
  screen.SetForeground(kLightRed);
  PrintCentredLine(kPressAnyKey);
  UseUserColours(style);
}

void DrawHelpPage(const ScreenStyle& style, bool onDemand) {
  TextScreen& screen = Screen();
  UseUserColours(style);
  screen.ClearTextWindow();

  // 24 rows of text in a 19-row window: the heading frame and the two empty
  // rows below it scroll out, leaving the entries in rows 4-15.
  screen.SetForeground(kWhite);
  DrawFramedLine(kHelpHeading);
  NewLines(2);

  screen.SetForeground(kLightCyan);
  for (const char* entry : kHelpEntries) PrintCentredLine(entry);
  PrintCentredLine(onDemand ? kHelpNewOnDemand : kHelpNewPrepared);

  screen.SetForeground(kLightRed);
  NewLines(2);
  PrintCentredLine(kHelpQuit);
  NewLines(2);

  screen.MoveCursor(kNoticeTop, 1);   // outside the conversation window: ignored
  screen.SetForeground(kYellow);
  PrintCentredLine(kPressAnyKey);
}

}  // namespace kivo
