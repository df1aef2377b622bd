// intshow --export FILE: the whole distribution as one table of records
// that a tool loads (CSV, JSON or SQLite by the file's extension), and the
// records themselves for the docset.
#ifndef INTSHOW_EXPORT_H
#define INTSHOW_EXPORT_H

#include <string>
#include <utility>
#include <vector>

#include "SITE.H"

// One entry of a list, or one table. Texts are UTF-8.
struct TExportRow {
  std::string Kind;      // "interrupt", "port", "memory", "cmos", "msr", "i2c", "farcall", "table"
  std::string List;      // the list file: INTERRUPT.LST, PORTS.LST...
  long long Line = 0;    // of its separator line (a table: its first line), from 1
  long long Offset = 0;  // the byte position of that line
  std::string Key;       // INT 21/AH=4Ch, PORT 0060-0064, a table's number
  int Interrupt = -1;    // an interrupt entry's interrupt, else -1
  std::string Registers; // "AH=4Ch AL=00h": each register and value of the key
  std::string Category;  // the category letter, or empty
  std::string Flags;     // the flag word of the title line, or empty
  std::string Title;     // an entry's title, a table's first line
  std::string Tables;    // the numbers of the tables an entry holds, blank apart
  std::vector<std::pair<std::string, std::string>> SeeAlso;  // each item and its site target (PAGE#ID, or empty)
  std::string Page, Anchor;  // its place in the site
  std::string Body;      // its lines after the title line (a table: all), line feeds apart
};

// The rows of Lists: every entry of the interrupt list, then of each
// companion list, then every table, each list in its order.
std::vector<TExportRow> ExportRows(const TSiteLists &Lists, const TSiteMap &Map, const TSiteResolver &Resolver);

// Writes the bytes of a file the safe way: beside it (".NAME.intshow-new"),
// stored on the device, then renamed over it in one step; a failure or a
// break before the rename leaves the file before as it was. False, Why
// set, otherwise.
bool PublishFile(const std::string &File, const char *Bytes, std::size_t Size, std::string &Why);

// intshow --export: the lists below KarvoPath into File, its format by its
// extension (.csv, .json, .sqlite; any case). Count receives the rows.
bool Export(const std::string &File, std::size_t &Count, std::string &Why);

#endif
