// The browser's model without a terminal: links, the way back with the
// place, the word found; and the links of answers on a small list.
#include <map>

#include <gtest/gtest.h>

#include "BROWSE.H"

namespace {

// Pages by name; a link's target is a page's name.
class TFakePages : public TPageSource {
 public:
  std::map<std::string, TBrowsePage> Pages;
  bool Open(const std::string &Reference, TBrowsePage &Page, std::string &Why) override {
    auto P = Pages.find(Reference);
    if (P == Pages.end()) {
      Why = "no entry for " + Reference;
      return false;
    }
    Page = P->second;
    return true;
  }
  bool Search(const std::string &Words, TBrowsePage &Page, std::string &Why) override {
    return Open("/" + Words, Page, Why);
  }
  bool Index(TBrowsePage &Page, std::string &Why) override { return Open("index", Page, Why); }
};

// A page of Count lines "line N", with a link on each line in Linked, to
// the pages named.
TBrowsePage MakePage(const std::string &Title, std::size_t Count,
                     const std::vector<std::pair<std::size_t, std::string>> &Linked) {
  TBrowsePage P;
  P.Title = Title;
  for (std::size_t N = 0; N < Count; ++N) P.Lines.push_back("line " + std::to_string(N) + " text");
  for (const auto &L : Linked) P.Links.push_back({L.first, 0, 4, L.second});
  return P;
}

class BrowserTest : public ::testing::Test {
 protected:
  TFakePages Source;
  TBrowser Browser{Source};
  void SetUp() override {
    Source.Pages["a"] = MakePage("a", 100, {{2, "b"}, {40, "c"}, {41, "missing"}, {90, "b"}});
    Source.Pages["b"] = MakePage("b", 10, {{1, "a"}});
    Source.Pages["c"] = MakePage("c", 5, {});
    Source.Pages["index"] = MakePage("index", 3, {{0, "a"}});
    Source.Pages["/word"] = MakePage("/word", 2, {{1, "c"}});
    std::string Why;
    ASSERT_TRUE(Browser.Start("a", Why)) << Why;
    Browser.SetHeight(20);
  }
};

TEST_F(BrowserTest, TabChoosesTheFirstLinkOnTheScreenAndScrollsToTheNext) {
  Browser.ScrollBy(30);  // lines 30..49 shown: the link on line 2 is above
  ASSERT_TRUE(Browser.NextLink());
  EXPECT_EQ(Browser.Current(), 1);
  EXPECT_EQ(Browser.Top(), 30u);
  ASSERT_TRUE(Browser.NextLink());
  EXPECT_EQ(Browser.Current(), 2);
  ASSERT_TRUE(Browser.NextLink());  // line 90: the page scrolls as little as shows it
  EXPECT_EQ(Browser.Current(), 3);
  EXPECT_EQ(Browser.Top(), 71u);
  EXPECT_FALSE(Browser.NextLink());
  EXPECT_EQ(Browser.Current(), 3);
  EXPECT_FALSE(Browser.Message.empty());
}

TEST_F(BrowserTest, ShiftTabGoesBackFromTheBottomOfTheScreen) {
  Browser.ScrollBy(30);
  ASSERT_TRUE(Browser.PreviousLink());  // the last link above line 50
  EXPECT_EQ(Browser.Current(), 2);
  ASSERT_TRUE(Browser.PreviousLink());
  ASSERT_TRUE(Browser.PreviousLink());  // line 2: scrolled up to it
  EXPECT_EQ(Browser.Current(), 0);
  EXPECT_EQ(Browser.Top(), 2u);
  EXPECT_FALSE(Browser.PreviousLink());
}

TEST_F(BrowserTest, BackReturnsToThePlaceAndTheLinkLeft) {
  Browser.ScrollBy(30);
  ASSERT_TRUE(Browser.NextLink());
  ASSERT_TRUE(Browser.NextLink());  // line 41: "missing"
  ASSERT_TRUE(Browser.PreviousLink());
  ASSERT_TRUE(Browser.Follow());
  EXPECT_EQ(Browser.Page().Title, "c");
  EXPECT_EQ(Browser.Top(), 0u);
  EXPECT_EQ(Browser.Current(), -1);
  ASSERT_TRUE(Browser.Back());
  EXPECT_EQ(Browser.Page().Title, "a");
  EXPECT_EQ(Browser.Top(), 30u);
  EXPECT_EQ(Browser.Current(), 1);
  EXPECT_FALSE(Browser.Back());
}

TEST_F(BrowserTest, ALinkThatLeadsNowhereKeepsThePage) {
  Browser.ScrollBy(30);
  ASSERT_TRUE(Browser.NextLink());
  ASSERT_TRUE(Browser.NextLink());
  EXPECT_FALSE(Browser.Follow());
  EXPECT_EQ(Browser.Message, "no entry for missing");
  EXPECT_EQ(Browser.Page().Title, "a");
  EXPECT_EQ(Browser.Top(), 30u);
  EXPECT_EQ(Browser.Depth(), 0u);
}

TEST_F(BrowserTest, NoLinkChosenFollowsNothing) {
  EXPECT_FALSE(Browser.Follow());
  EXPECT_EQ(Browser.Page().Title, "a");
}

TEST_F(BrowserTest, AClickFollowsTheLinkUnderIt) {
  Browser.ScrollBy(30);
  EXPECT_TRUE(Browser.FollowAt(10, 2));  // line 40, column 2: the link is columns 0..3
  EXPECT_EQ(Browser.Page().Title, "c");
  ASSERT_TRUE(Browser.Back());
  EXPECT_FALSE(Browser.FollowAt(10, 4));  // past the link
  EXPECT_FALSE(Browser.FollowAt(9, 0));   // a line without one
  EXPECT_EQ(Browser.Page().Title, "a");
}

TEST_F(BrowserTest, SearchAndGoArePagesOfTheWayBack) {
  ASSERT_TRUE(Browser.Search("word"));
  EXPECT_EQ(Browser.Page().Title, "/word");
  ASSERT_TRUE(Browser.Go("b"));
  EXPECT_EQ(Browser.Depth(), 2u);
  EXPECT_FALSE(Browser.Go("nothing"));
  EXPECT_EQ(Browser.Page().Title, "b");
  ASSERT_TRUE(Browser.Back());
  ASSERT_TRUE(Browser.Back());
  EXPECT_EQ(Browser.Page().Title, "a");
}

TEST_F(BrowserTest, FindAndNextAndBefore) {
  // "line 7" stands in lines 7 and 70..79.
  ASSERT_TRUE(Browser.Find("LINE 7"));
  EXPECT_EQ(Browser.Match().Line, 7u);
  EXPECT_EQ(Browser.Match().Start, 0u);
  ASSERT_TRUE(Browser.FindNext(true));
  EXPECT_EQ(Browser.Match().Line, 70u);
  EXPECT_EQ(Browser.Top(), 51u);  // scrolled to show it
  ASSERT_TRUE(Browser.FindNext(true));
  EXPECT_EQ(Browser.Match().Line, 71u);
  ASSERT_TRUE(Browser.FindNext(false));
  EXPECT_EQ(Browser.Match().Line, 70u);
  ASSERT_TRUE(Browser.FindNext(false));
  EXPECT_EQ(Browser.Match().Line, 7u);
  EXPECT_FALSE(Browser.FindNext(false));
  EXPECT_EQ(Browser.Match().Line, 7u);
  EXPECT_FALSE(Browser.Find("absent"));
  EXPECT_EQ(Browser.Match().Length, 0u);
}

TEST_F(BrowserTest, ASmallerScreenKeepsTheTopWithinThePage) {
  Browser.End();
  EXPECT_EQ(Browser.Top(), 80u);
  Browser.SetHeight(50);
  EXPECT_EQ(Browser.Top(), 50u);
  Browser.PageDown();
  EXPECT_EQ(Browser.Top(), 50u);
  Browser.PageUp();
  EXPECT_EQ(Browser.Top(), 1u);
  Browser.Home();
  EXPECT_EQ(Browser.Top(), 0u);
}

TEST(BrowserStart, TheIndexWithoutAReference) {
  TFakePages Source;
  Source.Pages["index"] = MakePage("index", 3, {});
  TBrowser Browser(Source);
  std::string Why;
  ASSERT_TRUE(Browser.Start("", Why));
  EXPECT_EQ(Browser.Page().Title, "index");
  EXPECT_FALSE(Browser.Start("nothing", Why));
  EXPECT_EQ(Why, "no entry for nothing");
}

// ---------------------------------------------------------------- links of answers

class LinkAnswerTest : public ::testing::Test {
 protected:
  static TSiteLists Lists;
  static std::unique_ptr<TSiteResolver> Resolver;
  static void SetUpTestSuite() {
    std::string Why;
    ASSERT_TRUE(LoadSiteLists(Lists, FIXTURE_DIR, Why)) << Why;
    Resolver = MakeSiteResolver();
  }
  TBrowsePage Link(const std::vector<std::string> &Lines) {
    TBrowsePage Page;
    TSiteContext Where;
    Where.Section = Lists.InterruptKeys.size();
    LinkAnswer(Lists, *Resolver, Lines, Where, Page);
    return Page;
  }
};
TSiteLists LinkAnswerTest::Lists;
std::unique_ptr<TSiteResolver> LinkAnswerTest::Resolver;

struct TExpectedLink {
  std::size_t Line, Start, Length;
  const char *Target;
};

void ExpectLinks(const TBrowsePage &Page, const std::vector<TExpectedLink> &Expected) {
  ASSERT_EQ(Page.Links.size(), Expected.size());
  for (std::size_t N = 0; N < Expected.size(); ++N) {
    const TBrowseLink &L = Page.Links[N];
    EXPECT_EQ(L.Line, Expected[N].Line) << N;
    EXPECT_EQ(L.Start, Expected[N].Start) << N;
    EXPECT_EQ(L.Length, Expected[N].Length) << N;
    EXPECT_EQ(L.Target, Expected[N].Target) << N;
    EXPECT_EQ(Page.Lines[L.Line].substr(L.Start, L.Length).empty(), false);
  }
}

TEST_F(LinkAnswerTest, AnEntryInFullHasItsReferencesLinkedWhereItStands) {
  TBrowsePage Page = Link({
      "INT 21 - AH=  4D            - DOS 2+ - GET RETURN CODE (ERRORLEVEL)",
      "INT 21 - DOS 2+ - GET RETURN CODE (ERRORLEVEL)",
      "\tAH = 4Dh",
      "\tAL = return code (see #01001) or INT 99h",
      "SeeAlso: AH=00h,AH=4Ch,CMOS 10h,AH=77h",
  });
  // The heading (row and title) is no link; the relative items take the
  // entry's interrupt; a table after a tab at its column; what names
  // nothing (INT 99, AH=77h) is plain text, as in the site.
  ExpectLinks(Page, {{3, 30, 6, "#01001"},
                     {4, 9, 6, "INT 21/AH=00h"},
                     {4, 16, 6, "INT 21/AH=4Ch"},
                     {4, 23, 8, "CMOS 10h"}});
  EXPECT_EQ(Page.Lines[3], "        AL = return code (see #01001) or INT 99h");
  EXPECT_EQ(Page.Lines.size(), 5u);
}

TEST_F(LinkAnswerTest, RowsAloneLeadToTheirEntries) {
  TBrowsePage Page = Link({
      "INT 21 - AH=  00            - DOS 1+ - TERMINATE PROGRAM",
      "INT 21 - AH=  4C            - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE",
      "INT 22 -                    - DOS 1+ - PROGRAM TERMINATION ADDRESS",
      "INT 23 -                    - nowhere - AN INTERRUPT THE LIST LACKS",
      "CMOS 10h - IBM - FLOPPY DRIVE TYPE",
  });
  ExpectLinks(Page, {{0, 0, 16, "INT 21/AH=00h"},
                     {1, 0, 16, "INT 21/AH=4Ch"},
                     {2, 0, 6, "INT 22"},
                     {4, 0, 8, "CMOS 10h"}});
}

TEST_F(LinkAnswerTest, ACompanionEntryReadsKeysOfItsOwnList) {
  TBrowsePage Page = Link({
      "CMOS 10h - IBM - FLOPPY DRIVE TYPE",
      "CMOS 10h - IBM - FLOPPY DRIVE TYPE",
      "SeeAlso: 0Fh,INT 21/AH=4Dh",
  });
  ExpectLinks(Page, {{2, 9, 3, "CMOS 0Fh"}, {2, 13, 13, "INT 21/AH=4Dh"}});
}

// The column of Line's character At, its tabs expanded to every eighth.
std::size_t ColumnAt(const std::string &Line, std::size_t At) {
  std::size_t Column = 0;
  for (std::size_t I = 0; I < At; ++I) Column = Line[I] == '\t' ? (Column / 8 + 1) * 8 : Column + 1;
  return Column;
}

// Every entry of the sample lists shown in full: each link the site makes in
// its text is a link here, at the same place, and leads where the site's
// leads (the reference made whole resolves, anywhere, to the site's
// target in the entry's own place).
// The site's fixture has relative items ("AH=26h") and tables; the samples
// have every companion list.
TEST(LinkAgreement, EveryEntryLinksWhatTheSiteLinks) {
  std::size_t Entries = 0, Links = 0;
  for (const char *Dir : {SITE_FIXTURE_DIR, SAMPLE_DIR}) {
    static TSiteLists Lists;
    Lists = TSiteLists();
    std::string Why;
    ASSERT_TRUE(LoadSiteLists(Lists, Dir, Why)) << Why;
    std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
    TSiteMap Map(Lists);
    for (int List = SITE_INTERRUPTS; List < COMPANION_COUNT; ++List) {
      if (List == -1 || (List >= 0 && !Lists.HasCompanion[List])) continue;
      const TListText &T = Lists.List(List);
      for (std::size_t Sec = 0; Sec < T.Sections.size(); ++Sec) {
        const TListSection &Section = T.Sections[Sec];
        if (Section.Preamble || !Map.IsEntry(List, Sec) || Section.FirstLine + 2 >= Section.EndLine) continue;
        // As an answer shows it: the title as the heading (a row's place),
        // the title line, the text.
        std::vector<std::string> Lines{T.Line(Section.FirstLine + 1)};
        for (std::size_t N = Section.FirstLine + 1; N < Section.EndLine; ++N) Lines.push_back(T.Line(N));
        if (Lines[2].empty()) continue;  // a heading is known by the text after it
        TBrowsePage Page;
        TSiteContext None;
        None.Section = Lists.InterruptKeys.size();
        LinkAnswer(Lists, *Resolver, Lines, None, Page);
        // The site's links of the text, in order.
        std::vector<TBrowseLink> Expected;
        std::vector<TSiteTarget> Targets;
        TSiteContext Where{List, Sec};
        for (std::size_t N = 2; N < Lines.size(); ++N) {
          const std::string &Line = Lines[N];
          for (const TSpan &S : LinkedSpans(Line, [&](const std::string &R) {
                 TSiteTarget Target;
                 return Resolver->Resolve(Lists, Where, R, Target);
               })) {
            TBrowseLink L;
            L.Line = N;
            L.Start = ColumnAt(Line, S.Start);
            L.Length = ColumnAt(Line, S.Start + S.Length) - L.Start;
            Expected.push_back(L);
            TSiteTarget Target;
            Resolver->Resolve(Lists, Where, Line.substr(S.Start, S.Length), Target);
            Targets.push_back(Target);
          }
        }
        ++Entries;
        std::string Name = T.Line(Section.FirstLine + 1);
        ASSERT_EQ(Page.Links.size(), Expected.size()) << Name;
        for (std::size_t K = 0; K < Expected.size(); ++K) {
          const TBrowseLink &Got = Page.Links[K];
          EXPECT_EQ(Got.Line, Expected[K].Line) << Name;
          EXPECT_EQ(Got.Start, Expected[K].Start) << Name << " " << Got.Target;
          EXPECT_EQ(Got.Length, Expected[K].Length) << Name << " " << Got.Target;
          TSiteTarget Target;
          TSiteContext Anywhere;
          Anywhere.Section = Lists.InterruptKeys.size();
          ASSERT_TRUE(Resolver->Resolve(Lists, Anywhere, Got.Target, Target)) << Name << " " << Got.Target;
          EXPECT_EQ(Target.List, Targets[K].List) << Name << " " << Got.Target;
          EXPECT_EQ(Target.Table, Targets[K].Table) << Name << " " << Got.Target;
          EXPECT_EQ(Target.Index, Targets[K].Index) << Name << " " << Got.Target;
          ++Links;
        }
      }
    }
  }
  // The samples hold entries of every list with relative items, tables
  // and keys of their own list.
  EXPECT_GE(Entries, 25u);
  EXPECT_GE(Links, 35u);
}

}  // namespace
