/*
 * Compares help and usage texts with fixed expected output for TestTree's commands and for small
 * trees built in place. The cases show the sections in their order, subcommands and flags sorted
 * by name, a command's own flag shadowing an inherited persistent one, the -h/--help row following
 * withHelp, and a command without an action showing only its subcommands.
 */
#include "cli/help.h"

#include <gtest/gtest.h>

#include "cli/test_tree.h"

namespace cli {
namespace {

TEST(Help, RootListsCommandsFlagsAndClosingLine) {
  TestTree tree;
  EXPECT_EQ(helpText(tree.root, true), R"(Tool does things, at length.

Usage:
  tool [flags]
  tool [command]

Available Commands:
  alpha       Alpha things
  beta        Beta things
  completion  Generate the autocompletion script for the specified shell
  help        Help about any command
  info        Show info
  zeta        Zeta things

Flags:
  -h, --help         help for tool
  -o, --out string   Where to write (default "out.txt")
  -q, --quiet        Say less

Use "tool [command] --help" for more information about a command.
)");
}

TEST(Help, SubcommandShadowsInheritedFlagAndHidesSecretDefault) {
  TestTree tree;
  // alpha's own out flag replaces the root's persistent one, so out moves under Flags and only
  // quiet stays under Global Flags; token's row shows no default.
  EXPECT_EQ(helpText(tree.alpha, true), R"(About alpha.

Usage:
  tool alpha [flags]

Flags:
  -h, --help              help for alpha
  -o, --out string        Where to write (default "out.txt")
      --token string      Access token
      --username string   User name (default "admin")

Global Flags:
  -q, --quiet   Say less
)");
  EXPECT_EQ(helpText(tree.info, true), R"(Show info

Usage:
  tool info [flags]

Flags:
  -h, --help   help for info

Global Flags:
  -o, --out string   Where to write (default "out.txt")
  -q, --quiet        Say less
)");
}

TEST(Help, UsageWithoutTheHelpFlag) {
  TestTree tree;
  std::string usage = usageText(tree.root, false);
  // Only the tail from "Flags:" is compared: with withHelp false the -h row is gone, while the
  // closing line stays because the root still has subcommands.
  EXPECT_EQ(usage.substr(usage.find("Flags:")), R"(Flags:
  -o, --out string   Where to write (default "out.txt")
  -q, --quiet        Say less

Use "tool [command] --help" for more information about a command.
)");
}

TEST(Help, CommandWithoutActionShowsOnlyItsSubcommands) {
  TestTree tree;
  // Index 5 is the completion command in attachment order, which differs from the sorted listing.
  // It has no action, so its usage shows only the "[command]" line.
  EXPECT_EQ(helpText(*tree.root.children[5], true),
            R"(Generate the autocompletion script for tool for the specified shell.
See each sub-command's help for details on how to use the generated script.

Usage:
  tool completion [command]

Available Commands:
  bash        Generate the autocompletion script for bash
  fish        Generate the autocompletion script for fish
  powershell  Generate the autocompletion script for powershell
  zsh         Generate the autocompletion script for zsh

Flags:
  -h, --help   help for completion

Global Flags:
  -o, --out string   Where to write (default "out.txt")
  -q, --quiet        Say less

Use "tool completion [command] --help" for more information about a command.
)");
}

TEST(Help, NameColumnWidensForALongSibling) {
  Command root{.use = "prog"};
  Command shortName{.use = "ab", .shortDescription = "Short", .run = [](auto&) { return 0; }};
  Command longName{.use = "a-rather-long-name [things]",
                   .shortDescription = "Long",
                   .run = [](auto&) { return 0; }};
  addCommand(root, shortName);
  addCommand(root, longName);
  // The name column is measured on names alone, not the usage words after them: the 18-byte name
  // gets one blank before its description and "ab" is padded to match.
  EXPECT_EQ(usageText(root, false), R"(Usage:
  prog [command]

Available Commands:
  a-rather-long-name Long
  ab                 Short

Use "prog [command] --help" for more information about a command.
)");
  // Usage words beyond the name stay in the usage line; no flags, no " [flags]".
  EXPECT_EQ(usageText(longName, false), "Usage:\n  prog a-rather-long-name [things]\n");
  // Counting the help flag gives the command a flag, so " [flags]" follows the usage words and a
  // Flags section appears.
  EXPECT_EQ(usageText(longName, true),
            "Usage:\n  prog a-rather-long-name [things] [flags]\n\nFlags:\n"
            "  -h, --help   help for a-rather-long-name\n");
}

TEST(FlagRows, DefaultsAndAlignment) {
  std::string text;
  bool on = false, verbose = true;
  std::vector<Flag> flags;
  stringFlag(flags, &text, "path", 'p', "a \"quoted\"\tpath", "Where");
  stringFlag(flags, &text, "empty", 0, "", "No default shown");
  boolFlag(flags, &on, "enabled", 'e', true, "On unless told");
  boolFlag(flags, &verbose, "verbose-output", 0, false, "Talk");
  // Registering a flag stores its default in the bound variable at once, before any parsing.
  EXPECT_TRUE(on);
  EXPECT_FALSE(verbose);
  EXPECT_EQ(text, "");
  // Rows are sorted by long name. An empty string default and a false boolean default show
  // nothing, while a string default is quoted with its quotes and tab escaped. Descriptions start
  // three blanks after the widest column, "      --verbose-output".
  EXPECT_EQ(flagRows(flags),
            "      --empty string     No default shown\n"
            "  -e, --enabled          On unless told (default true)\n"
            "  -p, --path string      Where (default \"a \\\"quoted\\\"\\tpath\")\n"
            "      --verbose-output   Talk\n");
}

}  // namespace
}  // namespace cli
