// hc11sim's line commands: the help lists what the simulator takes, and nothing else.
#include "commands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board.h"

namespace morva::sim {
namespace {

// Returns the first word of each line of `text` but the last ("ok").
std::vector<std::string> ListedCommands(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line == "ok") break;
    // A line without a space makes find() return npos, and substr(0, npos) then yields the whole
    // line, so a command listed without a description still counts.
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

// Pins the names and their order in the help, then feeds each name back without arguments. Adding
// or reordering a command means updating this list.
TEST(SimulatorCommands, EveryCommandTheHelpListsIsTaken) {
  Board board{BoardOptions{}};
  CommandContext context;
  const std::string help = ExecuteCommand(board, context, "help");
  ASSERT_TRUE(help.ends_with("\nok\n")) << help;
  const std::vector<std::string> names = ListedCommands(help);
  EXPECT_EQ(names, (std::vector<std::string>{"reset", "regs", "mem", "dump", "write", "break",
                                             "threshold", "trace", "status", "quit"}));
  for (const std::string& name : names) {
    // quit is among the names, so each command gets its own context and no state from one reaches
    // the next.
    CommandContext fresh;
    const std::string reply = ExecuteCommand(board, fresh, name);
    // Only the unknown-command reply fails here; a command may still complain about missing
    // arguments.
    EXPECT_EQ(reply.find("unknown command"), std::string::npos) << name << ": " << reply;
  }
}

TEST(SimulatorCommands, HelpLinesPutTheDescriptionsInOneColumn) {
  Board board{BoardOptions{}};
  CommandContext context;
  std::istringstream lines(ExecuteCommand(board, context, "help"));
  for (std::string line; std::getline(lines, line) && line != "ok";) {
    // Has to stop the test on failure, because the two checks below index positions 22 and 23.
    ASSERT_GT(line.size(), 23u) << line;
    EXPECT_EQ(line[22], ' ') << line;
    EXPECT_NE(line[23], ' ') << line;
  }
}

TEST(SimulatorCommands, AliasesAnswerLikeTheirCommands) {
  Board board{BoardOptions{}};
  CommandContext context;
  EXPECT_EQ(ExecuteCommand(board, context, "registers"), ExecuteCommand(board, context, "regs"));
  EXPECT_EQ(ExecuteCommand(board, context, "dump registers"),
            ExecuteCommand(board, context, "dump regs"));
  // Kept apart from `context` because exit sets the quit flag checked below.
  CommandContext exit_context;
  EXPECT_EQ(ExecuteCommand(board, exit_context, "exit"), "ok\n");
  EXPECT_TRUE(exit_context.quit);
}

TEST(SimulatorCommands, UnknownWordsPointToTheHelp) {
  Board board{BoardOptions{}};
  CommandContext context;
  EXPECT_EQ(ExecuteCommand(board, context, "regz"), "error: unknown command regz (try help)\n");
  // Blank input counts as an empty command, not as an unknown word.
  EXPECT_EQ(ExecuteCommand(board, context, "   "), "ok\n");
  EXPECT_FALSE(context.quit);
}

}  // namespace
}  // namespace morva::sim
