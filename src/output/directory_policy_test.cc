// Which directories a file may go through: the owner, the mode bits and the access control list,
// judged as the kernel applies them.
#include "output/directory_policy.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "output/testing/output_fixture.h"
#include "text/replace_all.h"

namespace {

namespace fs = std::filesystem;
using output_testing::ACLEntry;
using output_testing::kGroup;
using output_testing::kGroupObj;
using output_testing::kMask;
using output_testing::kNoID;
using output_testing::kOther;
using output_testing::kOtherUser;
using output_testing::kUser;
using output_testing::kUserObj;
using output_testing::setList;

// Runs on the output fixture, whose root_, environment_ and refusal(...) the case below relies on.
class DirectoryPolicyTest : public output_testing::OutputTest {};

// Each case gives a fresh directory a full access list and checks the refusal: a write bit counts
// only where both the entry and the mask grant it, and the owner's, root's and private groups'
// grants are ignored.
TEST_F(DirectoryPolicyTest, AccessControlListsAreJudgedAsTheKernelAppliesThem) {
  const uint32_t owner = geteuid();
  const uint32_t group = getegid();
  const std::string refusedByList =
      " is writable by other users through its access control list (@ENTRY@); choose a private "
      "directory";
  struct Case {
    const char* name;
    std::vector<ACLEntry> named;  // between the owning group's entry and the mask
    // A 07 owning-group entry with a 05 mask grants no write, so the last case is accepted even
    // for a shared group.
    uint16_t groupObj, mask;
    // Whether the fixture's privateGroup calls this process's group private; every other group is
    // never private.
    bool groupIsPrivate;
    std::string problem;  // empty: accepted
  } cases[] = {
      {"a named user without write", {{kUser, 05, kOtherUser}}, 05, 07, true, ""},
      {"the owner's own entry", {{kUser, 07, owner}}, 05, 07, true, ""},
      {"root's entry", {{kUser, 07, 0}}, 05, 07, true, ""},
      {"a grant the mask takes away", {{kUser, 07, kOtherUser}}, 05, 05, true, ""},
      {"a grant",
       {{kUser, 07, kOtherUser}},
       05,
       07,
       true,
       replaceAll(refusedByList, "@ENTRY@", "user:12345")},
      {"a named private group", {{kGroup, 07, group}}, 05, 07, true, ""},
      {"a named group of others",
       {{kGroup, 07, 4242}},
       05,
       07,
       true,
       replaceAll(refusedByList, "@ENTRY@", "group:4242")},
      {"the mask alone", {}, 05, 07, false, ""},
      {"the owning group's entry, a private group", {}, 07, 07, true, ""},
      {"the owning group's entry, a shared group",
       {},
       07,
       07,
       false,
       " is writable by its group (gid " + std::to_string(group) + "); choose a private directory"},
      {"the owning group's entry, masked", {}, 07, 05, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string directory = root_ + "/listed";
    fs::create_directory(directory);
    std::vector<ACLEntry> entries = {{kUserObj, 07, kNoID}};
    std::vector<ACLEntry> groups;
    // Named users go before the owning group's entry and named groups after it, so the list keeps
    // the tag order user, group, mask, other that the kernel accepts.
    for (const ACLEntry& entry : c.named) (entry.tag == kUser ? entries : groups).push_back(entry);
    entries.push_back({kGroupObj, c.groupObj, kNoID});
    entries.insert(entries.end(), groups.begin(), groups.end());
    entries.push_back({kMask, c.mask, kNoID});
    entries.push_back({kOther, 05, kNoID});
    // Where the file system takes no access lists the whole test is skipped, not failed.
    if (!setList(directory, "system.posix_acl_access", entries)) {
      GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    }
    // Captures `c` by reference, which lasts only for this iteration; the lambda is replaced by
    // the next case.
    environment_.privateGroup = [&c, group](gid_t asked, uid_t) {
      return c.groupIsPrivate && asked == group;
    };
    // An accepted case expects an empty refusal; a refused one expects the error line with the
    // directory's path and the reason.
    EXPECT_EQ(refusal("listed/"),
              c.problem.empty() ? "" : "Error creating directory: " + directory + c.problem + "\n");
    // Removed so the next case starts from a new directory with no list.
    fs::remove_all(directory);
  }
}

}  // namespace
