// The interactive browser's model: pages of answers with their links, the
// link that is current, the way back with the place on each page, a word
// found on the page. It knows nothing of the screen: the front end turns
// keys into these calls and draws what they leave.
#ifndef INTSHOW_BROWSE_H
#define INTSHOW_BROWSE_H

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ANSWER.H"
#include "SITE.H"

// A place of a page's text that leads to the answer of Target (a reference
// as intshow takes it: "INT 21/AH=4Ch", "#01395", "CMOS 10h").
struct TBrowseLink {
  std::size_t Line = 0;
  std::size_t Start = 0, Length = 0;  // columns of the line
  std::string Target;
};

struct TBrowsePage {
  std::string Title;               // what the page answers
  std::vector<std::string> Lines;  // code page 437, tabs expanded
  std::vector<TBrowseLink> Links;  // in reading order
};

// Where the pages come from.
class TPageSource {
 public:
  virtual ~TPageSource() = default;
  // The answer to Reference; false with Why (nothing found, a failure).
  virtual bool Open(const std::string &Reference, TBrowsePage &Page, std::string &Why) = 0;
  // The entries whose titles hold Words, as links.
  virtual bool Search(const std::string &Words, TBrowsePage &Page, std::string &Why) = 0;
  // The interrupts and the entries of the companion lists, as links.
  virtual bool Index(TBrowsePage &Page, std::string &Why) = 0;
};

class TBrowser {
 public:
  explicit TBrowser(TPageSource &From) : Source(From) {}

  // The first page: the answer to Reference, or the index when it is empty.
  bool Start(const std::string &Reference, std::string &Why);
  bool StartSearch(const std::string &Words, std::string &Why);

  // The lines of text the screen shows at once (at least one).
  void SetHeight(std::size_t Lines);
  std::size_t Height() const { return Shown; }

  void ScrollBy(long Lines);
  void Home();
  void End();
  void PageDown() { ScrollBy(static_cast<long>(Shown > 1 ? Shown - 1 : 1)); }
  void PageUp() { ScrollBy(-static_cast<long>(Shown > 1 ? Shown - 1 : 1)); }

  // Tab and Shift-Tab: the next (previous) link, from the current one when
  // it is on the screen, else from the top of the screen; the page scrolls
  // to show it. False when there is none.
  bool NextLink();
  bool PreviousLink();
  // Follows the current link; the page left is kept, with its place, for
  // Back. False, with Message set, when there is none or it leads nowhere
  // (the page stays).
  bool Follow();
  // Follows the link at a place of the screen (a click): Row counts from
  // the top of the text. False when no link is there.
  bool FollowAt(std::size_t Row, std::size_t Column);
  // Back to the page before, at the place it was left. False on the first.
  bool Back();
  // g: the answer to a reference typed; /: the search of the lists.
  bool Go(const std::string &Reference);
  bool Search(const std::string &Words);

  // ?WORD: the first place of Word (any case) from the top of the screen
  // on; n and N the next and the one before. The page scrolls to show it.
  bool Find(const std::string &Word);
  bool FindNext(bool Forward);

  const TBrowsePage &Page() const { return Now.Page; }
  std::size_t Top() const { return Now.Top; }
  // The current link's number in Page().Links, or -1.
  long Current() const { return Now.Current; }
  // The place of the word found (Length 0: none).
  struct TMatch {
    std::size_t Line = 0, Start = 0, Length = 0;
  };
  const TMatch &Match() const { return Found; }
  std::size_t Depth() const { return History.size(); }

  // What the last key did not do, for the status line; the front end
  // clears it.
  std::string Message;

 private:
  struct TVisit {
    TBrowsePage Page;
    std::size_t Top = 0;
    long Current = -1;
  };
  TPageSource &Source;
  TVisit Now;
  std::vector<TVisit> History;
  std::size_t Shown = 1;
  std::string Word;
  TMatch Found;

  std::size_t MaxTop() const;
  bool Visible(std::size_t Line) const { return Line >= Now.Top && Line < Now.Top + Shown; }
  void Show(std::size_t Line);
  bool Enter(TBrowsePage Page);
  bool FindFrom(std::size_t Line, std::size_t Column, bool Forward);
};

// Pages from the lists: answers as intshow shows them, each reference the
// site links a link (LinkedSpans, the site's resolver), and the rows of a
// search or of the rest of an answer links to their entries. References
// and words in the list's code page.
class TListPages : public TPageSource {
 public:
  TListPages(const TSiteLists &Of, const TSiteResolver &By, std::string List, std::string Index)
      : Lists(Of), Resolver(By), ListName(std::move(List)), IndexName(std::move(Index)) {}
  bool Open(const std::string &Reference, TBrowsePage &Page, std::string &Why) override;
  bool Search(const std::string &Words, TBrowsePage &Page, std::string &Why) override;
  bool Index(TBrowsePage &Page, std::string &Why) override;
  // True when the last answer asked for had nothing (no such entry), not a
  // failure.
  bool Nothing() const { return FoundNothing; }

 private:
  bool FoundNothing = false;
  bool Answer(const TQuery &Q, std::vector<std::string> &Lines, std::string &Why);
  const TSiteLists &Lists;
  const TSiteResolver &Resolver;
  std::string ListName, IndexName;
};

// The links of the lines of an answer (code page 437, as AnswerQuery gives
// them), into Page with the lines, tabs expanded. An entry shown in full
// (its row, its title line, its text) has the references of its text
// linked as the site links them, where it stands in its list; its row and
// title are its heading. A row alone leads to its entry.
// Where, the place the first lines stand in (a table's entry), until a
// heading names another.
void LinkAnswer(const TSiteLists &Lists, const TSiteResolver &Resolver, const std::vector<std::string> &Lines,
                TSiteContext Where, TBrowsePage &Page);

#endif
