/*
 * Maps each conversation command word, such as #SAVE or ##, to a handler that takes the
 * conversation state and the rest of the typed line, and hands the finished table out through
 * ConversationCommands(). Each entry's lambda passes on only the parts of the state its shell
 * command works with, so those commands need not know the whole ConversationState.
 */
#include "engine/commands.h"

#include "shell/copy_command.h"
#include "shell/edit_commands.h"
#include "shell/errors.h"
#include "shell/import_command.h"
#include "shell/info_commands.h"
#include "shell/vocabulary_commands.h"

namespace kivo {

namespace {

using State = ConversationState;
using Argument = std::string_view;

CommandTable MakeCommands() {
  // Only #ERROR reads the argument; every other entry ignores it.
  return CommandTable({
      {"#COLOUR", [](State& s, Argument) { return ChangeColours(s.Style); }},
      {"#COPY", [](State& s, Argument) { return CopyLastReply(s.Files, s.Turn.LastReply); }},
      {"#TEXT", [](State& s, Argument) { return ImportText(s); }},
      {"#CORRECT", [](State& s, Argument) { return CorrectWord(s.Vocabulary, s.Style); }},
      {"##", [](State& s, Argument) { return ShowWordCounts(s.Vocabulary, s.Style); }},
      {"#LOAD", [](State& s, Argument) { return LoadVocabulary(s); }},
      {"#SAVE", [](State& s, Argument) { return SaveVocabulary(s); }},
      {"#ERROR", [](State&, Argument argument) -> EchoedLine { ErrorCommand(argument); }},
      {"#SCREENS", [](State& s, Argument) { return ReviewPages(s.Style, *s.Events); }},
      {"#QUIT", [](State&, Argument) -> EchoedLine { QuitProgram(); }},
      {"#VER", [](State& s, Argument) { return ShowVersion(s.Style, *s.Events); }},
      {"#NEW", [](State& s, Argument) { return EraseVocabulary(s.Vocabulary, s.Style, s.ExitNotices); }},
      {"#CLS", [](State& s, Argument) { return ClearScreen(s.Style); }},
      {"#?", [](State& s, Argument) { return ShowHelp(s.Style, *s.Events); }},
      {"#LIST", [](State& s, Argument) { return ListWords(s.Vocabulary, s.Style, *s.Events); }},
  });
}

}  // namespace

const CommandTable& ConversationCommands() {
  // The table is built once, on the first call, as a function-local static whose initialization
  // the language makes thread-safe; every later call returns that same table.
  static const CommandTable commands = MakeCommands();
  return commands;
}

}  // namespace kivo
