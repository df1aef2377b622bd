// The offline site of a fixture list: every link leads to a file and an id
// that exist, references become the links the lookup rules name, the text
// is the list's, and a site is replaced safely.
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SITE.H"
#include "SITETEST.H"
#include "TESTSUPPORT/RUN.H"

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "PLATFORM/BREAK.H"
#endif

namespace fs = std::filesystem;

namespace {

// Every page of a site: its ids and its links.
struct TPageLinks {
  std::set<std::string> Ids;
  std::vector<std::string> Links;  // href and src values
};

std::map<std::string, TPageLinks> ReadSite(const std::string &Dir) {
  std::map<std::string, TPageLinks> Pages;
  const std::regex Id("\\sid=\"([^\"]*)\""), Link("\\s(?:href|src)=\"([^\"]*)\"");
  for (const fs::directory_entry &E : fs::directory_iterator(Dir)) {
    std::string Name = E.path().filename().string();
    if (E.path().extension() != ".html") continue;
    std::string Text = ReadFile(E.path().string());
    TPageLinks &P = Pages[Name];
    for (std::sregex_iterator I(Text.begin(), Text.end(), Id), End; I != End; ++I) {
      EXPECT_TRUE(P.Ids.insert((*I)[1]).second) << Name << ": the id " << (*I)[1] << " twice";
    }
    for (std::sregex_iterator I(Text.begin(), Text.end(), Link), End; I != End; ++I) {
      std::string L = (*I)[1];
      for (std::size_t A = L.find("&amp;"); A != std::string::npos; A = L.find("&amp;", A + 1)) L.replace(A, 5, "&");
      P.Links.push_back(L);
    }
  }
  return Pages;
}

// Checks every link of the site; gives the number of links checked.
std::size_t CheckLinks(const std::string &Dir) {
  std::map<std::string, TPageLinks> Pages = ReadSite(Dir);
  std::size_t Checked = 0;
  for (const auto &P : Pages) {
    for (const std::string &L : P.second.Links) {
      ++Checked;
      // Nothing is loaded from outside, and nothing outside the folder.
      EXPECT_EQ(L.find(':'), std::string::npos) << P.first << ": " << L;
      EXPECT_EQ(L.find('/'), std::string::npos) << P.first << ": " << L;
      std::size_t Hash = L.find('#');
      std::string File = L.substr(0, Hash);
      std::size_t Query = File.find('?');
      if (Query != std::string::npos) File = File.substr(0, Query);
      if (File.empty()) File = P.first;
      EXPECT_TRUE(fs::is_regular_file(fs::path(Dir) / File)) << P.first << ": " << L;
      if (Hash == std::string::npos) continue;
      auto Target = Pages.find(File);
      if (Target == Pages.end()) {
        ADD_FAILURE() << P.first << ": " << L << " leads to no page";
        continue;
      }
      EXPECT_EQ(Target->second.Ids.count(L.substr(Hash + 1)), 1u) << P.first << ": " << L;
    }
  }
  return Checked;
}

class Site : public ::testing::Test {
 public:
  std::string Dir;
  TSiteLists Lists;
  void SetUp() override {
    Dir = MakeScratchDir("site") + "/site";
    LoadFixture(Lists);
  }
  bool Write(std::string &Why) { return WriteSite(Lists, *FixtureResolver(), Dir, Why); }
  void Write() {
    std::string Why;
    ASSERT_TRUE(Write(Why)) << Why;
  }
  std::string Page(const std::string &Name) { return ReadFile(Dir + "/" + Name); }
};

TEST_F(Site, EveryLinkLeadsToAFileAndAnIdThatExist) {
  Write();
  std::size_t Links = CheckLinks(Dir);
  EXPECT_GT(Links, 100u);
  for (const char *Page : {"index.html", "search.html", "search.js", "style.css", "int21.html", "int09.html",
                           "ports.html", "memory.html", "cmos.html", "msr.html", "i2c.html", "farcall.html"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(Dir) / Page)) << Page;
}

// A table whose first line is shown as a heading (its marker on the title
// line, its caption on the separator line) still has its anchor: the links
// to it lead somewhere.
TEST_F(Site, ATableThatStartsOnAHeadingLineHasItsAnchor) {
  struct {
    const char *What;
    const char *Text;
  } Lists_[] = {
      {"the marker on the title line", "--------D-2100----\r\nINT 21 - A (Table 01001)\r\n\tAH = 00h\r\n"},
      {"the marker on the title line, nothing after it", "--------D-2100----\r\nINT 21 - A (Table 01001)\r\n"},
      {"the caption on the separator line", "--------D-2100----return code:\r\n(Table 01001)\r\n 00h\tok\r\n"},
  };
  for (const auto &L : Lists_) {
    SCOPED_TRACE(L.What);
    TSiteLists Small;
    TListText Text;
    Text.SetBytes(std::string(L.Text) + "--------D-2200----\r\nINT 22 - B\r\nSeeAlso: #01001\r\n");
    Small.SetInterrupts(std::move(Text));
    std::string Why;
    ASSERT_TRUE(WriteSite(Small, *FixtureResolver(), Dir, Why)) << Why;
    EXPECT_NE(Page("int22.html").find("<a href=\"int21.html#T01001\">#01001</a>"), std::string::npos);
    CheckLinks(Dir);
  }
}

// A companion list that holds nothing still has its page, which the index
// links to.
TEST_F(Site, AnEmptyCompanionListHasItsPage) {
  for (int C = 0; C < COMPANION_COUNT; ++C) {
    SCOPED_TRACE(COMPANION_LISTS[C].File);
    TSiteLists Small;
    TListText Interrupts, Empty;
    Interrupts.SetBytes("--------D-2100----\r\nINT 21 - A\r\n");
    Small.SetInterrupts(std::move(Interrupts));
    Small.SetCompanion(C, std::move(Empty));
    std::string Why;
    ASSERT_TRUE(WriteSite(Small, *FixtureResolver(), Dir, Why)) << Why;
    EXPECT_NE(Page("index.html").find(std::string("<a href=\"") + COMPANION_LISTS[C].Page + "\">"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(fs::path(Dir) / COMPANION_LISTS[C].Page));
    CheckLinks(Dir);
  }
}

// The links that the references of the fixture must become, as written in
// the page, and the ones that name nothing and stay text.
TEST_F(Site, ReferencesBecomeTheLinksTheLookupNames) {
  Write();
  std::string Int21 = Page("int21.html");
  for (const char *Link : {
           "<a href=\"#T01001\">#01001</a>",                  // a table of the same page
           "<a href=\"ports.html#TP0001\">#P0001</a>",         // a companion's table
           "<a href=\"i2c.html#I2C-A0h-00h\">I2C A0h/00h</a>",  // an I2C register
           "<a href=\"cmos.html#CMOS-0Fh\">CMOS 0Fh</a>",
           "<a href=\"memory.html#MEM-FEE00000h\">MEM FEE00000h</a>",
           "<a href=\"farcall.html#TF0001\">#F0001</a>",
           "(see <a href=\"ports.html#PORT-0061\">PORT 0061h</a> and <a href=\"ports.html#TP0002\">#P0002</a>",
       })
    EXPECT_NE(Int21.find(Link), std::string::npos) << Link;
  // Interrupt references by the lookup's rules; a relative item takes the
  // interrupt of its entry.
  for (const char *Link : {"SeeAlso: <a href=\"#2126\">AH=26h</a>,<a href=\"#2131\">AH=31h</a>,<a href=\"#214C\">AH=4Ch</a>,"
                           "<a href=\"int20.html#20\">INT 20</a>",
                           "SeeAlso: <a href=\"#2100\">AH=00h</a>,<a href=\"#214C\">AH=4Ch</a>,INT 27&quot;tsr&quot;"})
    EXPECT_NE(Int21.find(Link), std::string::npos) << Link;
  // "#nnnnn at REF" names the table; the rest says where it stands.
  EXPECT_NE(Int21.find("SeeAlso: <a href=\"#T01001\">#01001 at INT 21/AH=4Ch</a>\n"), std::string::npos);
  // In a companion list a bare key is one of that list.
  EXPECT_NE(Page("memory.html").find("SeeAlso: <a href=\"#MEM-0040h-0017h\">0040h:0017h</a>\n"), std::string::npos);
  EXPECT_NE(Page("int20.html").find("<a href=\"int21.html#2100\">INT 21/AH=00h</a>"), std::string::npos);
  EXPECT_NE(Page("ports.html").find("<a href=\"int09.html#09\">INT 09</a>"), std::string::npos);
  EXPECT_NE(Page("memory.html").find("<a href=\"int14.html#1400\">INT 14/AH=00h</a>"), std::string::npos);
  // A table in the text of an entry: its anchor stands on its caption line.
  EXPECT_NE(Int21.find("<span id=\"T01002\"></span>Format of Program Segment Prefix:"), std::string::npos);
  EXPECT_NE(Int21.find("<span id=\"T01001\"></span>Values for the return code:"), std::string::npos);

  std::string Ports = Page("ports.html");
  // A port: the first entry that starts there (a range that starts there
  // comes first in the list), as intshow shows it first in full.
  EXPECT_NE(Page("memory.html").find("<a href=\"ports.html#PORT-0060-0064\">PORT 0060h</a>"), std::string::npos);
  EXPECT_NE(Ports.find("<a href=\"#PORT-0060-0064\">PORT 0060h-0064h</a>"), std::string::npos);
  EXPECT_NE(Ports.find("<a href=\"#PORT-0061\">PORT 0061h-W</a>"), std::string::npos);
  EXPECT_NE(Ports.find("<a href=\"#PORT-0060-0064\">PORT 0064h&quot;KEYBOARD&quot;</a>"), std::string::npos);
  EXPECT_NE(Ports.find("<a href=\"#PORT-xxxx\">PORT xxxxh&quot;Intel 82371&quot;</a>"), std::string::npos);
  EXPECT_NE(Page("msr.html").find("<a href=\"#MSR-0000001Bh\">MSR 0000001Bh</a>"), std::string::npos);
  EXPECT_NE(Page("memory.html").find("<a href=\"#MEM-0040h-0017h\">MEM 0000h:0417h</a>"), std::string::npos);
  EXPECT_NE(Page("farcall.html").find("<a href=\"#CALL-0060h-0003h\">@0060h:0003h</a>"), std::string::npos);

  // What names nothing stays text: an interrupt without an entry, a table
  // number that is not there.
  EXPECT_NE(Int21.find(",INT 27&quot;tsr&quot;\n"), std::string::npos);
}

// Each list's page opens with its table of contents: the entries grouped
// by their first register value (a group of several folded), each with its
// title, every group with an anchor before its first entry; the entries
// keep their ids.
TEST_F(Site, EachListPageHasATableOfContents) {
  TSiteLists Small;
  TListText Text;
  Text.SetBytes(
      "--------D-21--------------------------------\r\nINT 21 - DOS - NO REGISTER\r\n"
      "--------D-2101------------------------------\r\nINT 21 - DOS 1+ - READ CHARACTER\r\n"
      "--------!---NOTE----------------------------\r\nA note between.\r\n"
      "--------V-21010F----------------------------\r\nINT 21 - VIRUS - \"Susan\" - INSTALLATION CHECK\r\n"
      "--------D-214C------------------------------\r\nINT 21 - DOS 2+ - \"EXIT\"\r\nSeeAlso: AH=01h\r\n");
  Small.SetInterrupts(std::move(Text));
  TListText Ports;
  Ports.SetBytes("PORTS LIST\r\n--------P-00000001F--------------------------\r\nPORT 0000-001F - DMA 1 - FIRST DMA\r\n"
                 "--------P-00600064--------------------------\r\nPORT 0060-0064 - KEYBOARD - CONTROLLER\r\n"
                 "--------P-0100------------------------------\r\nPORT 0100 - POS - ADAPTER ID\r\n");
  Small.SetCompanion(COMPANION_PORTS, std::move(Ports));
  std::string Why;
  ASSERT_TRUE(WriteSite(Small, *FixtureResolver(), Dir, Why)) << Why;
  std::string Int21 = Page("int21.html"), PortsPage = Page("ports.html");
  struct {
    const std::string &Page;
    const char *Html;
  } Cases[] = {
      {Int21, "<nav class=\"toc\" aria-labelledby=\"contents\">"},
      // A group of one entry: the entry itself, with its title.
      {Int21, "<li><a href=\"#21\">INT 21 - DOS - NO REGISTER</a></li>"},
      {Int21, "<li><a href=\"#214C\">INT 21/AH=4Ch - DOS 2+ - &quot;EXIT&quot;</a></li>"},
      // A group of two, folded, the note between left out.
      {Int21, "<li><details><summary><a href=\"#g-AH-01h\">AH=01h</a> DOS 1+ - READ CHARACTER (2 entries)</summary>\n"
              "<ul>\n<li><a href=\"#2101\">INT 21/AH=01h - DOS 1+ - READ CHARACTER</a></li>\n"
              "<li><a href=\"#21010F\">INT 21/AX=010Fh - VIRUS - &quot;Susan&quot; - INSTALLATION CHECK</a></li>\n"
              "</ul></details></li>"},
      // The anchors: a group's before its first entry, the entries' as before.
      {Int21, "<span class=\"group\" id=\"g-AH-01h\"></span>\n<section id=\"2101\">"},
      {Int21, "<span class=\"group\" id=\"g-AH-4Ch\"></span>\n<section id=\"214C\">"},
      {Int21, "<section id=\"21010F\">"},
      {Int21, "SeeAlso: <a href=\"#2101\">AH=01h</a>"},
      // A companion list: by the port's high byte.
      {PortsPage, "<summary><a href=\"#g-PORT-00xx\">PORT 00xx</a> DMA 1 - FIRST DMA (2 entries)</summary>"},
      {PortsPage, "<li><a href=\"#PORT-0100\">PORT 0100 - POS - ADAPTER ID</a></li>"},
      {PortsPage, "<span class=\"group\" id=\"g-PORT-01xx\"></span>\n<section id=\"PORT-0100\">"},
  };
  for (const auto &C : Cases) EXPECT_NE(C.Page.find(C.Html), std::string::npos) << C.Html;
  // The table of contents comes before the first entry.
  EXPECT_LT(Int21.find("<nav class=\"toc\""), Int21.find("<section id="));
  CheckLinks(Dir);
}

// An entry's id comes from its separator line, which may read like an id
// the page already uses for itself: the entry then takes another one, and
// every link still leads to the one thing it names.
TEST_F(Site, AnEntryDoesNotTakeTheIdOfThePagesContents) {
  TSiteLists Small;
  TListText Text;
  Text.SetBytes(
      "--------D-0C--------------------------------\r\nINT 0C - FIRST\r\n"
      "--------D-contents--------------------------\r\nINT 0C - ODD KEY\r\nSeeAlso: INT 0C\r\n"
      "--------D-0C01------------------------------\r\nINT 0C - THIRD\r\n");
  Small.SetInterrupts(std::move(Text));
  std::string Why;
  ASSERT_TRUE(WriteSite(Small, *FixtureResolver(), Dir, Why)) << Why;
  std::string Int0C = Page("int0c.html");
  ASSERT_NE(Int0C.find("ODD KEY"), std::string::npos);
  EXPECT_NE(Int0C.find("<h2 class=\"part\" id=\"contents\">Contents</h2>"), std::string::npos);
  EXPECT_NE(Int0C.find("<section id=\"contents-2\">"), std::string::npos);
  EXPECT_NE(Int0C.find("<a href=\"#contents-2\">"), std::string::npos);
  CheckLinks(Dir);
}

// A long page is made of parts that open quickly: its entries are spread
// over int21-1.html, int21-2.html..., and int21.html keeps every id they
// had (each leading on to its part) under its table of contents; links go
// to the parts; the ids themselves stay as they were.
TEST_F(Site, ALongPageIsMadeOfPartsAndKeepsItsIds) {
  TSiteLists Small;
  TListText Text;
  std::string Bytes = "--------D-20--------------------------------\r\nINT 20 - DOS - SEE\r\nSeeAlso: INT 21/AH=FFh,#01001\r\n";
  for (int N = 0; N < 640; ++N) {
    char Line[128];
    std::snprintf(Line, sizeof Line, "--------D-21%02X--------------------------\r\nINT 21 - DOS - ENTRY %d\r\n", N / 2 % 256, N);
    Bytes += Line;
    if (N == 637) Bytes += "(Table 01001)\r\n";
  }
  Text.SetBytes(Bytes);
  Small.SetInterrupts(std::move(Text));
  std::string Why;
  ASSERT_TRUE(WriteSite(Small, *FixtureResolver(), Dir, Why)) << Why;
  std::string Whole = Page("int21.html");
  // Four parts of 160 entries: AH=00h its first, AH=FFh the last.
  for (const char *Name : {"int21-1.html", "int21-2.html", "int21-3.html", "int21-4.html"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(Dir) / Name)) << Name;
  EXPECT_FALSE(fs::exists(fs::path(Dir) / "int21-5.html"));
  for (const char *Html : {"<li id=\"2100\"><a href=\"int21-1.html#2100\">INT 21/AH=00h - DOS - ENTRY 0</a></li>",
                           "<li id=\"2100-2\"><a href=\"int21-1.html#2100-2\">",
                           "<li id=\"21FF-2\"><a href=\"int21-4.html#21FF-2\">",
                           "<noscript class=\"tables\"><h2 class=\"part\">Tables</h2>\n<ul class=\"others\">\n"
                           "<li id=\"T01001\"><a href=\"int21-4.html#T01001\">Table 01001</a></li>",
                           "<summary><a href=\"int21-1.html#g-AH-00h\">AH=00h</a>"})
    EXPECT_NE(Whole.find(Html), std::string::npos) << Html;
  EXPECT_EQ(Whole.find("<section"), std::string::npos);
  EXPECT_NE(Page("int21-1.html").find("<section id=\"2100\">"), std::string::npos);
  EXPECT_NE(Page("int21-4.html").find("<span class=\"group\" id=\"g-AH-FFh\"></span>\n<section id=\"21FF\">"),
            std::string::npos);
  EXPECT_NE(Page("int21-2.html").find("<a href=\"int21.html\">Contents of INT 21</a> \xC2\xB7 <a href=\"int21-1.html\" "
                                      "rel=\"prev\">part 1</a> \xC2\xB7 <a href=\"int21-3.html\" rel=\"next\">part 3</a>"),
            std::string::npos);
  // Links and the search lead to the parts.
  EXPECT_NE(Page("int20.html").find("<a href=\"int21-4.html#21FF\">INT 21/AH=FFh</a>,<a href=\"int21-4.html#T01001\">"),
            std::string::npos);
  EXPECT_NE(Page("search.js").find("\"int21-2.html#2180\""), std::string::npos);
  EXPECT_NE(Page("index.html").find("<a href=\"int21.html\">INT 21</a> (640)"), std::string::npos);
  CheckLinks(Dir);
}

// The index names each interrupt by what its entries are for: grouped under
// the name of their most frequent category (from the list's CATEGORIES
// note), with the leading words of their titles (without a version); the
// companion lists and the categories with theirs.
TEST_F(Site, TheIndexNamesTheSubjects) {
  Write();
  std::string Index = Page("index.html");
  for (const char *Html : {
           "<h3 id=\"subject-44\">DOS kernel</h3>\n<ul class=\"subjects\">\n"
           "<li><a href=\"int20.html\">INT 20</a> DOS <span class=\"count\">(1)</span></li>\n"
           "<li><a href=\"int21.html\">INT 21</a> DOS <span class=\"count\">(4)</span></li>\n"
           "<li><a href=\"int22.html\">INT 22</a> DOS <span class=\"count\">(1)</span></li>\n</ul>",
           "<h3 id=\"subject-4B\">keyboard enhancers</h3>\n<ul class=\"subjects\">\n"
           "<li><a href=\"int16.html\">INT 16</a> KEYBOARD <span class=\"count\">(1)</span></li>",
           "<h3 id=\"subject-53\">serial I/O (and modems, etc)</h3>",
           "<a href=\"cat-44.html\">D</a> DOS kernel (6): DOS",
       })
    EXPECT_NE(Index.find(Html), std::string::npos) << Html;
  EXPECT_NE(Index.find("<a href=\"ports.html\">I/O ports</a> (PORTS.LST, 5 entries): "), std::string::npos);
  // Subjects first, then the interrupts by number.
  EXPECT_LT(Index.find("id=\"subjects\""), Index.find("id=\"interrupts\""));
}

TEST_F(Site, TextAsTheListHasItInUtf8) {
  Write();
  std::string Int21 = Page("int21.html");
  // Tabs at eight columns, code page 437 in UTF-8, HTML escaped.
  EXPECT_NE(Int21.find("<pre>        AH = 4Ch\n"), std::string::npos);
  EXPECT_NE(Int21.find(" 01h    failure (\xC3\xA9" "chec in French)"), std::string::npos);
  EXPECT_NE(Int21.find("<h2>INT 21/AH=4Ch - DOS 2+ - &quot;EXIT&quot; - TERMINATE WITH RETURN CODE</h2>"),
            std::string::npos);
  EXPECT_NE(Int21.find("<meta charset=\"utf-8\">"), std::string::npos);
  // A note after an entry stays on its page.
  EXPECT_NE(Int21.find("A comment section after the EXIT entry."), std::string::npos);
  std::string Index = Page("index.html");
  EXPECT_NE(Index.find("<a href=\"int21.html\">INT 21</a> (4)"), std::string::npos);
  EXPECT_NE(Index.find("<a href=\"cat-44.html\">D</a> DOS kernel (6)"), std::string::npos);
  EXPECT_NE(Index.find("<a href=\"ports.html\">I/O ports</a> (PORTS.LST, 5 entries)"), std::string::npos);
  EXPECT_NE(Index.find("action=\"search.html\""), std::string::npos);
  // The search data is loaded as a script (no fetch), its titles in UTF-8.
  EXPECT_NE(Page("search.html").find("data.src = 'search.js';"), std::string::npos);
  EXPECT_EQ(Page("search.html").find("fetch("), std::string::npos);
  // Each item: its heading, its place, and the title line the search looks in.
  EXPECT_NE(Page("search.js").find("[\"INT 21/AH=4Ch - DOS 2+ - \\\"EXIT\\\" - TERMINATE WITH RETURN CODE\","
                                   "\"int21.html#214C\","
                                   "\"INT 21 - DOS 2+ - \\\"EXIT\\\" - TERMINATE WITH RETURN CODE\"]"),
            std::string::npos);
}

TEST_F(Site, AMissingCompanionListLeavesItsReferencesText) {
  Lists.HasCompanion[COMPANION_PORTS] = false;
  Write();
  EXPECT_GT(CheckLinks(Dir), 50u);
  EXPECT_FALSE(fs::exists(fs::path(Dir) / "ports.html"));
  EXPECT_NE(Page("int21.html").find("(see PORT 0061h and #P0002"), std::string::npos);
}

TEST_F(Site, ReplacesTheSiteBeforeAndLeavesOtherFilesAlone) {
  Write();
  // A file of the site before that the new one has not, a file of the user,
  // and a link planted where a page goes.
  WriteFile(Dir + "/notes-of-mine.txt", "mine");
  WriteFile(Dir + "/int99.html", "old page");
  WriteFile(Dir + "/.intshow-site", ReadFile(Dir + "/.intshow-site") + "int99.html\n");
  std::string Outside = fs::path(Dir).parent_path().string() + "/outside.html";
  WriteFile(Outside, "not to be touched");
#ifndef _WIN32
  fs::remove(fs::path(Dir) / "int21.html");
  fs::create_symlink(Outside, fs::path(Dir) / "int21.html");
#endif
  Write();
  EXPECT_EQ(ReadFile(Dir + "/notes-of-mine.txt"), "mine");
  EXPECT_FALSE(fs::exists(fs::path(Dir) / "int99.html"));
  EXPECT_EQ(ReadFile(Outside), "not to be touched");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(Dir) / "int21.html")));
  EXPECT_FALSE(fs::exists(fs::path(Dir).parent_path() / ".site.intshow-new"));
  CheckLinks(Dir);
}

TEST_F(Site, AFolderThatIsAFileIsRefused) {
  WriteFile(Dir, "a file");
  std::string Why;
  EXPECT_FALSE(Write(Why));
  EXPECT_NE(Why.find("cannot make the folder"), std::string::npos) << Why;
  EXPECT_EQ(ReadFile(Dir), "a file");
}

#ifndef _WIN32
// Raises a user break while the pages are made.
class TBreakingResolver : public TSiteResolver {
 public:
  bool Resolve(const TSiteLists &L, const TSiteContext &W, const std::string &R, TSiteTarget &T) const override {
    raise(SIGINT);
    return FixtureResolver()->Resolve(L, W, R, T);
  }
};

TEST_F(Site, ABreakWhileThePagesAreMadeLeavesTheSiteBeforeAsItWas) {
  Write();
  std::string Before = Page("int21.html");
  WriteFile(Dir + "/int21.html", Before + "<!-- the site before -->");
  pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    BreakInstall();
    std::string Why;
    bool Done = WriteSite(Lists, TBreakingResolver(), Dir, Why);
    _exit(!Done && Why == "interrupted" ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(Page("int21.html"), Before + "<!-- the site before -->");
  EXPECT_FALSE(fs::exists(fs::path(Dir).parent_path() / ".site.intshow-new"));
}
#endif

}  // namespace
