// The JSON answer of an interrupt reference or a table, made from the index and the
// lines it needs, is the document made from the lists read whole: the
// same lines, tables, SeeAlso targets and site places, for every entry of
// lists that hold the cases that tell them apart.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "COMMON/BASIC.H"
#include "JSON.H"
#include "TESTSUPPORT/LISTROOT.H"
#include "TOOLBOX/INTLIST/INDEX.H"

#ifndef _WIN32  // the library is opened on the host's names, which POSIX takes as DOS names

namespace {

// Entries of one key twice (ids made unique), a table named from another
// interrupt's entry, a table in a note, relative and qualified items, a
// separator line of eight dashes alone, items into companion lists, an
// entry whose separator line reads like the id of its page's contents.
const char Odd[] =
    "The odd list\r\n"
    "--------D-2100------------------------------\r\n"
    "INT 21 - DOS 1+ - TERMINATE PROGRAM\r\n"
    "SeeAlso: AH=4Ch,#01002,#01003,INT 2F\"TWICE\",PORT 0060h,CMOS 10h,#99999\r\n"
    "--------D-214C------------------------------\r\n"
    "INT 21 - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE\r\n"
    "SeeAlso: AH=00h,AX=4C00h,INT 2F/AX=1600h\r\n"
    "\r\n"
    "(Table 01001)\r\n"
    "Values for the return code:\r\n"
    " 00h  success\r\n"
    "--------!---NOTES-----------------------------\r\n"
    "A note that holds a table.\r\n"
    "(Table 01003)\r\n"
    "--------U-2F--------------------------------\r\n"
    "INT 2F - MULTIPLEX - TWICE, THE FIRST\r\n"
    "SeeAlso: #01001,AH=16h\r\n"
    "--------U-2F--------------------------------\r\n"
    "INT 2F - MULTIPLEX - TWICE, THE SECOND\r\n"
    "(Table 01002)\r\n"
    "Call values:\r\n"
    "--------W-2F1600----------------------------\r\n"
    "INT 2F - MS Windows - INSTALLATION CHECK\r\n"
    "SeeAlso: INT 21/AH=00h,INT 2F\"second\"\r\n"
    "--------\r\n"
    "INT 00 - a separator line of eight dashes alone\r\n"
    "SeeAlso: INT 21/AH=4Ch\r\n"
    "--------D-0C--------------------------------\r\n"
    "INT 0C - FIRST\r\n"
    "--------D-contents--------------------------\r\n"
    "INT 0C - ODD KEY\r\n"
    "SeeAlso: INT 0C\r\n"
    "--------D-0C01------------------------------\r\n"
    "INT 0C - THIRD\r\n";

// Every key of the index as a reference, and the references of Extra.
std::vector<std::string> References(const std::string &List, const std::string &Index) {
  std::vector<std::string> Refs;
  TIntListFiles Files;
  std::string Why;
  EXPECT_TRUE(Files.Open(List.c_str(), Index.c_str(), Why)) << Why;
  for (int32 N = 0; N < Files.Count(); ++N) {
    TIntListIDX Entry;
    EXPECT_TRUE(Files.Record(N, Entry));
    bool Sure = true;
    Refs.push_back(KeyText(RecordKey(Entry, Sure)));
  }
  return Refs;
}

TEST(JsonPlaces, FromTheIndexTheAnswerIsTheOneOfTheListsReadWhole) {
  struct {
    const char *Name;
    std::string Text;
  } Lists[] = {{"site fixture", ReadFile(std::string(FIXTURE_DIR) + "/INTERRUP.LST")}, {"odd list", Odd}};
  for (const auto &L : Lists) {
    SCOPED_TRACE(L.Name);
    TListRoot Root("jsonplaces");
    Root.PutAll(SAMPLE_DIR);
    Root.Put("INTERRUP.LST", L.Text);
    ASSERT_EQ(Root.Run(INTSCAN_PATH, {}).ExitCode, 0);
    // The companion lists are found through KARVOPATH.
    SetEnv("KARVOPATH", Root.Root.c_str());
    ASSERT_TRUE(InitPaths("intshow"));
    char ListName[INTLIST_NAME_SIZE], IndexName[INTLIST_NAME_SIZE];
    IntListFileName(ListName, INTLIST_LIST_FILE);
    IntListFileName(IndexName, INTLIST_INDEX_FILE);
    std::vector<std::string> Refs = References(ListName, IndexName);
    for (const char *Extra : {"INT 21", "INT 2F", "INT 2F\"second\"", "INT 21/AX=4C00h", "INT 00", "INT 0C", "INT 13/AH=41h",
                              "INT 2F/AH=16h/BX=0001h", "#01001", "#01002", "#01003", "#99999"})
      Refs.push_back(Extra);
    int Found = 0;
    for (const std::string &Text : Refs) {
      SCOPED_TRACE(Text);
      TReference Ref;
      ASSERT_TRUE(ParseReference(Text, Ref));
      for (TShow Show : {SHOW_BY_RULE, SHOW_ALL_FULL}) {
        TJsonQuery Q;
        Q.Ref = &Ref;
        Q.Words = Text;
        Q.Show = Show;
        std::string Fast, Whole, FastWhy, WholeWhy;
        TLookupStatus A = JsonAnswer(Q, ListName, IndexName, Fast, FastWhy);
        TLookupStatus B = JsonAnswer(Q, ListName, IndexName, Whole, WholeWhy, true);
        EXPECT_EQ(A, B);
        EXPECT_EQ(FastWhy, WholeWhy);
        EXPECT_EQ(Fast, Whole);
        Found += A == LOOKUP_FOUND;
      }
    }
    EXPECT_GT(Found, 10);
    DoneBasic();  // the paths, for the next list
  }
}

}  // namespace

#endif
