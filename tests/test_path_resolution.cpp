// Names found apart from case, one component at a time, in a scratch
// folder holding lower-, mixed- and upper-case files and folders.
#include "storage/path_resolution.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

class PathResolutionTest : public support::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    for (const char* name : {"lower", "Mixed", "UPPER", "twins", "twins/sub"}) fs::create_directory(folder_ / name);
    for (const char* name : {"lower/brain.kv", "Mixed/Brain.Kv", "UPPER/BRAIN.KV", "notes.txt", "twins/brain.kv",
                             "twins/BRAIN.KV", "twins/Brain.kv", "twins/sub/b.kv", "twins/sub/B.kv"}) {
      support::WriteFile(folder_ / name, name);
    }
  }

  // The folder's own part as typed; the rest as a user typed it and as the
  // naming rule makes it.
  std::string Resolve(const std::string& typed, const std::string& ruled) const {
    std::string found = ResolvePath(folder_.string() + "/" + typed, folder_.string() + "/" + ruled);
    return found.substr(folder_.string().size() + 1);
  }

};

// A name as typed, as the naming rule makes it, and what resolution finds.
struct Case {
  const char* Typed;
  const char* Ruled;
  const char* Found;
};

TEST_F(PathResolutionTest, FindsFilesAndFoldersWhateverTheirCase) {
  for (const Case& c : {
           Case{"lower/brain", "LOWER/BRAIN.KV", "lower/brain.kv"},
           Case{"mixed/brain", "MIXED/BRAIN.KV", "Mixed/Brain.Kv"},
           Case{"upper/brain", "UPPER/BRAIN.KV", "UPPER/BRAIN.KV"},
           Case{"Upper/Brain.kv", "UPPER/BRAIN.KV", "UPPER/BRAIN.KV"},
           // A new file: the rule's name inside the folder found.
           Case{"mixed/new", "MIXED/NEW.KV", "Mixed/NEW.KV"},
           // A missing folder: the rest as the rule spells it.
           Case{"nodir/brain", "NODIR/BRAIN.KV", "NODIR/BRAIN.KV"},
           Case{"lower//./brain", "LOWER//./BRAIN.KV", "lower//./brain.kv"},
           Case{"lower/../LOWER/brain", "LOWER/../LOWER/BRAIN.KV", "lower/../lower/brain.kv"},
       }) {
    EXPECT_EQ(Resolve(c.Typed, c.Ruled), c.Found) << c.Typed;
  }
}

TEST_F(PathResolutionTest, AmongNamesThatDifferOnlyInCaseTypedThenRuledThenByteOrder) {
  for (const Case& c : {
           Case{"twins/brain.kv", "TWINS/BRAIN.KV", "twins/brain.kv"},   // as typed
           Case{"twins/Brain.kv", "TWINS/BRAIN.KV", "twins/Brain.kv"},
           Case{"twins/Brain", "TWINS/BRAIN.KV", "twins/BRAIN.KV"},      // "Brain.KV" is absent: the rule's
           Case{"twins/BRAIN.kv", "TWINS/BRAIN.KV", "twins/BRAIN.KV"},
           Case{"TWINS/SUB/b", "TWINS/SUB/B.KV", "twins/sub/B.kv"},      // neither: the first in byte order
       }) {
    EXPECT_EQ(Resolve(c.Typed, c.Ruled), c.Found) << c.Typed;
  }
  // Neither the typed nor the rule's spelling: the first in byte order.
  fs::remove(folder_ / "twins/BRAIN.KV");
  fs::remove(folder_ / "twins/brain.kv");
  support::WriteFile(folder_ / "twins/bRAIN.KV", "x");
  EXPECT_EQ(Resolve("twins/brAin", "TWINS/BRAIN.KV"), "twins/Brain.kv");
}

TEST_F(PathResolutionTest, ANameNoRuleChangesComesSecondInUpperCase) {
  EXPECT_EQ(ResolvePath(folder_.string() + "/NOTES.TXT"), folder_.string() + "/notes.txt");
  EXPECT_EQ(ResolvePath(folder_.string() + "/twins/bRaIn.kV"), folder_.string() + "/twins/BRAIN.KV");

  // Relative names are looked up in the current folder.
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  EXPECT_EQ(ResolvePath("Notes.Txt"), "notes.txt");
  EXPECT_EQ(ResolvePath("lower/BRAIN.KV"), "lower/brain.kv");
  EXPECT_EQ(ResolvePath("COMMENTS.DAT"), "COMMENTS.DAT");
  fs::current_path(previous);
}

}  // namespace
}  // namespace kivo
