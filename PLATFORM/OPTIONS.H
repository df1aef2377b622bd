// The options of a command line, read the GNU way: short options that may
// be grouped ("-lr", "-cD", "-c D"), long ones that may be cut to any
// unambiguous start ("--cat=D", "--category D"), and the operands after
// them and after "--".
//
//   static const TLongOption Long[] = {{"list", false, 'l'}, {"category", true, 'c'}, {nullptr, false, 0}};
//   TOptionReader R(Argc, Argv, "lc:", Long);
//   for (int C; (C = R.Next()) != OPTIONS_END;) ...  // R.Value(): the option's value
//   for (int I = R.Operands(); I < Argc; ++I) ...    // the operands
//
// Next() gives OPTION_MISSING_VALUE for an option without its value and
// OPTION_UNKNOWN for an unknown or ambiguous one; R.Seen() is then the word
// of the command line that holds it, R.UnknownShort() the unknown short
// option's letter (0 for a long one). No message is written: they are the
// caller's.
#ifndef PLATFORM_OPTIONS_H
#define PLATFORM_OPTIONS_H

const int OPTIONS_END = -1;
const int OPTION_UNKNOWN = '?';
const int OPTION_MISSING_VALUE = ':';

struct TLongOption {
  const char *Name;  // null ends the table
  bool HasValue;
  int Code;          // what Next() gives for it
  bool OptionalValue = false;  // with HasValue: the value only as "--name=VALUE"; Value() is null without it
};

class TOptionReader {
 public:
  // Short: the short options' letters, each followed by ':' when it takes a
  // value. Only one reader at a time (the C library keeps its state).
  TOptionReader(int Argc, char **Argv, const char *Short, const TLongOption *Long);
  ~TOptionReader();
  TOptionReader(const TOptionReader &) = delete;
  TOptionReader &operator=(const TOptionReader &) = delete;

  int Next();
  const char *Value() const { return CurrentValue; }
  const char *Seen() const { return CurrentWord; }
  int UnknownShort() const { return Letter; }
  int Operands() const;  // the index of the first operand

 private:
  int Argc;
  char **Argv;
  char *ShortSpec = nullptr;  // Short behind a ':' (missing values told apart)
  void *LongTable = nullptr;  // the C library's table
  const char *CurrentValue = nullptr;
  const char *CurrentWord = "";
  int Letter = 0;
};

#endif
