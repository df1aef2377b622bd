#include "SCREEN.H"

#include <cstdlib>

namespace {

const std::size_t COLUMNS = 80;

struct TScreen {
  std::vector<std::vector<std::string>> Cells;
  std::size_t Row = 0, Col = 0;
  std::vector<std::string> &Line() {
    while (Cells.size() <= Row) Cells.emplace_back(COLUMNS, " ");
    return Cells[Row];
  }
  void Put(const std::string &Cell) {
    if (Col >= COLUMNS) {  // wraps to the next row
      Col = 0;
      ++Row;
    }
    Line()[Col++] = Cell;
  }
};

}  // namespace

std::vector<std::string> ScreenOf(const std::string &Bytes) {
  TScreen S;
  for (std::size_t I = 0; I < Bytes.size(); ++I) {
    unsigned char C = static_cast<unsigned char>(Bytes[I]);
    if (C == '\r') {
      S.Col = 0;
    } else if (C == '\n') {
      S.Col = 0;
      ++S.Row;
    } else if (C == '\b') {
      if (S.Col > 0) --S.Col;
    } else if (C == 0x1b && I + 1 < Bytes.size() && Bytes[I + 1] == '[') {
      std::size_t J = I + 2;
      std::vector<int> Args(1, 0);
      while (J < Bytes.size() && ((Bytes[J] >= '0' && Bytes[J] <= '9') || Bytes[J] == ';')) {
        if (Bytes[J] == ';') Args.push_back(0);
        else Args.back() = Args.back() * 10 + (Bytes[J] - '0');
        ++J;
      }
      if (J >= Bytes.size()) break;
      char Final = Bytes[J];
      if (Final == 'K') {
        std::vector<std::string> &L = S.Line();
        for (std::size_t K = S.Col; K < COLUMNS; ++K) L[K] = " ";
      } else if (Final == 'J') {
        S.Cells.clear();
      } else if (Final == 'H') {
        S.Row = Args[0] > 0 ? static_cast<std::size_t>(Args[0] - 1) : 0;
        S.Col = Args.size() > 1 && Args[1] > 0 ? static_cast<std::size_t>(Args[1] - 1) : 0;
      }
      I = J;
    } else {
      std::size_t Len = C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : C >= 0xC0 ? 2 : 1;
      S.Put(Bytes.substr(I, Len));
      I += Len - 1;
    }
  }
  std::vector<std::string> Rows;
  for (const std::vector<std::string> &L : S.Cells) {
    std::string Row;
    for (const std::string &Cell : L) Row += Cell;
    Row.erase(Row.find_last_not_of(' ') + 1);
    Rows.push_back(Row);
  }
  return Rows;
}
