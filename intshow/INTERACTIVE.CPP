#include "INTERACTIVE.H"

#include <memory>
#include <vector>

#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/SCREEN.H"
#include "BROWSE.H"

namespace {

const char *const KEYS[] = {
    "Keys of intshow -i",
    "",
    "  Up, Down, k, j          a line up, down",
    "  PgUp, PgDn, b, Space    a screen up, down",
    "  Home, End, <, >         the top, the end of the page",
    "  Tab, Shift-Tab          the next, the previous link",
    "  Enter, Right            follow the link (a click on a link too)",
    "  Backspace, Left, h      back to the page before, where it was left",
    "  /WORDS                  search the titles of the lists' entries",
    "  ?WORD                   find WORD on the page; n, N the next, the one before",
    "  g                       go to a reference (21/4C, #01395, CMOS 10h...)",
    "  ?                       (with no word) these keys",
    "  q                       quit",
    "",
    "Any key goes back.",
};

std::string Utf8(const std::string &Cp437) {
  std::string Out;
  Cp437ToUtf8(Cp437.data(), Cp437.size(), Out);
  return Out;
}

// Appends the character Code in UTF-8.
void PutUtf8(unsigned long Code, std::string &Out) {
  if (Code < 0x80) {
    Out.push_back(static_cast<char>(Code));
  } else if (Code < 0x800) {
    Out.push_back(static_cast<char>(0xC0 | (Code >> 6)));
    Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
  } else if (Code < 0x10000) {
    Out.push_back(static_cast<char>(0xE0 | (Code >> 12)));
    Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
  } else {
    Out.push_back(static_cast<char>(0xF0 | (Code >> 18)));
    Out.push_back(static_cast<char>(0x80 | ((Code >> 12) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
  }
}

class TFront {
 public:
  TFront(TBrowser &B, const TBrowseStart &S) : Browser(B), Start(S) {}
  void Run();

 private:
  TBrowser &Browser;
  const TBrowseStart &Start;
  int Rows = 0, Columns = 0;

  void Draw();
  void DrawLine(int Row, std::size_t Line);
  void Status(const std::string &Utf8Text);
  bool Ask(const std::string &Prompt, std::string &Answer);
  void ShowKeys();
};

void TFront::DrawLine(int Row, std::size_t N) {
  const TBrowsePage &P = Browser.Page();
  const std::string &Line = P.Lines[N];
  std::vector<int> Attribute(Line.size(), SCREEN_PLAIN);
  for (std::size_t I = 0; I < P.Links.size(); ++I) {
    const TBrowseLink &L = P.Links[I];
    if (L.Line != N) continue;
    int A = SCREEN_LINK | (static_cast<long>(I) == Browser.Current() ? SCREEN_CURRENT : 0);
    for (std::size_t C = L.Start; C < L.Start + L.Length && C < Line.size(); ++C) Attribute[C] |= A;
  }
  const TBrowser::TMatch &M = Browser.Match();
  if (M.Length != 0 && M.Line == N)
    for (std::size_t C = M.Start; C < M.Start + M.Length && C < Line.size(); ++C) Attribute[C] |= SCREEN_MATCH;
  for (std::size_t From = 0; From < Line.size() && From < static_cast<std::size_t>(Columns);) {
    std::size_t To = From;
    while (To < Line.size() && Attribute[To] == Attribute[From]) ++To;
    ScreenPut(Row, static_cast<int>(From), Utf8(Line.substr(From, To - From)), Attribute[From]);
    From = To;
  }
}

void TFront::Status(const std::string &Text) {
  std::string Line = Text;
  std::size_t Width = static_cast<std::size_t>(Columns);
  if (Line.size() < Width) Line.append(Width - Line.size(), ' ');
  ScreenPut(Rows - 1, 0, Line, SCREEN_STATUS);
}

void TFront::Draw() {
  ScreenSize(Rows, Columns);
  Browser.SetHeight(Rows > 1 ? static_cast<std::size_t>(Rows - 1) : 1);
  ScreenClear();
  const TBrowsePage &P = Browser.Page();
  for (int R = 0; R + 1 < Rows; ++R) {
    std::size_t N = Browser.Top() + static_cast<std::size_t>(R);
    if (N >= P.Lines.size()) break;
    DrawLine(R, N);
  }
  std::string Text;
  if (!Browser.Message.empty()) {
    Text = " " + Utf8(Browser.Message);
  } else {
    std::size_t Last = Browser.Top() + Browser.Height();
    if (Last > P.Lines.size()) Last = P.Lines.size();
    Text = " " + Utf8(P.Title) + "  (" + std::to_string(Last) + "/" + std::to_string(P.Lines.size()) + ")";
    if (Browser.Current() >= 0)
      Text += "  -> " + Utf8(P.Links[static_cast<std::size_t>(Browser.Current())].Target);
    Text += "   ? keys  q quit";
  }
  Status(Text);
  ScreenCursor(0, 0, false);
  ScreenShow();
}

// A line typed on the status line; false when it was given up (Escape).
bool TFront::Ask(const std::string &Prompt, std::string &Answer) {
  Answer.clear();
  for (;;) {
    Draw();
    Status(Prompt + Answer);
    ScreenCursor(Rows - 1, static_cast<int>(Prompt.size() + Answer.size()), true);
    ScreenShow();
    TScreenKey K = ScreenReadKey();
    switch (K.Code) {
      case SCREEN_KEY_ENTER:
        ScreenCursor(0, 0, false);
        return true;
      case SCREEN_KEY_ESCAPE:
      case SCREEN_KEY_END_OF_INPUT:
        ScreenCursor(0, 0, false);
        return false;
      case SCREEN_KEY_BACKSPACE:
        if (Answer.empty()) {
          ScreenCursor(0, 0, false);
          return false;
        }
        // One character: its UTF-8 continuation bytes with it.
        while (!Answer.empty() && (static_cast<unsigned char>(Answer.back()) & 0xC0) == 0x80) Answer.pop_back();
        if (!Answer.empty()) Answer.pop_back();
        break;
      default:
        if (K.Code >= 0x20 && K.Code < 0x110000 && K.Code != 0x7F) PutUtf8(static_cast<unsigned long>(K.Code), Answer);
    }
  }
}

void TFront::ShowKeys() {
  ScreenClear();
  int Row = 0;
  for (const char *Line : KEYS)
    if (Row < Rows) ScreenPut(Row++, 0, Line, SCREEN_PLAIN);
  ScreenShow();
  TScreenKey K;
  do K = ScreenReadKey();
  while (K.Code == SCREEN_KEY_RESIZE);
}

void TFront::Run() {
  for (;;) {
    Draw();
    TScreenKey K = ScreenReadKey();
    Browser.Message.clear();
    std::string Typed;
    switch (K.Code) {
      case 'q':
      case 'Q':
      case SCREEN_KEY_END_OF_INPUT:
        return;
      case SCREEN_KEY_UP:
      case 'k':
        Browser.ScrollBy(-1);
        break;
      case SCREEN_KEY_DOWN:
      case 'j':
        Browser.ScrollBy(1);
        break;
      case SCREEN_KEY_PAGE_UP:
      case 'b':
        Browser.PageUp();
        break;
      case SCREEN_KEY_PAGE_DOWN:
      case ' ':
      case 'f':
        Browser.PageDown();
        break;
      case SCREEN_KEY_HOME:
      case '<':
        Browser.Home();
        break;
      case SCREEN_KEY_END:
      case '>':
        Browser.End();
        break;
      case SCREEN_KEY_TAB:
        Browser.NextLink();
        break;
      case SCREEN_KEY_BACK_TAB:
        Browser.PreviousLink();
        break;
      case SCREEN_KEY_ENTER:
      case SCREEN_KEY_RIGHT:
        Browser.Follow();
        break;
      case SCREEN_KEY_BACKSPACE:
      case SCREEN_KEY_LEFT:
      case 'h':
        Browser.Back();
        break;
      case SCREEN_KEY_CLICK:
        if (K.Row + 1 < Rows) Browser.FollowAt(static_cast<std::size_t>(K.Row), static_cast<std::size_t>(K.Column));
        break;
      case '/':
        if (Ask("/", Typed)) Browser.Search(Start.ToList(Typed));
        break;
      case '?':
        if (Ask("?", Typed)) {
          if (Typed.empty())
            ShowKeys();
          else
            Browser.Find(Start.ToList(Typed));
        }
        break;
      case 'n':
        Browser.FindNext(true);
        break;
      case 'N':
        Browser.FindNext(false);
        break;
      case 'g':
        if (Ask("go to: ", Typed) && !Typed.empty()) Browser.Go(Start.ToList(Typed));
        break;
      default:
        break;
    }
  }
}

}  // namespace

TBrowseEnd Browse(const TBrowseStart &Start, std::string &Why) {
  static TSiteLists Lists;  // large: kept off the stack
  if (!LoadSiteLists(Lists, Why)) return BROWSE_FAILED;
  std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
  TListPages Pages(Lists, *Resolver, Start.ListName, Start.IndexName);
  TBrowser Browser(Pages);
  bool First = Start.Search.empty() ? Browser.Start(Start.Reference, Why) : Browser.StartSearch(Start.Search, Why);
  if (!First) return Pages.Nothing() ? BROWSE_NOTHING : BROWSE_FAILED;
  if (!ScreenStart(Start.NoColour, Why)) return BROWSE_NO_SCREEN;
  TFront(Browser, Start).Run();
  ScreenStop();
  return BROWSE_DONE;
}
